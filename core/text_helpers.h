#pragma once

#include <cctype>
#include <string>

// Byte-wise text helpers of the message layer. Texts are byte strings; every character
// test takes the byte as unsigned: a negative char is undefined behaviour for <cctype>.
namespace veloxcore::protocol::varicode::detail {

inline bool is_upper_byte(char c)
{
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}
inline bool is_digit_byte(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
inline bool is_space_byte(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
inline bool is_capital_letter(char c)
{
    return c >= 'A' && c <= 'Z';
}
inline bool is_decimal_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::string trim_left(const std::string& text);
std::string trim_right(const std::string& text);
std::string upper(const std::string& text);

} // namespace veloxcore::protocol::varicode::detail
