#pragma once

#include "core/dialect.h"

#include <cstdint>
#include <string>
#include <utility>

// Station identities and locations as fixed-width numbers: the 28-bit callsign code, the
// 50-bit and 22-bit alphanumeric codes, and the 15-bit code of a four-character
// Maidenhead locator, with the conversions between locators and degrees.
namespace veloxcore::protocol::varicode {

// Digits 0-9, capitals 10-35, space 36, "/" 37, "@" 38.
inline constexpr char kCodeAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ /@";

// Ordinary callsign values 0..nbasecall-1; the reserved names follow at nbasecall + 1.
inline constexpr std::uint32_t nbasecall = 262177560;
inline constexpr std::uint16_t nbasegrid = 32400;
// Stands for "no grid" in frame fields.
inline constexpr std::uint16_t nmaxgrid = 32767;

// 0 when the text cannot be coded. A trailing "/P" is carried as *portable = true, written
// only when the callsign is coded.
std::uint32_t pack_callsign(const std::string& callsign, bool* portable);
// Raises std::out_of_range for codes no 28-bit field holds.
std::string unpack_callsign(std::uint32_t code, bool portable);

// Up to eleven characters with "/" or a space at positions 3 and 7. 0 when the text
// cannot be carried unchanged: an "@" after the first character, or more than eleven
// characters once the separators are in place.
std::uint64_t pack_alphanumeric50(const std::string& text);
std::string unpack_alphanumeric50(std::uint64_t value);

// Four characters (any code character, then a digit, capital or space, then two capitals or
// spaces) and a flag in bit 21. A text the code cannot hold gives 0 and *ok false.
// The codec's dialect is another code: the first four characters of the text that are
// digits, capitals, spaces or "/", filled with spaces, each in base 38, and the flag as the
// lowest bit; it holds any text.
std::uint32_t pack_alphanumeric22(const std::string& text, bool flag, bool* ok = nullptr,
                                  Dialect dialect = Dialect::Protocol);
// Raises std::out_of_range above the largest code (the codec's dialect reads any value).
std::string unpack_alphanumeric22(std::uint32_t value, bool* flag,
                                  Dialect dialect = Dialect::Protocol);

// nmaxgrid when the trimmed text is shorter than four characters or its first four are
// not a Maidenhead square.
std::uint16_t pack_grid(const std::string& locator);
// Empty above nbasegrid; nbasegrid itself reads as "RA90", the square of code 0.
std::string unpack_grid(std::uint16_t code);

// Longitude in degrees West, latitude in degrees North, of the subsquare's centre.
std::pair<float, float> grid2deg(const std::string& locator);
// Six characters; empty when a coordinate is not a number or is far out of range.
std::string deg2grid(float longitude, float latitude);

} // namespace veloxcore::protocol::varicode
