/*
 * Checks the spot-reporting helpers: blacklist matching on a callsign and its base, the APRS
 * callsign and comment built for a heard station, whether the dial has settled for a given period,
 * and how command text loses a leading blank.
 */
#include "network/SpotReports.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

TEST(SpotReports, BlacklistHoldsTheCallsignOrItsBase)
{
    QSet<QString> const blacklist{"K1ABC", "w2xyz"};
    EXPECT_TRUE(SpotReports::isBlacklisted(blacklist, "K1ABC"));
    // A suffix after the slash and a prefix before it both still match the K1ABC entry.
    EXPECT_TRUE(SpotReports::isBlacklisted(blacklist, "K1ABC/7"));
    EXPECT_TRUE(SpotReports::isBlacklisted(blacklist, "VE3/K1ABC"));
    EXPECT_FALSE(SpotReports::isBlacklisted(blacklist, "W2XYZ"));   // exact comparison
    EXPECT_FALSE(SpotReports::isBlacklisted(blacklist, "W2XYZ/P")); // the base is upper case
    EXPECT_TRUE(SpotReports::isBlacklisted(blacklist, "w2xyz"));
}

TEST(SpotReports, AprsFormsOfHeardStations)
{
    QLocale const saved;
    QLocale::setDefault(QLocale::c()); // a point as the decimal separator
    EXPECT_EQ(SpotReports::aprsCallsign("K1ABC/7"), "K1ABC-7");
    // A numeric suffix becomes an SSID, while a letter suffix is dropped.
    EXPECT_EQ(SpotReports::aprsCallsign("K1ABC/P"), "K1ABC");
    EXPECT_EQ(SpotReports::aprsCallsign("K1ABC"), "K1ABC");

    EXPECT_EQ(SpotReports::aprsGridComment(14078000, 1500, -5, "K1ABC"), "14.079500MHz -05dB");
    EXPECT_EQ(SpotReports::aprsGridComment(14078000, 1500, 61, "K1ABC"), "14.079500MHz dB");
    EXPECT_EQ(SpotReports::aprsGridComment(7078000, 900, 3, "K1ABC/7"),
              "K1ABC/7 7.078900MHz +03dB");
    // 2,300,000,000 is beyond a 32-bit signed int, and adding 1200 must still give 2300.001200MHz.
    EXPECT_EQ(SpotReports::aprsGridComment(2'300'000'000, 1200, -5, "K1ABC"),
              "2300.001200MHz -05dB");
    QLocale::setDefault(saved);
}

TEST(SpotReports, SpotsWaitForTheDialToSettle)
{
    struct Case
    {
        int period;
        qint64 sinceChange;
        bool settled;
    };
    // The first argument is 1000 plus the elapsed time and the second is 1000, so with period 15
    // an elapsed 12 is not settled and 13 is; with period 4, an elapsed 4 already is.
    for (Case const c : {Case{15, 12, false}, Case{15, 13, true}, Case{10, 8, false},
                         Case{10, 9, true}, Case{6, 4, false}, Case{30, 24, false},
                         Case{30, 25, true}, Case{4, 3, false}, Case{4, 4, true}})
        EXPECT_EQ(SpotReports::dialSettled(1000 + c.sinceChange, 1000, c.period), c.settled)
            << c.period << " " << c.sinceChange;
}

TEST(SpotReports, CommandsLoseTheirLeadingBlank)
{
    EXPECT_EQ(SpotReports::spotCommandText(" SNR?"), "SNR?");
    // A text of blanks only comes back unchanged, not emptied.
    EXPECT_EQ(SpotReports::spotCommandText("  "), "  ");
    EXPECT_EQ(SpotReports::spotCommandText(""), "");
}

} // namespace
