/*
 * Pins the command-byte codec, the number and power parsers, the command-set predicates, SNR
 * formatting and the command matcher with table-driven cases. Where a function reports success
 * through an out-flag, the flag is preset to the wrong answer, so each check proves the flag gets
 * written.
 */
#include "core/command_codes.h"

#include <gtest/gtest.h>

using namespace veloxcore::protocol::varicode;

namespace {

TEST(CommandByte, PackAndUnpack)
{
    struct Case
    {
        std::uint8_t code, number, byte;
        bool ok;
    };
    // Code 25 sets the top bits to 10 and code 29 sets them to 11, with the number in the low six
    // bits: 25 with 5 gives 0x80 | 5 = 0x85. Any other code comes back masked to seven bits with
    // ok false, so 200 packs as 72.
    const Case cases[] = {{25, 5, 0x85, true}, {29, 70, 0xC6, true}, {9, 5, 9, false},
                          {200, 0, 72, false}, {25, 0, 0x80, true},  {29, 63, 0xFF, true}};
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(pack_cmd(c.code, c.number, &ok), c.byte) << int(c.code);
        EXPECT_EQ(ok, c.ok) << int(c.code);
    }
    EXPECT_EQ(pack_cmd(25, 1, nullptr), 0x81);

    struct Unpacked
    {
        std::uint8_t byte, code, number;
    };
    // Bytes below 0x80 are the code itself with number 0. Bytes 0x80 to 0xBF read as 25 and 0xC0
    // to 0xFF read as 29, with the low six bits as the number. The number starts at 99 to show it
    // is written as 0 even when the byte carries none.
    const Unpacked unpacked[] = {{0x7F, 127, 0}, {0x80, 25, 0},  {0xBF, 25, 63},
                                 {0xC0, 29, 0},  {0xFF, 29, 63}, {9, 9, 0}};
    for (const auto& u : unpacked) {
        std::uint8_t number = 99;
        EXPECT_EQ(unpack_cmd(u.byte, &number), u.code) << int(u.byte);
        EXPECT_EQ(number, u.number) << int(u.byte);
    }
    EXPECT_EQ(unpack_cmd(0x85, nullptr), 25);
}

TEST(CommandNumbers, ParsedNumbers)
{
    struct Case
    {
        const char* text;
        std::uint8_t qtstyle;
        bool qtstyle_ok;
        std::uint8_t num;
        bool num_ok;
    };
    // The qtstyle packer clamps to -30..31 and adds 31, so "+31" gives 62, "-35" gives 1 and "40"
    // gives 62. pack_num adds 64 instead and refuses 32, 40 and -35 rather than clamping: "-31"
    // gives 33. Both accept a leading blank and a trailing "dB"; both fail on a non-number, on an
    // empty text and on an overflowing one.
    const Case cases[] = {
        {"-35", 1, true, 0, false}, {"+31", 62, true, 95, true},
        {"40", 62, true, 0, false}, {" 7dB", 38, true, 71, true},
        {"x", 0, false, 0, false},  {"", 0, false, 0, false},
        {"-31", 1, true, 33, true}, {"32", 62, true, 0, false},
        {"0", 31, true, 64, true},  {"99999999999", 0, false, 0, false},
    };
    for (const auto& c : cases) {
        bool ok = !c.qtstyle_ok;
        EXPECT_EQ(detail::pack_num_qtstyle(c.text, &ok), c.qtstyle) << c.text;
        EXPECT_EQ(ok, c.qtstyle_ok) << c.text;
        ok = !c.num_ok;
        EXPECT_EQ(pack_num(c.text, &ok), c.num) << c.text;
        EXPECT_EQ(ok, c.num_ok) << c.text;
    }
    EXPECT_EQ(detail::pack_num_qtstyle("-12", nullptr), 19);
}

TEST(CommandNumbers, PowerConversions)
{
    struct Case
    {
        int dbm, milliwatts;
    };
    // Results never fall below 1 mW, even for -10 dBm, and 58 dBm and above give 1,000,000.
    const Case to_mw[] = {{-10, 1}, {0, 1}, {1, 2}, {30, 1000}, {58, 1000000}, {61, 1000000}};
    for (const auto& c : to_mw)
        EXPECT_EQ(detail::dbm_to_mwatts(c.dbm), c.milliwatts) << c.dbm;
    // Zero, negative and 1 mW all give 0 dBm. The other results land on a few steps, so 501 and
    // 1000 mW both read as 30 and 500001 reads as 60.
    const Case to_dbm[] = {{0, -5},    {0, 0},       {0, 1},        {3, 2},
                           {7, 3},     {7, 5},       {10, 6},       {30, 501},
                           {30, 1000}, {60, 500001}, {60, 1000000}, {60, 1000001}};
    for (const auto& c : to_dbm)
        EXPECT_EQ(detail::mwatts_to_dbm(c.milliwatts), c.dbm) << c.milliwatts;
}

// A power whose milliwatts do not fit the byte is refused instead of being sent modulo 256.
TEST(CommandNumbers, PackedPowerFitsItsByte)
{
    struct Case
    {
        const char* text;
        std::uint8_t byte;
        bool ok;
    };
    // The byte is the power in milliwatts: "20" dBm packs as 100 and "23" as 200. "27" and above
    // would exceed 255 and are refused with 0.
    const Case cases[] = {{"20", 100, true}, {"23", 200, true}, {"1", 2, true},   {"-3", 1, true},
                          {"27", 0, false},  {"30", 0, false},  {"60", 0, false}, {"W", 0, false}};
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(pack_pwr(c.text, &ok), c.byte) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(CommandTests, BySet)
{
    struct Case
    {
        const char* text;
        bool allowed, snr, buffered;
        int checksum;
        bool autoreply;
    };
    // Command strings keep their leading blank, except the marks "?" and ">", and they are case
    // sensitive, so "SNR" and " snr" are refused. Only the two SNR forms count as SNR commands.
    // Most buffered commands carry checksum 16, but " GRID" carries none. The auto-reply set is
    // the queries plus " MSG" and " ACK".
    const Case cases[] = {
        {" SNR", true, true, false, 0, false},
        {" HEARTBEAT SNR", true, true, false, 0, false},
        {" SNR?", true, false, false, 0, true},
        {"?", true, false, false, 0, true},
        {">", true, false, true, 16, false},
        {" MSG", true, false, true, 16, true},
        {" GRID", true, false, true, 0, false},
        {" CMD", true, false, true, 16, false},
        {" QUERY MSGS?", true, false, true, 16, true},
        {" HEARTBEAT", true, false, false, 0, false},
        {"  ", true, false, false, 0, false},
        {" ACK", true, false, false, 0, true},
        {" 73", true, false, false, 0, false},
        {"SNR", false, false, false, 0, false},
        {" snr", false, false, false, 0, false},
        {"MSG", false, false, false, 0, false},
        {"", false, false, false, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_command_allowed(c.text), c.allowed) << "'" << c.text << "'";
        EXPECT_EQ(is_snr_command(c.text), c.snr) << "'" << c.text << "'";
        EXPECT_EQ(is_command_buffered(c.text), c.buffered) << "'" << c.text << "'";
        EXPECT_EQ(is_command_checksummed(c.text), c.checksum) << "'" << c.text << "'";
        EXPECT_EQ(is_command_autoreply(c.text), c.autoreply) << "'" << c.text << "'";
    }
}

TEST(CommandText, FormatSnr)
{
    struct Case
    {
        int snr;
        const char* text;
    };
    // The text is signed and zero padded to two digits, and values outside -60..60 give an empty
    // string.
    const Case cases[] = {{0, "+00"},  {7, "+07"}, {-5, "-05"}, {-9, "-09"},  {-60, "-60"},
                          {60, "+60"}, {-61, ""},  {61, ""},    {-30, "-30"}, {31, "+31"}};
    for (const auto& c : cases)
        EXPECT_EQ(detail::format_snr(c.snr), c.text) << c.snr;
}

TEST(CommandMatcher, FindsCommandForms)
{
    struct Case
    {
        const char* text;
        std::size_t position;
        const char* command; // nullptr: no match
        std::size_t end;
    };
    // The match starts exactly at position, so from 6 the blank is not part of it. Case is ignored
    // for matching, but the returned text keeps the input's bytes. end is the index just past the
    // command: " MSG TO:" taken from 5 ends at 13. A word that only begins like a command matches
    // just the blank.
    const Case cases[] = {
        {"Q1ABC SNR? X", 5, " SNR?", 10},
        {"Q1ABC ACKX", 5, " ", 6},   // "ACK" must end at a space: the space is the form
        {"Q1ABC msg", 5, " msg", 9}, // case ignored, bytes kept
        {"Q1ABC MSG TO:Q2", 5, " MSG TO:", 13},
        {"Q1ABC QUERY CALL Q2", 5, " QUERY CALL", 16},
        {"Q1ABC QUERY MSGS", 5, " QUERY MSGS", 16},
        {"Q1ABC QUERYX", 5, " ", 6},
        {"Q1ABC HEARTBEAT SNR -3", 5, " HEARTBEAT SNR", 19},
        {"Q1ABC?", 5, "?", 6},
        {"Q1ABC>Q2", 5, ">", 6},
        {"Q1ABC SNR", 6, "SNR", 9},
        {"Q1ABCX", 5, nullptr, 0},
        {"Q1ABC", 5, nullptr, 0},
        {"Q1ABC", 50, nullptr, 0},
        {"", 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        // The sentinels show that a failed match leaves both outputs untouched.
        std::string command = "unchanged";
        std::size_t end = 999;
        const bool found = detail::match_command(c.text, c.position, command, end);
        EXPECT_EQ(found, c.command != nullptr) << c.text;
        EXPECT_EQ(command, c.command ? c.command : "unchanged") << c.text;
        EXPECT_EQ(end, c.command ? c.end : 999u) << c.text;
    }
}

} // namespace
