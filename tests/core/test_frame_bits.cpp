/*
 * Checks the frame bit layer: the 12-bit CRC, packing of known texts into message bits, the CRC
 * check with decoding, and the character-to-word map. unpack expands packed bytes into one element
 * per message bit, so the known frames can be written as byte lists.
 */
#include "core/frame_bits.h"

#include "channel_signal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace veloxcore::decoder;

namespace {

MessageBits unpack(const std::vector<std::uint8_t>& packed)
{
    MessageBits bits{};
    for (std::size_t i = 0; i < kMessageBitCount; ++i)
        bits[i] = static_cast<std::int8_t>((packed[i / 8] >> (7 - i % 8)) & 1u);
    return bits;
}

struct KnownFrame
{
    std::string text;
    int flags;
    std::vector<std::uint8_t> packed;
    std::uint16_t crc;
};

// The CRC sits in the low five bits of byte 9 and the top seven bits of byte 10. For the last
// frame, (0x1D << 7) | (0x68 >> 1) = 0xE80 | 0x34 = 0xEB4.
const KnownFrame kKnownFrames[] = {
    {"000000000000", 0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x54}, 0x02A},
    {"0123456789AB", 3, {0x00, 0x10, 0x83, 0x10, 0x51, 0x87, 0x20, 0x92, 0x8B, 0x78, 0x24}, 0xC12},
    {"++++++++++++", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1D, 0x68}, 0xEB4},
};

} // namespace

TEST(Crc12, KnownValues)
{
    const struct
    {
        std::vector<std::uint8_t> bytes;
        std::uint16_t crc;
    } cases[] = {
        {{}, 0x02A},
        {std::vector<std::uint8_t>(11, 0x00), 0x02A},
        {{0x01}, 0x02B},
        {{0x80}, 0x0AA},
        {{0x61, 0x62, 0x63}, 0x3BF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crc12(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes.size() << " bytes";
}

TEST(FrameBits, KnownFramesPackCheckAndDecode)
{
    for (const KnownFrame& frame : kKnownFrames) {
        SCOPED_TRACE(frame.text);
        const MessageBits bits = unpack(frame.packed);
        EXPECT_EQ(channel_signal::frame_message(frame.text, frame.flags), bits);
        EXPECT_EQ(((frame.packed[9] & 0x1F) << 7) | (frame.packed[10] >> 1), frame.crc);
        EXPECT_TRUE(crc_ok(bits));
        EXPECT_EQ(decode_message(bits), frame.text);
    }
}

TEST(FrameBits, AnySingleBitChangeFailsTheCheck)
{
    for (const KnownFrame& frame : kKnownFrames) {
        for (std::size_t i = 0; i < kMessageBitCount; ++i) {
            MessageBits bits = unpack(frame.packed);
            // Flipping any one bit must fail the check, and decode_message then returns an empty
            // string.
            bits[i] = bits[i] != 0 ? 0 : 1;
            EXPECT_FALSE(crc_ok(bits)) << frame.text << " bit " << i;
            EXPECT_EQ(decode_message(bits), "") << frame.text << " bit " << i;
        }
    }
}

TEST(FrameBits, AnyNonzeroElementReadsAsOne)
{
    // Elements are int8 values. Here -1, 7 and -128 each stand for a set bit, so both the check
    // and the decoder must treat any nonzero element as one.
    for (const std::int8_t one : {std::int8_t{-1}, std::int8_t{7}, std::int8_t{-128}}) {
        for (const KnownFrame& frame : kKnownFrames) {
            MessageBits bits = unpack(frame.packed);
            for (std::int8_t& bit : bits) {
                if (bit != 0)
                    bit = one;
            }
            EXPECT_TRUE(crc_ok(bits)) << frame.text << " with ones as " << int(one);
            EXPECT_EQ(decode_message(bits), frame.text) << "ones as " << int(one);
        }
    }
}

TEST(FrameBits, WordForCoversExactlyTheAlphabet)
{
    EXPECT_EQ(word_for('0'), 0);
    EXPECT_EQ(word_for('A'), 10);
    EXPECT_EQ(word_for('a'), 36);
    EXPECT_EQ(word_for('z'), 61);
    EXPECT_EQ(word_for('-'), 62);
    EXPECT_EQ(word_for('+'), 63);
    for (const char c : {' ', '.', '/', '?', '\0'})
        EXPECT_EQ(word_for(c), kInvalidWord) << int(c);

    // Exactly 64 byte values map to words, and each maps back through kFrameAlphabet: digits 0 to
    // 9, uppercase from 10, lowercase from 36, then '-' and '+'. Bytes from 128 up are refused
    // whether char is signed or not.
    int valid = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const std::uint8_t word = word_for(static_cast<char>(byte));
        if (byte >= 128) {
            EXPECT_EQ(word, kInvalidWord) << byte;
        }
        if (word != kInvalidWord) {
            ++valid;
            EXPECT_EQ(kFrameAlphabet[word], static_cast<char>(byte));
        }
    }
    EXPECT_EQ(valid, 64);
}
