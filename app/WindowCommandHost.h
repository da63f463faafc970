#pragma once

#include "engine/CommandHost.h"

class UI_Constructor;

// The main window as directed-command processing sees it: its call activity,
// received-text pane, logs, network glue, the options on its actions and its
// transmit state. What the window does not have yet (the heard graph, the
// DIRECTED.TXT log) is left out: nothing is recorded.
class WindowCommandHost final : public CommandHost
{
public:
    explicit WindowCommandHost(UI_Constructor& window) : window_{window} {}

    void logCallActivity(CallDetail const& record, bool spot) override;
    void logHeardGraph(QString const& from, QString const& to) override;
    QString callsignSelected() const override;
    bool hasExistingMessageBufferToMe(int* offset) const override;
    void displayDirected(CommandDetail const& command, QString const& line) override;
    void tryNotify(QString const& event) override;
    void showNewMessage(QDateTime const& utc, QString const& from) override;
    void writeMsgTxt(QString const& line, int snr, int offset) override;
    void sendNetworkMessage(QString const& type, QString const& value,
                            QMap<QString, QVariant> const& params) override;
    void spotCmd(CommandDetail const& command) override;
    void spotAprsCmd(CommandDetail const& command) override;
    void spotAprsGrid(int dial, int offset, int snr, QString const& callsign,
                      QString const& grid) override;
    bool heartbeatAcknowledgementsOn() const override;
    bool txWatchdogFired() const override;
    bool composeBoxEmpty() const override;
    QString lastTxMessage() const override;
    bool cancelCqLoop() override;
    QString expandMacros(QString const& text) override;
    void processHeartbeatRateLimit(QString const& callsign) override;
    int heartbeatAckOffset() override;
    void processTxQueue() override;

private:
    UI_Constructor& window_;
};
