// The Mode menu: the submode, chosen by its checked action, and the options
// that are the checked states of four actions.

#include "app/UI_Constructor.h"

#include "app/ElidingPushButton.h"
#include "modem/TxLoop.h"
#include "settings/FrequencyList.h"
#include "settings/Modes.h"
#include "ui_UI_Constructor.h"
#include "waterfall/WideGraph.h"
#include "widgets/StatusBarWidgets.h"

#include <QLabel>

// Every mode and option action ends here, so changing an option also re-applies the submode to the
// waterfall, audio, frequency list and captions. The heartbeat controls are prepared first,
// because the button states they set feed the mode caption.
void UI_Constructor::setupVELOX()
{
    int const submode = m_station.submode();
    prepareHeartbeatMode(m_station.heartbeatNetworking());
    updateModeButtonText();

    m_wideGraph->setSubMode(submode);
    // The waterfall filter's minimum bandwidth depends on the submode.
    m_wideGraph->setFilterMinimumBandwidth(ModeController::filterMinimumBandwidth(submode));
    m_logBook.init();
    updateGeometry();
    // The frequency list shows only the configured region's entries for this mode.
    m_config.frequencies()->filter(m_config.stored().region(), Modes::VELOX);
    m_audio.setBlockSize(ModeController::spectrumBlockSize);
    m_statusBarWidgets->lastTxLabel()->clear();
    m_wideGraph->show();
    m_wideGraph->setPeriod(m_station.period());
    // The shared block always holds a minute of audio.
    m_audio.setPeriod(60);
    updateTextDisplay();
    // The compose text is counted again in the new submode, without the wait
    // after typing.
    m_refreshTextTimer.start(0);
    m_network.publishStatus();
}

void UI_Constructor::on_actionModeVELOXNormal_triggered()
{
    // Each submode action only sets the submode and re-applies; the menu disables them while a
    // message is queued or framed.
    m_station.setSubmode(Varicode::Normal);
    setupVELOX();
}

void UI_Constructor::on_actionModeVELOXFast_triggered()
{
    m_station.setSubmode(Varicode::Fast);
    setupVELOX();
}

void UI_Constructor::on_actionModeVELOXTurbo_triggered()
{
    m_station.setSubmode(Varicode::Turbo);
    setupVELOX();
}

void UI_Constructor::on_actionModeVELOXSlow_triggered()
{
    m_station.setSubmode(Varicode::Slow);
    setupVELOX();
}

void UI_Constructor::on_actionModeVELOXUltra_triggered()
{
    m_station.setSubmode(Varicode::Ultra);
    setupVELOX();
}

void UI_Constructor::on_actionModeVELOXHB_toggled(bool checked)
{
    // The switch is set before prepareHeartbeatMode because heartbeatNetworking is read from the
    // station state.
    m_station.setOn(StationState::Switch::Heartbeat, checked);
    prepareHeartbeatMode(m_station.heartbeatNetworking());
    displayActivity();
    setupVELOX();
}

void UI_Constructor::on_actionHeartbeatAcknowledgements_toggled(bool checked)
{
    m_station.setOn(StationState::Switch::HeartbeatAcks, checked);
    prepareHeartbeatMode(m_station.heartbeatNetworking());
    displayActivity();
    setupVELOX();
}

void UI_Constructor::on_actionModeMultiDecoder_toggled(bool checked)
{
    // Multi-decode changes no heartbeat controls, so only the activity and mode are refreshed.
    m_station.setOn(StationState::Switch::MultiDecode, checked);
    displayActivity();
    setupVELOX();
}

void UI_Constructor::on_actionModeAutoreply_toggled(bool checked)
{
    m_station.setOn(StationState::Switch::AutoReply, checked);
    prepareHeartbeatMode(m_station.heartbeatNetworking());
    // The status bar is fed from the stored switch, not from the argument.
    m_statusBarWidgets->setAutoReply(m_station.isOn(StationState::Switch::AutoReply));
    setupVELOX();
}

// When heartbeats are off, the loop is cancelled and the button unchecked; a changed check state
// emits toggled, which turns the heartbeat timer switch off.
void UI_Constructor::prepareHeartbeatMode(bool enabled)
{
    ui->hbMacroButton->setVisible(enabled);
    if (!enabled) {
        m_engine.hbLoop.onLoopCancel();
        ui->hbMacroButton->setChecked(false);
    }
    ui->actionHeartbeat->setEnabled(enabled);
    ui->actionModeVELOXHB->setEnabled(m_station.heartbeatsPossible());
    // Acknowledgements can only be chosen when heartbeats are on and auto-reply is on.
    ui->actionHeartbeatAcknowledgements->setEnabled(
        enabled && m_station.isOn(StationState::Switch::AutoReply));
    updateHBButtonDisplay();
    updateButtonDisplay();
}

void UI_Constructor::updateModeButtonText()
{
    // The options passed depend on whether the message buffer holds anything.
    ui->modeButton->setCaption(m_modeController.modeButtonCaption(
        m_station.submode(),
        m_modeController.options(!m_engine.receivedActivity.messageBuffer.isEmpty())));
    m_statusBarWidgets->setSubmode(m_station.submode());
}

void UI_Constructor::on_menuModeVELOX_aboutToShow()
{
    // The submode cannot change in the middle of a message.
    bool const idle = !m_engine.txQueueProcessor.isMessageQueuedForTransmit() &&
                      m_engine.frameQueue.frames().isEmpty();
    for (auto* const action :
         {ui->actionModeVELOXNormal, ui->actionModeVELOXFast, ui->actionModeVELOXTurbo,
          ui->actionModeVELOXSlow, ui->actionModeVELOXUltra})
        action->setEnabled(idle);
    // The auto-reply caption is derived from its current text each time the menu opens.
    ui->actionModeAutoreply->setText(
        m_modeController.autoreplyActionCaption(ui->actionModeAutoreply->text()));
}
