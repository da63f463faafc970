#pragma once

#include "network/ApiStation.h"

class UI_Constructor;

// The main window as the JSON API's request handlers see it: its transports,
// dial and transmit controls, the monitor and heartbeat buttons, the submode
// actions, the waterfall's receive filter, the received text and the compose
// box.
class WindowApiStation final : public ApiStation
{
public:
    explicit WindowApiStation(UI_Constructor& window) : window_{window} {}

    void sendApiMessage(QString const& type, QString const& value, Params const& params) override;

    bool transmitting() const override;
    QString currentMessage() const override;
    quint64 dialFrequency() const override;
    void setTune(bool on) override;
    bool tuning() const override;
    void haltTx() override;
    void setDialFrequency(int hz) override;
    void changeOffset(int hz) override;
    void raiseWindow() override;
    void publishNorvikStatus() override;
    void setSpotting(bool on) override;
    bool monitorOn() const override;
    int heartbeatInterval() const override;
    void setHeartbeatInterval(int minutes) override;
    bool heartbeatLoopActive() const override;
    void sendHeartbeat() override;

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
    int submode() const override;
    void setSubmode(int submode) override;
    bool canSendHeartbeat() const override;

private:
    UI_Constructor& window_;
};
