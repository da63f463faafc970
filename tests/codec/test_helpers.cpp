// Command queries, SNR text, CQ/heartbeat texts, stripping, escapes, callsign
// and grid recognition, and the power conversions.

#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Varicode;

TEST(CommandQueries, BufferedChecksummedAutoreply)
{
    // A command counts as buffered only in its exact form with the leading space; "?" alone and
    // "MSG" without the space are not.
    EXPECT_TRUE(isCommandBuffered(" SNR?"));
    EXPECT_FALSE(isCommandBuffered("?"));
    EXPECT_TRUE(isCommandBuffered(">"));
    EXPECT_FALSE(isCommandBuffered("MSG"));

    // Returns a bit width, not a flag: 16 for checksummed commands and 0 otherwise.
    EXPECT_EQ(isCommandChecksumed(" MSG"), 16);
    EXPECT_EQ(isCommandChecksumed(">"), 16);
    EXPECT_EQ(isCommandChecksumed(" GRID"), 0);
    EXPECT_EQ(isCommandChecksumed(" SNR"), 0);
    EXPECT_EQ(isCommandChecksumed("MSG"), 0);

    for (const char* cmd : {" AGN?", " QUERY MSGS?", " MSG TO:", " ACK"})
        EXPECT_TRUE(isCommandAutoreply(cmd)) << cmd;
    // The leading space is part of the command, so "AGN?" without it is no autoreply.
    for (const char* cmd : {" NO", " GRID", "AGN?"})
        EXPECT_FALSE(isCommandAutoreply(cmd)) << cmd;

    EXPECT_TRUE(isSNRCommand(" SNR"));
    EXPECT_TRUE(isSNRCommand(" HEARTBEAT SNR"));
    // Only report commands match, and the match is case-sensitive; the query " SNR?" does not
    // match.
    EXPECT_FALSE(isSNRCommand(" SNR?"));
    EXPECT_FALSE(isSNRCommand(" snr"));
    EXPECT_TRUE(isCommandAllowed(" HB"));
    EXPECT_FALSE(isCommandAllowed("HB"));
}

TEST(CommandQueries, BufferingDiffersFromTheCoreForSpacedCommands)
{
    // On the air a command with a space in its text is buffered across frames;
    // the core keeps to its set. Receivers rely on the codec's rule.
    EXPECT_TRUE(isCommandBuffered(" ACK"));
    EXPECT_TRUE(isCommandBuffered(" HB"));
}

TEST(TextHelpers, FormatSNR)
{
    const struct
    {
        int snr;
        const char* text;
    } cases[] = {{5, "+05"},   {-5, "-05"}, {0, "+00"}, {-21, "-21"}, {60, "+60"},
                 {-60, "-60"}, {-9, "-09"}, {-61, ""},  {61, ""}};
    // Reports are signed and two digits wide; outside -60..60 the result is empty.
    for (const auto& c : cases)
        EXPECT_EQ(formatSNR(c.snr), c.text) << c.snr;
}

TEST(TextHelpers, CqAndHeartbeatTexts)
{
    EXPECT_EQ(cqString(7), "CQ");
    // An index past the table gives a null string, not an empty one.
    EXPECT_TRUE(cqString(8).isNull());
    EXPECT_EQ(hbString(3), "HB");
    EXPECT_TRUE(hbString(-1).isNull());
    // These are prefix tests only: case-sensitive, with no skipping of leading spaces.
    EXPECT_TRUE(startsWithCQ("CQX"));
    EXPECT_TRUE(startsWithCQ("CQ DX FN42"));
    EXPECT_FALSE(startsWithCQ("cq"));
    EXPECT_TRUE(startsWithHB("HBX"));
    EXPECT_FALSE(startsWithHB(" HB"));
}

TEST(TextHelpers, StripTreatsEveryUnicodeSpaceAsWhiteSpace)
{
    // Each strip works on one side only and removes Unicode spaces such as the no-break space and
    // the em space.
    EXPECT_EQ(lstrip(QStringLiteral("\t\u00a0 AB ")), "AB ");
    EXPECT_EQ(rstrip(QStringLiteral(" AB\u2003\n")), " AB");
    EXPECT_EQ(lstrip(" \t "), "");
    EXPECT_EQ(rstrip(" \t "), "");
}

TEST(TextHelpers, EscapeAndUnescape)
{
    EXPECT_EQ(escape("PLAIN ASCII 123"), "PLAIN ASCII 123");
    EXPECT_EQ(escape(QStringLiteral("caf\u00e9")), "caf\\U00e9");
    EXPECT_EQ(unescape("U+0041\\u0042"), "AB");
    EXPECT_EQ(unescape("u+00e9"), QStringLiteral("\u00e9"));
    for (const QString& text :
         {QStringLiteral("\u00e9t\u00e9 \u20ac5"), QStringLiteral("\u4e2d\u6587")})
        EXPECT_EQ(unescape(escape(text)), text);
}

TEST(CallsignTests, ValidityAndCompoundFlag)
{
    const struct
    {
        const char* text;
        bool valid;
        bool compound;
    } cases[] = {
        {"@ALLCALL", true, false},    {"Q1ABC", true, false},         {"Q1ABC/P", true, false},
        {"Q1", false, false},         {"KK", false, false},           {"@FOO", true, true},
        {"QA3/Q1ABC", true, true},    {"@CQ/Q1AB", false, false},     {"@ABCDEFGH", true, true},
        {"@ABCDEFGHI", false, false}, {"Q1ABCDE/QAB1", false, false}, {"q1abc", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        // Seeded to the opposite of the expected flag, so every case, refused ones included,
        // proves the flag is written.
        bool compound = !c.compound;
        EXPECT_EQ(isValidCallsign(c.text, &compound), c.valid) << c.text;
        EXPECT_EQ(compound, c.compound) << c.text;
    }
    // A null flag pointer is allowed.
    EXPECT_TRUE(isValidCallsign("Q1ABC", nullptr));
}

TEST(CallsignTests, CompoundCallsigns)
{
    // The placeholder is not compound. A "/P" suffix leaves a call plain, while a prefix makes it
    // compound. "@ALLCALL" counts as compound here although isValidCallsign reports it as not
    // compound.
    EXPECT_FALSE(isCompoundCallsign("<....>"));
    EXPECT_TRUE(isCompoundCallsign("@ALLCALL"));
    EXPECT_TRUE(isCompoundCallsign("@DX/NA"));
    EXPECT_FALSE(isCompoundCallsign("Q1ABC/P"));
    EXPECT_TRUE(isCompoundCallsign("QA3/Q1ABC"));
    EXPECT_FALSE(isCompoundCallsign("@CQ/Q1AB"));
    EXPECT_FALSE(isCompoundCallsign("@ABCDEFGHI"));
}

TEST(CallsignTests, ParseCallsignsAndGrids)
{
    // Order and duplicates are kept; words that are not callsigns, such as DE and the grid, are
    // dropped.
    EXPECT_EQ(parseCallsigns("Q1ABC DE QA3/Q2DEF @GROUP FN42 Q1ABC"),
              (QStringList{"Q1ABC", "QA3/Q2DEF", "@GROUP", "Q1ABC"}));
    EXPECT_EQ(parseCallsigns("HELLO WORLD"), QStringList{});
    // RR73 is not taken as a grid; six-character grids are.
    EXPECT_EQ(parseGrids("FN42 RR73 JO01"), (QStringList{"FN42", "JO01"}));
    EXPECT_EQ(parseGrids("FN42AB"), (QStringList{"FN42AB"}));
}

TEST(PowerConversions, DbmAndMilliwatts)
{
    EXPECT_EQ(mwattsToDbm(150), 23);
    // Zero milliwatts gives 0, and so does 2000000 mW, which lies outside the handled range.
    EXPECT_EQ(mwattsToDbm(0), 0);
    EXPECT_EQ(mwattsToDbm(1000), 30);
    EXPECT_EQ(mwattsToDbm(2000000), 0); // the core gives 60 here
    EXPECT_EQ(dbmTomwatts(31), 2000);
    // Results are not exact powers: 31 dBm gives 2000 mW, a negative dBm gives 1 mW, and 99 dBm
    // stops at 1000000 mW.
    EXPECT_EQ(dbmTomwatts(-5), 1);
    EXPECT_EQ(dbmTomwatts(30), 1000);
    EXPECT_EQ(dbmTomwatts(99), 1000000);
}

TEST(GroupPolicy, OnlyTwoReservedGroupsAreRefused)
{
    // The check is case-sensitive, so the lower-case form of a refused group passes.
    EXPECT_FALSE(isGroupAllowed("@APRSIS"));
    EXPECT_FALSE(isGroupAllowed("@ZUVIZEVO"));
    EXPECT_TRUE(isGroupAllowed("@aprsis"));
    EXPECT_TRUE(isGroupAllowed("@ALLCALL"));
    EXPECT_TRUE(isGroupAllowed("@MYGROUP"));
}

TEST(Submodes, IntToSubmode)
{
    for (int value : {0, 1, 2, 4, 8})
        EXPECT_EQ(intToSubmode(value), value);
    for (int value : {3, 16, -1}) {
        try {
            // Every other value must throw std::invalid_argument; ADD_FAILURE is reached only if
            // no exception is thrown.
            intToSubmode(value);
            ADD_FAILURE() << value;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Unexpected VELOX submode " + std::to_string(value));
        }
    }
}
