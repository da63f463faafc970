// Dial frequency, audio offset and XIT, the rig's reports and failures, the
// band-hop question and the audio-offset bookkeeping in the window. The rules live in DialControl,
// RigFailurePolicy, BandHop and OffsetBookkeeping; here they meet the widgets.

#include "app/UI_Constructor.h"

#include "app/OffsetSliderWidget.h"
#include "engine/EngineLogging.h"
#include "logging/LogOutlets.h"
#include "ui_UI_Constructor.h"
#include "waterfall/WideGraph.h"
#include "widgets/DialogPresenter.h"
#include "widgets/StatusBarWidgets.h"
#include "widgets/update_dynamic_property.h"

#include <QCursor>
#include <QSlider>
#include <QTimer>

namespace {

// Each press of the dial up or down button moves the dial by this many hertz through
// DialControl::shifted.
constexpr int dialStepHz = 250;
// A frequency line goes into ALL.TXT only for dials below this.
constexpr Radio::Frequency frequencyLineLimit = 30000000;

} // namespace

// The dial goes on the label in MHz, and the status bar gets dial plus offset. For example, dial
// 7078000 with offset 1500 gives 7079500; keyed in split with XIT 200, the slider shows 1700 and
// the status bar 7079700.
void UI_Constructor::displayDialFrequency()
{
    auto const dial = m_station.dialFrequency();
    int offset = m_station.audioOffset();
    ui->currentFreq->setText(Radio::pretty_frequency_MHz_string(dial));
    // While keyed in split the slider shows the transmit audio; what it shows
    // never moves the offset.
    if (m_station.splitOn() && m_station.transmitting())
        offset += m_station.xit();
    if (m_offsetSlider)
        m_offsetSlider->showOffset(offset);
    m_statusBarWidgets->setFrequency(dial + offset);
}

// When the model refuses the move, nothing is announced and the dial display is not redrawn.
// Otherwise the waterfall, the transmit audio and the network hear of the new offset before the
// display is refreshed.
void UI_Constructor::changeFreq(int offset)
{
    if (!m_station.moveAudioOffset(offset))
        return;
    announceAudioOffset();
    displayDialFrequency();
}

// Unlike changeFreq, no result of the model is checked here and the dial display is not redrawn.
void UI_Constructor::setFreq(int offset)
{
    m_station.setAudioOffset(offset);
    announceAudioOffset();
}

void UI_Constructor::announceAudioOffset()
{
    // The waterfall recomputes the XIT through setXIT before it moves.
    m_wideGraph->setFreq(m_station.audioOffset());
    // Transmit audio sits at the offset plus the XIT: 1500 Hz with XIT 200 transmits at 1700 Hz.
    m_audio.setTransmitFrequency(m_station.audioOffset() + m_station.xit());
    m_network.publishStatus();
}

// A Refused change only logs and leaves the transmit audio as it was. Each other outcome sets the
// transmit audio to the incoming offset plus the XIT the model now holds.
void UI_Constructor::setXIT(int offset)
{
    auto const change = m_station.setXit(offset);
    if (change == DialControl::XitChange::Refused) {
        qCWarning(mainwindow_velox)
            << "Ignoring change of audio freq to" << offset << "as currently transmitting.";
        return;
    }
    if (change == DialControl::XitChange::SetAndTxDialSent)
        qCDebug(mainwindow_velox) << "For incoming AF" << offset << "setting tx HF to"
                                  << m_station.txDial() << "and new AF to"
                                  << offset + m_station.xit();
    m_audio.setTransmitFrequency(offset + m_station.xit());
}

void UI_Constructor::qsy(int hzDelta)
{
    // The dial moves by hzDelta, and the offset is then taken from the waterfall's center. Both
    // activity lists get the same delta before the tables are redrawn.
    m_station.retune(DialControl::shifted(m_station.dial(), hzDelta));
    changeFreq(m_wideGraph->centerFreq());
    shiftActivityOffsets(m_engine.receivedActivity.bandActivity, m_callActivity.calls, hzDelta);
    displayActivity();
}

void UI_Constructor::on_dialFreqUpButton_clicked()
{
    m_station.retune(DialControl::shifted(m_station.dial(), dialStepHz));
}

void UI_Constructor::on_dialFreqDownButton_clicked()
{
    m_station.retune(DialControl::shifted(m_station.dial(), -dialStepHz));
}

void UI_Constructor::on_readFreq_clicked()
{
    // A read is skipped while transmitting, and the rig is only asked to resynchronise when it
    // reports being online.
    if (m_station.transmitting())
        return;
    if (m_config.transceiver_online())
        m_config.sync_transceiver(true, true);
}

// The button is left enabled in its warning state until handle_transceiver_update marks it ok and
// disables it.
void UI_Constructor::rigOpen()
{
    m_station.rigHeardFrom();
    update_dynamic_property(ui->readFreq, "state", "warning");
    ui->readFreq->setText("CAT");
    ui->readFreq->setEnabled(true);
    m_config.transceiver_online();
    m_config.sync_transceiver(true, true);
}

void UI_Constructor::onDriftChanged(qint64)
{
    qCDebug(mainwindow_velox) << "Processing drift change.";
    // The drift amount is ignored; any change only resets the audio buffer position.
    m_audio.resetBufferPosition();
}

void UI_Constructor::handle_transceiver_update(Transceiver::TransceiverState const& state)
{
    qCDebug(mainwindow_velox) << "UI_Constructor::handle_transceiver_update:" << state;
    auto const outcome = m_station.followRig(state);
    // The modulator starts once the rig reports push-to-talk on (with HoldPTT,
    // at every report that finds it keyed).
    if (state.ptt && (m_config.stored().hold_ptt() || outcome.pttTurnedOn))
        m_engine.txSequencer.pttReported();
    // This runs on the first report after the rig comes online. Monitoring follows the
    // monitor-off-at-startup setting, and transmit is stopped when transmit-off-at-startup is set.
    if (outcome.firstOnline) {
        on_monitorButton_clicked(!m_config.stored().monitor_off_at_startup());
        resetPushButtonToggleText(ui->monitorTxButton);
        if (m_config.stored().transmit_off_at_startup())
            on_stopTxButton_clicked();
    }
    m_station.keepMonitoredDial(outcome.receiveDial);
    if (outcome.dialChangeToRecord) {
        m_engine.bandHop.dialMoved(m_station.dial());
        // The limit is checked against the rig's reported frequency, while the line written
        // carries the model's dial.
        if (state.frequency < frequencyLineLimit)
            LogOutlets::reportFailureLater(*this,
                                           m_textLogs.appendFrequency("ALL.TXT", m_station.dial()));
        m_network.updateLocalStation();
        m_network.publishStatus();
        // The waterfall takes the dial in MHz as a float: 7078000 Hz becomes 7.078.
        m_wideGraph->setDialFreq(float(m_station.dial() / 1e6));
    }
    m_station.updateBand();
    m_station.rigHeardFrom();
    displayDialFrequency();
    update_dynamic_property(ui->readFreq, "state", "ok");
    ui->readFreq->setEnabled(false);
    // The button reads CAT/S whenever the rig reports split on, and CAT otherwise.
    ui->readFreq->setText(state.split == Transceiver::SplitState::on ? "CAT/S" : "CAT");
}

void UI_Constructor::bandChanged(QString const& band, QString const& previous)
{
    // The old band's activity is cached before any clearing, so it survives for a later
    // restoreActivity.
    cacheActivity(previous);
    // Activity is cleared on every change from a named band, and also from an empty band when
    // reset_activity is set.
    if (m_config.stored().reset_activity() || !previous.isEmpty())
        clearActivity();
    m_wideGraph->setBand(band);
    qCDebug(mainwindow_velox) << "setting band" << band;
    m_network.bandChanged(band, callsignSelected(),
                          m_engine.decodeScheduler.busy() || m_station.monitoring());
    restoreActivity(band);
}

void UI_Constructor::on_outAttenuation_valueChanged(int value)
{
    m_engine.txControls.levelChanged(value);
}

void UI_Constructor::rigLost()
{
    // The rig is closed: keying stops at once and nothing keys until it
    // reports again. What was being sent, and the messages queued behind it,
    // wait for it: only the operator's Halt drops them.
    m_station.rigFailed();
    m_station.rigHeardFrom();
    update_dynamic_property(ui->readFreq, "state", "error");
    ui->readFreq->setEnabled(true);
    m_engine.txSequencer.rigLost();
}

void UI_Constructor::rigFailure(QString const& reason)
{
    // What the policy returns decides the path. A failure while the operator is already being
    // asked is only logged, and a silent reopen is posted to the event loop. Only AskOperator
    // reaches the dialog.
    switch (m_rigFailures.failed()) {
    case RigFailurePolicy::Action::AlreadyAsking:
        qCWarning(mainwindow_velox) << "Rig failure while the operator is asked:" << reason;
        return;
    case RigFailurePolicy::Action::ReopenSilently:
        QTimer::singleShot(0, this, &UI_Constructor::rigOpen);
        return;
    case RigFailurePolicy::Action::AskOperator:
        break;
    }
    m_rigErrorMessageBox.setDetailedText(reason);
    m_context.dialogs().run(m_rigErrorMessageBox);
    auto* const clicked = m_rigErrorMessageBox.clickedButton();
    // Each chosen action is posted with a zero-delay timer, so it runs after this handler has
    // returned and answered() has been called. Closing the box without a button does nothing
    // further.
    if (clicked && clicked == m_configurationsButton) {
        ui->menuConfig->exec(QCursor::pos());
    } else if (clicked) {
        switch (m_rigErrorMessageBox.standardButton(clicked)) {
        case QMessageBox::Ok:
            QTimer::singleShot(0, this, [this] { openSettings(1); });
            break;
        case QMessageBox::Retry:
            QTimer::singleShot(0, this, &UI_Constructor::rigOpen);
            break;
        case QMessageBox::Cancel:
            QTimer::singleShot(0, this, &UI_Constructor::close);
            break;
        default:
            break;
        }
    }
    // This is reached after the dialog whatever was clicked, so the policy is told the question is
    // over.
    m_rigFailures.answered();
}

void UI_Constructor::manualBandHop(StationList::Station const& station)
{
    // A hop is refused while a message waits in the transmit queue. Otherwise BandHop records it
    // before the model retunes.
    if (m_engine.txQueueProcessor.isMessageQueuedForTransmit())
        return;
    m_engine.bandHop.hopped(station.frequency);
    m_station.retune(station.frequency);
}
