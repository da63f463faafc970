// Heartbeat and CQ beacons: their texts and offsets, the repeat loops behind
// the two buttons, the button captions and the interval choices.

#include "engine/BeaconSender.h"

#include "modem/TxLoop.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each configure() rebuilds the configuration and the sender, while the clock and both loops
// persist across reconfigurations.
class Beacons : public ::testing::Test
{
protected:
    void configure(StationConfiguration::Values const& values)
    {
        // The sender is reset first because it was built from the context of the configuration
        // about to be replaced.
        sender.reset();
        config.emplace(values);
        sender.emplace(config->context(), hbLoop, cqLoop);
    }

    // A free-offset search that records what it was asked.
    BeaconSender::FreeOffset freeOffset()
    {
        // Records the bounds and width it was asked for and always answers 750, so an offset of
        // 750 in a result means the search ran.
        return [this](int fmin, int fmax, int bw) {
            asked = {fmin, fmax, bw};
            return 750;
        };
    }

    // Time starts at 12:00:00 and moves only through advance(), so loop schedules are repeatable.
    PinnedClock clock{utcAt(12, 0, 0)};
    TxLoop hbLoop{"HB calls"};
    TxLoop cqLoop{"CQ calls"};
    std::optional<StationConfiguration> config;
    std::optional<BeaconSender> sender;
    std::optional<std::tuple<int, int, int>> asked;
};

TEST_F(Beacons, HeartbeatTextsAndOffsets)
{
    struct Case
    {
        char const* grid;
        bool anywhere;
        int audioOffset;
        char const* text;
        int offset;
        bool searched;
    };
    for (auto const& c : {
             // A six-character grid is cut to four in the text, and an empty grid drops it.
             // Offsets 800 and 1000 are kept; 1500 is replaced by a search over 500..1000 with
             // width 50, unless BeaconAnywhere is on, which gives −1 without a search.
             Case{"FN42AB", false, 800, "W9XYZ: HEARTBEAT FN42", 800, false},
             Case{"FN42", false, 1000, "W9XYZ: HEARTBEAT FN42", 1000, false},
             Case{"FN42", false, 1500, "W9XYZ: HEARTBEAT FN42", 750, true},
             Case{"FN42", true, 1500, "W9XYZ: HEARTBEAT FN42", -1, false},
             Case{"", false, 800, "W9XYZ: HEARTBEAT", 800, false},
         }) {
        configure({{"MyGrid", c.grid}, {"BeaconAnywhere", c.anywhere}});
        asked.reset();
        auto const hb = sender->heartbeat(c.audioOffset, freeOffset());
        EXPECT_EQ(hb.text, c.text) << c.audioOffset;
        EXPECT_EQ(hb.offset, c.offset) << c.audioOffset;
        EXPECT_EQ(asked.has_value(), c.searched) << c.audioOffset;
        if (asked) {
            EXPECT_EQ(*asked, std::make_tuple(500, 1000, 50));
        }
    }

    configure({{"BeaconAnywhere", true}});
    // −1 with BeaconAnywhere on; otherwise the search result, 750.
    EXPECT_EQ(sender->heartbeatAckOffset(freeOffset()), -1);
    configure({{"BeaconAnywhere", false}});
    EXPECT_EQ(sender->heartbeatAckOffset(freeOffset()), 750);
}

TEST_F(Beacons, CqText)
{
    // An empty CQMessage gives "CQ CQ CQ" plus the four-character grid. A custom text has "CQCQCQ"
    // spaced out and <MYCALL> left unexpanded.
    configure({{"MyGrid", "FN42AB"}, {"CQMessage", ""}});
    EXPECT_EQ(sender->cqText(), "CQ CQ CQ FN42");
    configure({{"CQMessage", "CQCQCQ DE <MYCALL>"}});
    EXPECT_EQ(sender->cqText(), "CQ CQ CQ DE <MYCALL>");
}

// Its lines are the main window's, and its debug lines appear only when logging
// rules ask for them.
TEST_F(Beacons, LogsToTheMainWindowCategoryQuietlyUnlessAsked)
{
    configure({});
    {
        LoggedMessages quiet{"mainwindow.velox"};
        sender->hbToggled(true);
        EXPECT_TRUE(quiet.all.isEmpty()) << quiet.all.join('\n').toStdString();
    }
    // Unlike the quiet capture, this one records the debug line.
    LoggedMessages debug{"mainwindow.velox", true};
    sender->hbToggled(true);
    EXPECT_EQ(debug.all, QStringList{"Sending single HB from on_hbMacroButton_toggled()"});
}

TEST_F(Beacons, HeartbeatButtonStartsStopsOrSendsOnce)
{
    configure({});
    QSignalSpy canceled{&hbLoop, &TxLoop::canceled};

    // No interval: one heartbeat, no loop.
    EXPECT_TRUE(sender->hbToggled(true));
    EXPECT_FALSE(hbLoop.isActive());

    sender->hbInterval() = 10;
    // false here means a loop was started rather than a single send.
    EXPECT_FALSE(sender->hbToggled(true));
    ASSERT_TRUE(hbLoop.isActive());
    auto const next = hbLoop.nextActivity();
    // Checked again while it runs, with another interval: the schedule stays.
    sender->hbInterval() = 30;
    sender->hbToggled(true);
    // An unchanged next activity shows that checking the button again does not reschedule the
    // loop.
    EXPECT_EQ(hbLoop.nextActivity(), next);

    sender->hbToggled(false);
    EXPECT_FALSE(hbLoop.isActive());
    // Unchecking the button emits canceled exactly once.
    EXPECT_EQ(canceled.count(), 1);
}

TEST_F(Beacons, CqButtonRestartsItsLoopAndASingleCqStopsBothLoops)
{
    configure({});
    EXPECT_TRUE(sender->cqToggled(true));
    EXPECT_FALSE(cqLoop.isActive());

    sender->cqInterval() = 5;
    sender->cqToggled(true);
    ASSERT_TRUE(cqLoop.isActive());
    auto const first = cqLoop.nextActivity();
    // Three minutes later, checking again restarts the CQ loop, so its next activity moves later;
    // the heartbeat button does not behave this way.
    clock.advance(3 * 60'000);
    sender->cqToggled(true);
    EXPECT_GT(cqLoop.nextActivity(), first);

    sender->hbInterval() = 10;
    sender->hbToggled(true);
    QSignalSpy hbCanceled{&hbLoop, &TxLoop::canceled};
    QSignalSpy cqCanceled{&cqLoop, &TxLoop::canceled};
    // Both running loops stop, and each emits canceled once.
    sender->cancelLoopsForSingleCq();
    EXPECT_FALSE(hbLoop.isActive());
    EXPECT_FALSE(cqLoop.isActive());
    EXPECT_EQ(hbCanceled.count(), 1);
    EXPECT_EQ(cqCanceled.count(), 1);
}

TEST_F(Beacons, CaptionsCountDownToTheNextActivity)
{
    auto const now = utcAt(12, 0, 0);
    // Seconds are rounded to the nearest whole: 12.4 gives 12 and 12.6 gives 13; a time now or
    // already past reads "now".
    EXPECT_EQ(BeaconSender::loopCaption("HB", now.addMSecs(12'400), now), "HB (12)");
    EXPECT_EQ(BeaconSender::loopCaption("HB", now.addMSecs(12'600), now), "HB (13)");
    EXPECT_EQ(BeaconSender::loopCaption("HB", now, now), "HB (now)");
    EXPECT_EQ(BeaconSender::loopCaption("HB", now.addMSecs(-5'000), now), "HB (now)");

    configure({});
    // Without a running loop the captions are bare, with " + ACK" when acknowledgements are on.
    // With a CQ loop running, the caption counts down against the drifted current time.
    EXPECT_EQ(sender->hbCaption(true), "HB + ACK");
    EXPECT_EQ(sender->hbCaption(false), "HB");
    EXPECT_EQ(sender->cqCaption(), "CQ");
    sender->cqInterval() = 5;
    sender->cqToggled(true);
    EXPECT_EQ(sender->cqCaption(),
              BeaconSender::loopCaption("CQ", cqLoop.nextActivity(), driftedCurrentDateTimeUtc()));
    EXPECT_NE(sender->cqCaption(), "CQ");
}

TEST_F(Beacons, RepeatChoices)
{
    auto const minutesOf = [](QList<BeaconSender::RepeatChoice> const& choices) {
        QList<int> minutes;
        for (auto const& c : choices)
            minutes << c.minutes;
        return minutes;
    };
    auto const checkedOf = [](QList<BeaconSender::RepeatChoice> const& choices) {
        QStringList checked;
        for (auto const& c : choices)
            if (c.checked)
                checked << c.caption;
        return checked;
    };

    auto cq = BeaconSender::repeatChoices(true, 10);
    // CQ offers 0, 1, 5, 10 and 15, and −1 for the custom entry; the current interval, 10, is the
    // checked one.
    EXPECT_EQ(minutesOf(cq), (QList<int>{0, 1, 5, 10, 15, -1}));
    EXPECT_EQ(checkedOf(cq), QStringList{"Repeat every 10 minutes"});
    EXPECT_EQ(cq.back().caption, "Repeat every N minutes (Custom Interval)");

    auto hb = BeaconSender::repeatChoices(false, 0);
    // The heartbeat menu offers 0, 10, 15, 30 and 60, and −1 for the custom entry; 0 is the
    // on-demand entry.
    EXPECT_EQ(minutesOf(hb), (QList<int>{0, 10, 15, 30, 60, -1}));
    EXPECT_EQ(checkedOf(hb), QStringList{"On demand / do not repeat"});

    // An interval the heartbeat menu does not offer, set through the API.
    hb = BeaconSender::repeatChoices(false, 5);
    // 5 is not in the heartbeat list, so the custom entry is checked and its caption names the
    // interval.
    EXPECT_EQ(checkedOf(hb), QStringList{"Repeat every 5 minutes (Custom Interval)"});
}

} // namespace
