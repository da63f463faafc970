/*
 * Tests the data-frame packers against the 72-bit payload they produce. payload_text and frame_of
 * convert between a 12-character frame and its payload written as '0' and '1' characters, so
 * expected layouts can be spelt out bit by bit. through_frames feeds a text to a packer again and
 * again, dropping what each frame consumed and joining what the frames unpack to.
 */
#include "core/data_frames.h"

#include "core/frame_layouts.h"
#include "core/tessel.h"
#include "core/varicode_packing.h"

#include <gtest/gtest.h>

#include <random>

using namespace veloxcore::protocol::varicode;

namespace {

std::string payload_text(const std::string& frame)
{
    std::uint8_t low = 0;
    // unpack72bits returns the first 64 bits and writes the last 8 into low, so the joined string
    // is 72 characters long.
    const std::uint64_t high = unpack72bits(frame, &low);
    return bits_to_str(int_to_bits(high, 64)) + bits_to_str(int_to_bits(low, 8));
}

std::string frame_of(const std::string& payload)
{
    const auto bits = str_to_bits(payload);
    // Reverses payload_text: the payload must hold at least 72 bits, with the first 64 going to
    // the high word and the next 8 to the byte.
    return pack72bits(bits_to_int(bits.cbegin(), 64),
                      static_cast<std::uint8_t>(bits_to_int(bits.cbegin() + 64, 8)));
}

// Packs the whole text frame by frame and joins what the frames unpack to.
template <typename Pack, typename Unpack>
std::string through_frames(const std::string& text, Pack pack, Unpack unpack, int* frames)
{
    std::string rest = text;
    std::string received;
    *frames = 0;
    while (!rest.empty()) {
        int consumed = 0;
        const std::string frame = pack(rest, &consumed);
        EXPECT_EQ(frame.size(), 12u);
        // A packer that consumes nothing would loop forever. The marker text ends the loop and
        // makes the round-trip comparison fail, showing the part that could not be sent.
        if (consumed <= 0)
            return received + "<stuck at '" + rest + "'>";
        rest.erase(0, static_cast<std::size_t>(consumed));
        received += unpack(frame, veloxcore::protocol::Dialect::Protocol);
        ++*frames;
    }
    return received;
}

TEST(DataFrame, EmptyTextGivesAnEmptyTesselFrame)
{
    int consumed = -1;
    const std::string frame = pack_data_message("", &consumed);
    EXPECT_EQ(consumed, 0);
    // An empty Tessel frame is the data flag 1, the selector 1, the end marker 0 and 69 ones of
    // padding. The fast frame has no such header, only the marker and 71 ones.
    EXPECT_EQ(payload_text(frame), "110" + std::string(69, '1'));
    EXPECT_EQ(unpack_data_message(frame), "");

    const std::string fast = pack_fast_data_message("", &consumed);
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(payload_text(fast), "0" + std::string(71, '1'));
    EXPECT_EQ(unpack_fast_data_message(fast), "");
}

TEST(DataFrame, ChoosesTheCodeThatCarriesMore)
{
    struct Case
    {
        const char* text;
        char selector; // '0' Huffman, '1' Tessel
    };
    const Case cases[] = {
        {"QQQQQQQQQQQQQQQQ", '0'}, // Huffman carries 9, Tessel fewer
        {"HELLO WORLD", '1'},      // two dictionary words
        {"E", '1'},                // a tie goes to Tessel
        {"A#B", '1'},              // "#" has no Huffman code
        {"hello", '1'},
    };
    for (const auto& c : cases) {
        int consumed = 0;
        const std::string frame = pack_data_message(c.text, &consumed);
        EXPECT_EQ(payload_text(frame).substr(0, 2), std::string("1") + c.selector) << c.text;
        EXPECT_GT(consumed, 0) << c.text;
    }
    int upper = 0, lower = 0;
    // Lowercase text packs to the same frame and consumes as much as uppercase text.
    EXPECT_EQ(pack_data_message("hello", &lower), pack_data_message("HELLO", &upper));
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(pack_fast_data_message("hello", &lower), pack_fast_data_message("HELLO", &upper));
}

TEST(DataFrame, PayloadEndsWithZeroThenOnes)
{
    int consumed = 0;
    // Nine letters of seven bits each: 2 header bits, 63 code bits, the 0 marker and 6 ones make
    // 72.
    const std::string payload = payload_text(pack_data_message("QQQQQQQQQQQQQQQQ", &consumed));
    EXPECT_EQ(consumed, 9);
    std::string codes;
    for (int i = 0; i < 9; ++i)
        codes += "0010000";
    EXPECT_EQ(payload, "10" + codes + "0" + "111111");
    EXPECT_EQ(unpack_data_message(frame_of(payload)), "QQQQQQQQQ");
}

TEST(DataFrame, UnpacksHandMadePayloads)
{
    struct Case
    {
        std::string payload;
        const char* text;
    };
    // Without an end marker, all 70 bits after the header are read. A code cut short by the marker
    // is dropped, and a payload whose first bit is 0 is not a data frame.
    const Case cases[] = {
        {"10" + std::string(70, '1'), "OOOOOOOOOOOOOO"}, // no end marker: all 70 bits
        {"100" + std::string(69, '1'), ""},              // nothing before the marker
        {"10"
         "0001111100"
         "0" +
             std::string(59, '1'),
         "HI"},
        {"10"
         "000111110"
         "0" +
             std::string(60, '1'),
         "H"},                            // unfinished last word
        {"0" + std::string(71, '1'), ""}, // not a data frame
    };
    for (const auto& c : cases)
        EXPECT_EQ(unpack_data_message(frame_of(c.payload)), c.text) << c.payload;

    EXPECT_EQ(unpack_fast_data_message("++++++++++++"), "");
    EXPECT_EQ(unpack_fast_data_message("+++++++++++ "), "");
    EXPECT_EQ(unpack_data_message("++++++++++."), "");
}

TEST(DataFrame, OtherFrameKindsAreNoDataFrames)
{
    int consumed = 0;
    // Heartbeat, compound and directed frames are all twelve characters long, yet they unpack as
    // no data. In turn, the directed and compound unpackers refuse a data frame.
    for (const std::string& frame : {pack_heartbeat_message("CQ", "Q1ABC", &consumed),
                                     pack_compound_message("`Q1ABC", &consumed),
                                     pack_directed_message("Q2XYZ SNR?", "Q1ABC", nullptr, nullptr,
                                                           nullptr, nullptr, &consumed)}) {
        ASSERT_EQ(frame.size(), 12u);
        EXPECT_EQ(unpack_data_message(frame), "") << frame;
    }
    const std::string data = pack_data_message("HI", &consumed);
    EXPECT_TRUE(unpack_directed_message(data, nullptr).empty());
    EXPECT_TRUE(unpack_compound_frame(data, nullptr, nullptr, nullptr).empty());
}

// Whatever is cut between frames, the frames together carry the text.
TEST(DataFrame, RandomTextsRoundTripThroughFrames)
{
    const std::vector<std::string> words = {
        "HELLO",  "WORLD", "CQ",  "73",     "TNX",   "FER",   "QSO", "NAME", "IS",
        "JOHN",   "RIG",   "ANT", "DIPOLE", "WX",    "SUNNY", "RST", "599",  "QTH",
        "BERLIN", "?",     "OK",  "THE",    "QUICK", "BROWN", "FOX", "-",    "+"};
    // A fixed seed keeps the 200 texts of 1 to 12 words repeatable, and each text goes through
    // both the normal and the fast packer.
    std::mt19937 random(118);
    for (int i = 0; i < 200; ++i) {
        std::string text;
        for (int n = 1 + random() % 12; n > 0; --n)
            text += (text.empty() ? "" : " ") + words[random() % words.size()];
        int frames = 0;
        EXPECT_EQ(through_frames(text, pack_data_message, unpack_data_message, &frames), text);
        EXPECT_EQ(through_frames(text, pack_fast_data_message, unpack_fast_data_message, &frames),
                  text);
    }
}

} // namespace
