/*
 * Builds the 79 tones of one frame. The 12 characters become 6-bit words, packed four into three
 * bytes. The 3 flag bits and a 12-bit CRC fill bytes 9 and 10. The bytes are spread into single
 * message bits. After the Costas blocks are copied in, each parity bit (an XOR over all message
 * bits) is grouped three to a symbol alongside the message bits. Every character is checked before
 * the first write to tones.
 */
#include "core/tone_encoder.h"

#include "core/frame_bits.h"
#include "core/ldpc.h"

#include <stdexcept>

namespace veloxcore {

void legacy_encode(std::int32_t frame_flags, const protocol::CostasTable& costas,
                   const char* message, Tones& tones)
{
    using namespace decoder;

    std::array<std::uint8_t, kFrameCharacters> words;
    for (std::size_t i = 0; i < kFrameCharacters; ++i)
        words[i] = word_for(message[i]);
    for (std::uint8_t word : words) {
        if (word == kInvalidWord)
            throw std::runtime_error("Invalid character in message");
    }

    std::array<std::uint8_t, kPackedFrameBytes> packed{};
    for (std::size_t group = 0; group < 3; ++group) {
        const std::uint8_t* c = &words[4 * group];
        // Four 6-bit words give 24 bits, that is three bytes: words 1, 2, 3, 4 make 0x0420C4,
        // stored as 0x04, 0x20, 0xC4.
        const std::uint32_t value = (std::uint32_t{c[0]} << 18) | (std::uint32_t{c[1]} << 12) |
                                    (std::uint32_t{c[2]} << 6) | c[3];
        packed[3 * group] = static_cast<std::uint8_t>(value >> 16);
        packed[3 * group + 1] = static_cast<std::uint8_t>(value >> 8);
        packed[3 * group + 2] = static_cast<std::uint8_t>(value);
    }
    // The flags take the top 3 bits of byte 9. The CRC is computed while its own 12 bit positions
    // in bytes 9 and 10 are still zero.
    packed[9] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(frame_flags) & 7u) << 5);
    const std::uint16_t crc = crc12(packed.data(), packed.size());
    packed[9] |= static_cast<std::uint8_t>((crc >> 7) & 0x1Fu);
    // CRC bits 6..0 fill the top 7 bits of byte 10. Its lowest bit stays 0.
    packed[10] = static_cast<std::uint8_t>(crc << 1);

    MessageBits bits;
    for (std::size_t i = 0; i < kMessageBitCount; ++i)
        bits[i] = static_cast<std::int8_t>((packed[i / 8] >> (7 - i % 8)) & 1u);

    for (std::size_t block = 0; block < protocol::kCostasBlocks; ++block) {
        for (std::size_t i = 0; i < protocol::kCostasLength; ++i)
            tones[protocol::kCostasStart[block] + i] = costas[block][i];
    }

    constexpr std::size_t kFirstParitySymbol = 7;
    constexpr std::size_t kFirstMessageSymbol = 43;
    std::int32_t parity_tone = 0;
    std::int32_t message_tone = 0;
    // One loop feeds both tone groups. On every third bit (j % 3 == 2) the three collected bits go
    // to symbols 7 + j/3 and 43 + j/3, so j = 2 writes symbols 7 and 43.
    for (std::size_t j = 0; j < kParityBitCount; ++j) {
        int parity = 0;
        for (std::size_t k = 0; k < kMessageBitCount; ++k)
            parity ^= bits[k] & static_cast<int>(parity_bit(j, k));
        parity_tone = (parity_tone << 1) | parity;
        message_tone = (message_tone << 1) | bits[j];
        if (j % 3 == 2) {
            tones[kFirstParitySymbol + j / 3] = parity_tone;
            tones[kFirstMessageSymbol + j / 3] = message_tone;
            parity_tone = 0;
            message_tone = 0;
        }
    }
}

} // namespace veloxcore
