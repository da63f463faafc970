// Dial frequency, audio offset and XIT, and the rig's reports in the window.
// Retuning, band hopping, the dial buttons and the rig error handling are
// filled in by rig control; until then they do nothing.

#include "app/UI_Constructor.h"

#include "app/OffsetSliderWidget.h"
#include "ui_UI_Constructor.h"
#include "waterfall/WideGraph.h"
#include "widgets/StatusBarWidgets.h"
#include "widgets/update_dynamic_property.h"

#include <QSlider>

namespace {

Radio::Frequency dialFrequency(Transceiver::TransceiverState const& rig)
{
    return rig.ptt && rig.split == Transceiver::SplitState::on ? rig.tx_frequency : rig.frequency;
}

} // namespace

void UI_Constructor::displayDialFrequency()
{
    auto const dial = dialFrequency(m_rigState);
    int offset = m_audioOffset;
    ui->currentFreq->setText(Radio::pretty_frequency_MHz_string(dial));
    if (m_splitActive && m_txSequencer.transmitting())
        offset += m_XIT;
    if (m_offsetSlider)
        m_offsetSlider->slider()->setValue(offset);
    m_statusBarWidgets->setFrequency(dial + offset);
}

void UI_Constructor::changeFreq(int offset)
{
    if (isMessageQueuedForTransmit() && !m_config.tx_qsy_allowed())
        return;
    m_audioOffset = offset < 0 ? 0 : offset;
    m_wideGraph->setFreq(m_audioOffset);
    emit transmitFrequency(m_audioOffset + m_XIT);
    statusUpdate();
    displayDialFrequency();
}

void UI_Constructor::setFreq(int offset)
{
    m_audioOffset = offset;
    m_wideGraph->setFreq(m_audioOffset);
    emit transmitFrequency(m_audioOffset + m_XIT);
    statusUpdate();
}

void UI_Constructor::setXIT(int offset)
{
    if (m_txSequencer.transmitting() && !m_config.tx_qsy_allowed()) {
        qCWarning(mainwindow_velox)
            << "Ignoring change of audio freq to" << offset << "as currently transmitting.";
        return;
    }
    m_XIT = m_config.split_mode() ? 1500 - 500 * (offset / 500) : 0;
    if ((m_monitoring || m_txSequencer.transmitting()) && m_config.is_transceiver_online() &&
        m_config.split_mode()) {
        m_freqTxNominal = m_freqNominal - m_XIT;
        qCDebug(mainwindow_velox) << "For incoming AF" << offset << "setting tx HF to"
                                  << m_freqTxNominal << "and new AF to" << offset + m_XIT;
        m_config.transceiver_tx_frequency(m_freqTxNominal);
    }
    emit transmitFrequency(offset + m_XIT);
}

void UI_Constructor::handle_transceiver_update(Transceiver::TransceiverState const& state)
{
    // The modulator starts once the rig reports push-to-talk on.
    if (m_config.hold_ptt() || (state.ptt && !m_rigState.ptt))
        m_txSequencer.pttReported();
    logDialChange(state);
    m_rigState = state;
    m_splitActive = state.split == Transceiver::SplitState::on;
    ui->readFreq->setEnabled(true);
    update_dynamic_property(ui->readFreq, "state", state.online ? "ok" : "warning");
    displayDialFrequency();
}

void UI_Constructor::handle_transceiver_failure(QString const& reason)
{
    ui->readFreq->setEnabled(true);
    update_dynamic_property(ui->readFreq, "state", "error");
    showStatusMessage(tr("Rig Control Error: %1").arg(reason));
}

void UI_Constructor::qsy(int) {}

void UI_Constructor::onDriftChanged(qint64) {}

void UI_Constructor::manualBandHop(StationList::Station const&) {}

void UI_Constructor::buildFrequencyMenu(QMenu*) {}

void UI_Constructor::on_dialFreqUpButton_clicked() {}

void UI_Constructor::on_dialFreqDownButton_clicked() {}

void UI_Constructor::on_readFreq_clicked() {}

void UI_Constructor::on_outAttenuation_valueChanged(int value)
{
    if (m_pwrBandMemoryEnabled && !m_currentBand.isEmpty()) {
        if (m_txSequencer.tuning() && m_config.pwrBandTuneMemory())
            m_pwrBandTuneMemory[m_currentBand] = value;
        else if (!m_txSequencer.tuning() && m_config.pwrBandTxMemory())
            m_pwrBandTxMemory[m_currentBand] = value;
    }
    emit outAttenuationChanged(value / 10.);
}

int UI_Constructor::findFreeFreqOffset(int fmin, int, int)
{
    // The audio-offset bookkeeping is still to come: until then no offset is
    // known to be taken, and the lowest one is as free as any.
    return fmin;
}
