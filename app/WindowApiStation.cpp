#include "app/WindowApiStation.h"

#include "app/UI_Constructor.h"
#include "base/DriftingDateTime.h"
#include "engine/CommandDetail.h"
#include "modem/TxLoop.h"
#include "network/NorvikMessageMapper.h"
#include "ui_UI_Constructor.h"
#include "waterfall/WideGraph.h"

#include <QCoreApplication>

#include <optional>

namespace {

QString const velox = QStringLiteral("VELOX");

} // namespace

void WindowApiStation::sendApiMessage(QString const& type, QString const& value,
                                      Params const& params)
{
    window_.sendNetworkMessage(type, value, params);
}

bool WindowApiStation::transmitting() const
{
    return window_.m_txSequencer.transmitting();
}

QString WindowApiStation::currentMessage() const
{
    return window_.m_currentMessage;
}

bool WindowApiStation::decoderBusy() const
{
    return window_.m_decoderBusy;
}

quint64 WindowApiStation::dialFrequency() const
{
    return window_.dialFrequency();
}

int WindowApiStation::audioOffset() const
{
    return window_.m_station.audioOffset();
}

void WindowApiStation::setTune(bool on)
{
    window_.on_tuneButton_clicked(on);
}

bool WindowApiStation::tuning() const
{
    return window_.m_txControls.tuneRequested();
}

void WindowApiStation::haltTx()
{
    window_.on_stopTxButton_clicked();
}

bool WindowApiStation::txEnabled() const
{
    return window_.m_station.isOn(StationState::Switch::TransmitterEnabled);
}

void WindowApiStation::setDialFrequency(int hz)
{
    // Zero would mean "the current dial" to the retune rule, and a negative
    // number is no frequency.
    if (hz <= 0)
        return;
    window_.setRig(static_cast<Radio::Frequency>(hz));
    window_.displayDialFrequency();
}

void WindowApiStation::changeOffset(int hz)
{
    window_.changeFreq(hz);
}

void WindowApiStation::raiseWindow()
{
    window_.setWindowState(Qt::WindowActive);
    window_.activateWindow();
    window_.raise();
}

void WindowApiStation::publishNorvikStatus()
{
    window_.publishNorvikStatus(window_.m_decoderBusy);
}

bool WindowApiStation::norvikSharesUdpEndpoint() const
{
    return window_.m_station.norvikSharesUdpEndpoint();
}

QString WindowApiStation::myCallsign() const
{
    return window_.m_config.my_callsign();
}

QString WindowApiStation::myGrid() const
{
    return window_.m_config.my_grid();
}

QString WindowApiStation::myInfo() const
{
    return window_.m_config.my_info();
}

QString WindowApiStation::myStatus() const
{
    return window_.m_config.my_status();
}

void WindowApiStation::setDynamicGrid(QString const& grid)
{
    window_.m_config.set_dynamic_location(grid);
}

void WindowApiStation::setDynamicInfo(QString const& info)
{
    window_.m_config.set_dynamic_station_info(info);
}

void WindowApiStation::setDynamicStatus(QString const& status)
{
    window_.m_config.set_dynamic_station_status(status);
}

QString WindowApiStation::version() const
{
    return QCoreApplication::applicationVersion();
}

bool WindowApiStation::spotting() const
{
    return window_.m_station.isOn(StationState::Switch::Spotting);
}

void WindowApiStation::setSpotting(bool on)
{
    window_.on_spotButton_clicked(on);
}

namespace {

// The station switch an API switch names; none for monitoring, which is the
// monitor button's own.
std::optional<StationState::Switch> stationSwitch(ApiStation::Switch which)
{
    switch (which) {
    case ApiStation::Switch::AutoReply:
        return StationState::Switch::AutoReply;
    case ApiStation::Switch::Heartbeat:
        return StationState::Switch::Heartbeat;
    case ApiStation::Switch::HeartbeatAck:
        return StationState::Switch::HeartbeatAcks;
    case ApiStation::Switch::MultiDecoder:
        return StationState::Switch::MultiDecode;
    case ApiStation::Switch::HeartbeatTimer:
        return StationState::Switch::HeartbeatTimer;
    case ApiStation::Switch::Monitor:
        break;
    }
    return std::nullopt;
}

} // namespace

bool WindowApiStation::switchOn(Switch which) const
{
    if (auto const station = stationSwitch(which))
        return window_.m_station.isOn(*station);
    return window_.ui->monitorButton->isChecked();
}

void WindowApiStation::setSwitch(Switch which, bool on)
{
    if (auto const station = stationSwitch(which))
        window_.m_station.setOn(*station, on);
    else
        window_.ui->monitorButton->setChecked(on);
}

int WindowApiStation::heartbeatInterval() const
{
    return window_.m_hbInterval;
}

void WindowApiStation::setHeartbeatInterval(int minutes)
{
    window_.m_hbInterval = minutes;
    if (minutes > 0 && window_.m_station.isOn(StationState::Switch::HeartbeatTimer))
        window_.m_hbLoop->onTxLoopPeriodChangeStart(qint64{minutes} * 60000);
    window_.updateHBButtonDisplay();
}

bool WindowApiStation::heartbeatLoopActive() const
{
    return window_.m_hbLoop->isActive();
}

void WindowApiStation::sendHeartbeat()
{
    window_.sendHB();
}

bool WindowApiStation::autoreplyConfirmation() const
{
    return window_.m_config.autoreply_confirmation();
}

void WindowApiStation::setAutoreplyConfirmation(bool on)
{
    window_.m_config.set_autoreply_confirmation(on);
}

std::optional<QString> WindowApiStation::answerAutoreplyConfirmation(int id, bool accepted)
{
    QString const message = window_.m_autoreplyConfirmation.message(id);
    if (!window_.m_autoreplyConfirmation.respond(id, accepted))
        return std::nullopt;
    return message;
}

QStringList WindowApiStation::myGroups() const
{
    return window_.m_config.my_groups().values();
}

void WindowApiStation::setMyGroups(QStringList const& groups)
{
    window_.m_config.setMyGroups(groups);
}

bool WindowApiStation::avoidAllcall() const
{
    return window_.m_config.avoid_allcall();
}

void WindowApiStation::setAvoidAllcall(bool on)
{
    window_.m_config.set_avoid_allcall(on);
}

QString WindowApiStation::settingsWriteFailure() const
{
    return window_.m_config.settings_write_failure();
}

QDateTime WindowApiStation::now() const
{
    return driftedCurrentDateTimeUtc();
}

int WindowApiStation::callsignAging() const
{
    return window_.m_config.callsign_aging();
}

QMap<QString, CallDetail> WindowApiStation::callActivity() const
{
    return window_.m_callActivity.calls;
}

QMap<int, QList<ActivityDetail>> WindowApiStation::bandActivity() const
{
    return window_.m_receivedActivity.bandActivity;
}

QString WindowApiStation::selectedCallsign() const
{
    return window_.callsignSelected();
}

QString WindowApiStation::receivedText() const
{
    return window_.ui->textEditRX->toPlainText();
}

int WindowApiStation::filterCenter() const
{
    return window_.m_wideGraph->filterCenter();
}

int WindowApiStation::filterWidth() const
{
    return window_.m_wideGraph->filterWidth();
}

bool WindowApiStation::filterEnabled() const
{
    return window_.m_wideGraph->filterEnabled();
}

void WindowApiStation::setFilterCenter(int hz)
{
    window_.m_wideGraph->setFilterCenter(hz);
}

void WindowApiStation::setFilterWidth(int hz)
{
    window_.m_wideGraph->setFilterWidth(hz);
}

void WindowApiStation::setFilterEnabled(bool on)
{
    window_.m_wideGraph->setFilterEnabled(on);
}

QString WindowApiStation::composeText() const
{
    return window_.ui->extFreeTextMsgEdit->toPlainText();
}

void WindowApiStation::setComposeText(QString const& text)
{
    window_.addMessageText(text, true, false);
}

bool WindowApiStation::queueMessage(QString const& text)
{
    if (!window_.enqueueMessage(100, text, -1, {}))
        return false;
    window_.processTxQueue();
    return true;
}

int WindowApiStation::txQueueSize() const
{
    return static_cast<int>(window_.m_txMessageQueue.size());
}

int WindowApiStation::submode() const
{
    return window_.m_nSubMode;
}

void WindowApiStation::setSubmode(int submode)
{
    auto const& ui = *window_.ui;
    QMap<int, QAction*> const actions{{Varicode::Normal, ui.actionModeVELOXNormal},
                                      {Varicode::Fast, ui.actionModeVELOXFast},
                                      {Varicode::Turbo, ui.actionModeVELOXTurbo},
                                      {Varicode::Slow, ui.actionModeVELOXSlow},
                                      {Varicode::Ultra, ui.actionModeVELOXUltra}};
    if (auto* action = actions.value(submode))
        action->setChecked(true);
    window_.setupVELOX();
}

bool WindowApiStation::canSendHeartbeat() const
{
    return window_.canCurrentModeSendHeartbeat();
}

QString WindowApiStation::inboxPath() const
{
    return window_.inboxPath();
}

ApiStation::StoredMessage WindowApiStation::storeMessageFor(QString const& to, QString const& text)
{
    CommandDetail command;
    command.from = window_.m_config.my_callsign();
    command.to = to;
    command.cmd = " MSG ";
    command.utc = driftedCurrentDateTimeUtc();
    command.text = text;
    command.submode = window_.m_nSubMode;
    command.relayPath = window_.m_config.my_callsign();
    StoredMessage stored;
    stored.id = window_.m_inboxStorage.addCommandToStorage("STORE", command, &stored.failure);
    return stored;
}
