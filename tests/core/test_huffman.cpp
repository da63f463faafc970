/*
 * Checks the varicode Huffman coder end to end: the default table must be a complete prefix-free
 * code of 44 single-character keys, huff_encode turns text into pieces that pair the number of
 * text characters consumed with that key's bits, and huff_decode reads a bit vector back into
 * text, keeping only whole words. Bytes with no key are dropped on encoding, so round trips
 * compare against the codable characters that huff_valid_chars reports.
 */
#include "core/huffman.h"

#include "core/protocol_tables.h"
#include "core/varicode_packing.h"

#include <gtest/gtest.h>

#include <random>

using namespace veloxcore::protocol::varicode;

namespace {

// Concatenates each piece's bits in order and discards the consumed-character counts, giving the
// single bit stream huff_decode takes.
std::vector<bool> joined(const std::vector<HuffPiece>& pieces)
{
    std::vector<bool> bits;
    for (const auto& piece : pieces)
        bits.insert(bits.end(), piece.second.begin(), piece.second.end());
    return bits;
}

// Prefix-free and complete: the Kraft sum is exactly 1 and no word begins another, so every
// bit sequence is a chain of whole words and at most one unfinished one.
TEST(HuffmanCode, DefaultTableIsPrefixFreeAndComplete)
{
    const HuffTable table = default_huff_table();
    ASSERT_EQ(table.size(), 44u);
    std::uint64_t kraft = 0; // in units of 2^-8: no word is longer than 8 bits
    for (const auto& [key, code] : table) {
        ASSERT_EQ(key.size(), 1u);
        ASSERT_LE(code.size(), 8u);
        // A word of length L adds 2^(8-L) units, so a 5-bit word adds 8; the shift stays in range
        // because the length was just asserted to be at most 8.
        kraft += 1u << (8 - code.size());
        for (const auto& [other_key, other] : table) {
            if (other_key != key) {
                // rfind with start 0 can only match at position 0, so it returns 0 exactly when
                // other starts with code.
                EXPECT_NE(other.rfind(code, 0), 0u) << code << " begins " << other;
            }
        }
    }
    EXPECT_EQ(kraft, 256u);
}

TEST(HuffmanCode, EncodesHi)
{
    const auto pieces = huff_encode(default_huff_table(), "HI");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].first, 1);
    EXPECT_EQ(bits_to_str(pieces[0].second), "00011");
    EXPECT_EQ(pieces[1].first, 1);
    EXPECT_EQ(bits_to_str(pieces[1].second), "11100");

    // Lower-case x has no key, so the pieces equal those of HI.
    const auto with_lower = huff_encode(default_huff_table(), "HxI");
    EXPECT_EQ(with_lower, pieces) << "a byte without a code is dropped and counted nowhere";
}

TEST(HuffmanCode, DecodesUpToTheLastWholeWord)
{
    const HuffTable table = default_huff_table();
    struct Case
    {
        const char* bits;
        const char* text;
    };
    // Trailing bits that do not complete a word are ignored: 0001111100 splits into H 00011 and I
    // 11100, so one or two extra zeros still give HI, while a further 011 completes a space.
    const Case cases[] = {
        {"", ""},
        {"0", ""},
        {"0001111100", "HI"},
        {"00011111000", "HI"},
        {"000111110000", "HI"},
        {"0001111100011", "HI "},
        {"011", " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(huff_decode(table, str_to_bits(c.bits)), c.text) << c.bits;
}

TEST(HuffmanCode, EmptyAndUncodableTexts)
{
    EXPECT_TRUE(huff_encode(default_huff_table(), "").empty());
    EXPECT_EQ(huff_encode(default_huff_table(), "lower case only").size(), 2u)
        << "only the two spaces have codes";
    // Bytes above 0x7F have no key either, so nothing is encoded.
    EXPECT_TRUE(huff_encode(default_huff_table(), "abc\xC3\xA9").empty());
    EXPECT_TRUE(huff_encode({}, "HI").empty());
    EXPECT_EQ(huff_decode({}, str_to_bits("0101")), "");
}

TEST(HuffmanCode, RandomTextsRoundTripThroughTheirCodableCharacters)
{
    const HuffTable table = default_huff_table();
    const auto valid = huff_valid_chars(table);
    const std::string pool = "HELLO world, 73 DE Q1ABC/P \"OK?\" +-.!@#\xC3\xA9";
    // The fixed seed keeps the 500 texts the same from run to run; each text is 0 to 39 characters
    // drawn from the pool.
    std::mt19937 random(106);
    for (int i = 0; i < 500; ++i) {
        std::string text;
        std::string codable;
        for (int n = random() % 40; n > 0; --n) {
            const char c = pool[random() % pool.size()];
            text.push_back(c);
            if (valid.count(std::string(1, c)))
                codable.push_back(c);
        }
        const auto pieces = huff_encode(table, text);
        // There is one piece per codable character, because every default key is one character
        // long.
        EXPECT_EQ(pieces.size(), codable.size());
        EXPECT_EQ(huff_decode(table, joined(pieces)), codable) << text;
    }
}

// The empty key matches nowhere: matching it would never advance through the text.
TEST(HuffmanCode, LongestKeyFirst)
{
    const HuffTable table{{"A", "0"}, {"AB", "10"}, {"", "11"}};
    const auto pieces = huff_encode(table, "ABA");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].first, 2);
    EXPECT_EQ(bits_to_str(pieces[0].second), "10");
    EXPECT_EQ(pieces[1].first, 1);
    // A multi-character key decodes to its first character.
    EXPECT_EQ(huff_decode(table, joined(pieces)), "AA");
}

TEST(HuffmanCode, ValidCharsAndDefaultTable)
{
    const auto valid = huff_valid_chars(default_huff_table());
    EXPECT_EQ(valid.size(), 44u);
    for (const char* c : {" ", "E", "Z", "0", "9", ".", "-", "+", "?", "!", "\"", "/"})
        EXPECT_TRUE(valid.count(c)) << c;
    for (const char* c : {"e", ",", "@", ":"})
        EXPECT_FALSE(valid.count(c)) << c;
    EXPECT_EQ(default_huff_table(), tables::kHuffman);
}

} // namespace
