// The texts of the reply, SNR, info and status buttons.

#include "engine/MacroButtons.h"

#include "engine/CallDetail.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Builds a record of Q1AAA heard with the given SNR at the given time; the other fields keep their
// defaults.
CallDetail heard(int snr, QDateTime const& when)
{
    CallDetail record;
    record.call = "Q1AAA";
    record.snr = snr;
    record.utcTimestamp = when;
    return record;
}

TEST(MacroButtons, SnrReportFollowsTheCallsignAging)
{
    auto const now = utcAt(12, 0, 0);
    struct Case
    {
        int aging;
        int minutesAgo;
        bool sent;
    };
    // Aging is in minutes: the report is withheld once the station was last heard aging minutes
    // ago or more, and aging 0 never withholds it, even after 600 minutes.
    for (auto const& c :
         {Case{30, 30, false}, Case{31, 30, true}, Case{0, 600, true}, Case{30, 29, true}}) {
        StationConfiguration config{{{"CallsignAging", c.aging}}};
        auto const record = heard(-7, now.addSecs(-60 * c.minutesAgo));
        auto const text = MacroButtons::snrText("Q1AAA", &record, *config, now);
        EXPECT_EQ(text.has_value(), c.sent) << c.aging << " " << c.minutesAgo;
        if (text) {
            // The SNR is written with its sign and two digits.
            EXPECT_EQ(*text, "Q1AAA SNR -07");
        }
    }
}

TEST(MacroButtons, NoSnrReportWithoutAMeasuredSnr)
{
    StationConfiguration config;
    auto const now = utcAt(12, 0, 0);
    EXPECT_FALSE(MacroButtons::snrText("", nullptr, *config, now));
    EXPECT_FALSE(MacroButtons::snrText("Q1AAA", nullptr, *config, now));

    // A station added by hand: never heard, its SNR field left at 0.
    CallDetail handAdded;
    handAdded.call = "Q1AAA";
    // This record's snr is 0, as is that of the record heard at 0 dB below, which does get +00;
    // the two differ only in the missing timestamp.
    EXPECT_FALSE(MacroButtons::snrText("Q1AAA", &handAdded, *config, now));

    // SNRs outside -60 to +60 stand for no measurement; the others go as the frame carries them.
    for (int snr : {-64, 61, -61}) {
        auto const record = heard(snr, now);
        EXPECT_FALSE(MacroButtons::snrText("Q1AAA", &record, *config, now)) << snr;
    }
    for (auto const& [snr, text] : std::vector<std::pair<int, char const*>>{
             {0, "Q1AAA SNR +00"}, {60, "Q1AAA SNR +31"}, {-60, "Q1AAA SNR -30"}}) {
        auto const record = heard(snr, now);
        EXPECT_EQ(MacroButtons::snrText("Q1AAA", &record, *config, now), QString(text));
    }
}

TEST(MacroButtons, ReplyInfoAndStatusTexts)
{
    StationConfiguration config{
        {{"Reply", "TNX <CALL> <MYGRID4>"}, {"MyInfo", "RIG <MYGRID4> <FOO>"}, {"MyStatus", ""}}};
    ComposeMacros::Values const macros{{"<MYGRID4>", "fn42"}};
    EXPECT_FALSE(MacroButtons::replyText("", *config, macros));
    // <CALL> has no value in macros and becomes empty, which leaves two blanks; the text is
    // uppercased and prefixed with the callsign.
    EXPECT_EQ(MacroButtons::replyText("Q1AAA", *config, macros), QString("Q1AAA TNX  FN42"));
    // The unknown macro <FOO> is dropped, and the blank before it stays at the end.
    EXPECT_EQ(MacroButtons::infoText(*config, macros), QString("INFO RIG FN42 "));
    // An empty status gives no text, as an empty info does below.
    EXPECT_FALSE(MacroButtons::statusText(*config, macros));

    StationConfiguration quiet{{{"MyInfo", ""}, {"MyStatus", "QRV <MYGRID4>"}}};
    EXPECT_FALSE(MacroButtons::infoText(*quiet, macros));
    EXPECT_EQ(MacroButtons::statusText(*quiet, macros), QString("STATUS QRV FN42"));
}

} // namespace
