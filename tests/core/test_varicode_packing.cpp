#include "core/varicode_packing.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

using namespace veloxcore::protocol::varicode;

namespace {

// 10 digits, 26 upper-case letters, 26 lower-case letters, '-' and '+': 64 characters. A
// character's index is its six-bit value.
constexpr std::string_view kFrameAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-+";

TEST(Payload72, ExtremesAndRandomPairsRoundTrip)
{
    EXPECT_EQ(pack72bits(0, 0), "000000000000");
    EXPECT_EQ(pack72bits(~0ull, 255), "++++++++++++");

    // The fixed seed makes the 20000 random pairs the same on every run.
    std::mt19937_64 random(72);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t high = random();
        const auto low = static_cast<std::uint8_t>(random());
        const std::string frame = pack72bits(high, low);
        ASSERT_EQ(frame.size(), 12u);
        std::uint8_t low_out = 0;
        EXPECT_EQ(unpack72bits(frame, &low_out), high);
        EXPECT_EQ(low_out, low);
    }
}

// Payload bit k (0 = most significant bit of high, 64..71 = low) lands in character k / 6
// at weight 2^(5 - k mod 6).
TEST(Payload72, EachBitLandsInItsCharacter)
{
    // High supplies payload bits 0–63 and low bits 64–71. For example, k = 64 sets low = 128 and
    // must show up only in character 10, with value 2^(5-4) = 2.
    for (int k = 0; k < 72; ++k) {
        const std::uint64_t high = k < 64 ? 1ull << (63 - k) : 0;
        const auto low = static_cast<std::uint8_t>(k < 64 ? 0 : 1u << (71 - k));
        const std::string frame = pack72bits(high, low);
        for (int c = 0; c < 12; ++c) {
            const auto expected = c == k / 6 ? std::size_t(1) << (5 - k % 6) : 0;
            EXPECT_EQ(kFrameAlphabet.find(frame[c]), expected) << "bit " << k << " char " << c;
        }
    }
}

TEST(Payload72, RefusesTextsThatAreNotFrames)
{
    // The first text is 11 characters long; the rest are 12 bytes with a byte outside the
    // alphabet. The UTF-8 literal is split so that \xA9 does not swallow the following hex digits
    // '0'.
    const std::vector<std::string> texts{"00000000000",
                                         "00000/000000",
                                         "0000000?0000",
                                         ".00000000000",
                                         "000000 00000",
                                         "00000\xC3\xA9"
                                         "00000",
                                         std::string(12, '\0')};
    for (const std::string& text : texts) {
        // Both outputs are preset to 1, so the test can see that a refused text sets them to zero.
        std::uint64_t high = 1;
        std::uint8_t low = 1;
        EXPECT_FALSE(detail::try_unpack72bits(text, &high, &low)) << text;
        EXPECT_EQ(high, 0u);
        EXPECT_EQ(low, 0u);
        low = 1;
        EXPECT_EQ(unpack72bits(text, &low), 0u);
        EXPECT_EQ(low, 0u);
    }
    // Null output pointers are allowed. A longer text is read from its first 12 characters only.
    EXPECT_TRUE(detail::try_unpack72bits("000000000000", nullptr, nullptr));
    EXPECT_EQ(unpack72bits("++++++++++++0", nullptr), ~0ull) << "read from the first 12";
}

TEST(Base41, EverySixteenBitValueRoundTrips)
{
    EXPECT_EQ(pack16bits(0), "000");
    EXPECT_EQ(pack16bits(65535), ".?H");
    // Three base-41 digits cover 41^3 = 68921 values, enough for every 16-bit value, so the loop
    // tries all 65536.
    for (std::uint32_t v = 0; v <= 0xFFFF; ++v) {
        const std::string text = pack16bits(static_cast<std::uint16_t>(v));
        ASSERT_EQ(text.size(), 3u);
        ASSERT_EQ(unpack16bits(text), v) << text;
    }
}

TEST(Base41, DamagedNumbersReadAsZero)
{
    struct Case
    {
        const char* text;
        std::uint16_t value;
    };
    // The digits come most significant first: "DM6" is 13·1681 + 22·41 + 6 = 22761 = 0x58E9.
    const Case cases[] = {
        {"???", 0},   // 68920 does not fit 16 bits
        {".?I", 0},   // 65536
        {"00x", 0},   // a foreign digit must not wrap to 65535
        {"x00", 0},   //
        {"dm6", 0},   // lower case is not in the number alphabet
        {"00", 0},    // too short
        {"", 0},      //
        {"00A9", 10}, // characters after the third are ignored
        {"DM6", 0x58E9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unpack16bits(c.text), c.value) << c.text;
}

TEST(Base41, WideNumbersAreGroupsOfSixteenBits)
{
    // The high 16-bit group is written first: 0x00010002 becomes "001" followed by "002".
    EXPECT_EQ(pack32bits(0xFFFFFFFF), ".?H.?H");
    EXPECT_EQ(pack32bits(0x00010002), "001002");
    EXPECT_EQ(pack64bits(0x0001000200030004ull), "001002003004");

    std::mt19937_64 random(41);
    for (int i = 0; i < 5000; ++i) {
        const std::uint64_t v = random();
        EXPECT_EQ(unpack64bits(pack64bits(v)), v);
        EXPECT_EQ(unpack32bits(pack32bits(static_cast<std::uint32_t>(v))),
                  static_cast<std::uint32_t>(v));
    }

    // Texts one character short of whole groups read as 0.
    EXPECT_EQ(unpack32bits("00100"), 0u);
    EXPECT_EQ(unpack64bits("00100200300"), 0u);
    // One damaged group spoils the whole number rather than half of it.
    EXPECT_EQ(unpack32bits("001???"), 0u);
    EXPECT_EQ(unpack32bits("00x002"), 0u);
    EXPECT_EQ(unpack64bits("001002003x04"), 0u);
}

TEST(Base41, SingleDigits)
{
    // pack5bits keeps the low five bits, so 32 becomes "0". pack6bits returns an empty string for
    // values from 41 up.
    EXPECT_EQ(pack5bits(31), "V");
    EXPECT_EQ(pack5bits(32), "0");
    EXPECT_EQ(pack6bits(40), "?");
    EXPECT_EQ(pack6bits(41), "") << "a value the alphabet cannot hold must not wrap to 0";
    EXPECT_EQ(pack6bits(255), "");
    // unpack5bits reads only the first character and does not limit it to five bits. Empty or
    // foreign input gives 255.
    EXPECT_EQ(unpack5bits("Z0"), 35);
    EXPECT_EQ(unpack6bits("?"), 40);
    EXPECT_EQ(unpack6bits("a"), 255);
    EXPECT_EQ(unpack5bits(""), 255);
    EXPECT_EQ(unpack6bits(""), 255);
    for (std::uint8_t v = 0; v < 41; ++v)
        EXPECT_EQ(unpack6bits(pack6bits(v)), v);
}

TEST(Checksums, WorkedValues)
{
    EXPECT_EQ(checksum16(""), "000");
    EXPECT_EQ(checksum32(""), "000000");
    EXPECT_EQ(checksum16("abc"), "DM6");
    EXPECT_EQ(checksum32("abc"), "FCXSMH");
    EXPECT_EQ(checksum16("123456789"), pack16bits(0x2189));
    EXPECT_EQ(checksum32("123456789"), pack32bits(0xFC891918));
    // Bytes above 127 are checksummed as they are.
    EXPECT_EQ(checksum16("\xC3\xA9"), pack16bits(0xD809));
}

TEST(Checksums, ValidationIsExact)
{
    // Validation is exact: letter case and a trailing space in either argument make it fail.
    EXPECT_TRUE(checksum16_valid("DM6", "abc"));
    EXPECT_FALSE(checksum16_valid("dm6", "abc"));
    EXPECT_FALSE(checksum16_valid("DM6 ", "abc"));
    EXPECT_FALSE(checksum16_valid("DM6", "abc "));
    EXPECT_TRUE(checksum32_valid("FCXSMH", "abc"));
    EXPECT_FALSE(checksum32_valid("FCXSM", "abc"));
    EXPECT_FALSE(checksum32_valid("fcxsmh", "abc"));
}

std::vector<bool> bits(const std::string& text)
{
    return str_to_bits(text);
}

TEST(BitVectors, IntegersAndBits)
{
    struct Case
    {
        std::uint64_t value;
        int width;
        const char* bits;
    };
    // The width is a minimum: 300 needs 9 bits, so width 8 still gives 9. A negative width adds no
    // padding, and width 0 for ~0 gives all 64 bits. A null bits entry means the case checks only
    // the size.
    const Case cases[] = {{5, 8, "00000101"},    {0, 0, ""},   {0, 3, "000"},
                          {300, 8, "100101100"}, {1, -4, "1"}, {~0ull, 0, nullptr}};
    for (const auto& c : cases) {
        const auto out = int_to_bits(c.value, c.width);
        if (c.bits)
            EXPECT_EQ(bits_to_str(out), c.bits);
        else
            EXPECT_EQ(out.size(), 64u);
        EXPECT_EQ(bits_to_int(out), c.value);
    }

    EXPECT_EQ(bits_to_int(std::vector<bool>{}), 0u);
    const auto long_bits = bits("1" + std::string(64, '0') + "1");
    // The bits are shifted in from the front, so the leading 1 of this 66-bit vector falls off the
    // top.
    EXPECT_EQ(bits_to_int(long_bits), 1u) << "only the last 64 bits remain";
    const auto v = bits("0110100");
    // Reads a count of bits starting at the iterator: bits 1–4 of 0110100 are 1101 = 13. A count
    // of zero or less gives 0.
    EXPECT_EQ(bits_to_int(v.cbegin() + 1, 4), 0b1101u);
    EXPECT_EQ(bits_to_int(v.cbegin() + 3, 0), 0u);
    EXPECT_EQ(bits_to_int(v.cbegin(), -2), 0u);
}

TEST(BitVectors, TextsBytesAndLists)
{
    // Only '1' counts as a set bit; 'x' and ' ' read as 0.
    EXPECT_EQ(bits_to_str(str_to_bits("10x1 ")), "10010");
    EXPECT_EQ(bits_to_str(bits_list_to_bits({bits("10"), {}, bits("011")})), "10011");
    const std::uint8_t data[] = {0, 1, 2, 1, 255};
    // Only a byte equal to 1 gives a set bit: 2 and 255 both read as 0.
    EXPECT_EQ(bits_to_str(bytes_to_bits(data, 5)), "01010");
    EXPECT_TRUE(bytes_to_bits(data, 0).empty());
    EXPECT_THROW(bytes_to_bits(data, -1), std::length_error);
}

TEST(Escaping, EscapeAndUnescape)
{
    // Bytes above 127 become \U00 plus lower-case hex. Seven-bit text, newline included, is left
    // unchanged.
    EXPECT_EQ(escape("A\xC3\xA9Z"), "A\\U00c3\\U00a9Z");
    EXPECT_EQ(escape("plain 7-bit\n"), "plain 7-bit\n");

    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"\\U00c3\\U00a9", ""},   // values above 127 are dropped
        {"\\u0041", "A"},         //
        {"\\U004a\\u004A", "JJ"}, // hex digits of either case
        {"x\\u004", "x\\u004"},   // too short at the end: copied
        {"\\u00G1", "\\u00G1"},   // not hexadecimal: copied
        {"\\x0041", "\\x0041"},   //
        {"\\\\u0041", "\\A"},     // the first backslash is copied, the second escapes
    };
    for (const auto& c : cases)
        EXPECT_EQ(unescape(c.in), c.out) << c.in;
    EXPECT_EQ(unescape(escape("HI \xC3\xA9!")), "HI !");
}

TEST(Escaping, Strip)
{
    // Space, tab, CR, LF, VT and FF are stripped, from the right only or the left only.
    EXPECT_EQ(rstrip(" \tA B \r\n\v\f"), " \tA B");
    EXPECT_EQ(lstrip(" \tA B \n"), "A B \n");
    EXPECT_EQ(lstrip(" \t\n"), "");
    EXPECT_EQ(rstrip(""), "");
    EXPECT_EQ(rstrip("A\xA0"), "A\xA0") << "bytes above 127 are not white space";
}

} // namespace
