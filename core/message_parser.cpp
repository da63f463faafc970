#include "core/message_parser.h"

#include "core/command_codes.h"
#include "core/text_helpers.h"

#include <array>
#include <cctype>
#include <string_view>

namespace veloxcore::protocol::varicode::detail {
namespace {

bool is_callsign_character(char c)
{
    return is_capital_letter(c) || (c >= '/' && c <= '9');
}

std::size_t skip_space(const std::string& text, std::size_t position)
{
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
    if (position > text.size() || text.size() - position < keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[position + i])) != keyword[i])
            return false;
    }
    return true;
}

// A group prefix followed by white space.
bool prefix_at(const std::string& text, std::size_t position, std::string_view prefix)
{
    const std::size_t after = position + prefix.size();
    return keyword_at(text, position, prefix) && after < text.size() && is_space_byte(text[after]);
}

// Longer keywords before the shorter ones they begin with.
constexpr std::array<std::string_view, 11> kHeartbeatKeywords{
    "CQ CQ CQ", "CQ DX", "CQ QRP", "CQ CONTEST", "CQ FIELD", "CQ FD",
    "CQ CQ",    "CQ",    "HB ALT", "HB",         "HEARTBEAT"};

bool heartbeat_keyword_at(const std::string& text, std::size_t position, std::string_view keyword)
{
    if (!keyword_at(text, position, keyword))
        return false;
    if (keyword != "HEARTBEAT")
        return true;
    // "HEARTBEAT SNR" is a directed command, not a heartbeat.
    const std::size_t after = position + keyword.size();
    const std::size_t word = skip_space(text, after);
    return !(word > after && keyword_at(text, word, "SNR"));
}

} // namespace

bool grid_at(const std::string& text, std::size_t position)
{
    if (position > text.size() || text.size() - position < 4)
        return false;
    auto field_letter = [](char c) {
        const int capital = std::toupper(static_cast<unsigned char>(c));
        return capital >= 'A' && capital <= 'R';
    };
    return field_letter(text[position]) && field_letter(text[position + 1]) &&
           is_decimal_digit(text[position + 2]) && is_decimal_digit(text[position + 3]);
}

bool parse_heartbeat(const std::string& text, ParsedMessage& out)
{
    std::size_t p = skip_space(text, 0);
    if (prefix_at(text, p, "@ALLCALL"))
        p = skip_space(text, p + 8);
    else if (prefix_at(text, p, "@HB"))
        p = skip_space(text, p + 3);

    for (std::string_view keyword : kHeartbeatKeywords) {
        if (!heartbeat_keyword_at(text, p, keyword))
            continue;
        out.type = text.substr(p, keyword.size());
        std::size_t end = p + keyword.size();
        const std::size_t grid = skip_space(text, end);
        if (grid > end && grid_at(text, grid)) {
            out.grid = text.substr(grid, 4);
            end = grid + 4;
        }
        out.end = end;
        return true;
    }
    return false;
}

bool parse_compound(const std::string& text, ParsedMessage& out)
{
    const std::size_t quote = skip_space(text, 0);
    if (quote >= text.size() || text[quote] != '`')
        return false;
    const std::size_t start = quote + 1;
    const std::size_t run = start < text.size() && text[start] == '@' ? start + 1 : start;
    const std::size_t callsign_end = skip_callsign_characters(text, run);
    if (callsign_end == run)
        return false;
    out.callsign = text.substr(start, callsign_end - start);

    std::size_t position = callsign_end;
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
    out.end = position;
    return true;
}

bool parse_directed(const std::string& text, ParsedMessage& out)
{
    if (text.empty())
        return false;
    const std::size_t run = text[0] == '@' ? 1 : 0;
    const std::size_t callsign_end = skip_callsign_characters(text, run);
    if (callsign_end == run)
        return false;
    out.callsign = text.substr(0, callsign_end);

    std::string command;
    std::size_t position = callsign_end;
    if (match_command(text, callsign_end, command, position))
        out.cmd = command;
    else
        out.cmd.clear();
    out.end = position;
    return true;
}

} // namespace veloxcore::protocol::varicode::detail
