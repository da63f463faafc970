// The message engine's slots of the main window: the repaint of each second of
// the station clock (StationClock), the transmit queue and period timing,
// tuning and the compose and message buttons. The repaint
// keeps the clock, the period bar, the state label and the callsign label
// going; the transmit slots delegate to the sequencer (TxSequencer) and the
// transmit controls (TxControls).

#include "app/UI_Constructor.h"

#include "codec/DecodedText.h"
#include "engine/EngineLogging.h"
#include "engine/StationClock.h"
#include "modem/Modulator.h"
#include "modem/VeloxSubmode.h"
#include "ui_UI_Constructor.h"
#include "widgets/SignalMeter.h"
#include "widgets/StatusBarWidgets.h"
#include "widgets/update_dynamic_property.h"

#include <QLabel>
#include <QTimer>

// Called with the current time in milliseconds since the epoch, shown as UTC. The state label has
// four cases: 1 while transmitting, 3 for an idle timeout while monitoring, 2 for decoding or
// receiving, and -1 with no text when neither transmitting nor monitoring. When not monitoring and
// already timed out, nothing is set, so the idle-timeout label stays up.
void UI_Constructor::guiUpdate(qint64 now)
{
    bool const transmitting = m_station.transmitting();
    ui->labUTC->setText(clock_text(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC)));
    // The period bar only runs while monitoring or transmitting; otherwise it gets false with the
    // same time and period.
    m_statusBarWidgets->setPeriodProgress(m_station.monitoring() || transmitting, now,
                                          m_station.period());
    if (transmitting) {
        // While tuning there is no message to show, so the label gets an empty text. Otherwise the
        // text is rebuilt from the characters sent so far and the current bits in the current
        // submode.
        bool const tuning = m_engine.txSequencer.tuning();
        QString const text =
            tuning ? QString{}
                   : DecodedText(m_engine.txSequencer.txSentChars(),
                                 m_engine.txSequencer.currentTxBits(), m_station.submode())
                         .message();
        m_statusBarWidgets->setState(1, StationClock::transmitLabel(text, tuning));
    } else if (m_station.monitoring()) {
        // An idle timeout comes before the decoding or receiving state, so it stays visible while
        // monitoring.
        if (m_station.idleTimedOut())
            m_statusBarWidgets->setState(3, tr("Idle timeout"));
        else
            m_statusBarWidgets->setState(2, m_engine.decodeScheduler.busy() ? tr("Decoding")
                                                                            : tr("Receiving"));
    } else if (!m_station.idleTimedOut()) {
        m_statusBarWidgets->setState(-1, QString{});
    }
    // The meter is zeroed when not monitoring so it does not keep showing the last level it
    // measured.
    if (!m_station.monitoring())
        ui->signal_meter_widget->setValue(0, 0);
    updateButtonDisplay();
    // This may start the 100 ms count timer, so a change made since the last repaint is counted
    // within about a second, even without a text-changed signal.
    updateTextDisplay();
    update_dynamic_property(ui->startTxButton, "transmitting", transmitting);
    update_dynamic_property(ui->monitorTxButton, "transmitting", transmitting);
    updateTxButtonDisplay();
    auto const callsign = m_config.stored().my_callsign();
    auto const grid = m_config.my_grid();
    // The grid is added only when the dynamic grid is in use and a grid is known, giving "callsign
    // - grid"; otherwise the label shows the callsign alone.
    ui->labCallsign->setText(m_config.stored().use_dynamic_grid() && !grid.isEmpty()
                                 ? QString{"%1 - %2"}.arg(callsign, grid)
                                 : callsign);
    displayDialFrequency();
    // Both captions are rebuilt on every repaint, so they follow state changed elsewhere without a
    // signal of their own.
    updateHBButtonDisplay();
    ui->cqMacroButton->setText(m_engine.beacons.cqCaption());
}

void UI_Constructor::startTx()
{
    // The readiness check comes first so that a refusal or a stuck key stops the sequencer. The
    // next frame is prepared only if the text passes, and nothing starts unless both succeed.
    if (!ensureCreateMessageReady(ui->extFreeTextMsgEdit->toPlainText()) ||
        !m_engine.frameQueue.prepareNextMessageFrame())
        return;
    m_engine.txSequencer.startTx();
    // The contact draft starts again with this transmission.
    m_contactDraft.restart();
    update_dynamic_property(ui->extFreeTextMsgEdit, "transmitting", true);
}

bool UI_Constructor::ensureCallsignSet(bool alert)
{
    // Returns true at once when the station counts as set. Otherwise a non-empty callsign means
    // the grid is what is missing, and the warning names that.
    if (m_station.callsignSet())
        return true;
    bool const haveCallsign = !m_station.callsign().isEmpty();
    if (alert)
        VELOXMessageBox::warning_message(
            this, haveCallsign ? tr("Please enter your grid locator in the settings.")
                               : tr("Please enter your callsign in the settings."));
    // The settings open on page 0 whether or not a warning was shown.
    openSettings(0);
    return false;
}

// Only the busy state writes the label; the next repaint replaces it when decoding ends. Status is
// published either way.
void UI_Constructor::decodeBusy(bool busy)
{
    if (busy)
        m_statusBarWidgets->statusLabel()->setText(tr("Decoding"));
    m_network.publishStatus();
}

void UI_Constructor::on_monitorButton_toggled(bool checked)
{
    m_station.setOn(StationState::Switch::Monitor, checked);
    resetPushButtonToggleText(ui->monitorButton);
}

void UI_Constructor::on_monitorTxButton_toggled(bool checked)
{
    m_station.setOn(StationState::Switch::TransmitterEnabled, checked);
    resetPushButtonToggleText(ui->monitorTxButton);
    // Disabling the transmitter also halts, clearing the queued messages as the Halt button does.
    if (!checked)
        on_stopTxButton_clicked();
}

void UI_Constructor::on_tuneButton_toggled(bool)
{
    // Only the caption is reset here; tuning itself is started and stopped by the clicked slot.
    resetPushButtonToggleText(ui->tuneButton);
}

void UI_Constructor::on_spotButton_toggled(bool checked)
{
    m_station.setOn(StationState::Switch::Spotting, checked);
    resetPushButtonToggleText(ui->spotButton);
}

void UI_Constructor::toggleTx(bool start)
{
    // Returns early when the Send switch is already in the wanted state, so repeated calls neither
    // set it again nor log.
    if (m_station.isOn(StationState::Switch::Send) == start)
        return;
    qCDebug(mainwindow_velox) << "toggleTx(" << (start ? "true" : "false")
                              << ") setting the TX button.";
    m_station.setOn(StationState::Switch::Send, start);
}

void UI_Constructor::updateTxButtonDisplay()
{
    // TxControls decides the caption, enabled state and flatness from the period, the clock's last
    // second, the frame counts of the queue and compose text, and the transmit, tune and enable
    // states.
    auto const button = TxControls::txButton(
        m_station.period(), m_engine.stationClock.lastSecond(),
        int(m_engine.frameQueue.frames().size()), m_engine.frameQueue.txFrameCount(),
        m_engine.composeFrameCount.composeFrameCount(), m_station.transmitting(),
        m_engine.txSequencer.tuning(), m_station.isOn(StationState::Switch::TransmitterEnabled));
    ui->startTxButton->setText(button.text);
    ui->startTxButton->setEnabled(button.enabled);
    ui->startTxButton->setFlat(button.flat);
}

void UI_Constructor::updateTextStatsDisplay(QString const& text, int frames)
{
    QString const stats = TxControls::textStats(text, frames, m_station.period());
    m_statusBarWidgets->wpmLabel()->setText(stats);
    // The label is hidden when there are no statistics to show.
    m_statusBarWidgets->wpmLabel()->setVisible(!stats.isEmpty());
}

void UI_Constructor::updateTextDisplay()
{
    // The frame count of the compose text runs 100 ms after its last change.
    if (m_engine.composeFrameCount.composeTextChanged()) {
        // Each change restarts the timer, so counting waits until typing has paused for 100 ms.
        // The flag is cleared so the next repaint does not restart it again.
        m_refreshTextTimer.start(100);
        m_engine.composeFrameCount.clearComposeTextChanged();
    }
}

void UI_Constructor::updateButtonDisplay()
{
    // Nothing new starts while a message is on its way.
    bool const busy = m_engine.txQueueProcessor.isMessageQueuedForTransmit();
    QString const selected = callsignSelected();
    bool const noneSelected = selected.isEmpty();
    ui->hbMacroButton->setDisabled(busy);
    ui->cqMacroButton->setDisabled(busy);
    // These four act on a selected station, so they stay disabled while none is selected.
    for (auto* const button :
         {ui->replyMacroButton, ui->snrMacroButton, ui->queryButton, ui->deselectButton})
        button->setDisabled(noneSelected || busy);
    // The info and status buttons need their configured text; an empty one disables the button.
    ui->infoMacroButton->setDisabled(m_config.my_info().isEmpty() || busy);
    ui->statusMacroButton->setDisabled(m_config.my_status().isEmpty() || busy);
    ui->macrosMacroButton->setDisabled(busy);
    ui->queryButton->setText(noneSelected ? tr("Directed") : tr("Directed to %1").arg(selected));
    updateModeButtonText();
}

void UI_Constructor::on_stopTxButton_clicked()
{
    // Halt: what waits to be sent goes too, so nothing keys again until
    // something new is sent.
    m_engine.txMessageQueue.clear();
    m_engine.txSequencer.stopOperation();
}

void UI_Constructor::on_tuneButton_clicked(bool checked)
{
    m_engine.txControls.tuneClicked(checked);
}

void UI_Constructor::on_startTxButton_toggled(bool checked)
{
    // The Send switch follows the button before either path runs.
    m_station.setOn(StationState::Switch::Send, checked);
    if (checked) {
        startTx();
        return;
    }
    // The send button goes off when a message ends: the messages queued after
    // it stay.
    resetMessage();
    m_engine.txSequencer.stopOperation();
    m_engine.txSequencer.stopTx();
}
