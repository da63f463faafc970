// The window's look while transmitting and after, and the idle timeout.

#include "views/TransmitLook.h"

#include "engine/StationState.h"
#include "engine/TxControls.h"
#include "engine/TxFrameQueue.h"
#include "engine/TxSequencer.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/ScriptedPresenter.h"
#include "widgets/SignalMeter.h"
#include "widgets/StatusBarWidgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Switch = StationState::Switch;

class TransmitLookTest : public ::testing::Test
{
protected:
    QString state() const { return statusBar.statusLabel()->text(); }

    ScriptedPresenter user;
    StationConfiguration configuration{{{"TxIdleWatchdog", 10}}};
    StationState& station = configuration.context().station();
    TxFrameQueue frameQueue{configuration.context()};
    TxSequencer sequencer{configuration.context(), frameQueue, 0};
    TxControls controls{configuration.context(), sequencer};
    QWidget window;
    QStatusBar bar;
    StatusBarWidgets statusBar{&bar, 0, false};
    SignalMeter meter;
    // What the look asked of the window, in order: "monitor on/off",
    // "waterfall paused/running".
    std::vector<std::string> asked;
    TransmitLook look{configuration.context(),
                      {statusBar, meter, frameQueue, controls},
                      {[this](bool on) { asked.push_back(on ? "monitor on" : "monitor off"); },
                       [this](bool paused) {
                           asked.push_back(paused ? "waterfall paused" : "waterfall running");
                       }},
                      &window};
};

// Receiving stops for a transmission only when it runs; afterwards it resumes
// and the state label clears, unless it shows the idle timeout.
TEST_F(TransmitLookTest, ReceivingPausesForATransmissionAndResumesAfter)
{
    look.showTransmitting();
    EXPECT_TRUE(asked.empty());
    station.setMonitoring(true);
    look.showTransmitting();
    EXPECT_EQ(asked, (std::vector<std::string>{"waterfall paused", "monitor off"}));

    asked.clear();
    statusBar.setState(1, "Transmitting");
    look.showReceivingAgain();
    EXPECT_EQ(asked, (std::vector<std::string>{"waterfall running", "monitor on"}));
    EXPECT_EQ(state(), "");

    statusBar.setState(3, "Idle timeout");
    station.setIdleTimedOut(true);
    look.showReceivingAgain();
    EXPECT_EQ(state(), "Idle timeout");
}

// The watchdog turns automatic operation off and empties the frame queue; the
// box comes from the event loop, and once the operator has closed it the
// switches are back as they were and the idle timeout is over.
TEST_F(TransmitLookTest, AnIdleTimeoutSuspendsAutomaticOperationUntilTheBoxCloses)
{
    station.setOn(Switch::AutoReply, true);
    station.setOn(Switch::CqTimer, true);
    controls.txWatchdog(true);
    EXPECT_EQ(state(), "Idle timeout");
    EXPECT_TRUE(station.idleTimedOut());
    for (auto which : {Switch::AutoReply, Switch::HeartbeatTimer, Switch::CqTimer})
        EXPECT_FALSE(station.isOn(which));
    EXPECT_TRUE(user.shown().empty());

    QCoreApplication::processEvents();
    ASSERT_EQ(user.shown().size(), 1u);
    EXPECT_EQ(user.shown()[0].title, "Idle Timeout");
    EXPECT_EQ(user.shown()[0].informative, "You have been idle for more than 10 minutes.");
    EXPECT_EQ(user.shown()[0].parent, &window);
    EXPECT_TRUE(station.isOn(Switch::AutoReply));
    EXPECT_TRUE(station.isOn(Switch::CqTimer));
    EXPECT_FALSE(station.isOn(Switch::HeartbeatTimer));
    EXPECT_FALSE(station.idleTimedOut());
}

} // namespace
