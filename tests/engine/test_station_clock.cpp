// The station clock: the decisions of its once-a-second pass, and the pass
// itself over a station's real engine parts against a pinned clock.

#include "engine/StationClock.h"

#include "engine/BandHop.h"
#include "engine/MessageAssembler.h"
#include "engine/RxActivityDisplay.h"
#include "engine/TxControls.h"
#include "engine/TxFrameQueue.h"
#include "engine/TxQueueProcessor.h"
#include "modem/TxLoop.h"
#include "tests/engine/CommandStation.h"
#include "tests/support/PinnedClock.h"

#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(StationClock, DrainsActivityAtThePeriodBoundaryAndWhenFramesWait)
{
    struct Case
    {
        qint64 second;
        bool transmitting;
        bool framesWaiting;
        bool periodStart, activityDue, processQueues;
    } const cases[] = {
        // Periods of 15 s: second 15 starts one.
        {15, false, false, true, true, true},
        {16, false, false, false, true, true},
        {17, false, false, false, false, true},
        {17, false, true, false, true, true},
        // While sending only the first second of a period works the queues.
        {30, true, false, true, true, true},
        {31, true, false, false, true, false},
        {32, true, true, false, true, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.second);
        auto const pass = StationClock::plan(c.second, 15, c.transmitting, c.framesWaiting);
        EXPECT_EQ(pass.periodStart, c.periodStart);
        EXPECT_EQ(pass.activityDue, c.activityDue);
        EXPECT_EQ(pass.processQueues, c.processQueues);
    }
}

TEST(StationClock, LabelsTheTransmissionInFortyCharacters)
{
    EXPECT_EQ(StationClock::transmitLabel("Q1AAA: W9XYZ SNR -07", false),
              "Tx: Q1AAA: W9XYZ SNR -07");
    EXPECT_EQ(StationClock::transmitLabel("Q1AAA: W9XYZ SNR -07", true), "Tx: TUNE");
    QString const longText = "Q1AAA: W9XYZ HELLO THERE HOW ARE YOU TODAY OM";
    EXPECT_EQ(StationClock::transmitLabel(longText, false), "Tx: " + longText.left(36));
    EXPECT_EQ(StationClock::transmitLabel("CQ CQ                                      X", false),
              "Tx: CQ CQ");
}

TEST(StationClock, RearmsOnTheNextHundredMilliseconds)
{
    EXPECT_EQ(StationClock::msToNextTick(1'700'000'000'970), 30);
    EXPECT_EQ(StationClock::msToNextTick(1'700'000'001'000), 100);
    EXPECT_EQ(StationClock::msToNextTick(1'700'000'001'099), 1);
}

// A station (W9XYZ, Normal periods of 15 s, automatic replies on) with the
// engine parts the clock drives. The journal records, in order, what the clock
// announces, each received frame handed on and each text put into the
// compose box.
class ClockedStation : public ::testing::Test
{
protected:
    ClockedStation()
    {
        txQueue.setCompose({[this] { return !compose.isEmpty(); },
                            [this](QString const& text) {
                                compose = text;
                                journal << "compose " + text;
                            },
                            {}});
        QObject::connect(&rxActivity, &RxActivityDisplay::networkMessage,
                         [this](QString const& type) { journal << type; });
        QObject::connect(&clock, &StationClock::txDelayChanged,
                         [this](qint64 ms) { journal << QString{"delay %1"}.arg(ms); });
        QObject::connect(&clock, &StationClock::transmitLookRequested,
                         [this] { journal << "look"; });
        QObject::connect(&clock, &StationClock::repaintDue, [this](qint64 now) {
            journal << "repaint " + QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString("ss");
        });
        QObject::connect(&clock, &StationClock::bandHopOffered,
                         [this](Radio::Frequency f) { journal << QString{"hop %1"}.arg(f); });
        QObject::connect(&clock, &StationClock::viewActivityDue, [this] { journal << "views"; });
        QObject::connect(&clock, &StationClock::spotsDue, [this] { journal << "spots"; });
        QObject::connect(&clock, &StationClock::queuesWorked, [this](bool drained) {
            journal << (drained ? "queues drained" : "queues");
        });
        QObject::connect(&txQueue, &TxQueueProcessor::messageDropped,
                         [this](QString const& text) { journal << "dropped " + text; });
        clock.applyTxDelay(true);
    }

    // One tick at 12:00:<second>.<ms>; what it journalled.
    QStringList tickAt(int second, int ms = 0)
    {
        pinned.set(utcAt(12, 0, second, ms));
        journal.clear();
        clock.tick();
        return journal;
    }

    PinnedClock pinned{utcAt(12, 0, 0)};
    CommandStation station;
    ApplicationContext const& context = station.configuration.context();
    TxFrameQueue frames{context};
    TxSequencer sequencer{context, frames, 0};
    TxQueueProcessor txQueue{context, station.queue, frames, sequencer, station.activity};
    MessageAssembler assembler{station.activity};
    TxLoop cqLoop{QStringLiteral("CQ calls")};
    RxActivityDisplay rxActivity{station.activity, context, cqLoop};
    BandHop bandHop;
    TxControls controls{context, sequencer};
    StationClock clock{context,
                       {sequencer, station.activity, rxActivity, assembler, station.processor,
                        txQueue, bandHop, controls}};
    QString compose;
    QStringList journal;
};

TEST_F(ClockedStation, EachSecondRunsItsPassOnceInOrder)
{
    QStringList const drained{"repaint 15", "views", "spots", "queues drained"};
    EXPECT_EQ(tickAt(15), drained);
    // The other ticks of the second run only the sequencer.
    EXPECT_EQ(tickAt(15, 100), QStringList{});
    EXPECT_EQ(tickAt(15, 900), QStringList{});
    EXPECT_EQ(tickAt(16), (QStringList{"repaint 16", "views", "spots", "queues drained"}));
    EXPECT_EQ(tickAt(17), (QStringList{"repaint 17", "queues"}));

    // A frame waiting makes the activity due in any second; it is shown
    // before the views' passes.
    ActivityDetail frame;
    frame.text = "K1ABC: W9XYZ HELLO";
    frame.offset = 1500;
    frame.utcTimestamp = utcAt(12, 0, 17);
    station.activity.rxActivityQueue << frame;
    EXPECT_EQ(tickAt(18),
              (QStringList{"repaint 18", "RX.ACTIVITY", "views", "spots", "queues drained"}));
    EXPECT_TRUE(station.activity.rxActivityQueue.isEmpty());
    EXPECT_EQ(clock.lastSecond(), utcAt(12, 0, 18).toSecsSinceEpoch());
}

TEST_F(ClockedStation, ACommandIsTakenInWhenActivityIsDueAndItsReplyQueuedForSending)
{
    tickAt(16);
    station.activity.rxCommandQueue << directed("Q1AAA", "W9XYZ", " SNR?");
    // Second 17 of a 15 s period: nothing is due, the command waits.
    EXPECT_EQ(tickAt(17), (QStringList{"repaint 17", "queues"}));
    EXPECT_EQ(station.activity.rxCommandQueue.size(), 1);
    // At the next period's start it is processed, and the reply it queued
    // goes into the compose box in the same pass, before the tables redraw.
    EXPECT_EQ(tickAt(30), (QStringList{"repaint 30", "views", "spots", "compose Q1AAA SNR -07",
                                       "queues drained"}));
    EXPECT_TRUE(station.activity.rxCommandQueue.isEmpty());
}

TEST_F(ClockedStation, HandsOnTheTransmitDelayWhenItChanges)
{
    auto& delay = station.configuration->stored_settings().txDelay;
    EXPECT_EQ(clock.txStation().txDelay, 0.2);
    EXPECT_EQ(tickAt(14), QStringList{"repaint 14"} << "queues");
    delay.set(0.35);
    EXPECT_EQ(tickAt(14, 100), QStringList{"delay 350"});
    EXPECT_EQ(clock.txStation().txDelay, 0.35);
    EXPECT_EQ(tickAt(14, 200), QStringList{});
    journal.clear();
    clock.applyTxDelay(true);
    EXPECT_EQ(journal, QStringList{"delay 350"});
}

TEST_F(ClockedStation, OffersADueBandHopAtThePeriodStartOnce)
{
    station.configuration->stored_settings().auto_switch_bands.set(true);
    QDate const day{2000, 1, 1};
    station.configuration->stations()->station_list({{"20m",
                                                      14078000,
                                                      QDateTime{day, QTime{0, 0}, Qt::UTC},
                                                      QDateTime{day, QTime{23, 59, 59}, Qt::UTC},
                                                      {}}});
    EXPECT_EQ(tickAt(15).first(), "hop 14078000");
    EXPECT_FALSE(tickAt(16).contains("hop 14078000"));
    EXPECT_FALSE(tickAt(30).contains("hop 14078000"));
    // Armed again (the schedule was edited): offered at the next start.
    bandHop.arm();
    EXPECT_FALSE(tickAt(44).contains("hop 14078000"));
    EXPECT_EQ(tickAt(45).first(), "hop 14078000");
}

TEST_F(ClockedStation, RearmsItsTimerOnTheNextBoundaryUntilStopped)
{
    auto* const timer = clock.findChild<QTimer*>("tick");
    ASSERT_NE(timer, nullptr);
    clock.start();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);
    tickAt(15, 970);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 30);
    tickAt(16);
    EXPECT_EQ(timer->interval(), 100);
    clock.stop();
    EXPECT_FALSE(timer->isActive());
}

TEST_F(ClockedStation, WhileSendingOnlyThePeriodsFirstSecondWorksTheQueues)
{
    // The tune tone on a rig that is online keys the station.
    Transceiver::TransceiverState rig;
    rig.online = true;
    station.model().followRig(rig);
    sequencer.setTuning(true);
    tickAt(29, 900);
    ASSERT_TRUE(station.model().transmitting());
    station.activity.rxCommandQueue << directed("Q1AAA", "W9XYZ", " SNR?");
    EXPECT_EQ(tickAt(30), (QStringList{"look", "repaint 30", "views", "spots", "queues drained"}));
    // The reply waits in the queue while the station sends, and the queue is
    // not looked at again until the next period starts: not even an entry
    // that can never be sent is taken off.
    EXPECT_FALSE(station.queue.isEmpty());
    EXPECT_TRUE(compose.isEmpty());
    pinned.set(utcAt(12, 0, 30, 500));
    station.queue.enqueueMessage(100, "NOWHERE", 0, {});
    EXPECT_EQ(tickAt(31), (QStringList{"look", "repaint 31"}));
    EXPECT_EQ(tickAt(32), (QStringList{"look", "repaint 32"}));
    EXPECT_EQ(tickAt(45).filter("dropped"), QStringList{"dropped NOWHERE"});
}

TEST_F(ClockedStation, TheMinuteTickCountsIdleMinutesOnTheWholeMinute)
{
    station.configuration->stored_settings().watchdog.set(5);
    auto* const minute = clock.findChild<QTimer*>("minute");
    ASSERT_NE(minute, nullptr);
    pinned.set(utcAt(12, 0, 10, 250));
    clock.start();
    EXPECT_TRUE(minute->isSingleShot());
    EXPECT_EQ(minute->interval(), 49750);

    // At the whole minute it starts repeating every minute.
    pinned.set(utcAt(12, 1, 0));
    clock.on_the_minute();
    EXPECT_FALSE(minute->isSingleShot());
    EXPECT_EQ(minute->interval(), 60000);
    EXPECT_EQ(station.model().idleMinutes(), 1);
    // Within a second of the minute it keeps going; beyond it goes back onto it.
    pinned.set(utcAt(12, 2, 0, 900));
    clock.on_the_minute();
    EXPECT_FALSE(minute->isSingleShot());
    pinned.set(utcAt(12, 3, 2));
    clock.on_the_minute();
    EXPECT_TRUE(minute->isSingleShot());
    EXPECT_EQ(minute->interval(), 58000);
    EXPECT_EQ(station.model().idleMinutes(), 3);
    clock.stop();
    EXPECT_FALSE(minute->isActive());
}

} // namespace
