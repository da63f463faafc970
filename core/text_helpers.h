#pragma once

#include <string>

// Byte-wise text helpers of the message layer. Texts are byte strings, and the character
// classes are ASCII's whatever the process locale: a Qt program runs under the user's
// locale, and the frames it sends must not depend on it. Bytes above 0x7F are never
// letters, digits or white space here.
namespace veloxcore::protocol::varicode::detail {

inline bool is_capital_letter(char c)
{
    return c >= 'A' && c <= 'Z';
}
inline bool is_decimal_digit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool is_space_byte(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline char upper_byte(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char lower_byte(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string trim_left(const std::string& text);
std::string trim_right(const std::string& text);
std::string upper(const std::string& text);

} // namespace veloxcore::protocol::varicode::detail
