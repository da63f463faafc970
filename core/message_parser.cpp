/*
 * Byte-level scanners that recognise a heartbeat or CQ line, a backquoted compound line and a line
 * that starts with a callsign. Each scanner advances a position through the text using the small
 * predicates defined here, checks the bounds before every read, and records in ParsedMessage where
 * recognition stopped. Keywords are compared after each byte is upper-cased. grid_at is shared by
 * the heartbeat and compound scanners. The codec dialect additionally requires whole words around
 * heartbeat keywords and grids.
 */
#include "core/message_parser.h"

#include "core/command_codes.h"
#include "core/text_helpers.h"

#include <array>
#include <string_view>

namespace veloxcore::protocol::varicode::detail {
namespace {

bool is_callsign_character(char c)
{
    // The range '/'..'9' covers the slash and the ten digits. Lower-case letters end a callsign.
    return is_capital_letter(c) || (c >= '/' && c <= '9');
}

std::size_t skip_space(const std::string& text, std::size_t position)
{
    // Returns the first position that is not white space, or text.size() if there is none.
    while (position < text.size() && is_space_byte(text[position]))
        ++position;
    return position;
}

std::size_t skip_callsign_characters(const std::string& text, std::size_t position)
{
    while (position < text.size() && is_callsign_character(text[position]))
        ++position;
    return position;
}

// The text at position equals the keyword, ignoring case.
bool keyword_at(const std::string& text, std::size_t position, std::string_view keyword)
{
    // Testing position > size first keeps the unsigned subtraction from wrapping. The keyword must
    // be in capitals, because only the text is upper-cased.
    if (position > text.size() || text.size() - position < keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (upper_byte(text[position + i]) != keyword[i])
            return false;
    }
    return true;
}

// A group prefix followed by white space.
bool prefix_at(const std::string& text, std::size_t position, std::string_view prefix)
{
    const std::size_t after = position + prefix.size();
    // The white space is required, so "@ALLCALLX" is not taken as the prefix.
    return keyword_at(text, position, prefix) && after < text.size() && is_space_byte(text[after]);
}

// Longer keywords before the shorter ones they begin with.
constexpr std::array<std::string_view, 11> kHeartbeatKeywords{
    "CQ CQ CQ", "CQ DX", "CQ QRP", "CQ CONTEST", "CQ FIELD", "CQ FD",
    "CQ CQ",    "CQ",    "HB ALT", "HB",         "HEARTBEAT"};

bool heartbeat_keyword_at(const std::string& text, std::size_t position, std::string_view keyword)
{
    // Only HEARTBEAT needs the extra test; every other keyword is accepted as soon as it matches.
    if (!keyword_at(text, position, keyword))
        return false;
    if (keyword != "HEARTBEAT")
        return true;
    // "HEARTBEAT SNR" is a directed command, not a heartbeat.
    const std::size_t after = position + keyword.size();
    const std::size_t word = skip_space(text, after);
    // SNR makes the line a directed command only when at least one white-space byte separates it
    // from HEARTBEAT.
    return !(word > after && keyword_at(text, word, "SNR"));
}

// No letter, digit or underscore follows: a word that ends at position ends there.
bool word_ends_at(const std::string& text, std::size_t position)
{
    // The end of the text also counts as the end of a word.
    if (position >= text.size())
        return true;
    const char c = text[position];
    // Lower-case letters are checked separately because the text keeps its original case.
    return !(is_capital_letter(c) || is_decimal_digit(c) || (c >= 'a' && c <= 'z') || c == '_');
}

} // namespace

bool grid_at(const std::string& text, std::size_t position)
{
    // Fewer than four bytes left means there can be no grid. Checking position > size first avoids
    // wrap-around in the subtraction.
    if (position > text.size() || text.size() - position < 4)
        return false;
    auto field_letter = [](char c) {
        const char capital = upper_byte(c);
        return capital >= 'A' && capital <= 'R';
    };
    // Example: "fn30" passes, but "FS30" does not, because S comes after R.
    return field_letter(text[position]) && field_letter(text[position + 1]) &&
           is_decimal_digit(text[position + 2]) && is_decimal_digit(text[position + 3]);
}

bool parse_heartbeat(const std::string& text, ParsedMessage& out, Dialect dialect)
{
    // Leading white space is skipped, and 8 and 3 below are the lengths of the two prefixes.
    std::size_t p = skip_space(text, 0);
    if (prefix_at(text, p, "@ALLCALL"))
        p = skip_space(text, p + 8);
    else if (prefix_at(text, p, "@HB"))
        p = skip_space(text, p + 3);

    // The first keyword in list order wins. For example, "CQ DX FN30" is matched as "CQ DX", not
    // as "CQ".
    for (std::string_view keyword : kHeartbeatKeywords) {
        // In the codec dialect, "HB ALT" is matched as "HB". Then "ALT" fails grid_at, so the grid
        // stays empty.
        if (dialect == Dialect::Codec && keyword == "HB ALT")
            continue;
        if (!heartbeat_keyword_at(text, p, keyword))
            continue;
        const std::size_t keyword_end = p + keyword.size();
        std::size_t end = keyword_end;
        bool grid = false;
        if (dialect == Dialect::Protocol) {
            // In the protocol dialect, any amount of white space may come before the grid, and the
            // grid may run on: "CQ FN30X" still gets grid FN30.
            const std::size_t at = skip_space(text, keyword_end);
            grid = at > keyword_end && grid_at(text, at);
            if (grid)
                end = at + 4;
        } else {
            // Whole words only: one white-space byte before the grid, and neither the
            // keyword nor the grid may run on into a letter or digit.
            const std::size_t at = keyword_end + 1;
            // Example in the codec dialect: for "CQX", the keyword CQ matches, but no grid follows
            // and the word does not end there, so the loop moves on to the next keyword.
            grid = keyword_end < text.size() && is_space_byte(text[keyword_end]) &&
                   grid_at(text, at) && word_ends_at(text, at + 4);
            if (grid)
                end = at + 4;
            else if (!word_ends_at(text, keyword_end))
                continue;
        }
        // The keyword is copied out in the case it was typed, and end points just past the grid if
        // there is one, otherwise just past the keyword.
        out.type = text.substr(p, keyword.size());
        if (grid)
            out.grid = text.substr(end - 4, 4);
        out.end = end;
        return true;
    }
    return false;
}

bool parse_compound(const std::string& text, ParsedMessage& out)
{
    const std::size_t quote = skip_space(text, 0);
    // Only white space may come before the backquote.
    if (quote >= text.size() || text[quote] != '`')
        return false;
    const std::size_t start = quote + 1;
    // A leading "@" is kept in the callsign, but it does not count toward the callsign length test
    // below.
    const std::size_t run = start < text.size() && text[start] == '@' ? start + 1 : start;
    const std::size_t callsign_end = skip_callsign_characters(text, run);
    if (callsign_end == run)
        return false;
    out.callsign = text.substr(start, callsign_end - start);

    std::size_t position = callsign_end;
    // At most one white-space byte may come before the grid. If there is no grid, position stays
    // right after the callsign, so that white space is left for the command.
    const std::size_t grid =
        position < text.size() && is_space_byte(text[position]) ? position + 1 : position;
    if (grid_at(text, grid)) {
        out.grid = text.substr(grid, 4);
        position = grid + 4;
    }

    std::string command;
    std::size_t command_end = 0;
    if (match_command(text, position, command, command_end)) {
        out.cmd = command;
        position = command_end;
    }
    // end marks where the callsign, grid or command stopped.
    out.end = position;
    return true;
}

bool parse_directed(const std::string& text, ParsedMessage& out)
{
    if (text.empty())
        return false;
    // The callsign must start at index 0, because no white space is skipped here.
    const std::size_t run = text[0] == '@' ? 1 : 0;
    const std::size_t callsign_end = skip_callsign_characters(text, run);
    if (callsign_end == run)
        return false;
    out.callsign = text.substr(0, callsign_end);

    std::string command;
    std::size_t position = callsign_end;
    // On failure cmd is cleared rather than left as it was, so an out reused from an earlier parse
    // does not keep an old command.
    if (match_command(text, callsign_end, command, position))
        out.cmd = command;
    else
        out.cmd.clear();
    out.end = position;
    return true;
}

} // namespace veloxcore::protocol::varicode::detail
