// The heartbeat and CQ slots of the main window: sending them and the two
// buttons with their repeat loops and captions (their menus are
// ControlMenus'). What they decide is BeaconSender's; heartbeats go out
// through the engine's transmit queue, the CQ through the compose box.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "engine/EngineLogging.h"
#include "modem/TxLoop.h"
#include "ui_UI_Constructor.h"
#include "widgets/StatusBarWidgets.h"

void UI_Constructor::sendHB()
{
    m_engine.sendHeartbeat(m_station.audioOffset());
}

void UI_Constructor::sendCQ(bool repeat)
{
    if (!repeat)
        m_engine.beacons.cancelLoopsForSingleCq();
    auto const text = m_engine.beacons.cqText();
    clearCallsignSelected();
    addMessageText(ComposeMacros::replaceMacros(text, buildMacroValues(), true), false, false);
    if (repeat || m_config.stored().transmit_directed())
        toggleTx(true);
}

void UI_Constructor::on_hbMacroButton_toggled(bool checked)
{
    // Bold through the button's own font, so that its size is measured in it:
    // a caption drawn bolder than it was measured is cut at both ends.
    resetPushButtonToggleText(ui->hbMacroButton);
    m_station.setOn(StationState::Switch::HeartbeatTimer, checked);
    qCDebug(mainwindow_velox) << "on_hbMacroButton_toggled(" << checked << ")";
    if (checked && m_config.stored().heartbeat_qso_pause())
        clearCallsignSelected();
    if (m_engine.beacons.hbToggled(checked)) {
        sendHB();
        ui->hbMacroButton->setChecked(false);
    }
    qCDebug(mainwindow_velox) << "updateHBButtonDisplay called via on_hbMacroButton_toggled";
    updateHBButtonDisplay();
}

void UI_Constructor::on_hbMacroButton_clicked() {}

void UI_Constructor::on_cqMacroButton_toggled(bool checked)
{
    resetPushButtonToggleText(ui->cqMacroButton);
    m_station.setOn(StationState::Switch::CqTimer, checked);
    qCDebug(mainwindow_velox) << "on_cqMacroButton_toggled(" << checked << ")";
    if (checked)
        clearCallsignSelected();
    if (m_engine.beacons.cqToggled(checked)) {
        sendCQ(false);
        ui->cqMacroButton->setChecked(false);
    }
    ui->cqMacroButton->setText(m_engine.beacons.cqCaption());
}

void UI_Constructor::on_cqMacroButton_clicked() {}

void UI_Constructor::updateHBButtonDisplay()
{
    ui->hbMacroButton->setText(m_engine.beacons.hbCaption(m_modeController.heartbeatRepliesWanted(
        m_modeController.options(!m_engine.receivedActivity.messageBuffer.isEmpty()))));
}
