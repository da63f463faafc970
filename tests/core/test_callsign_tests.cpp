/*
 * Checks the varicode callsign predicates against tables of strings. Each row gives an input and
 * its expected answers, and the loops stream the input into any failure message so a failing row
 * names itself. The cases cover full validity with its compound out-flag, the base and compound
 * shape helpers, the adjacent letter-digit rule, scanning free text for callsigns and grids, and
 * the dialect switch that changes what counts as compound.
 */
#include "core/callsign_tests.h"

#include "core/protocol_tables.h"

#include <gtest/gtest.h>

using namespace veloxcore::protocol::varicode;

namespace {

TEST(CallsignTests, Classification)
{
    struct Case
    {
        const char* text;
        bool valid, compound;
    };
    const Case cases[] = {
        {"Q1ABC", true, false},
        {"Q1ABC/P", true, false},
        {"KK", false, false},
        {"K1", false, false},
        {"QA3/Q1ABC", true, true},
        {"@ALLCALL", true, false},
        {"@DX/NA", true, false},
        {"<....>", true, false},
        {"@ALLCALL/X", false, false},
        {"@MYGROUP", true, true},
        {"ABCDEFGHIJ1", false, false},
        {"q1abc", false, false},
        {"Q1ABC/QRP", true, true},
        {"1A2BCD", true, false},
        {"Q12ABCD", true, true},
        {"QAAAAA", false, false},
        {"", false, false},
        {"/", false, false},
        {"Q1ABC/", false, false},
        {"A1/B2/C3/D4", false, false},
        {"QA/Q1ABC", true, true},
        {"Q1\xC3\x89", false, false},
    };
    for (const auto& c : cases) {
        // The flag starts opposite to the expected value, so the next check passes only if
        // is_valid_callsign writes it. That includes invalid input, where the expected value is
        // false.
        bool compound = !c.compound;
        EXPECT_EQ(is_valid_callsign(c.text, &compound), c.valid) << c.text;
        EXPECT_EQ(compound, c.compound) << c.text;
        // is_compound_callsign must be true only when the text is both valid and compound:
        // "@MYGROUP" is compound, but "@ALLCALL", which is valid and not compound, is not.
        EXPECT_EQ(is_compound_callsign(c.text), c.valid && c.compound) << c.text;
    }
    EXPECT_TRUE(is_valid_callsign("Q1ABC", nullptr));
}

TEST(CallsignTests, ReservedNamesAreTheAllowedGroups)
{
    // Every reserved name in the base-call table must be an allowed group, a valid callsign and
    // not compound.
    for (const auto& [name, code] : tables::base_calls()) {
        EXPECT_TRUE(is_group_allowed(name)) << name;
        EXPECT_TRUE(is_valid_callsign(name, nullptr)) << name;
        EXPECT_FALSE(is_compound_callsign(name)) << name;
    }
    EXPECT_FALSE(is_group_allowed("@MYGROUP"));
    // Group matching is case sensitive: the lowercase form of a reserved name is refused.
    EXPECT_FALSE(is_group_allowed("@allcall"));
}

TEST(CallsignTests, BaseShape)
{
    struct Case
    {
        const char* text;
        bool shape;
    };
    const Case cases[] = {
        {"Q1", true},    {"Q1A", true},      {"Q1ABC", true},   {"1A2BCD", true},  {"QA1BCD", true},
        {"QA1", true},   {"QA1BCDE", false}, {"Q1ABCD", false}, {"Q1ABC/P", true}, {"/P", false},
        {"Q/P", false},  {"Q1/P", true},     {"Q", false},      {"", false},       {"11", true},
        {"Q1A2", false}, {"Q1ABC/p", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::has_base_callsign_shape(c.text), c.shape) << c.text;
}

TEST(CallsignTests, CompoundShape)
{
    struct Case
    {
        const char* text;
        bool shape;
    };
    const Case cases[] = {
        {"@MYGROUP", true},    {"Q1ABC/QRP", true}, {"QA3/Q1ABC", true},   {"A12/456/789/", false},
        {"A12/456/789", true}, {"A12345678", true}, {"A123456789", false}, {"@@A", true},
        {"@@@A", false},       {"Q1ABC/", false},   {"/A", true},          {"A", true},
        {"@", false},          {"a1", false},       {"Q1 AB", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::has_compound_callsign_shape(c.text), c.shape) << c.text;
}

TEST(CallsignTests, LetterDigitPair)
{
    EXPECT_TRUE(detail::has_letter_digit_pair("A1"));
    EXPECT_TRUE(detail::has_letter_digit_pair("@1A"));
    EXPECT_TRUE(detail::has_letter_digit_pair("AA/1B"));
    // The letter and the digit must touch: a slash between them, as in "A/1", breaks the pair, and
    // a lowercase letter does not count.
    EXPECT_FALSE(detail::has_letter_digit_pair("A/1"));
    EXPECT_FALSE(detail::has_letter_digit_pair("a1"));
    EXPECT_FALSE(detail::has_letter_digit_pair("1"));
}

TEST(CallsignTests, FindsCallsignsAndGridsInText)
{
    using Words = std::vector<std::string>;
    // Matches come back in text order with duplicates kept, while "DE", the grid "FN42" and "RR73"
    // are skipped.
    EXPECT_EQ(parse_callsigns("Q1ABC DE QA3/Q2DEF @GROUP FN42 RR73 Q1ABC"),
              (Words{"Q1ABC", "QA3/Q2DEF", "@GROUP", "Q1ABC"}));
    EXPECT_EQ(parse_callsigns("HELLO WORLD"), Words{});
    // Four- and six-character grids are found, "RR73" is not taken as one, and lowercase grids are
    // ignored.
    EXPECT_EQ(parse_grids("FN42 RR73 JO01 FN42AB"), (Words{"FN42", "JO01", "FN42AB"}));
    EXPECT_EQ(parse_grids("fn42"), Words{});
}

TEST(CallsignTests, TheCodecCountsReservedGroupsAsCompound)
{
    using veloxcore::protocol::Dialect;
    EXPECT_FALSE(is_compound_callsign("@ALLCALL"));
    // Under the Codec dialect, reserved groups such as "@ALLCALL" and "@DX/NA" count as compound,
    // while "<....>" and a plain callsign still do not.
    EXPECT_TRUE(is_compound_callsign("@ALLCALL", Dialect::Codec));
    EXPECT_TRUE(is_compound_callsign("@DX/NA", Dialect::Codec));
    EXPECT_FALSE(is_compound_callsign("<....>", Dialect::Codec));
    EXPECT_FALSE(is_compound_callsign("Q1ABC", Dialect::Codec));
    EXPECT_TRUE(is_compound_callsign("@MYGROUP", Dialect::Codec));
}

} // namespace
