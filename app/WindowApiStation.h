#pragma once

#include "network/ApiStation.h"

class UI_Constructor;

// The main window as the JSON API's request handlers see it: its dial and
// offset, transmit state, the settings behind the station's identity, the
// Mode menu's switches, the heartbeat button and loop, the activity it has
// heard, the waterfall's receive filter, the compose box, the transmit queue
// and the inbox.
class WindowApiStation final : public ApiStation
{
public:
    explicit WindowApiStation(UI_Constructor& window) : window_{window} {}

    void sendApiMessage(QString const& type, QString const& value, Params const& params) override;

    bool transmitting() const override;
    QString currentMessage() const override;
    bool decoderBusy() const override;
    quint64 dialFrequency() const override;
    int audioOffset() const override;
    void setTune(bool on) override;
    bool tuning() const override;
    void haltTx() override;
    bool txEnabled() const override;
    void setDialFrequency(int hz) override;
    void changeOffset(int hz) override;
    void raiseWindow() override;
    void publishNorvikStatus() override;
    bool norvikSharesUdpEndpoint() const override;

    QString myCallsign() const override;
    QString myGrid() const override;
    QString myInfo() const override;
    QString myStatus() const override;
    void setDynamicGrid(QString const& grid) override;
    void setDynamicInfo(QString const& info) override;
    void setDynamicStatus(QString const& status) override;
    QString version() const override;
    bool spotting() const override;
    void setSpotting(bool on) override;
    bool switchOn(Switch which) const override;
    void setSwitch(Switch which, bool on) override;
    int heartbeatInterval() const override;
    void setHeartbeatInterval(int minutes) override;
    bool heartbeatLoopActive() const override;
    void sendHeartbeat() override;
    bool autoreplyConfirmation() const override;
    void setAutoreplyConfirmation(bool on) override;
    std::optional<QString> answerAutoreplyConfirmation(int id, bool accepted) override;
    QStringList myGroups() const override;
    void setMyGroups(QStringList const& groups) override;
    bool avoidAllcall() const override;
    void setAvoidAllcall(bool on) override;
    QString settingsWriteFailure() const override;

    QDateTime now() const override;
    int callsignAging() const override;
    QMap<QString, CallDetail> callActivity() const override;
    QMap<int, QList<ActivityDetail>> bandActivity() const override;
    QString selectedCallsign() const override;
    QString receivedText() const override;
    int filterCenter() const override;
    int filterWidth() const override;
    bool filterEnabled() const override;
    void setFilterCenter(int hz) override;
    void setFilterWidth(int hz) override;
    void setFilterEnabled(bool on) override;
    QString composeText() const override;
    void setComposeText(QString const& text) override;
    bool queueMessage(QString const& text) override;
    int txQueueSize() const override;
    int submode() const override;
    void setSubmode(int submode) override;
    bool canSendHeartbeat() const override;

    QString inboxPath() const override;
    StoredMessage storeMessageFor(QString const& to, QString const& text) override;

private:
    UI_Constructor& window_;
};
