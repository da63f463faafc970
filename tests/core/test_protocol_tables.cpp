/*
 * Checks the fixed protocol tables through their lookups: command text to code and back, the shape
 * of the directed command list, numbered CQ and heartbeat types, the Huffman alphabet, power
 * references and the reserved base callsigns.
 */
#include "core/protocol_tables.h"

#include <gtest/gtest.h>

#include <set>

using namespace veloxcore::protocol::varicode;

namespace {

TEST(ProtocolTables, CommandLookupsTakeTheFirstEntry)
{
    struct Case
    {
        const char* text;
        std::int32_t code;
    };
    // Several texts share a code: " SNR?" and "?" both give 0, and " " and "  " both give 31.
    // Matching is exact, so " snr", or "SNR" without its leading blank, finds nothing.
    const Case by_text[] = {{" SNR", 25}, {" HEARTBEAT SNR", 29}, {" SNR?", 0}, {"?", 0},
                            {">", 5},     {" QUERY MSGS?", 12},   {"  ", 31},   {" ", 31},
                            {" HB", -1},  {" AGN?", 30}};
    for (const auto& c : by_text)
        EXPECT_EQ(tables::command_code(c.text), c.code) << c.text;
    for (const char* unknown : {" snr", "SNR", "MSG", "", " MSG "})
        EXPECT_FALSE(tables::command_code(unknown)) << unknown;

    // Going from a code back to text takes the first entry holding it, so 31 yields "  " rather
    // than " ". Code 32 lies past the range -1 to 31.
    const Case by_code[] = {{"  ", 31},   {" SNR?", 0}, {" QUERY MSGS", 12},
                            {" NACK", 2}, {" ACK", 14}, {" HEARTBEAT", -1}};
    for (const auto& c : by_code)
        EXPECT_EQ(tables::command_text(c.code), c.text) << c.code;
    EXPECT_FALSE(tables::command_text(32));
}

TEST(ProtocolTables, CommandTableShape)
{
    std::set<std::string_view> texts;
    for (const auto& command : tables::kDirectedCommands) {
        EXPECT_GE(command.code, -1);
        EXPECT_LE(command.code, 31);
        EXPECT_TRUE(command.text == "?" || command.text == ">" || command.text.front() == ' ');
        texts.insert(command.text);
    }
    // The set drops repeats, so a size of 38 means no text appears twice.
    EXPECT_EQ(texts.size(), 38u) << "texts are distinct";
    EXPECT_EQ(tables::kSnrCommands, (std::unordered_set<std::int32_t>{25, 29}));
}

TEST(ProtocolTables, CqAndHeartbeatTexts)
{
    // Lookups are exact, so "CQ FIELDDAY" and lower-case "cq" have no number.
    EXPECT_EQ(tables::numbered_text_number(tables::kCqTypes, "CQ FD"), 5);
    EXPECT_EQ(tables::numbered_text_number(tables::kCqTypes, "CQ"), 7);
    EXPECT_EQ(tables::numbered_text_number(tables::kCqTypes, "CQ CQ CQ"), 0);
    EXPECT_FALSE(tables::numbered_text_number(tables::kCqTypes, "CQ FIELDDAY"));
    EXPECT_FALSE(tables::numbered_text_number(tables::kCqTypes, "cq"));
    EXPECT_EQ(tables::numbered_text_number(tables::kHeartbeatTypes, "HB"), 0);
    // The first eight entries of both lists are numbered by their position.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(tables::kCqTypes[i].number, static_cast<std::int32_t>(i));
        EXPECT_EQ(tables::kHeartbeatTypes[i].number, static_cast<std::int32_t>(i));
    }
}

TEST(ProtocolTables, HuffmanAlphabet)
{
    EXPECT_EQ(tables::kHuffman.size(), 44u);
    for (const char* absent : {"a", "z", ",", "@", ""})
        EXPECT_EQ(tables::kHuffman.count(absent), 0u) << absent;
    EXPECT_EQ(tables::kHuffman.at(" "), "01");
    EXPECT_EQ(tables::kHuffman.at("\""), "1010101");
}

TEST(ProtocolTables, PowerReferences)
{
    const auto& refs = policy::kPowerReferences;
    EXPECT_EQ(refs.front().dbm, 0);
    EXPECT_EQ(refs.front().milliwatts, 1);
    EXPECT_EQ(refs.back().dbm, 60);
    EXPECT_EQ(refs.back().milliwatts, 1000000);
    // Both columns rise strictly, from 0 dBm at 1 mW to 60 dBm at 1,000,000 mW.
    for (std::size_t i = 1; i < refs.size(); ++i) {
        EXPECT_LT(refs[i - 1].dbm, refs[i].dbm);
        EXPECT_LT(refs[i - 1].milliwatts, refs[i].milliwatts);
    }
}

TEST(ProtocolTables, ReservedNames)
{
    const auto& calls = tables::base_calls();
    ASSERT_EQ(calls.size(), 54u);
    EXPECT_EQ(calls.at("<....>"), 262177561u);
    EXPECT_EQ(calls.at("@ALLCALL"), 262177562u);
    EXPECT_EQ(calls.at("@GROUP/0"), 262177561u + 13);
    EXPECT_EQ(calls.at("@GROUP/9"), 262177561u + 22);
    EXPECT_EQ(calls.at("@RESERVE/4"), 262177561u + 31);
    EXPECT_EQ(calls.at("@APRSIS"), 262177561u + 32);
    EXPECT_EQ(calls.at("@QRO"), 262177614u);
    EXPECT_EQ(calls.count("@allcall"), 0u);
    // The 54 codes are distinct and span 262177561 to 262177614, which is 54 values, so they fill
    // that range with no gap.
    std::set<std::uint32_t> codes;
    for (const auto& entry : calls)
        codes.insert(entry.second);
    EXPECT_EQ(codes.size(), 54u);
    EXPECT_EQ(*codes.begin(), 262177561u);
    EXPECT_EQ(*codes.rbegin(), 262177614u);
}

} // namespace
