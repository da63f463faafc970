#pragma once

// The innermost layer of a VELOX frame: 12 characters of the frame alphabet and three
// frame flag bits, protected by a 12-bit CRC, as 87 message bits.
//
// Message bit layout (one signed byte per bit, element 0 first; any nonzero byte reads as 1):
//   bits  0..71  the 12 characters, 6 bits each, most significant bit first
//   bits 72..74  frame flags (bit 72 weight 4, bit 73 weight 2, bit 74 weight 1)
//   bits 75..86  CRC-12 of bits 0..74 (bit 75 is CRC bit 11)

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veloxcore::decoder {

inline constexpr std::string_view kFrameAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-+";

inline constexpr std::size_t kFrameCharacters = 12;
inline constexpr std::size_t kMessageBitCount = 87;
inline constexpr std::size_t kPackedFrameBytes = 11;

// Marks a byte that is not in the frame alphabet.
inline constexpr std::uint8_t kInvalidWord = 255;

using MessageBits = std::array<std::int8_t, kMessageBitCount>;

// The 6-bit value of a frame character, or kInvalidWord.
std::uint8_t word_for(char c);

// CRC-12 (truncated polynomial 0xC06, final XOR 0x2A) of the bytes, bit by bit, without
// augmentation: callers append the zero bits themselves.
std::uint16_t crc12(const std::uint8_t* data, std::size_t size);

// The CRC of bits 0..74 XOR the CRC carried in bits 75..86: zero when they match. The CRC's
// final XOR cancels between two messages, so the syndrome of their XOR is the XOR of their
// syndromes and that of the all-zero message.
std::uint16_t crc_syndrome(const MessageBits& bits);

// Whether the CRC carried in bits 75..86 matches bits 0..74.
bool crc_ok(const MessageBits& bits);

// The 12 frame characters when the CRC holds, an empty text otherwise.
std::string decode_message(const MessageBits& bits);

} // namespace veloxcore::decoder
