/*
 * Answers the calls that its holder makes on the main window. Logging, notifications, message
 * lines and dialogs go to the window. Spots and network messages go to the network controller.
 * State is read from the station, the form, the configuration and the message engine.
 * displayDirected rewrites the received-text pane so that a directed command replaces the partial
 * line written for the same transmission.
 */
#include "app/WindowCommandHost.h"

#include "app/UI_Constructor.h"
#include "engine/MessageEngine.h"
#include "engine/StationState.h"
#include "network/NetworkController.h"
#include "settings/Configuration.h"
#include "ui_UI_Constructor.h"
#include "views/CallActivity.h"
#include "views/ReceivedTextPane.h"
#include "widgets/DialogPresenter.h"
#include "widgets/SelfDestructMessageBox.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>

WindowCommandHost::WindowCommandHost(UI_Constructor& window, Parts parts)
    : window_{window}, parts_{parts}
{
}

void WindowCommandHost::logCallActivity(CallDetail const& record, bool spot)
{
    window_.logCallActivity(record, spot);
}

void WindowCommandHost::logHeardGraph(QString const& from, QString const& to)
{
    // The graph is logged under the callsign from the stored configuration, not the station's own
    // callsign.
    parts_.callActivity.logHeardGraph(parts_.configuration.stored().my_callsign(), from, to);
}

QString WindowCommandHost::callsignSelected() const
{
    return parts_.station.selectedCallsign();
}

bool WindowCommandHost::hasExistingMessageBufferToMe(int* offset) const
{
    // The station's own callsign is used here, and the offset out-parameter is passed through
    // unchanged.
    return parts_.engine.receivedActivity.hasExistingMessageBufferToMe(parts_.station.callsign(),
                                                                       offset);
}

void WindowCommandHost::displayDirected(CommandDetail const& command, QString const& line)
{
    auto* const pane = parts_.form.textEditRX;
    // Searching backward from the end finds the newest line that carries the command's time.
    pane->moveCursor(QTextCursor::End);
    // The partial line the received-activity display wrote for the same
    // transmission gives way to the whole command, reports and acknowledgements
    // included: one transmission, one line.
    auto found = pane->document()->find(command.utc.time().toString("HH:mm:ss"), pane->textCursor(),
                                        QTextDocument::FindBackward);
    if (!found.isNull()) {
        found.select(QTextCursor::BlockUnderCursor);
        // Only a line that also names the sender followed by a colon is removed; a line from
        // another station in the same second stays.
        if (found.block().text().contains(command.from + ":")) {
            QTextCursor block{found.block()};
            block.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            block.removeSelectedText();
            // At the block's start, the first deletion takes out the separator that joins the
            // emptied block to the one before it, and the second takes the character before that
            // separator.
            block.deletePreviousChar();
            block.deletePreviousChar();
        }
    }
    parts_.receivedText->displayTextForFreq(line, command.offset, command.utc, false, true, false);
}

void WindowCommandHost::tryNotify(QString const& event)
{
    window_.tryNotify(event);
}

void WindowCommandHost::showNewMessage(QDateTime const& utc, QString const& from)
{
    auto* const box = new SelfDestructMessageBox{
        300,
        QCoreApplication::translate("UI_Constructor", "New Message Received"),
        QCoreApplication::translate("UI_Constructor",
                                    "A new message was received at %1 UTC from %2")
            .arg(utc.time().toString("HH:mm:ss"), from),
        QMessageBox::Information,
        QMessageBox::Ok,
        QMessageBox::Ok,
        false,
        &window_};
    // The box deletes itself once it is finished, so nothing else has to own it.
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    DialogPresenter::current().show(*box);
}

void WindowCommandHost::writeMsgTxt(QString const& line, int snr, int offset)
{
    window_.writeMsgTxt(line, snr, offset);
}

void WindowCommandHost::sendNetworkMessage(QString const& type, QString const& value,
                                           QMap<QString, QVariant> const& params)
{
    parts_.network.sendNetworkMessage(type, value, params);
}

void WindowCommandHost::spotCmd(CommandDetail const& command)
{
    parts_.network.spotCmd(command);
}

void WindowCommandHost::spotAprsCmd(CommandDetail const& command)
{
    parts_.network.spotAprsCmd(command);
}

void WindowCommandHost::spotAprsGrid(Radio::Frequency dial, int offset, int snr,
                                     QString const& callsign, QString const& grid)
{
    parts_.network.spotAprsGrid(dial, offset, snr, callsign, grid);
}

bool WindowCommandHost::heartbeatAcknowledgementsOn() const
{
    // Both the station's heartbeat networking and its HeartbeatAcks switch must be on.
    return parts_.station.heartbeatNetworking() &&
           parts_.station.isOn(StationState::Switch::HeartbeatAcks);
}

bool WindowCommandHost::composeBoxEmpty() const
{
    return parts_.form.extFreeTextMsgEdit->toPlainText().isEmpty();
}

QString WindowCommandHost::lastTxMessage() const
{
    return parts_.engine.frameQueue.lastTxMessage();
}

bool WindowCommandHost::cancelCqLoop()
{
    // Returns whether a running CQ loop was there to cancel; an idle loop is left untouched.
    if (!parts_.engine.cqLoop.isActive())
        return false;
    parts_.engine.cqLoop.onLoopCancel();
    return true;
}

QString WindowCommandHost::expandMacros(QString const& text)
{
    return ComposeMacros::replaceMacros(text, parts_.macroValues(), true);
}

int WindowCommandHost::heartbeatAckOffset()
{
    // The beacons decide the range and the bandwidth. The search for a free offset within them is
    // also given the station's current audio offset.
    return parts_.engine.beacons.heartbeatAckOffset([this](int fmin, int fmax, int bw) {
        return parts_.engine.offsets.findFree(fmin, fmax, bw, parts_.station.audioOffset());
    });
}

void WindowCommandHost::processTxQueue()
{
    parts_.engine.txQueueProcessor.processTxQueue();
}
