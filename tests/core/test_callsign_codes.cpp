/*
 * Checks how callsigns, compound callsigns, short alphanumeric fields and Maidenhead locators pack
 * into fixed-width integers and unpack back to text. Refusal is signalled inside the value range:
 * 0 for the callsign and alphanumeric codes, nmaxgrid for grids. Some texts unpack in a normalised
 * form rather than as typed, and the random tests rebuild that normalisation to predict each
 * result. Unpacking a value past the covered ranges throws std::out_of_range.
 */
#include "core/callsign_codes.h"

#include "core/protocol_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <random>
#include <stdexcept>

using namespace veloxcore::protocol::varicode;

namespace {

// The portable suffix is not part of the code: Q1ABC and Q1ABC/P share one value, and only the
// flag differs. A Q followed by a letter comes back as 3X, and 3D0 comes back as 3DA0. The refused
// ABCDE packs to 0, which unpacks as 000AAA.
TEST(CallsignCode, WorkedExamples)
{
    struct Case
    {
        const char* text;
        std::uint32_t code;
        bool portable;
        const char* decoded;
    };
    const Case cases[] = {
        {"Q1ABC", 260228972, false, "Q1ABC"},
        {"Q1ABC/P", 260228972, true, "Q1ABC/P"},
        {"Q1A", 260229671, false, "Q1A"},
        {"Q9", 260406089, false, "Q9"},
        {"QA1BC", 186221672, false, "3XA1BC"},
        {"3XA1BC", 186221672, false, "3XA1BC"},
        {"3DA0QX", 23828741, false, "3DA0QX"},
        {"3D0QX", 23828741, false, "3DA0QX"},
        {"@ALLCALL", 262177562, false, "@ALLCALL"},
        {"ABCDE", 0, false, "000AAA"},
        {"000AAA", 0, false, "000AAA"},
    };
    for (const auto& c : cases) {
        bool portable = false;
        EXPECT_EQ(pack_callsign(c.text, &portable), c.code) << c.text;
        EXPECT_EQ(portable, c.portable) << c.text;
        EXPECT_EQ(unpack_callsign(c.code, c.portable), c.decoded) << c.text;
    }
}

// A text that cannot be coded leaves the portable flag alone: the caller must not be told
// "portable" about a callsign that was refused.
TEST(CallsignCode, RefusedTextsAreZeroAndLeaveTheFlag)
{
    // Each text here is refused: lower case, a reserved name with /P, too long or too short, a
    // doubled suffix, a bare /P, and a non-ASCII byte.
    for (const char* text :
         {"@ALLCALL/P", "Q1ABCDE", "q1abc", "ABCDE/P", "Q", "", "Q1ABC/P/P", "Q1\xC3\x89", "/P"}) {
        bool portable = false;
        EXPECT_EQ(pack_callsign(text, &portable), 0u) << text;
        EXPECT_FALSE(portable) << text;
    }
    // The portable out-pointer may be null.
    EXPECT_EQ(pack_callsign("Q1ABC/P", nullptr), 260228972u);
}

TEST(CallsignCode, SpecialCodes)
{
    // Values just below the reserved names, and up to 268435455 (the largest 28-bit number), still
    // unpack to text. The larger value below throws.
    EXPECT_EQ(unpack_callsign(262177559, false), "Z9");
    EXPECT_EQ(unpack_callsign(262177560, false), "/00AAA");
    EXPECT_EQ(unpack_callsign(268435455, false), "/V7ZFY");
    // Reserved names pack to their table codes and never come back with /P, even when the portable
    // flag is set.
    for (const auto& [name, code] : tables::base_calls()) {
        EXPECT_EQ(pack_callsign(name, nullptr), code);
        EXPECT_EQ(unpack_callsign(code, true), name) << "reserved names take no /P";
    }
    EXPECT_THROW(unpack_callsign(276349320, false), std::out_of_range);
}

TEST(CallsignCode, RandomCallsignsRoundTrip)
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string digits = "0123456789";
    // The fixed seed makes each run draw the same 20000 texts.
    std::mt19937 random(109);
    auto pick = [&](const std::string& set) { return set[random() % set.size()]; };
    for (int i = 0; i < 20000; ++i) {
        std::string call;
        // Each call is an optional letter or digit, then a letter or digit, a digit and zero to
        // three letters. Results shorter than three characters, and those starting 3DA0, are
        // skipped.
        if (random() % 2)
            call += pick(letters + digits);
        call += pick(letters + digits);
        call += pick(digits);
        for (int n = random() % 4; n > 0; --n)
            call += pick(letters);
        if (call.size() < 3 || call.rfind("3DA0", 0) == 0)
            continue;
        const bool portable = random() % 2;
        bool portable_out = false;
        const std::uint32_t code = pack_callsign(portable ? call + "/P" : call, &portable_out);
        ASSERT_NE(code, 0u) << call;
        // Ordinary callsigns stay below nbasecall.
        ASSERT_LT(code, nbasecall);
        EXPECT_EQ(portable_out, portable);
        std::string expected = portable ? call + "/P" : call;
        // Rebuilds the normalisation of the worked examples: for example, QB2 is expected back as
        // 3XB2, and a call beginning 3D0 as one beginning 3DA0.
        if (expected.size() > 2 && expected[0] == 'Q' && std::isupper(expected[1]))
            expected.replace(0, 1, "3X");
        if (expected.rfind("3D0", 0) == 0)
            expected.replace(0, 3, "3DA0");
        EXPECT_EQ(unpack_callsign(code, portable), expected) << call;
    }
}

TEST(Alphanumeric50, WorkedValues)
{
    struct Case
    {
        const char* text;
        std::uint64_t value;
        const char* decoded;
    };
    const Case cases[] = {
        {"Q1ABC/P", 452750279504304ull, "Q1ABC/P"},
        {"QA/Q1ABC", 457196749804920ull, "QA/Q1ABC"},
        {"@ALLCALL", 665697326060246ull, "@ALLCALL"},
        {"", 642997345742028ull, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pack_alphanumeric50(c.text), c.value) << c.text;
        EXPECT_EQ(unpack_alphanumeric50(c.value), c.decoded) << c.text;
    }
    // Lower-case letters and the hyphen are left out, so "q1/QA-ABC" comes back as "1/QAABC".
    EXPECT_EQ(unpack_alphanumeric50(pack_alphanumeric50("q1/QA-ABC")), "1/QAABC")
        << "characters outside the code alphabet are left out";
}

// Texts the code cannot carry unchanged are refused (0) instead of being sent as some
// other callsign.
TEST(Alphanumeric50, RefusesTextsItWouldAlter)
{
    // Each of these packs to 0. The eleven-character ABC/EFG/IJK, one character shorter than the
    // last refused text, still round-trips.
    for (const char* text :
         {"A@B", "Q1ABC@", "@AB@C", "Q1/Q2ABC/P", "ABCDEFGHIJKL", "ABC/EFG/IJKL"})
        EXPECT_EQ(pack_alphanumeric50(text), 0u) << text;
    EXPECT_EQ(unpack_alphanumeric50(pack_alphanumeric50("ABC/EFG/IJK")), "ABC/EFG/IJK");
}

TEST(Alphanumeric50, RandomCompoundCallsignsRoundTrip)
{
    const std::string body = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/";
    std::mt19937 random(50);
    for (int i = 0; i < 20000; ++i) {
        // A quarter of the texts begin with @. The rest of each text is one to eight characters
        // drawn from digits, letters and the slash.
        std::string text = random() % 4 == 0 ? "@" : "";
        for (int n = 1 + random() % 8; n > 0; --n)
            text += body[random() % body.size()];
        // At most nine characters: the two separators always fit.
        const std::uint64_t value = pack_alphanumeric50(text);
        ASSERT_NE(value, 0u) << text;
        // Each value must fit in 50 bits.
        ASSERT_LT(value, 1ull << 50);
        EXPECT_EQ(unpack_alphanumeric50(value), text);
    }
}

TEST(Alphanumeric22, RoundTripAndFlag)
{
    bool ok = false;
    const std::uint32_t ab = pack_alphanumeric22("AB", false, &ok);
    EXPECT_TRUE(ok);
    // The flag adds bit 21 (0x200000) to the text's value. Unpacking reports the flag through the
    // out-pointer and pads the text to four characters with spaces.
    EXPECT_EQ(pack_alphanumeric22("AB", true, nullptr), ab + 0x200000);
    bool flag = true;
    EXPECT_EQ(unpack_alphanumeric22(ab, &flag), "AB  ");
    EXPECT_FALSE(flag);
    EXPECT_EQ(unpack_alphanumeric22(ab + 0x200000, &flag), "AB  ");
    EXPECT_TRUE(flag);
    // "@   " packs to 1051946, and the next value up, 1051947, throws out_of_range.
    EXPECT_EQ(pack_alphanumeric22("@   ", false, &ok), 1051946u);
    EXPECT_THROW(unpack_alphanumeric22(1051947, nullptr), std::out_of_range);

    const std::string first = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ /@";
    const std::string later = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    // The first character runs over 39 symbols and the second over the 37 without / and @. The
    // last two come from letters and space by character code: A and B give (65 + 66) % 27 = 23,
    // which is X, and 66 % 27 = 12, which is M, so the text is "ABXM".
    for (char a : first) {
        for (char b : first.substr(0, 37)) {
            const std::string text = {a, b, later[(a + b) % later.size()], later[b % 27]};
            EXPECT_EQ(unpack_alphanumeric22(pack_alphanumeric22(text, false, nullptr), nullptr),
                      text);
        }
    }
}

TEST(Alphanumeric22, RefusesTextsItCannotHold)
{
    // Each text is refused with ok set to false: lower case, / or @ in second place, a digit in
    // third or fourth place, five characters, or a non-ASCII byte.
    for (const char* text : {"a", "A/", "AB1", "ABC5", "A@", "ABCDE", "A\xC3"}) {
        bool ok = true;
        EXPECT_EQ(pack_alphanumeric22(text, true, &ok), 0u) << text;
        EXPECT_FALSE(ok) << text;
    }
}

TEST(GridCode, WorkedValues)
{
    struct Case
    {
        const char* locator;
        std::uint16_t code;
    };
    // Spaces around the locator are trimmed, case is ignored and characters after the fourth are
    // dropped. Anything shorter than four characters gives nmaxgrid. RA90 is the square coded 0.
    const Case cases[] = {{"FN30", 22810},     {"JO62", 15082},   {"AA00", 32220},
                          {"RR99", 179},       {"AR09", 32399},   {"RA90", 0},
                          {"  FN30  ", 22810}, {"FN30qr", 22810}, {"fn30", 22810},
                          {"FN", nmaxgrid},    {"", nmaxgrid},    {"  FN3 ", nmaxgrid}};
    for (const auto& c : cases)
        EXPECT_EQ(pack_grid(c.locator), c.code) << c.locator;
}

// A locator outside the Maidenhead ranges is sent as "no grid", not as some other square.
TEST(GridCode, RefusesNonLocators)
{
    // Letters past R, digits in letter places, letters in digit places, punctuation and non-ASCII
    // bytes all give nmaxgrid.
    for (const char* text : {"SS00", "ZZ99", "F130", "FNA0", "FN3X", "--00",
                             "\xC3\xA9"
                             "00"})
        EXPECT_EQ(pack_grid(text), nmaxgrid) << text;
}

TEST(GridCode, EveryCodeRoundTrips)
{
    // Every code below nbasegrid unpacks to a four-character locator that packs back to the same
    // code, so no two codes share a square.
    for (std::uint32_t code = 0; code < nbasegrid; ++code) {
        const std::string locator = unpack_grid(static_cast<std::uint16_t>(code));
        ASSERT_EQ(locator.size(), 4u) << code;
        ASSERT_EQ(pack_grid(locator), code) << locator;
    }
    // nbasegrid gives the same square as code 0, and the larger values tested give the empty text.
    EXPECT_EQ(unpack_grid(nbasegrid), "RA90") << "one past the last square wraps round";
    EXPECT_EQ(unpack_grid(32401), "");
    EXPECT_EQ(unpack_grid(nmaxgrid), "");
    EXPECT_EQ(unpack_grid(65535), "");
}

TEST(GridDegrees, LocatorsAndDegrees)
{
    struct Case
    {
        float lon, lat;
        const char* locator;
    };
    // Longitude counts positive to the west: 74 gives FN30, -13.4 gives JO62, and 190 and -190
    // wrap to RJ and AJ. NaN, infinity and 1e30 give an empty locator.
    const Case cases[] = {{74.0f, 40.7f, "FN30aq"},   {-13.4f, 52.5f, "JO62qm"},
                          {180.0f, -90.0f, "AA00aa"}, {-180.0f, 0.0f, "SJ00aa"},
                          {190.0f, 0.0f, "RJ50aa"},   {-190.0f, 0.0f, "AJ50aa"}};
    for (const auto& c : cases)
        EXPECT_EQ(deg2grid(c.lon, c.lat), c.locator) << c.locator;
    EXPECT_EQ(deg2grid(NAN, 0.0f), "");
    EXPECT_EQ(deg2grid(0.0f, INFINITY), "");
    EXPECT_EQ(deg2grid(1e30f, 0.0f), "");

    EXPECT_EQ(grid2deg("fn30AQ"), grid2deg("FN30aq"));
    const auto [lon, lat] = grid2deg("FN30aq");
    // Subsquares are 5' of longitude by 2.5' of latitude, and grid2deg returns the centre of the
    // subsquare. Subsquare a gives 74 degrees minus 2.5'. Subsquare q, index 16, gives 40 degrees
    // + 16 × 2.5' + 1.25'.
    EXPECT_NEAR(lon, 74.0f - 2.5f / 60.0f, 1e-4);
    EXPECT_NEAR(lat, 40.0f + 16 * 2.5f / 60.0f + 1.25f / 60.0f, 1e-4);
    // Without a full subsquare, the centre one, mm, is taken.
    EXPECT_EQ(grid2deg("FN30"), grid2deg("FN30mm"));
    EXPECT_EQ(grid2deg("FN30a"), grid2deg("FN30mm")) << "short texts take the centre subsquare";
    // Degrees from grid2deg convert back to the same six-character locator.
    EXPECT_EQ(deg2grid(grid2deg("JO62qm").first, grid2deg("JO62qm").second), "JO62qm");
}

} // namespace
