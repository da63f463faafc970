/*
 * Tests the layouts of the 72-bit frames (compound frames, heartbeats, compound messages and
 * directed messages) and the replaceable backend the packers fall back on. compound_layout and
 * directed_layout build expected frames from raw fields, so packers are checked against bit
 * positions rather than against their own unpackers. Unpackers return the parts sender, recipient,
 * command and number. The tests preset out-parameters to values the call would not write, to show
 * whether it wrote them. The backend test installs a process-wide backend and clears it again at
 * the end.
 */
#include "core/frame_layouts.h"

#include "core/callsign_codes.h"
#include "core/varicode_packing.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace veloxcore::protocol::varicode;
using Parts = std::vector<std::string>;

namespace {

// A compound-layout frame with the given fields.
std::string compound_layout(std::uint64_t type, std::uint64_t callsign, std::uint16_t number,
                            std::uint8_t extra)
{
    // The type takes the top three bits and the 50-bit callsign starts at bit 11. The 16-bit
    // number is split: its top eleven bits end the high word, and its low five bits sit above the
    // three extra bits. For 32767, 1023 goes high and 31 << 3 = 248 goes low.
    return pack72bits((type << 61) | (callsign << 11) | (number >> 5),
                      static_cast<std::uint8_t>(((number & 31) << 3) | extra));
}

// A directed-layout frame with the given fields.
std::string directed_layout(std::uint32_t from, std::uint32_t to, std::uint64_t command,
                            std::uint8_t flags_and_number)
{
    // Type 3 sits on top, the sender starts at bit 33, the recipient at bit 5, and the five-bit
    // command is at the bottom. The last byte holds the flags and the number.
    return pack72bits((3ull << 61) | (std::uint64_t(from) << 33) | (std::uint64_t(to) << 5) |
                          command,
                      flags_and_number);
}

TEST(CompoundFrame, PacksTheFieldsWhereTheyBelong)
{
    // Uses the largest 15-bit number and type 1. The callsign comes back as the first of two
    // parts, and the second part is empty.
    const std::string frame = pack_compound_frame("Q1ABC/P", 1, 32767, 0);
    EXPECT_EQ(frame, compound_layout(1, 452750279504304ull, 32767, 0));
    std::uint8_t type = 9, extra = 9;
    std::uint16_t number = 0;
    EXPECT_EQ(unpack_compound_frame(frame, &type, &number, &extra), (Parts{"Q1ABC/P", ""}));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(number, 32767);
    EXPECT_EQ(extra, 0);
    // Outputs are optional, so passing nullptr for all three still unpacks.
    EXPECT_EQ(unpack_compound_frame(frame, nullptr, nullptr, nullptr).size(), 2u);
}

TEST(CompoundFrame, RefusesWhatItCannotCarry)
{
    // Types 3 and up would be read as directed or data frames; an extra of 8 would spill
    // into the number; "A@B" has no 50-bit code.
    for (std::uint8_t type : {3, 4, 5, 7})
        EXPECT_EQ(pack_compound_frame("Q1ABC", type, 0, 0), "") << int(type);
    EXPECT_EQ(pack_compound_frame("Q1ABC", 0, 0, 8), "");
    EXPECT_EQ(pack_compound_frame("A@B", 0, 0, 0), "");
    // A frame whose type field is 5 unpacks to nothing.
    EXPECT_TRUE(
        unpack_compound_frame(compound_layout(5, 1, 0, 0), nullptr, nullptr, nullptr).empty());

    std::uint8_t type = 9;
    EXPECT_TRUE(
        unpack_compound_frame(directed_layout(1, 2, 3, 0), &type, nullptr, nullptr).empty());
    EXPECT_EQ(type, 9) << "outputs are written only on success";
}

TEST(FrameReading, EveryUnpackerRefusesNonFrames)
{
    const std::string good = pack_compound_frame("Q1ABC", 1, 22810, 0);
    // Each input is a truncated, lengthened or altered frame, and every unpacker must refuse each
    // one.
    for (std::string bad :
         {good.substr(0, 11), good.substr(0, 5) + " " + good.substr(6), good + " ",
          good.substr(0, 11) + ".", good.substr(0, 11) + "/", std::string("?") + good.substr(1)}) {
        EXPECT_TRUE(unpack_compound_frame(bad, nullptr, nullptr, nullptr).empty()) << bad;
        EXPECT_TRUE(unpack_heartbeat_message(bad, nullptr, nullptr, nullptr).empty()) << bad;
        EXPECT_TRUE(unpack_compound_message(bad, nullptr, nullptr, nullptr).empty()) << bad;
        EXPECT_TRUE(unpack_directed_message(bad, nullptr).empty()) << bad;
    }
    EXPECT_FALSE(unpack_compound_message(good + "X", nullptr, nullptr, nullptr).empty())
        << "characters after the twelfth are ignored";
}

TEST(HeartbeatFrame, BeaconsRoundTrip)
{
    struct Case
    {
        const char* text;
        bool cq;
        std::uint8_t extra;
        std::uint16_t number;
        const char* grid;
    };
    // The number holds the grid code in its low fifteen bits (32767 when there is no grid), plus
    // 32768 for a CQ, so "CQ DX JO62" packs 32768 | 15082. The extra field separates the CQ forms,
    // and lowercase text packs like uppercase.
    const Case cases[] = {
        {"CQ", true, 7, 65535, ""},
        {"CQ CQ CQ FN30", true, 0, 32768 | 22810, "FN30"},
        {"CQ DX JO62", true, 1, 32768 | 15082, "JO62"},
        {"cq dx jo62", true, 1, 32768 | 15082, "JO62"},
        {"@HB HEARTBEAT FN30", false, 0, 22810, "FN30"},
        {"HB", false, 0, 32767, ""},
        {"@ALLCALL CQ FD", true, 5, 65535, ""},
    };
    for (const auto& c : cases) {
        int consumed = -1;
        const std::string frame = pack_heartbeat_message(c.text, "QA/Q1ABC", &consumed);
        ASSERT_EQ(frame.size(), 12u) << c.text;
        EXPECT_EQ(consumed, static_cast<int>(std::string(c.text).size())) << c.text;
        // The own callsign travels through the 50-bit code in a type 0 frame, whatever the text.
        EXPECT_EQ(frame, compound_layout(0, pack_alphanumeric50("QA/Q1ABC"), c.number, c.extra))
            << c.text;

        std::uint8_t type = 9, extra = 9;
        bool cq = !c.cq;
        EXPECT_EQ(unpack_heartbeat_message(frame, &type, &cq, &extra),
                  (Parts{"QA/Q1ABC", "", c.grid}))
            << c.text;
        EXPECT_EQ(type, 0);
        EXPECT_EQ(cq, c.cq) << c.text;
        EXPECT_EQ(extra, c.extra) << c.text;
        // A type 0 frame is not a compound message.
        EXPECT_TRUE(unpack_compound_message(frame, nullptr, nullptr, nullptr).empty());
    }
}

// Text after the keyword and grid is not part of the beacon: it must be left for the next
// frame, and a beacon that cannot be made consumes nothing.
TEST(HeartbeatFrame, ConsumesOnlyWhatItCarries)
{
    struct Case
    {
        const char* text;
        const char* callsign;
        int consumed;
    };
    // consumed counts only the CQ words and grid, leading blanks included: "CQ DX" of "CQ DX PSE
    // QSY" is 5, and "  CQ FN30" is 9. Four lines are refused: a heartbeat keyword followed by
    // more text, an empty own callsign, an uncodable own callsign, and a line that starts with
    // another callsign.
    const Case cases[] = {
        {"CQ DX PSE QSY", "Q1ABC", 5},
        {"  CQ FN30 73", "Q1ABC", 9},
        {"HEARTBEAT SNR -10", "Q1ABC", 0},
        {"CQ DX", "", 0},
        {"CQ DX", "A@B", 0},
        {"Q2XYZ CQ", "Q1ABC", 0},
    };
    for (const auto& c : cases) {
        int consumed = -1;
        const std::string frame = pack_heartbeat_message(c.text, c.callsign, &consumed);
        EXPECT_EQ(consumed, c.consumed) << c.text;
        EXPECT_EQ(frame.empty(), c.consumed == 0) << c.text;
    }
}

TEST(CompoundMessage, GridsAndCommandsRoundTrip)
{
    struct Case
    {
        const char* text;
        std::uint8_t type;
        std::uint16_t number;
        int consumed;
        Parts parts;
    };
    // Messages start with a backtick and the compound callsign. Type 1 carries a grid code or
    // 32767. Type 2 carries 32410 plus a command byte, adding 128 for SNR or 192 for HEARTBEAT
    // SNR, together with the qtstyle value: " SNR -12" gives 32410 + 128 + 19 = 32557. A word that
    // is no command leaves only the blank, " SNR+7" included, and "FN30 ACK" sends the command and
    // drops the grid.
    const Case cases[] = {
        {"`QA/Q1ABC FN30", 1, 22810, 14, {"QA/Q1ABC", "", " FN30"}},
        {"`QA/Q1ABC", 1, 32767, 9, {"QA/Q1ABC", ""}},
        {"`QA/Q1ABC SNR -12", 2, 32410 + 128 + 19, 17, {"QA/Q1ABC", "", " SNR", "-12"}},
        {"`QA/Q1ABC SNR 35", 2, 32410 + 128 + 34, 15, {"QA/Q1ABC", "", " SNR", "+03"}},
        {"`QA/Q1ABC SNR +7 HI", 2, 32410 + 128 + 38, 16, {"QA/Q1ABC", "", " SNR", "+07"}},
        {"`QA/Q1ABC SNR+7", 2, 32410 + 31, 10, {"QA/Q1ABC", "", "  "}},
        {"`QA/Q1ABC HEARTBEAT SNR -30",
         2,
         32410 + 192 + 1,
         27,
         {"QA/Q1ABC", "", " HEARTBEAT SNR", "-30"}},
        {"`QA/Q1ABC SNR?", 2, 32410, 14, {"QA/Q1ABC", "", " SNR?"}},
        {"`QA/Q1ABC FN30 ACK", 2, 32410 + 14, 18, {"QA/Q1ABC", "", " ACK"}},
        {"`@MYGROUP>", 2, 32410 + 5, 10, {"@MYGROUP", "", ">"}},
    };
    for (const auto& c : cases) {
        int consumed = -1;
        const std::string frame = pack_compound_message(c.text, &consumed);
        ASSERT_EQ(frame.size(), 12u) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
        std::uint8_t type = 9, extra = 9;
        std::uint16_t number = 0;
        EXPECT_EQ(unpack_compound_message(frame, &type, &number, &extra), c.parts) << c.text;
        EXPECT_EQ(type, c.type) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(extra, 0) << c.text;
    }
}

// A callsign the 50-bit code cannot carry gives no frame, so nothing is consumed.
TEST(CompoundMessage, RefusedLines)
{
    // The refused lines are: one with no leading backtick, one with a blank after the backtick,
    // one with a twelve-letter callsign, and an empty line.
    for (const char* text : {"QA/Q1ABC", "` Q1ABC", "`ABCDEFGHIJKL FN30", ""}) {
        int consumed = -1;
        EXPECT_EQ(pack_compound_message(text, &consumed), "") << text;
        EXPECT_EQ(consumed, 0) << text;
    }
}

// The number field read beyond what the packers write: 32400 is the first square again, the
// numbers up to 32409 and from 32767 carry nothing, and from 32410 on the command byte is the
// low byte of the distance, so the range past 32665 wraps round to the first commands.
TEST(CompoundMessage, NumbersOutsideTheCodes)
{
    const std::uint64_t call = pack_alphanumeric50("Q1ABC");
    struct Case
    {
        std::uint16_t number;
        Parts parts;
    };
    const Case cases[] = {
        {32399, {"Q1ABC", "", " AR09"}},
        {32400, {"Q1ABC", "", " RA90"}},
        {32401, {"Q1ABC", ""}},
        {32409, {"Q1ABC", ""}},
        {32410 + 14, {"Q1ABC", "", " ACK"}},
        {32410 + 127, {"Q1ABC", ""}}, // a command code without a text
        {32665, {"Q1ABC", "", " HEARTBEAT SNR", "+32"}},
        {32666, {"Q1ABC", "", " SNR?"}},
        {32680, {"Q1ABC", "", " ACK"}},
        {32766, {"Q1ABC", ""}},
        {32767, {"Q1ABC", ""}},
        {40000, {"Q1ABC", ""}},
    };
    for (const auto& c : cases) {
        // Types 1 and 2 read the number field the same way.
        for (std::uint64_t type : {1, 2}) {
            EXPECT_EQ(unpack_compound_message(compound_layout(type, call, c.number, 0), nullptr,
                                              nullptr, nullptr),
                      c.parts)
                << c.number << " type " << type;
        }
    }
}

TEST(DirectedMessage, PacksAndUnpacks)
{
    struct Case
    {
        const char* text;
        const char* own;
        int consumed;
        const char* cmd;
        const char* num;
        Parts parts;
    };
    // consumed covers the recipient, the command and any number, leaving the rest for later
    // frames. A compound own callsign unpacks as "<....>", and a lone "?" comes back as " SNR?".
    // An unknown word such as "HELLO" goes as the blank command, which unpacks as two blanks.
    const Case cases[] = {
        {"Q2XYZ SNR?", "Q1ABC", 10, " SNR?", "", {"Q1ABC", "Q2XYZ", " SNR?"}},
        {"Q2XYZ SNR -12 TNX", "Q1ABC", 13, " SNR", " -12", {"Q1ABC", "Q2XYZ", " SNR", "-12"}},
        {"Q2XYZ SNR 35", "Q1ABC", 11, " SNR", " 3", {"Q1ABC", "Q2XYZ", " SNR", "+03"}},
        {"Q2XYZ/P ACK", "Q1ABC/P", 11, " ACK", "", {"Q1ABC/P", "Q2XYZ/P", " ACK"}},
        {"@ALLCALL MSG HELLO", "Q1ABC", 12, " MSG", "", {"Q1ABC", "@ALLCALL", " MSG"}},
        {"Q2XYZ>Q3ABC HI", "Q1ABC", 6, ">", "", {"Q1ABC", "Q2XYZ", ">"}},
        // The blank before a mark is no part of the command: " >" used to go as " SNR?".
        {"Q2XYZ >Q3ABC HI", "Q1ABC", 7, ">", "", {"Q1ABC", "Q2XYZ", ">"}},
        {"Q2XYZ ?", "Q1ABC", 7, "?", "", {"Q1ABC", "Q2XYZ", " SNR?"}},
        {"Q2XYZ HELLO", "Q1ABC", 6, " ", "", {"Q1ABC", "Q2XYZ", "  "}},
        {"Q2XYZ SNR?", "QA/Q1ABC", 10, " SNR?", "", {"<....>", "Q2XYZ", " SNR?"}},
    };
    for (const auto& c : cases) {
        // num starts as "unset" to show it is written only when the line carries a number.
        std::string to, cmd, num = "unset";
        bool to_compound = true;
        int consumed = -1;
        const std::string frame =
            pack_directed_message(c.text, c.own, &to, &to_compound, &cmd, &num, &consumed);
        ASSERT_EQ(frame.size(), 12u) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
        EXPECT_FALSE(to_compound) << c.text;
        EXPECT_EQ(cmd, c.cmd) << c.text;
        EXPECT_EQ(num, *c.num ? c.num : "unset") << c.text;
        std::uint8_t type = 0;
        EXPECT_EQ(unpack_directed_message(frame, &type), c.parts) << c.text;
        EXPECT_EQ(type, 3) << c.text;
        EXPECT_TRUE(unpack_compound_frame(frame, nullptr, nullptr, nullptr).empty());
    }
}

TEST(DirectedMessage, CompoundRecipientTravelsAsPlaceholder)
{
    std::string to;
    bool to_compound = false;
    int consumed = 0;
    const std::string frame = pack_directed_message("QA/Q2XYZ INFO?", "Q1ABC", &to, &to_compound,
                                                    nullptr, nullptr, &consumed);
    // The recipient field holds a fixed code instead of the compound callsign. The callsign itself
    // is returned through to with to_compound set, and consumed counts the whole line.
    EXPECT_EQ(frame, directed_layout(pack_callsign("Q1ABC", nullptr), 262177561, 16, 0));
    EXPECT_EQ(to, "QA/Q2XYZ");
    EXPECT_TRUE(to_compound);
    EXPECT_EQ(consumed, 14);
}

// A line that cannot be sent leaves every output as it was.
TEST(DirectedMessage, RefusedLinesWriteNothing)
{
    struct Case
    {
        const char* text;
        const char* own;
    };
    const Case cases[] = {
        {"Q1ABC SNR?", "Q1ABC"},   // to oneself
        {"Q2XYZ", "Q1ABC"},        // no command
        {"Q2XYZ msg HI", "Q1ABC"}, // the matcher ignores case, the command table does not
        {"Q2XYZ SNR?", ""},        // no own callsign
        {"KK SNR?", "Q1ABC"},      // not a callsign
        {"@ALLCALL/X SNR?", "Q1ABC"}, {" Q2XYZ SNR?", "Q1ABC"},
    };
    for (const auto& c : cases) {
        // Sentinels in every output show that a refused line writes none of them and consumes
        // nothing.
        std::string to = "to", cmd = "cmd", num = "num";
        bool to_compound = true;
        int consumed = -1;
        EXPECT_EQ(pack_directed_message(c.text, c.own, &to, &to_compound, &cmd, &num, &consumed),
                  "")
            << c.text;
        EXPECT_EQ(consumed, 0) << c.text;
        EXPECT_EQ(to, "to") << c.text;
        EXPECT_TRUE(to_compound) << c.text;
        EXPECT_EQ(cmd, "cmd") << c.text;
        EXPECT_EQ(num, "num") << c.text;
    }
}

TEST(DirectedMessage, UnpacksEveryCommandAndNumberField)
{
    const std::uint32_t from = pack_callsign("Q1ABC", nullptr);
    const std::uint32_t to = pack_callsign("Q2XYZ", nullptr);
    // The number is the low six bits of the last byte minus 31, so 1 reads "-30" and 63 reads
    // "+32". Command 31 is the blank command, and 0xC0 puts "/P" on both callsigns.
    EXPECT_EQ(unpack_directed_message(directed_layout(from, to, 31, 0), nullptr),
              (Parts{"Q1ABC", "Q2XYZ", "  "}));
    EXPECT_EQ(unpack_directed_message(directed_layout(from, to, 9, 1), nullptr),
              (Parts{"Q1ABC", "Q2XYZ", " MSG", "-30"}));
    EXPECT_EQ(unpack_directed_message(directed_layout(from, to, 25, 63), nullptr),
              (Parts{"Q1ABC", "Q2XYZ", " SNR", "+32"}));
    EXPECT_EQ(unpack_directed_message(directed_layout(from, to, 12, 0xC0), nullptr),
              (Parts{"Q1ABC/P", "Q2XYZ/P", " QUERY MSGS"}));
    // With a zero last byte, each five-bit command yields exactly three parts.
    for (std::uint64_t command = 0; command < 32; ++command)
        EXPECT_EQ(unpack_directed_message(directed_layout(from, to, command, 0), nullptr).size(),
                  3u)
            << command;
}

TEST(Backend, ConsultedOnlyForLinesThatDoNotParse)
{
    std::atomic<int> calls{0};
    Backend backend;
    // The slot reports the whole text as consumed and returns a fixed twelve-character frame.
    backend.pack_heartbeat_message = [&calls](const std::string& text, const std::string&,
                                              int* consumed) {
        ++calls;
        *consumed = static_cast<int>(text.size());
        return std::string("000000000000");
    };
    backend.pack_directed_message = [&calls](const std::string&, const std::string&, std::string*,
                                             bool*, std::string*, std::string*, int* consumed) {
        ++calls;
        // A slot may replace the backend itself: the packer holds no lock while it runs.
        set_backend({});
        *consumed = 1;
        return std::string("+++++++++++0");
    };
    set_backend(backend);

    int consumed = 0;
    // "QRT" is no heartbeat, so the packer falls back to the slot. "CQ" parses and never reaches
    // it.
    EXPECT_EQ(pack_heartbeat_message("QRT", "Q1ABC", &consumed), "000000000000");
    EXPECT_EQ(consumed, 3);
    EXPECT_EQ(pack_heartbeat_message("CQ", "Q1ABC", &consumed).size(), 12u);
    EXPECT_EQ(calls, 1) << "a line that parses never reaches the backend";
    // The compound slot was never set, so the packer returns an empty frame with consumed 0.
    EXPECT_EQ(pack_compound_message("QRT", &consumed), "") << "empty slot";
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(pack_directed_message(" QRT", "Q1ABC", nullptr, nullptr, nullptr, nullptr, &consumed),
              "+++++++++++0");
    // The directed slot cleared the backend while it ran, so this second call finds no slot.
    EXPECT_EQ(pack_directed_message(" QRT", "Q1ABC", nullptr, nullptr, nullptr, nullptr, &consumed),
              "")
        << "the slot removed itself";
    EXPECT_EQ(calls, 2);
    // Clearing the backend leaves no slots for tests that run later in the process, and "QRT" is
    // then refused.
    set_backend({});
    EXPECT_EQ(pack_heartbeat_message("QRT", "Q1ABC", &consumed), "");
}

} // namespace
