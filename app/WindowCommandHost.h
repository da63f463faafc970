#pragma once

#include "engine/CommandHost.h"
#include "engine/ComposeMacros.h"

#include <QObject>

#include <functional>
#include <memory>

class Configuration;
class MessageEngine;
class NetworkController;
class ReceivedTextPane;
class StationState;
class UI_Constructor;
class Ui_UI_Constructor;
struct CallActivity;

// The main window as directed-command processing sees it: its activity views,
// received-text pane, logs, network glue, compose box, repeat loops and
// transmit state. It reads the parts it is given; API events and spots go to
// the network services.
class WindowCommandHost final : public QObject, public CommandHost
{
    Q_OBJECT

public:
    // The window's parts it reads, the heard graph it extends, and the message
    // engine whose CQ loop it stops and whose transmit queue it works.
    struct Parts
    {
        Ui_UI_Constructor const& form;
        Configuration const& configuration;
        StationState const& station;
        // The host is built before the engine, whose command processor calls
        // it: it reaches the engine only from those calls.
        MessageEngine& engine;
        CallActivity& callActivity;
        // Made once the form is set up, before any command is processed.
        std::unique_ptr<ReceivedTextPane> const& receivedText;
        // The compose macros' values as they are now.
        std::function<ComposeMacros::Values()> macroValues;
        NetworkController& network;
    };

    WindowCommandHost(UI_Constructor& window, Parts parts);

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
    void spotAprsGrid(Radio::Frequency dial, int offset, int snr, QString const& callsign,
                      QString const& grid) override;
    bool heartbeatAcknowledgementsOn() const override;
    bool composeBoxEmpty() const override;
    QString lastTxMessage() const override;
    bool cancelCqLoop() override;
    QString expandMacros(QString const& text) override;
    int heartbeatAckOffset() override;
    void processTxQueue() override;

private:
    UI_Constructor& window_;
    Parts parts_;
};
