/*
 * Removes ASCII white space from either end of a byte string and upper-cases its ASCII letters,
 * using the locale-free byte classes of the header.
 */
#include "core/text_helpers.h"

#include <algorithm>

namespace veloxcore::protocol::varicode::detail {

std::string trim_left(const std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), is_space_byte);
    return std::string(first, text.end());
}

std::string trim_right(const std::string& text)
{
    const auto last = std::find_if_not(text.rbegin(), text.rend(), is_space_byte);
    // last.base() points one past the last non-blank byte, so an all-blank or empty text gives an
    // empty string.
    return std::string(text.begin(), last.base());
}

std::string upper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = upper_byte(c);
    return result;
}

} // namespace veloxcore::protocol::varicode::detail
