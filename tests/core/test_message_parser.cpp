/*
 * Table-driven checks of the heartbeat, compound and directed parsers. Each case parses one text
 * into a fresh ParsedMessage, then compares the success flag and every field the parser fills,
 * including end, the count of characters consumed from the start of the text. Heartbeats run in
 * the default dialect and again under Dialect::Codec, where the same input can stop sooner: "HB
 * ALT FN30" gives "HB ALT" by default but only "HB" under the codec.
 */
#include "core/message_parser.h"

#include <gtest/gtest.h>

using namespace veloxcore::protocol::varicode::detail;

namespace {

// The defaults are what a failed parse must leave in a fresh ParsedMessage, so failing cases give
// only text and parses.
struct Expected
{
    const char* text;
    bool parses;
    const char* type = "";
    const char* grid = "";
    std::size_t end = 0;
};

TEST(HeartbeatParser, KeywordsPrefixesAndGrids)
{
    // Keywords and the "@ALLCALL" and "@HB" prefixes match in either case, but a prefix needs a
    // blank after it. A grid is taken only when one follows, so "CQ FN4" and "CQ SS00" keep bare
    // "CQ" with end 2.
    const Expected cases[] = {
        {"  cq dx fn30", true, "cq dx", "fn30", 12},
        {"@ALLCALL CQ", true, "CQ", "", 11},
        {"@allcall  CQ QRP", true, "CQ QRP", "", 16},
        {"@ALLCALLCQ", false},
        {"@HB HEARTBEAT FN30", true, "HEARTBEAT", "FN30", 18},
        {"HEARTBEAT SNR -10", false},
        {"HEARTBEAT \tsnr", false},
        {"HEARTBEATSNR", true, "HEARTBEAT", "", 9},
        {"CQ CQ CQ", true, "CQ CQ CQ", "", 8},
        {"CQ FIELDDAY", true, "CQ FIELD", "", 8},
        {"CQ CONTEST FN30", true, "CQ CONTEST", "FN30", 15},
        {"HB FN30", true, "HB", "FN30", 7},
        {"HB  FN30", true, "HB", "FN30", 8},
        {"HBFN30", true, "HB", "", 2},
        {"CQ FN4", true, "CQ", "", 2},
        {"CQ SS00", true, "CQ", "", 2},
        {"HB ALT FN30", true, "HB ALT", "FN30", 11},
        {"CQX", true, "CQ", "", 2},
        {"CQ DX PSE QSY", true, "CQ DX", "", 5},
        {"CQ FN30 PSE QSY", true, "CQ", "FN30", 7},
        {"", false},
        {"   ", false},
        {"Q1ABC CQ", false},
        {"@HB", false},
    };
    for (const auto& c : cases) {
        ParsedMessage parsed;
        EXPECT_EQ(parse_heartbeat(c.text, parsed), c.parses) << c.text;
        EXPECT_EQ(parsed.type, c.type) << c.text;
        EXPECT_EQ(parsed.grid, c.grid) << c.text;
        EXPECT_EQ(parsed.end, c.end) << c.text;
        EXPECT_TRUE(parsed.callsign.empty() && parsed.cmd.empty()) << c.text;
    }
}

TEST(HeartbeatParser, TheCodecReadsWholeWords)
{
    // Under the codec a keyword must end its word, so "CQX" and "HEARTBEATSNR" fail. A grid after
    // two blanks is dropped, while "CQ FN30/P" still takes FN30.
    const Expected cases[] = {
        {"CQ DX FN30", true, "CQ DX", "FN30", 10},
        {"@ALLCALL CQ FN30 PSE", true, "CQ", "FN30", 16},
        {"CQX", false},
        {"CQ DXPEDITION", true, "CQ", "", 2},
        {"CQ FN30X", true, "CQ", "", 2},
        {"CQ FN30/P", true, "CQ", "FN30", 7},
        {"HB  FN30", true, "HB", "", 2},
        {"HB\tFN30", true, "HB", "FN30", 7},
        {"HB ALT FN30", true, "HB", "", 2},
        {"HEARTBEATSNR", false},
        {"HEARTBEAT SNR -10", false},
    };
    for (const auto& c : cases) {
        ParsedMessage parsed;
        EXPECT_EQ(parse_heartbeat(c.text, parsed, veloxcore::protocol::Dialect::Codec), c.parses)
            << c.text;
        EXPECT_EQ(parsed.type, c.type) << c.text;
        EXPECT_EQ(parsed.grid, c.grid) << c.text;
        EXPECT_EQ(parsed.end, c.end) << c.text;
    }
}

TEST(CompoundParser, CallsignGridAndCommand)
{
    struct Case
    {
        const char* text;
        bool parses;
        const char* callsign = "";
        const char* grid = "";
        const char* cmd = "";
        std::size_t end = 0;
    };
    // A compound starts with a backquote after optional blanks, then an upper-case callsign
    // running to the next blank, so "QA/Q1ABCFN30" is one callsign. Text the parser does not take
    // as a grid goes to cmd and counts in end, as in "`Q1ABC SNR -12" ending at 10.
    const Case cases[] = {
        {"`Q1ABC/P FN30 SNR?", true, "Q1ABC/P", "FN30", " SNR?", 18},
        {"` Q1ABC", false},
        {"`@", false},
        {"`@GROUP", true, "@GROUP", "", "", 7},
        {"  `QA/Q1ABC", true, "QA/Q1ABC", "", "", 11},
        {"`QA/Q1ABCFN30", true, "QA/Q1ABCFN30", "", "", 13},
        {"`Q1ABC fn30", true, "Q1ABC", "fn30", "", 11},
        {"`Q1ABC  FN30", true, "Q1ABC", "", "  ", 8},
        {"`Q1ABC SNR -12", true, "Q1ABC", "", " SNR", 10},
        {"`Q1ABC HELLO", true, "Q1ABC", "", " ", 7},
        {"`q1abc", false},
        {"Q1ABC", false},
        {"", false},
    };
    for (const auto& c : cases) {
        ParsedMessage parsed;
        EXPECT_EQ(parse_compound(c.text, parsed), c.parses) << c.text;
        EXPECT_EQ(parsed.callsign, c.callsign) << c.text;
        EXPECT_EQ(parsed.grid, c.grid) << c.text;
        EXPECT_EQ(parsed.cmd, c.cmd) << c.text;
        EXPECT_EQ(parsed.end, c.end) << c.text;
    }
}

TEST(DirectedParser, CallsignAndCommand)
{
    struct Case
    {
        const char* text;
        bool parses;
        const char* callsign = "";
        const char* cmd = "";
        std::size_t end = 0;
    };
    // Directed texts allow no leading blank. The command kept is the known one after the callsign,
    // so " SNR -12" gives " SNR" with end 9, and "Q1ABCx" stops the callsign at 5 without failing.
    const Case cases[] = {
        {"Q1ABC", true, "Q1ABC", "", 5},
        {" Q1ABC", false},
        {"q1abc", false},
        {"@", false},
        {"", false},
        {"@ALLCALL SNR?", true, "@ALLCALL", " SNR?", 13},
        {"Q1ABC SNR -12", true, "Q1ABC", " SNR", 9},
        {"Q1ABC>Q2XYZ HI", true, "Q1ABC", ">", 6},
        {"Q1ABC HELLO", true, "Q1ABC", " ", 6},
        {"Q1ABC/P MSG TO:Q2", true, "Q1ABC/P", " MSG TO:", 15},
        {"Q1ABCx", true, "Q1ABC", "", 5},
    };
    for (const auto& c : cases) {
        ParsedMessage parsed;
        // A failing parse must leave this stale cmd untouched.
        parsed.cmd = "stale";
        EXPECT_EQ(parse_directed(c.text, parsed), c.parses) << c.text;
        EXPECT_EQ(parsed.callsign, c.callsign) << c.text;
        EXPECT_EQ(parsed.cmd, c.parses ? c.cmd : "stale") << c.text;
        EXPECT_EQ(parsed.end, c.end) << c.text;
    }
}

} // namespace
