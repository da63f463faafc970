/*
 * Decides whether a text is a plain callsign, a compound callsign or a reserved group name, and
 * picks callsigns and grid locators out of free text. is_valid_callsign tries, in order, the
 * reserved table, the base shape and the compound shape. The compound body is checked by a small
 * recursive matcher over kBodySegments rather than by a regular expression. parse_callsigns finds
 * candidates with one regex and keeps those that pass is_valid_callsign and contain no grid-like
 * run; the grid regex is compiled once, on first use, and shared with parse_grids.
 */
#include "core/callsign_tests.h"

#include "core/protocol_tables.h"
#include "core/text_helpers.h"

#include <algorithm>
#include <array>
#include <regex>

namespace veloxcore::protocol::varicode {
namespace {

using detail::is_capital_letter;
using detail::is_decimal_digit;

bool is_letter_or_digit(char c)
{
    return is_capital_letter(c) || is_decimal_digit(c);
}
bool in_body_class(char c)
{
    return is_letter_or_digit(c) || c == '/';
}
bool in_head_class(char c)
{
    return in_body_class(c) || c == '@';
}

bool all_capitals(const std::string& text, std::size_t from, std::size_t to)
{
    // An empty range counts as all capitals, so "K1" passes this check with nothing after the
    // digit.
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(to), is_capital_letter);
}

bool is_reserved_name(const std::string& text)
{
    return tables::base_calls().count(text) != 0;
}

// The body after the head character: groups of at most 2, 3 and 3 body bytes, each of the
// two gaps optionally a single "/". Tried exhaustively in order, as a backtracking
// regular-expression matcher would; the first combination to reach the end wins.
struct Segment
{
    // True for a gap that may hold only a "/".
    bool slash;
    // The longest byte count the segment may take; length 0 is always tried.
    std::size_t max;
};
constexpr std::array<Segment, 5> kBodySegments{
    {{false, 2}, {true, 1}, {false, 3}, {true, 1}, {false, 3}}};

bool match_body(const std::string& text, std::size_t at, std::size_t segment)
{
    if (segment == kBodySegments.size())
        return at == text.size();
    const Segment& s = kBodySegments[segment];
    // Lengths are tried shortest first. A byte that does not fit stops the loop, since every
    // longer length would include it. For example, the body "/BCD" of "A/BCD" takes 0, "/", "BCD",
    // 0 and 0.
    for (std::size_t length = 0; length <= s.max && at + length <= text.size(); ++length) {
        if (length > 0) {
            const char c = text[at + length - 1];
            if (s.slash ? c != '/' : !in_body_class(c))
                break;
        }
        if (match_body(text, at + length, segment + 1))
            return true;
    }
    return false;
}

// Grid locators of four, six or more characters, in capitals.
const std::regex& grid_pattern()
{
    // The pattern is unanchored, so parse_callsigns rejects a word that holds such a run anywhere,
    // not only a word that is entirely a locator.
    static const std::regex grid(R"(([A-X]{2}[0-9]{2}(?:[A-X]{2}(?:[0-9]{2})?)*)+)");
    return grid;
}

bool match_compound_from(const std::string& text, std::size_t start)
{
    return start < text.size() && in_head_class(text[start]) && match_body(text, start + 1, 0);
}

} // namespace

namespace detail {

bool has_letter_digit_pair(const std::string& text)
{
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char a = text[i - 1];
        const char b = text[i];
        if ((is_capital_letter(a) && is_decimal_digit(b)) ||
            (is_decimal_digit(a) && is_capital_letter(b)))
            return true;
    }
    return false;
}

bool has_base_callsign_shape(const std::string& text)
{
    std::size_t n = text.size();
    if (n < 2)
        return false;
    // Only the length shrinks, and the checks below read the same bytes, so "K1ABC/P" is judged as
    // "K1ABC".
    if (text[n - 2] == '/' && text[n - 1] == 'P') {
        n -= 2;
        if (n < 2)
            return false;
    }
    if (n <= 5 && is_letter_or_digit(text[0]) && is_decimal_digit(text[1]) &&
        all_capitals(text, 2, n))
        return true;
    // The second form, such as "VK2ABC", has two letters or digits before the digit and up to
    // three capitals after it.
    if (n >= 3 && n <= 6 && is_letter_or_digit(text[0]) && is_letter_or_digit(text[1]) &&
        is_decimal_digit(text[2]) && all_capitals(text, 3, n))
        return true;
    return false;
}

bool has_compound_callsign_shape(const std::string& text)
{
    if (text.empty() || !is_letter_or_digit(text.back()))
        return false;
    // A leading "@" is first tried as the head character itself, then as a prefix with the head
    // after it, which leaves room for one more body byte.
    return match_compound_from(text, 0) || (text[0] == '@' && match_compound_from(text, 1));
}

} // namespace detail

bool is_valid_callsign(const std::string& text, bool* compound)
{
    bool is_compound = false;
    bool valid = false;
    if (is_reserved_name(text)) {
        valid = true;
    } else if (detail::has_base_callsign_shape(text)) {
        valid = text.size() >= 3 && detail::has_letter_digit_pair(text);
    } else if (detail::has_compound_callsign_shape(text)) {
        const auto slashes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '/'));
        const auto slash = text.find('/');
        // Ten or more non-slash bytes are refused. Otherwise, a text with a "/" is valid unless
        // the part before its first "/" is a reserved name. An "@" name without a slash needs no
        // letter-digit pair, so "@HELLO" is valid.
        if (text.size() - slashes >= 10)
            valid = false;
        else if (slash != std::string::npos)
            valid = !is_reserved_name(text.substr(0, slash));
        else if (text[0] == '@')
            valid = true;
        else
            valid = text.size() >= 3 && detail::has_letter_digit_pair(text);
        is_compound = valid;
    }
    if (compound)
        *compound = is_compound;
    return valid;
}

bool is_compound_callsign(const std::string& text, Dialect dialect)
{
    // In the protocol dialect, a reserved "@" name takes is_valid_callsign's first branch and so
    // is not compound.
    if (dialect == Dialect::Codec && !text.empty() && text[0] == '@' && is_reserved_name(text))
        return true;
    bool compound = false;
    return is_valid_callsign(text, &compound) && compound;
}

std::vector<std::string> parse_callsigns(const std::string& text)
{
    static const std::regex candidate(
        R"((?:[@]?|\b)([A-Z0-9/@][A-Z0-9/]{0,2}[/]?[A-Z0-9/]{0,3}[/]?[A-Z0-9/]{0,3})\b)");
    std::vector<std::string> calls;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), candidate);
         match != std::sregex_iterator(); ++match) {
        // This is the whole match, so an "@" taken by the optional prefix stays on the callsign.
        std::string call = detail::trim_right(detail::trim_left(match->str()));
        if (is_valid_callsign(call, nullptr) && !std::regex_search(call, grid_pattern()))
            calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<std::string> parse_grids(const std::string& text)
{
    std::vector<std::string> grids;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), grid_pattern());
         match != std::sregex_iterator(); ++match) {
        // "RR73" has the shape of a locator, hence the explicit exclusion.
        if (match->str(1) != "RR73")
            grids.push_back(match->str(1));
    }
    return grids;
}

bool is_group_allowed(const std::string& text)
{
    return is_reserved_name(text);
}

} // namespace veloxcore::protocol::varicode
