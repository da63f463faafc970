/*
 * Checks the legacy tone encoder end to end: the sync tables it draws from, whole frames for fixed
 * inputs, how it handles flags and bad characters, and whether its data symbols decode back to a
 * valid codeword. Each frame has 79 symbols: three 7-symbol sync blocks at symbols 0, 36 and 72,
 * with 29 parity symbols and 29 message symbols between them. Every data symbol carries three
 * codeword bits. The last test undoes that mapping, checks the parity and CRC, and recovers the
 * text.
 */
#include "core/tone_encoder.h"

#include "core/frame_bits.h"
#include "core/ldpc.h"

#include "channel_signal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using veloxcore::legacy_encode;
using veloxcore::Tones;
using veloxcore::protocol::costas;
using veloxcore::protocol::CostasTable;
using veloxcore::protocol::CostasType;
namespace decoder = veloxcore::decoder;

namespace {

// Starts from a zero-filled frame and returns it by value, so every call gets a fresh frame that
// legacy_encode writes into.
Tones encode(const std::string& text, int flags, CostasType type)
{
    Tones tones{};
    legacy_encode(flags, costas(type), text.data(), tones);
    return tones;
}

// Symbols written as the five groups sync | parity | sync | message | sync.
Tones tones_of(std::vector<std::vector<int>> groups)
{
    // Fills symbols in order. at() throws if the groups hold more than a frame, and the EXPECT_EQ
    // catches groups that hold fewer.
    Tones tones{};
    std::size_t n = 0;
    for (const auto& group : groups) {
        for (int tone : group)
            tones.at(n++) = tone;
    }
    EXPECT_EQ(n, tones.size());
    return tones;
}

// The seven tones the original table repeats in every block, as the Costas test checks.
const std::vector<int> kOriginalSync = {4, 2, 5, 6, 1, 3, 0};

} // namespace

TEST(Costas, Tables)
{
    const CostasTable& original = costas(CostasType::ORIGINAL);
    const CostasTable& modified = costas(CostasType::MODIFIED);
    for (const auto& block : original)
        EXPECT_EQ(std::vector<int>(block.begin(), block.end()), kOriginalSync);
    EXPECT_EQ(modified,
              (CostasTable{{{0, 6, 2, 3, 5, 4, 1}, {1, 5, 0, 2, 3, 6, 4}, {2, 5, 0, 6, 4, 1, 3}}}));
    EXPECT_EQ(&costas(CostasType::MODIFIED), &modified) << "one table for the process";
    // Only the two known enum values have a table; any other value makes costas throw rather than
    // return a table.
    EXPECT_THROW(costas(static_cast<CostasType>(2)), std::out_of_range);
}

TEST(ToneEncoder, KnownFrames)
{
    // Each case gives the complete expected frame. With all-'0' text and flags 0, the message
    // block is zero apart from its last two symbols.
    const struct
    {
        std::string text;
        int flags;
        Tones tones;
    } cases[] = {
        {"0123456789AB", 3,
         tones_of({kOriginalSync,
                   {2, 4, 3, 7, 7, 7, 6, 3, 1, 0, 2, 4, 7, 1, 5,
                    0, 3, 3, 2, 5, 2, 7, 7, 1, 5, 0, 1, 4, 4},
                   kOriginalSync,
                   {0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0,
                    7, 1, 0, 1, 1, 1, 2, 1, 3, 3, 6, 0, 2, 2},
                   kOriginalSync})},
        {"000000000000", 0,
         tones_of({kOriginalSync,
                   {4, 3, 5, 3, 0, 5, 5, 0, 0, 5, 4, 6, 5, 0, 7,
                    2, 1, 6, 2, 2, 4, 6, 0, 0, 3, 6, 6, 6, 2},
                   kOriginalSync,
                   {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 2},
                   kOriginalSync})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encode(c.text, c.flags, CostasType::ORIGINAL), c.tones) << c.text;
}

TEST(ToneEncoder, ModifiedTableChangesOnlyTheSyncBlocks)
{
    const Tones original = encode("0123456789AB", 3, CostasType::ORIGINAL);
    const Tones modified = encode("0123456789AB", 3, CostasType::MODIFIED);
    const CostasTable& sync = costas(CostasType::MODIFIED);
    for (std::size_t n = 0; n < veloxcore::kFrameSymbolCount; ++n) {
        // n % 36 < 7 selects symbols 0–6, 36–42 and 72–78, and n / 36 is the block index; for
        // example n = 38 reads block 1, entry 2.
        if (n % 36 < 7) {
            EXPECT_EQ(modified[n], sync[n / 36][n % 36]) << "symbol " << n;
        } else {
            EXPECT_EQ(modified[n], original[n]) << "symbol " << n;
        }
    }
}

TEST(ToneEncoder, OnlyTheLowThreeFlagBitsAreSent)
{
    // Each of these values has 011 as its low three bits: 11 is 1011, -5 is ...11111011 in two's
    // complement, and 0x7FFFFFFB ends in 1011. So each must give the same frame as flags 3.
    for (int flags : {3, 11, -5, 0x7FFFFFFB})
        EXPECT_EQ(encode("0123456789AB", flags, CostasType::ORIGINAL),
                  encode("0123456789AB", 3, CostasType::ORIGINAL))
            << flags;
}

TEST(ToneEncoder, InvalidCharacterRejectsTheWholeFrame)
{
    // The bad bytes are placed first, in the middle and last in the 12-character text; a NUL stays
    // inside the string, so the encoder still sees all 12 bytes.
    for (const char bad : {' ', '.', '\0', '\x80', '\xFF'}) {
        for (std::size_t position : {0u, 5u, 11u}) {
            std::string text = "0123456789AB";
            text[position] = bad;
            // -7 is outside every tone range, so any write would show. An unchanged frame means
            // validation finishes before any symbol is written.
            Tones untouched;
            untouched.fill(-7);
            Tones tones = untouched;
            try {
                legacy_encode(0, costas(CostasType::ORIGINAL), text.data(), tones);
                ADD_FAILURE() << "accepted byte " << int(bad) << " at " << position;
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Invalid character in message");
            }
            EXPECT_EQ(tones, untouched) << "tones were written for byte " << int(bad);
        }
    }
}

// The receiver reads data symbol d as codeword positions 3d..3d+2: whatever is sent must
// read back as a codeword whose message half passes the CRC.
TEST(ToneEncoder, DataSymbolsReadBackAsAValidCodeword)
{
    channel_signal::NoisyChannel random(5, 1.0f);
    for (int n = 0; n < 20; ++n) {
        const std::string text = random.random_text();
        // The flags cycle through all eight three-bit values, and the sync table alternates
        // between the two types.
        const int flags = n % 8;
        const Tones tones =
            encode(text, flags, n % 2 ? CostasType::MODIFIED : CostasType::ORIGINAL);

        decoder::Codeword codeword{};
        std::size_t d = 0;
        for (std::size_t symbol = 0; symbol < tones.size(); ++symbol) {
            if (symbol % 36 < 7) {
                EXPECT_GE(tones[symbol], 0);
                EXPECT_LE(tones[symbol], 6);
                continue;
            }
            // ASSERT rather than EXPECT here, because a tone outside 0..7 would unpack into wrong
            // bits and spoil the parity check.
            ASSERT_GE(tones[symbol], 0);
            ASSERT_LE(tones[symbol], 7);
            // The first bit is the most significant; for example tone 5 (101) gives bits 1, 0, 1.
            for (std::size_t b = 0; b < 3; ++b)
                codeword[3 * d + b] = static_cast<std::int8_t>((tones[symbol] >> (2 - b)) & 1);
            ++d;
        }
        EXPECT_TRUE(channel_signal::satisfies_all_checks(codeword)) << text;

        decoder::MessageBits message;
        // The message half is what follows the parity bits. It must match the frame bits built for
        // the same text and flags, and decode back to the text.
        std::copy(codeword.begin() + decoder::kParityBitCount, codeword.end(), message.begin());
        EXPECT_EQ(message, channel_signal::frame_message(text, flags)) << text;
        EXPECT_EQ(decoder::decode_message(message), text);
    }
}
