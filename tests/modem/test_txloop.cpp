/*
 * Drives TxLoop under a pinned clock and checks its schedule. A start plans the first activity on
 * a submode period boundary at least one loop period ahead. It arms one timer that wakes the tx
 * delay early, and each firing triggers transmission and plans the next activity. Period, delay,
 * submode and drift changes restart the schedule, move it or are refused. Slots reached through
 * queued signals refuse bad input with a logged warning and keep the schedule, while a direct
 * delay call throws.
 */
#include "modem/TxLoop.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/PinnedClock.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

// Stands in for the window, whose controls drive the loops through signals.
class StationControls : public QObject
{
    Q_OBJECT

signals:
    void loopStarted(qint64 loop_period_ms);
    void submodeChanged(Varicode::SubmodeType submode);
};

namespace {

class TxLoopTest : public ::testing::Test
{
protected:
    // Milliseconds until the loop's pending wake-up, -1 when none is pending.
    int pendingWakeUp() const
    {
        // The loop's wake-up is its child QTimer; an absent or inactive timer means nothing is
        // pending.
        const auto* timer = loop.findChild<QTimer*>();
        return timer && timer->isActive() ? timer->interval() : -1;
    }
    // Runs the timer's slot at once, by name, as if the wake-up had come; the clock is set first
    // so the slot sees the intended time.
    void fire() { QMetaObject::invokeMethod(&loop, "onTimer", Qt::DirectConnection); }

    // Every test starts at 12:00:07.300 UTC, 7.3 s into a 30 s period.
    PinnedClock clock{utcAt(12, 0, 7, 300)};
    TxLoop loop{"CQ calls"};
    QSignalSpy next{&loop, &TxLoop::nextActivityChanged};
    QSignalSpy triggers{&loop, &TxLoop::triggerTxNow};
    QSignalSpy cancels{&loop, &TxLoop::canceled};
};

TEST_F(TxLoopTest, SchedulesOnTheNextPeriodBoundaryAfterOneLoopPeriod)
{
    // 12:00:07.3 plus 10 minutes is 12:10:07.3. The next 30 s boundary is 12:10:30, 622.7 s away,
    // and the timer wakes 100 ms before it.
    loop.onTxLoopPeriodChangeStart(600'000); // Slow: 30 s periods, delay 100 ms
    ASSERT_EQ(next.count(), 1);
    EXPECT_EQ(next.last().at(0).toDateTime(), utcAt(12, 10, 30));
    EXPECT_EQ(pendingWakeUp(), 622'700 - 100);

    // The same schedule again is nothing new.
    loop.onTxLoopPeriodChangeStart(600'000);
    EXPECT_EQ(next.count(), 1);
    EXPECT_TRUE(loop.isActive());
}

TEST_F(TxLoopTest, FiresAndPlansTheNextActivity)
{
    loop.onTxLoopPeriodChangeStart(600'000);
    // This is the wake-up time itself. The next activity is one loop period on, and its wake-up at
    // 12:20:29.9 is exactly 600000 ms away.
    clock.set(utcAt(12, 10, 29, 900));
    fire();
    EXPECT_EQ(triggers.count(), 1);
    EXPECT_EQ(loop.nextActivity(), utcAt(12, 20, 30));
    EXPECT_EQ(pendingWakeUp(), 600'000);
}

TEST_F(TxLoopTest, AfterASleepMovesOnByWholeLoopPeriodsAndFiresAtOnce)
{
    loop.onTxLoopPeriodChangeStart(600'000);
    // 12:50:30 is 330 s ahead, so the wake-up is 330000 - 100 ms.
    clock.set(utcAt(12, 45, 0));
    fire();
    EXPECT_EQ(triggers.count(), 1);
    // 12:20:30 and 12:30:30 and 12:40:30 have passed; 12:50:30 is the first ahead.
    EXPECT_EQ(loop.nextActivity(), utcAt(12, 50, 30));
    EXPECT_EQ(pendingWakeUp(), 330'000 - 100);
}

// Slots driven by signals refuse a period off the grid with a warning and keep
// the schedule as it was: an exception leaving a slot would end the program.
TEST_F(TxLoopTest, RefusesLoopPeriodsOffThePeriodGridFromASignal)
{
    LoggedMessages logged{"txloop.velox"};
    StationControls controls;
    // A queued connection makes the slot run from processEvents, as it would from the window.
    QObject::connect(&controls, &StationControls::loopStarted, &loop,
                     &TxLoop::onTxLoopPeriodChangeStart, Qt::QueuedConnection);
    // Zero, negative, shorter than the 30 s submode period, not a multiple of it, and one
    // millisecond over 600000.
    for (qint64 bad :
         {qint64{0}, qint64{-30'000}, qint64{20'000}, qint64{45'000}, qint64{600'001}}) {
        SCOPED_TRACE(bad);
        emit controls.loopStarted(bad);
        QCoreApplication::processEvents();
        EXPECT_FALSE(loop.isActive());
    }
    EXPECT_EQ(next.count(), 0);
    // One warning per refused period, in order, so index 3 belongs to 45000.
    ASSERT_EQ(logged.warnings.size(), 5);
    EXPECT_EQ(logged.warnings[3], "CQ calls Tx loop period of 45000ms is not a whole multiple of "
                                  "the submode period of 30000ms.");

    // A running schedule stays as it was.
    emit controls.loopStarted(600'000);
    QCoreApplication::processEvents();
    emit controls.loopStarted(45'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(loop.nextActivity(), utcAt(12, 10, 30));
    EXPECT_EQ(pendingWakeUp(), 622'700 - 100);
}

TEST_F(TxLoopTest, TxDelayLimits)
{
    // Called directly rather than through a signal, an out-of-range delay throws.
    EXPECT_THROW(loop.onTxDelayChange(1001), std::invalid_argument);
    EXPECT_THROW(loop.onTxDelayChange(-1), std::invalid_argument);
    try {
        loop.onTxDelayChange(1500);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unreasonably long tx delay of 1500ms not acceptable, max is 1000.");
    }
    loop.onTxLoopPeriodChangeStart(600'000);
    // The delay of 1000 ms moves the pending wake-up to 1000 ms before the same activity, so no
    // new nextActivityChanged is emitted.
    loop.onTxDelayChange(1000);
    EXPECT_EQ(pendingWakeUp(), 622'700 - 1000);
    EXPECT_EQ(next.count(), 1); // restarted, same activity
}

TEST_F(TxLoopTest, SubmodeChangeRestartsOrIsRefused)
{
    LoggedMessages logged{"txloop.velox"};
    StationControls controls;
    QObject::connect(&controls, &StationControls::submodeChanged, &loop, &TxLoop::onModeChange,
                     Qt::QueuedConnection);
    const auto change = [&](Varicode::SubmodeType submode) {
        emit controls.submodeChanged(submode);
        QCoreApplication::processEvents();
    };
    loop.onTxLoopPeriodChangeStart(600'000);
    // The loop already runs on 30 s periods, so this change starts nothing new.
    change(Varicode::Slow);
    EXPECT_EQ(next.count(), 1);

    clock.advance(5'000); // 12:00:12.3
    // Normal has 15 s periods: 12:00:12.3 plus 10 minutes is 12:10:12.3, and the next 15 s
    // boundary is 12:10:15.
    change(Varicode::Normal);
    EXPECT_EQ(loop.nextActivity(), utcAt(12, 10, 15));

    // From 12:00:12.3 a 15 s loop period reaches 12:00:27.3, rounded up to the boundary 12:00:30.
    loop.onTxLoopPeriodChangeStart(15'000);
    EXPECT_EQ(loop.nextActivity(), utcAt(12, 0, 30));
    const int wakeUp = pendingWakeUp();
    // A 30 s submode period cannot divide a 15 s loop period, so the change is refused with a
    // warning and the timer stays armed as it was.
    change(Varicode::Slow);
    EXPECT_EQ(logged.warnings, QStringList({"CQ calls Submode period of 30000ms does not fit tx "
                                            "schedule period of 15000ms."}));
    EXPECT_EQ(loop.nextActivity(), utcAt(12, 0, 30));
    EXPECT_EQ(pendingWakeUp(), wakeUp);
    // Still Normal: a restart keeps 15 s periods.
    clock.advance(3'000);
    // 12:00:15.3 plus 15 s is 12:00:30.3; with Normal still in force the next boundary is
    // 12:00:45.
    loop.onTxLoopPeriodChangeStart(15'000);
    EXPECT_EQ(loop.nextActivity(), utcAt(12, 0, 45));
}

TEST_F(TxLoopTest, DriftChangesMoveOrRestartTheSchedule)
{
    loop.onTxLoopPeriodChangeStart(600'000);
    // The drift is set on the clock first and then reported to the loop. A 2 s drift brings the
    // wake-up 2 s nearer while the activity stays.
    DriftingDateTimeSingleton::getSingleton()->setDriftInner(2'000);
    loop.onDriftChange(2'000);
    EXPECT_EQ(pendingWakeUp(), 622'700 - 100 - 2'000);
    EXPECT_EQ(next.count(), 1);

    // A drift that carries the clock past the wake-up restarts from square one.
    DriftingDateTimeSingleton::getSingleton()->setDriftInner(700'000);
    // 700000 ms is 11 min 40 s, so the drifted time 12:11:47.3 is past the 12:10:29.9 wake-up. The
    // loop restarts: plus 10 minutes gives 12:21:47.3, and the next 30 s boundary is 12:22:00.
    loop.onDriftChange(700'000);
    EXPECT_EQ(next.count(), 2);
    EXPECT_EQ(loop.nextActivity(), utcAt(12, 22, 0));
}

TEST_F(TxLoopTest, CancelAndPlumbingAnnounceTheState)
{
    // Cancelling an idle loop announces nothing, yet onPlumbingCompleted on an idle loop reports
    // it as cancelled.
    loop.onLoopCancel();
    EXPECT_EQ(cancels.count(), 0);
    loop.onPlumbingCompleted();
    EXPECT_EQ(cancels.count(), 1);

    loop.onTxLoopPeriodChangeStart(60'000);
    // On a running loop it repeats the next activity instead, hence the second
    // nextActivityChanged.
    loop.onPlumbingCompleted();
    EXPECT_EQ(next.count(), 2);
    loop.onLoopCancel();
    EXPECT_EQ(cancels.count(), 2);
    // Cancel stops the timer, so no wake-up is pending.
    EXPECT_EQ(pendingWakeUp(), -1);
    fire(); // a late timer of a cancelled loop does nothing
    EXPECT_EQ(triggers.count(), 0);
}

} // namespace

#include "test_txloop.moc"
