// The compose macros: the values of the station and the selected station, and
// their substitution into texts, against a real Configuration.

#include "engine/ComposeMacros.h"

#include "engine/CallDetail.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using ComposeMacros::buildMacroValues;
using ComposeMacros::replaceMacros;

// Fills only the fields the selected-station macros read: call, SNR and time drift in seconds.
// Every other CallDetail field keeps its default.
CallDetail heard(QString const& call, int snr, float tdrift)
{
    CallDetail record;
    record.call = call;
    record.snr = snr;
    record.tdrift = tdrift;
    return record;
}

TEST(ComposeMacros, StationValuesAndTheirNestedExpansion)
{
    // Only these keys are overridden; the call W9XYZ expected below comes from the
    // StationConfiguration defaults.
    StationConfiguration config{{{"MyGrid", "FN42AB"},
                                 {"MyInfo", "RIG <MYGRID4> <MYCQ>"},
                                 {"CQMessage", "CQCQCQ <MYGRID4> <CALL>"},
                                 {"HBMessage", "HB <MYINFO>"},
                                 {"MyStatus", "IDLE <MYIDLE>"}}};
    // A null record means no station is selected. The 90 idle minutes show as "1H", and the
    // version is prefixed with "SKYLOOM ".
    auto const values = buildMacroValues(*config, "1.0.1", 90, nullptr);

    EXPECT_EQ(values["<MYCALL>"], "W9XYZ");
    EXPECT_EQ(values["<MYGRID4>"], "FN42");
    EXPECT_EQ(values["<MYGRID12>"], "FN42AB");
    EXPECT_EQ(values["<MYVERSION>"], "SKYLOOM 1.0.1");
    EXPECT_EQ(values["<MYIDLE>"], "1H");
    // The info sees the CQ template as it stood before its own expansion; in
    // what it inserted, only keys sorting after <MYCQ> are replaced.
    EXPECT_EQ(values["<MYINFO>"], "RIG FN42 CQ CQ CQ FN42 <CALL>");
    // "CQCQCQ" in the template comes out spaced. <CALL> stays literal because no station is
    // selected.
    EXPECT_EQ(values["<MYCQ>"], "CQ CQ CQ FN42 <CALL>");
    EXPECT_EQ(values["<MYHB>"], "HB RIG FN42 CQ CQ CQ FN42 <CALL>");
    EXPECT_EQ(values["<MYSTATUS>"], "IDLE 1H");
    // No selected-station key is present, so replaceMacros leaves such keys in the text unless
    // pruning.
    EXPECT_FALSE(values.contains("<CALL>"));
    EXPECT_FALSE(values.contains("<TDELTA>"));
    EXPECT_FALSE(values.contains("<SNR>"));
}

TEST(ComposeMacros, SelectedStationValues)
{
    StationConfiguration config;
    auto const record = heard("Q1AAA", -7, -0.1504f);
    auto values = buildMacroValues(*config, "1.0.1", 0, &record);
    EXPECT_EQ(values["<CALL>"], "Q1AAA");
    // A drift of -0.1504 s is shown in whole milliseconds, -150.
    EXPECT_EQ(values["<TDELTA>"], "-150 ms");
    EXPECT_EQ(values["<SNR>"], "-07");
    // Replacement upper-cases the inserted value, so "ms" becomes "MS".
    EXPECT_EQ(replaceMacros("<CALL> DT <TDELTA>", values, false), "Q1AAA DT -150 MS");

    auto const strong = heard("Q1AAA", 38, 0.f);
    values = buildMacroValues(*config, "1.0.1", 0, &strong);
    // An SNR of 38 is capped and written signed with two digits, giving "+31".
    EXPECT_EQ(values["<SNR>"], "+31");

    auto const weak = heard("Q1AAA", -31, 0.f);
    values = buildMacroValues(*config, "1.0.1", 0, &weak);
    EXPECT_EQ(values["<CALL>"], "Q1AAA");
    EXPECT_EQ(values["<TDELTA>"], "0 ms");
    // An SNR of -31 leaves out only the <SNR> key. Call and drift are still set, and zero drift
    // reads "0 ms".
    EXPECT_FALSE(values.contains("<SNR>"));
}

TEST(ComposeMacros, IdleTimes)
{
    // Under 60 minutes the text counts minutes; below 1440 it counts whole hours rounded down (90
    // gives 1H, 1439 gives 23H); from 1440 on it counts whole days (4000 gives 2D).
    for (auto const& [minutes, text] : std::vector<std::pair<int, char const*>>{{0, "0M"},
                                                                                {1, "1M"},
                                                                                {59, "59M"},
                                                                                {60, "1H"},
                                                                                {90, "1H"},
                                                                                {1439, "23H"},
                                                                                {1440, "1D"},
                                                                                {4000, "2D"}})
        EXPECT_EQ(ComposeMacros::idleText(minutes), QString(text)) << minutes;
}

TEST(ComposeMacros, ReplacementAndPruning)
{
    // <MYCALL>'s value holds two keys. <CALL> sorts before <MYCALL> and stays unreplaced, while
    // <SNR> sorts after it and becomes +03.
    ComposeMacros::Values const values{
        {"<CALL>", "q1aaa"}, {"<MYCALL>", "w9xyz <CALL> <SNR>"}, {"<SNR>", "+03"}};
    struct Case
    {
        char const* text;
        bool prune;
        char const* expected;
    };
    for (auto const& c : std::vector<Case>{
             // Values go in upper case; a key inside a value is replaced only
             // when it sorts after the key that inserted it.
             {"<MYCALL> DE <CALL>", false, "W9XYZ <CALL> +03 DE Q1AAA"},
             {"<MYCALL> DE <CALL>", true, "W9XYZ  +03 DE Q1AAA"},
             // Keys are case-sensitive; leftovers go only when pruning.
             {"<mycall> <FOO> 73", false, "<mycall> <FOO> 73"},
             {"<mycall> <FOO> 73", true, "  73"},
             // "<>" and a lone "<" are no tokens.
             {"A <> B < C", true, "A <> B < C"},
             {"<<CALL>>", false, "<Q1AAA>"},
             {"<<CALL>>", true, ""},
         })
        EXPECT_EQ(replaceMacros(c.text, values, c.prune), QString(c.expected)) << c.text;
}

TEST(ComposeMacros, UnselectedCallStaysForTheComposeBoxAndGoesWhenPruned)
{
    StationConfiguration config;
    auto const values = buildMacroValues(*config, "1.0.1", 0, nullptr);
    // The selected station's key is kept so the compose box can still show it; pruning drops it
    // and keeps the space.
    EXPECT_EQ(replaceMacros("<CALL> 73", values, false), "<CALL> 73");
    EXPECT_EQ(replaceMacros("<CALL> 73", values, true), " 73");
}

} // namespace
