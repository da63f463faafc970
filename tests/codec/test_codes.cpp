// Callsign, grid, command and number codes.

#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Varicode;

TEST(CallsignCode, Vectors)
{
    const struct
    {
        const char* text;
        quint32 code;
        bool portable;
        const char* back;
    } cases[] = {
        {"Q1ABC", 260228972, false, "Q1ABC"},
        {"q1abc/p", 260228972, true, "Q1ABC/P"},
        {" Q1ABC/P ", 260228972, true, "Q1ABC/P"},
        {"Q1", 260248625, false, "Q1"},
        {"Q1A", 260229671, false, "Q1A"},
        {"@ALLCALL", 262177562, false, "@ALLCALL"},
        {"3DA0QX", 23828741, false, "3DA0QX"},
        {"3XA1BC", 186221672, false, "3XA1BC"},
        // The wire format has no room for a six-character callsign that
        // begins with "Q" and a letter: it shares its code with "3X" and a
        // letter and comes back as such.
        {"QA1BC", 186221672, false, "3XA1BC"},
    };
    for (const auto& c : cases) {
        bool portable = false;
        EXPECT_EQ(packCallsign(c.text, &portable), c.code) << c.text;
        EXPECT_EQ(portable, c.portable) << c.text;
        EXPECT_EQ(unpackCallsign(c.code, c.portable), c.back) << c.text;
    }
}

TEST(CallsignCode, QPlusLetterSixCharacterCallsignsComeBackAs3X)
{
    bool portable = false;
    const quint32 code = packCallsign("QB1XYZ", &portable);
    ASSERT_NE(code, 0u);
    EXPECT_EQ(unpackCallsign(code, false), "3XB1XYZ");
}

TEST(CallsignCode, TextsThatCannotBeCoded)
{
    for (const char* text :
         {"000AAA", "ABCDE", "Q1ABCDE", "QA3/Q1ABC", "@ALLCALL/P", "", "Q1A-C", "Q1ABC/P/P"}) {
        bool portable = false;
        EXPECT_EQ(packCallsign(text, &portable), 0u) << text;
    }
    bool portable = false;
    EXPECT_EQ(packCallsign("/P", &portable), 0u);
    EXPECT_TRUE(portable);
    EXPECT_EQ(packCallsign("Q1ABC", nullptr), 260228972u);
}

TEST(CallsignCode, ReservedNamesIgnoreThePortableFlag)
{
    EXPECT_EQ(unpackCallsign(262177562, true), "@ALLCALL");
    EXPECT_EQ(unpackCallsign(262177561, true), "<....>");
    EXPECT_EQ(unpackCallsign(0, false), "000AAA");
    EXPECT_EQ(unpackCallsign(262177559, false), "Z9");
    // No 28-bit field holds a larger code; the codec answers instead of throwing.
    EXPECT_EQ(unpackCallsign(1u << 28, false), "");
    EXPECT_EQ(unpackCallsign(0xFFFFFFFF, true), "");
}

TEST(AlphaNumeric50, Vectors)
{
    const struct
    {
        const char* text;
        quint64 code;
        const char* back;
    } cases[] = {
        {"@ALLCALL", 665697326060246ull, "@ALLCALL"},
        {"Q1ABC/P", 452750279504304ull, "Q1ABC/P"},
        {"QA/Q1ABC", 457196749804920ull, "QA/Q1ABC"},
        {"", 642997345742028ull, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(packAlphaNumeric50(c.text), c.code) << c.text;
        EXPECT_EQ(unpackAlphaNumeric50(c.code), c.back) << c.text;
    }
}

TEST(AlphaNumeric50, LayoutOfSpacesAndSlashes)
{
    // Three characters, "/", five characters: the fourth is a flag, a space
    // goes in before the eighth.
    EXPECT_EQ(unpackAlphaNumeric50(packAlphaNumeric50("QA3/Q1ABC")), "QA3/Q1ABC");
    EXPECT_EQ(unpackAlphaNumeric50(packAlphaNumeric50("Q1A")), "Q1A");
    EXPECT_EQ(packAlphaNumeric50("q1a"), packAlphaNumeric50("1"));
}

TEST(AlphaNumeric50, RefusesAnAtSignAfterTheFirstPosition)
{
    // "@" only fits the first position; anywhere else it would run into its
    // neighbour and send another callsign ("A@B" used to arrive as "B0B").
    for (const char* text : {"A@B", "Q1ABC@", "@@X"})
        EXPECT_EQ(packAlphaNumeric50(text), 0u) << text;
    EXPECT_TRUE(packCompoundFrame("A@B", 1, nmaxgrid, 0).isEmpty());
    // Nor is a callsign cut to fit: the whole text or nothing.
    EXPECT_EQ(packAlphaNumeric50("Q1/Q2ABC/P"), 0u);
}

TEST(AlphaNumeric22, RoundTripKeepsSpacesAndFlag)
{
    bool flag = false;
    EXPECT_EQ(unpackAlphaNumeric22(packAlphaNumeric22("AB", true), &flag), "AB  ");
    EXPECT_TRUE(flag);
    EXPECT_EQ(packAlphaNumeric22("AB", true), packAlphaNumeric22("AB", false) + 1);
    EXPECT_EQ(unpackAlphaNumeric22(packAlphaNumeric22("q/1@Z9", false), nullptr), "/1Z9");
}

TEST(GridCode, Vectors)
{
    EXPECT_EQ(packGrid("FN42"), 22632);
    EXPECT_EQ(packGrid("fn42"), 22632);
    EXPECT_EQ(packGrid("  FN30  "), 22810);
    EXPECT_EQ(packGrid("FN30qr"), 22810);
    EXPECT_EQ(packGrid("FN"), nmaxgrid);
    EXPECT_EQ(unpackGrid(22632), "FN42");
    EXPECT_EQ(unpackGrid(nmaxgrid), "");
    EXPECT_EQ(unpackGrid(32401), "");
    EXPECT_EQ(unpackGrid(0), "RA90");
    // One past the last grid code wraps round to the first square.
    EXPECT_EQ(unpackGrid(32400), "RA90");
    EXPECT_EQ(unpackGrid(32399), "AR09");
    for (quint16 code = 0; code < nbasegrid; ++code)
        ASSERT_EQ(packGrid(unpackGrid(code)), code);
}

TEST(GridCode, Degrees)
{
    EXPECT_EQ(deg2grid(74.0f, 40.7f), "FN30aq");
    EXPECT_EQ(deg2grid(-13.4f, 52.5f), "JO62qm");
    EXPECT_EQ(deg2grid(190.0f, 0.0f), "RJ50aa");
    EXPECT_EQ(grid2deg("fn30AQ"), grid2deg("FN30aq"));
    EXPECT_EQ(grid2deg("FN30"), grid2deg("FN30mm"));
    // Six characters and more: the first four and the last two count.
    EXPECT_EQ(grid2deg("FN30xxaq"), grid2deg("FN30aq"));
}

TEST(CommandField, PackAndUnpack)
{
    bool packed = false;
    EXPECT_EQ(packCmd(25, 12, &packed), 0x8C);
    EXPECT_TRUE(packed);
    EXPECT_EQ(packCmd(29, 12, &packed), 0xCC);
    EXPECT_EQ(packCmd(9, 5, &packed), 9);
    EXPECT_FALSE(packed);
    quint8 num = 99;
    EXPECT_EQ(unpackCmd(0xCC, &num), 29);
    EXPECT_EQ(num, 12);
    EXPECT_EQ(unpackCmd(0x85, &num), 25);
    EXPECT_EQ(num, 5);
    EXPECT_EQ(unpackCmd(9, &num), 9);
    EXPECT_EQ(num, 0);
}

TEST(NumberCode, ClampsAndFlagsParsing)
{
    bool ok = true;
    EXPECT_EQ(packNum("", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(packNum("-45", &ok), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(packNum("99", &ok), 62);
    EXPECT_EQ(packNum("abc", &ok), 31); // the core gives 0
    EXPECT_FALSE(ok);
}
