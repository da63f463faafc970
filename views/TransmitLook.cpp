/*
 * Switches the window's look between transmitting and receiving, and handles the transmit
 * watchdog's idle timeout. The timeout turns the station's automatic switches off at once. It
 * restores them only after the operator dismisses a box, which is shown from the event loop.
 */
#include "views/TransmitLook.h"

#include "engine/ApplicationContext.h"
#include "engine/StationState.h"
#include "engine/TxControls.h"
#include "engine/TxFrameQueue.h"
#include "widgets/DialogPresenter.h"
#include "widgets/SignalMeter.h"
#include "widgets/StatusBarWidgets.h"
#include "widgets/VELOXMessageBox.h"

#include <QTimer>
#include <QWidget>

namespace {

// State numbers for the status bar's state label: idleState goes with the idle text, and noState
// with an empty text to clear the label.
constexpr int idleState = 3;
constexpr int noState = -1;

} // namespace

TransmitLook::TransmitLook(ApplicationContext const& context, Parts parts, Hooks hooks,
                           QWidget* parent)
    : QObject{parent}, context_{context}, parts_{parts}, hooks_{std::move(hooks)}, parent_{parent}
{
    connect(&parts_.txControls, &TxControls::watchdogFired, this, &TransmitLook::showIdleTimeout);
}

void TransmitLook::showTransmitting()
{
    parts_.meter.setValue(0, 0);
    // The waterfall and receiving are paused only when the station was monitoring; otherwise only
    // the meter resets.
    if (!context_.station().monitoring())
        return;
    hooks_.pauseWaterfall(true);
    hooks_.monitor(false);
}

void TransmitLook::showReceivingAgain()
{
    // A standing idle-timeout label is kept; any other state is cleared.
    if (!context_.station().idleTimedOut())
        parts_.statusBar.setState(noState, QString{});
    hooks_.pauseWaterfall(false);
    hooks_.monitor(true);
}

void TransmitLook::showIdleTimeout(int limitMinutes)
{
    using Switch = StationState::Switch;
    auto& station = context_.station();
    parts_.statusBar.setState(idleState, tr("Idle timeout"));
    // The switches are read before they are turned off so the deferred box can restore them. The
    // lambda captures these values by copy and the station by reference.
    bool const autoreply = station.isOn(Switch::AutoReply);
    bool const heartbeat = station.isOn(Switch::HeartbeatTimer);
    bool const cq = station.isOn(Switch::CqTimer);
    for (auto which : {Switch::AutoReply, Switch::HeartbeatTimer, Switch::CqTimer})
        station.setOn(which, false);
    parts_.statusBar.setAutoReply(false);
    parts_.frameQueue.resetMessageTransmitQueue();
    // From the event loop, so that the minute tick that fired it returns first.
    QTimer::singleShot(0, this, [=, this, &station] {
        VELOXMessageBox box{QMessageBox::Information, QString{}, QMessageBox::Ok, parent_};
        box.setWindowTitle(tr("Idle Timeout"));
        box.setInformativeText(
            tr("You have been idle for more than %1 minutes.").arg(limitMinutes));
        context_.dialogs().run(box);
        station.setOn(Switch::AutoReply, autoreply);
        parts_.statusBar.setAutoReply(autoreply);
        station.setOn(Switch::HeartbeatTimer, heartbeat);
        station.setOn(Switch::CqTimer, cq);
        parts_.txControls.txWatchdog(false);
    });
}
