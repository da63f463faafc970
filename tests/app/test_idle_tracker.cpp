// Noticing the operator's activity in a whole widget tree, without a window.

#include "app/IdleTracker.h"

#include "engine/StationState.h"
#include "engine/TxControls.h"
#include "engine/TxSequencer.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The fixture puts a button in a laid-out top widget that the tracker watches. It raises the
// model's idle count to three minutes, so a reset to zero shows clearly.
class IdleTracking : public ::testing::Test
{
protected:
    IdleTracking()
    {
        auto* const layout = new QVBoxLayout{&top};
        layout->addWidget(button);
        tracker.watch(&top);
        for (int i = 0; i < 3; ++i)
            model.countIdleMinute();
    }

    // The transmit idle watchdog is set to one minute. The watchdog test needs this so that a
    // single minute tick fires it.
    StationConfiguration station{{{"TxIdleWatchdog", 1}}};
    StationState& model = station.context().station();
    QWidget top;
    QPushButton* button = new QPushButton{"Send"};
    // Members are set up in declaration order, so the tracker gets a model and a top widget that
    // already exist.
    IdleTracker tracker{model};
};

TEST_F(IdleTracking, APressAnywhereIsActivityAMoveIsNot)
{
    ASSERT_EQ(model.idleMinutes(), 3);
    QTest::mouseMove(button, {3, 3});
    EXPECT_EQ(model.idleMinutes(), 3);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(model.idleMinutes(), 0);
    // countIdleMinute returns the new count, so one more minute after the reset gives exactly 1.
    EXPECT_EQ(model.countIdleMinute(), 1);
    QTest::keyClick(&top, Qt::Key_A);
    EXPECT_EQ(model.idleMinutes(), 0);
}

TEST_F(IdleTracking, WidgetsAddedLaterAreWatchedAndRemovedOnesAreNot)
{
    auto* const inner = new QWidget;
    auto* const edit = new QLineEdit{inner};
    top.layout()->addWidget(inner);
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(model.idleMinutes(), 0);

    model.countIdleMinute();
    // Once the inner widget is taken out of the watched tree, its key presses must not count as
    // activity. The count set on the line above stays at one.
    inner->setParent(nullptr);
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(model.idleMinutes(), 1);
    delete inner;
}

TEST_F(IdleTracking, ActivityClearsAFiredWatchdogOnce)
{
    model.setIdleTimedOut(true);
    QSignalSpy cleared{&model, &StationState::idleTimedOutChanged};
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(model.idleTimedOut());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(cleared.count(), 1);
}

// A frame source with nothing to send. The sequencer and transmit controls can then be built
// without any frame ever being prepared.
struct NoFrames : TxSequencer::FrameSource
{
    bool prepareNextMessageFrame() override { return false; }
    QString nextFrameText() const override { return {}; }
    int nextFrameBits() const override { return 0; }
    int txFrameCount() const override { return 0; }
};

// The transmit controls' watchdog, fired after a minute without activity, is
// cleared by the next click, which also brings the status back.
TEST_F(IdleTracking, AClickClearsTheFiredTransmitWatchdog)
{
    PinnedClock clock{utcAt(12, 0, 0)};
    NoFrames frames;
    TxSequencer sequencer{station.context(), frames, 0};
    TxControls controls{station.context(), sequencer};
    // The fixture has already counted three idle minutes against the one-minute watchdog, so one
    // tick marks the station timed out.
    controls.minuteTick();
    ASSERT_TRUE(model.idleTimedOut());

    QSignalSpy status{&model, &StationState::idleTimedOutChanged};
    // A move is not activity, so the flag stays set. Only the click clears it, and the spy sees
    // exactly one change.
    QTest::mouseMove(button, {3, 3});
    EXPECT_TRUE(model.idleTimedOut());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(model.idleTimedOut());
    EXPECT_EQ(status.count(), 1);
}

// Sees the tooltip events that the filters installed after it let through.
class ToolTipSpy : public QObject
{
public:
    int seen = 0;

protected:
    // Only counts tooltip events. It returns false so that every event goes on to the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            ++seen;
        return false;
    }
};

TEST(IdleTrackingOfTooltips, TooltipsAreSwallowedWhileSwitchedOff)
{
    QWidget widget;
    ToolTipSpy spy;
    widget.installEventFilter(&spy);
    StationConfiguration station;
    IdleTracker tracker{station.context().station()};
    // Qt calls the filter installed last first, so the tracker's filter runs before the spy's.
    // When tooltips are off, it swallows the event before the spy can count it.
    tracker.watch(&widget);
    auto showTooltip = [&widget] {
        QHelpEvent event{QEvent::ToolTip, {2, 2}, widget.mapToGlobal(QPoint{2, 2})};
        QCoreApplication::sendEvent(&widget, &event);
    };
    showTooltip();
    EXPECT_EQ(spy.seen, 1);
    tracker.setTooltipsShown(false);
    showTooltip();
    EXPECT_EQ(spy.seen, 1);
    tracker.setTooltipsShown(true);
    showTooltip();
    EXPECT_EQ(spy.seen, 2);
}

} // namespace
