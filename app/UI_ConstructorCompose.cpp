// The compose box's slots of the main window: the macro values and the other
// inputs its frames are built with, putting text into the box, the checks
// before a message may be sent with their boxes (which refusals there are is
// TxControls' rule) and the background frame count of the compose text
// (ComposeFrameCount). The frames themselves go from the frame queue
// (TxFrameQueue) to the transmit sequencer directly (see connectTransmit).

#include "app/UI_Constructor.h"

#include "codec/Varicode.h"
#include "ui_UI_Constructor.h"
#include "widgets/update_dynamic_property.h"

#include <QCoreApplication>
#include <QRegularExpression>

ComposeMacros::Values UI_Constructor::buildMacroValues() const
{
    auto const selected = callsignSelected();
    auto const heard = m_callActivity.calls.constFind(selected);
    bool const known = !selected.isEmpty() && heard != m_callActivity.calls.cend();
    return ComposeMacros::buildMacroValues(m_config, QCoreApplication::applicationVersion(),
                                           m_station.idleMinutes(), known ? &*heard : nullptr);
}

TxFrameQueue::Inputs UI_Constructor::frameInputs() const
{
    return {callsignSelected(), buildMacroValues(), m_station.submode()};
}

void UI_Constructor::addMessageText(QString text, bool clear, bool selectFirstPlaceholder)
{
    // Never into the message being sent.
    if (m_engine.txQueueProcessor.isMessageQueuedForTransmit())
        return;
    auto* const box = ui->extFreeTextMsgEdit;
    if (clear)
        box->clear();
    auto cursor = box->textCursor();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    if (int const at = cursor.position(); at > 0 && !box->toPlainText().at(at - 1).isSpace())
        cursor.insertText(" ");
    cursor.insertText(text);
    box->setTextCursor(cursor);

    if (selectFirstPlaceholder) {
        static QRegularExpression const placeholder{R"((\[[^\]]+\]))"};
        if (auto const match = placeholder.match(box->toPlainText()); match.hasMatch()) {
            auto selection = box->textCursor();
            selection.setPosition(int(match.capturedStart()));
            selection.setPosition(int(match.capturedEnd()), QTextCursor::KeepAnchor);
            box->setTextCursor(selection);
        }
    }
    box->setFocus(Qt::OtherFocusReason);
}

void UI_Constructor::prependMessageText(QString text)
{
    if (m_engine.txQueueProcessor.isMessageQueuedForTransmit())
        return;
    // A cursor of its own, so the operator's cursor stays where it is.
    QTextCursor cursor{ui->extFreeTextMsgEdit->document()};
    cursor.setPosition(0);
    cursor.insertText(text);
}

void UI_Constructor::resetMessageUI()
{
    m_engine.frameQueue.clearNextFrameText();
    auto* const box = ui->extFreeTextMsgEdit;
    box->clear();
    box->setReadOnly(false);
    update_dynamic_property(box, "transmitting", false);
    m_station.setOn(StationState::Switch::Send, false);
}

void UI_Constructor::resetMessage()
{
    resetMessageUI();
    m_engine.frameQueue.resetMessageTransmitQueue();
}

void UI_Constructor::restoreMessage()
{
    if (m_engine.frameQueue.lastTxMessage().isEmpty())
        return;
    addMessageText(Varicode::rstrip(m_engine.frameQueue.lastTxMessage()), true, false);
}

// A refusal stops sending the compose text; unlike the operator's Halt it
// leaves the queue of automatic messages as it is.
bool UI_Constructor::ensureCreateMessageReady(QString const& text)
{
    if (text.isEmpty())
        return false;
    auto const refusal = m_engine.txControls.refusalToStart();
    if (refusal == TxControls::SendRefusal::NoCallsign)
        ensureCallsignSet(true);
    if (refusal != TxControls::SendRefusal::None) {
        m_engine.txSequencer.stopOperation();
        return false;
    }
    if (!TxFrameQueue::isKeyStuck(text))
        return true;
    m_engine.txSequencer.stopOperation();
    tellStuckKey();
    return false;
}

void UI_Constructor::tellStuckKey()
{
    VELOXMessageBox::warning_message(
        this, tr("Message Not Sent"),
        tr("It appears you may have a stuck key (more than 5 repeated characters). Please "
           "check your keyboard and try again."));
}

void UI_Constructor::currentTextChanged()
{
    m_engine.composeFrameCount.noteComposeText(ui->extFreeTextMsgEdit->toPlainText());
    updateButtonDisplay();
    updateTextDisplay();
}
