/*
 * Gives the JSON API's request handlers the main window as an ApiStation. Reads go straight to the
 * parts handed in at construction: network, station, sequencer, waterfall, form and queue. Actions
 * that only the window carries out leave as this object's signals or as direct calls on the
 * window. The heartbeat interval is a reference to the window's own int, so the API and the window
 * share one value. carryOut wraps each request's work so that dialogs it raises are gathered and
 * returned instead of shown.
 */
#include "app/WindowApiStation.h"

#include "app/UI_Constructor.h"
#include "engine/StationState.h"
#include "engine/TxFrameQueue.h"
#include "engine/TxMessageQueue.h"
#include "engine/TxQueueProcessor.h"
#include "engine/TxSequencer.h"
#include "modem/TxLoop.h"
#include "network/NetworkController.h"
#include "ui_UI_Constructor.h"
#include "waterfall/WideGraph.h"
#include "widgets/DialogPresenter.h"

WindowApiStation::WindowApiStation(UI_Constructor& window, Parts parts)
    : window_{window}, parts_{parts}
{
}

QStringList WindowApiStation::carryOut(std::function<void()> const& work)
{
    // The Unattended scope lasts until told() has been read, so every dialog that the work raises
    // falls inside it.
    DialogPresenter::Unattended unattended;
    work();
    return unattended.told();
}

void WindowApiStation::sendApiMessage(QString const& type, QString const& value,
                                      Params const& params)
{
    parts_.network.sendNetworkMessage(type, value, params);
}

QString WindowApiStation::currentMessage() const
{
    return parts_.sequencer.currentTxText();
}

quint64 WindowApiStation::dialFrequency() const
{
    return parts_.station.dialFrequency();
}

void WindowApiStation::setTune(bool on)
{
    emit tuneClicked(on);
}

void WindowApiStation::haltTx()
{
    emit haltClicked();
}

void WindowApiStation::setDialFrequency(int hz)
{
    // Zero would mean "the current dial" to the retune rule, and a negative
    // number is no frequency.
    if (hz <= 0)
        return;
    // The cast keeps every value, since hz is at least 1 here.
    emit dialRequested(static_cast<quint64>(hz));
}

void WindowApiStation::changeOffset(int hz)
{
    emit offsetRequested(hz);
}

void WindowApiStation::raiseWindow()
{
    // setWindowState replaces all of the state flags, so a minimized or maximized window is
    // brought back to its normal state before it is raised.
    window_.setWindowState(Qt::WindowActive);
    window_.activateWindow();
    window_.raise();
}

void WindowApiStation::publishNorvikStatus()
{
    emit norvikStatusRequested();
}

void WindowApiStation::setSpotting(bool on)
{
    parts_.network.setSpotting(on);
}

int WindowApiStation::heartbeatInterval() const
{
    return parts_.heartbeatInterval;
}

void WindowApiStation::setHeartbeatInterval(int minutes)
{
    // The interval is stored as given, zero or negative included; the loop restarts only for a
    // positive interval while the heartbeat timer switch is on.
    parts_.heartbeatInterval = minutes;
    // Minutes are widened to 64 bits before they become milliseconds: 15 minutes gives 900000 ms.
    if (minutes > 0 && parts_.station.isOn(StationState::Switch::HeartbeatTimer))
        parts_.heartbeatLoop.onTxLoopPeriodChangeStart(qint64{minutes} * 60000);
    // Emitted on every call, even when the value did not change or the loop was not restarted.
    emit heartbeatIntervalChanged();
}

bool WindowApiStation::heartbeatLoopActive() const
{
    return parts_.heartbeatLoop.isActive();
}

void WindowApiStation::sendHeartbeat()
{
    window_.sendHB();
}

QString WindowApiStation::selectedCallsign() const
{
    return parts_.station.selectedCallsign();
}

QString WindowApiStation::receivedText() const
{
    return parts_.form.textEditRX->toPlainText();
}

int WindowApiStation::filterCenter() const
{
    return parts_.waterfall.filterCenter();
}

int WindowApiStation::filterWidth() const
{
    return parts_.waterfall.filterWidth();
}

bool WindowApiStation::filterEnabled() const
{
    return parts_.waterfall.filterEnabled();
}

void WindowApiStation::setFilterCenter(int hz)
{
    parts_.waterfall.setFilterCenter(hz);
}

void WindowApiStation::setFilterWidth(int hz)
{
    parts_.waterfall.setFilterWidth(hz);
}

void WindowApiStation::setFilterEnabled(bool on)
{
    parts_.waterfall.setFilterEnabled(on);
}

QString WindowApiStation::composeText() const
{
    return parts_.form.extFreeTextMsgEdit->toPlainText();
}

void WindowApiStation::setComposeText(QString const& text)
{
    window_.addMessageText(text, true, false);
}

bool WindowApiStation::queueMessage(QString const& text)
{
    // Refused at once, as the send button would refuse it once its turn came:
    // by then the requester could no longer be told why.
    if (TxFrameQueue::isKeyStuck(text)) {
        // The operator is told through the window, and the request counts as handled, so true is
        // returned.
        window_.tellStuckKey();
        return true;
    }
    // If the queue refuses the message, false goes back and nothing is dispatched.
    if (!parts_.queue.enqueueMessage(100, text, -1, {}))
        return false;
    // The queue is worked at once, so a message the queue accepted is served now rather than on a
    // later pass.
    parts_.queueProcessor.processTxQueue();
    return true;
}

void WindowApiStation::setSubmode(int submode)
{
    window_.setSubmode(submode);
}
