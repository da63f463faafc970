#include "app/WindowCommandHost.h"

#include "app/UI_Constructor.h"
#include "engine/ComposeMacros.h"
#include "modem/TxLoop.h"
#include "ui_UI_Constructor.h"
#include "views/Addressing.h"
#include "widgets/DialogPresenter.h"
#include "widgets/SelfDestructMessageBox.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>

void WindowCommandHost::logCallActivity(CallDetail const& record, bool spot)
{
    window_.logCallActivity(record, spot);
}

void WindowCommandHost::logHeardGraph(QString const& from, QString const& to)
{
    window_.logHeardGraph(from, to);
}

QString WindowCommandHost::callsignSelected() const
{
    return window_.m_prevSelectedCallsign;
}

bool WindowCommandHost::hasExistingMessageBufferToMe(int* offset) const
{
    return ::hasExistingMessageBufferToMe(window_.m_receivedActivity.messageBuffer,
                                          window_.m_station.callsign(), offset);
}

void WindowCommandHost::displayDirected(CommandDetail const& command, QString const& line)
{
    auto* const pane = window_.ui->textEditRX;
    pane->moveCursor(QTextCursor::End);
    // The partial line the received-activity display wrote for the same
    // transmission gives way to the whole command, reports and acknowledgements
    // included: one transmission, one line.
    auto found = pane->document()->find(command.utc.time().toString("HH:mm:ss"), pane->textCursor(),
                                        QTextDocument::FindBackward);
    if (!found.isNull()) {
        found.select(QTextCursor::BlockUnderCursor);
        if (found.block().text().contains(command.from + ":")) {
            QTextCursor block{found.block()};
            block.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            block.removeSelectedText();
            block.deletePreviousChar();
            block.deletePreviousChar();
        }
    }
    window_.m_rxTextPane->displayTextForFreq(line, command.offset, command.utc, false, true, false);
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
    if (window_.canSendNetworkMessage())
        window_.sendNetworkMessage(type, value, params);
}

void WindowCommandHost::spotCmd(CommandDetail const& command)
{
    window_.spotCmd(command);
}

void WindowCommandHost::spotAprsCmd(CommandDetail const& command)
{
    window_.spotAprsCmd(command);
}

void WindowCommandHost::spotAprsGrid(int dial, int offset, int snr, QString const& callsign,
                                     QString const& grid)
{
    window_.spotAprsGrid(dial, offset, snr, callsign, grid);
}

bool WindowCommandHost::heartbeatAcknowledgementsOn() const
{
    return window_.canCurrentModeSendHeartbeat() &&
           window_.m_station.isOn(StationState::Switch::Heartbeat) &&
           window_.m_station.isOn(StationState::Switch::HeartbeatAcks);
}

bool WindowCommandHost::txWatchdogFired() const
{
    return window_.m_txControls.idleTimeoutShown();
}

bool WindowCommandHost::composeBoxEmpty() const
{
    return window_.ui->extFreeTextMsgEdit->toPlainText().isEmpty();
}

QString WindowCommandHost::lastTxMessage() const
{
    return window_.m_frameQueue.lastTxMessage();
}

bool WindowCommandHost::cancelCqLoop()
{
    if (!window_.m_cqLoop->isActive())
        return false;
    window_.m_cqLoop->onLoopCancel();
    return true;
}

QString WindowCommandHost::expandMacros(QString const& text)
{
    return ComposeMacros::replaceMacros(text, window_.buildMacroValues(), true);
}

void WindowCommandHost::processHeartbeatRateLimit(QString const& callsign)
{
    window_.processHeartbeatRateLimit(callsign);
}

int WindowCommandHost::heartbeatAckOffset()
{
    return window_.m_beacons.heartbeatAckOffset(
        [this](int fmin, int fmax, int bw) { return window_.findFreeFreqOffset(fmin, fmax, bw); });
}

void WindowCommandHost::processTxQueue()
{
    window_.processTxQueue();
}
