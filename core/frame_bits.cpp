/*
 * Checks and decodes the 87 message bits of a frame. The bits are packed most significant first
 * into 11 bytes, and the carried CRC is taken out and its field zeroed. The CRC-12 is then
 * recomputed over all 11 bytes and XORed with the carried value. Only a zero syndrome lets
 * `decode_message` map the twelve 6-bit groups to alphabet characters. `word_for` goes the other
 * way through a 256-entry table built at compile time.
 */
#include "core/frame_bits.h"

namespace veloxcore::decoder {
namespace {

constexpr std::array<std::uint8_t, 256> make_reverse_alphabet()
{
    std::array<std::uint8_t, 256> table{};
    // Every byte that is not in the alphabet keeps `kInvalidWord`.
    table.fill(kInvalidWord);
    for (std::size_t value = 0; value < kFrameAlphabet.size(); ++value)
        table[static_cast<unsigned char>(kFrameAlphabet[value])] = static_cast<std::uint8_t>(value);
    return table;
}

constexpr std::array<std::uint8_t, 256> kReverseAlphabet = make_reverse_alphabet();

using PackedFrame = std::array<std::uint8_t, kPackedFrameBytes>;

PackedFrame pack(const MessageBits& bits)
{
    PackedFrame packed{};
    for (std::size_t i = 0; i < bits.size(); ++i) {
        // Bit i goes to byte i / 8, most significant bit first, so 87 bits fill ten bytes and
        // seven bits of the eleventh, leaving its last bit zero.
        if (bits[i] != 0)
            packed[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
    }
    return packed;
}

// Splits the carried CRC off the packed frame and zeroes its field, leaving the bytes the CRC
// is computed over.
std::uint16_t take_carried_crc(PackedFrame& packed)
{
    // Bits 75..79 are the low five bits of byte 9 and bits 80..86 the top seven of byte 10.
    // Zeroing them runs the CRC over bits 0..74 followed by zero bits.
    const auto carried = static_cast<std::uint16_t>(((packed[9] & 0x1Fu) << 7) | (packed[10] >> 1));
    packed[9] &= 0xE0u;
    packed[10] = 0;
    return carried;
}

} // namespace

std::uint8_t word_for(char c)
{
    return kReverseAlphabet[static_cast<unsigned char>(c)];
}

std::uint16_t crc12(const std::uint8_t* data, std::size_t size)
{
    unsigned reg = 0;
    for (std::size_t n = 0; n < size; ++n) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = (reg & 0x800u) != 0;
            // Each data bit enters at the bottom, and the polynomial is XORed in when a set bit
            // leaves the top.
            reg = ((reg << 1) & 0xFFFu) | ((data[n] >> bit) & 1u);
            if (top)
                reg ^= 0xC06u;
        }
    }
    return static_cast<std::uint16_t>(reg ^ 0x2Au);
}

std::uint16_t crc_syndrome(const MessageBits& bits)
{
    PackedFrame packed = pack(bits);
    const std::uint16_t carried = take_carried_crc(packed);
    return static_cast<std::uint16_t>(crc12(packed.data(), packed.size()) ^ carried);
}

bool crc_ok(const MessageBits& bits)
{
    return crc_syndrome(bits) == 0;
}

std::string decode_message(const MessageBits& bits)
{
    if (!crc_ok(bits))
        return {};
    std::string text(kFrameCharacters, '\0');
    for (std::size_t i = 0; i < kFrameCharacters; ++i) {
        unsigned value = 0;
        for (std::size_t k = 0; k < 6; ++k)
            value = (value << 1) | (bits[6 * i + k] != 0 ? 1u : 0u);
        text[i] = kFrameAlphabet[value];
    }
    return text;
}

} // namespace veloxcore::decoder
