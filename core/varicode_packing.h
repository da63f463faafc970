#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The lowest layer of the message codec: the 72-bit payload as frame characters, base-41
// numbers and the checksums written with them, bit-vector conversions, escaping and
// stripping. Bit vectors hold element 0 as the first bit sent, integers most significant
// bit first. Invalid input gives 0 or an empty result.
namespace veloxcore::protocol::varicode {

// "0"-"9", "A"-"Z", then "+-./?": a character's position is its base-41 digit value.
inline constexpr char kNumberAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?";

std::string pack72bits(std::uint64_t high, std::uint8_t low);
// 0 (and *low 0) when the first 12 characters are not a frame.
std::uint64_t unpack72bits(const std::string& text, std::uint8_t* low);

// Base-41 numbers: 3 characters per 16-bit group, most significant group first. The
// unpackers give 0 for a short text, a character outside the number alphabet or a group
// above 65535.
std::string pack16bits(std::uint16_t value);
std::uint16_t unpack16bits(const std::string& text);
std::string pack32bits(std::uint32_t value);
std::uint32_t unpack32bits(const std::string& text);
std::string pack64bits(std::uint64_t value);
std::uint64_t unpack64bits(const std::string& text);

// One number-alphabet character. pack5bits keeps the low five bits; pack6bits gives an
// empty text for a value the alphabet cannot hold (41 and above). The unpackers give the
// first character's digit value, or 255 when there is none or it is not in the alphabet.
std::string pack5bits(std::uint8_t value);
std::uint8_t unpack5bits(const std::string& text);
std::string pack6bits(std::uint8_t value);
std::uint8_t unpack6bits(const std::string& text);

// CRC-16/KERMIT and CRC-32/BZIP2 of the text's bytes, as base-41 text.
std::string checksum16(const std::string& text);
std::string checksum32(const std::string& text);
bool checksum16_valid(const std::string& checksum, const std::string& input);
bool checksum32_valid(const std::string& checksum, const std::string& input);

// Binary digits of value without leading zeros, padded with leading zeros up to width.
std::vector<bool> int_to_bits(std::uint64_t value, int width);
std::uint64_t bits_to_int(std::vector<bool> bits);
// `count` bits from `position`; the caller keeps them inside the vector.
std::uint64_t bits_to_int(std::vector<bool>::const_iterator position, int count);
std::vector<bool> bits_list_to_bits(const std::vector<std::vector<bool>>& list);
std::vector<bool> str_to_bits(const std::string& text);
std::string bits_to_str(const std::vector<bool>& bits);
// One bit per byte of 0/1 values; a negative count raises std::length_error.
std::vector<bool> bytes_to_bits(const std::uint8_t* data, int count);

// escape writes every byte above 127 as "\U00hh"; unescape reads "\uXXXX"/"\UXXXX" back and
// keeps only values up to 127.
std::string escape(const std::string& text);
std::string unescape(const std::string& text);

std::string rstrip(const std::string& text);
std::string lstrip(const std::string& text);

namespace detail {

// Whether the first 12 characters are a frame; the outputs are 0 unless they are.
bool try_unpack72bits(const std::string& text, std::uint64_t* high, std::uint8_t* low);

} // namespace detail

} // namespace veloxcore::protocol::varicode
