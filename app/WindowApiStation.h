#pragma once

#include "network/ApiStation.h"

#include <QObject>

class NetworkController;
class StationState;
class TxLoop;
class TxMessageQueue;
class TxQueueProcessor;
class TxSequencer;
class UI_Constructor;
class Ui_UI_Constructor;
class WideGraph;

// The main window as the JSON API's request handlers see it: the network
// services its answers leave by, the transmit and dial controls, the heartbeat button, the set-up
// of a new submode, the waterfall's receive filter, the received text and the compose box. It reads
// the parts it is given and asks the window for what only the window does through its signals,
// which the window connects to its handlers directly: each has run when the request goes on.
class WindowApiStation final : public QObject, public ApiStation
{
    Q_OBJECT

public:
    // The window's parts it reads, the heartbeat loop it restarts and the
    // services that send the answers.
    struct Parts
    {
        NetworkController& network;
        Ui_UI_Constructor const& form;
        StationState const& station;
        TxSequencer const& sequencer;
        // The transmit queue and its dispatch: a queued message is served at once.
        TxMessageQueue& queue;
        TxQueueProcessor& queueProcessor;
        WideGraph& waterfall;
        TxLoop& heartbeatLoop;
        int& heartbeatInterval; // minutes
    };

    WindowApiStation(UI_Constructor& window, Parts parts);

    QStringList carryOut(std::function<void()> const& work) override;
    void sendApiMessage(QString const& type, QString const& value, Params const& params) override;

    QString currentMessage() const override;
    quint64 dialFrequency() const override;
    void setTune(bool on) override;
    void haltTx() override;
    void setDialFrequency(int hz) override;
    void changeOffset(int hz) override;
    void raiseWindow() override;
    void publishNorvikStatus() override;
    void setSpotting(bool on) override;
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
    void setSubmode(int submode) override;

signals:
    // The tune button's click, checked or not.
    void tuneClicked(bool on);
    // The stop button's click.
    void haltClicked();
    // The rig is to be tuned to a dial of 1 Hz or more, and the dial shown.
    void dialRequested(quint64 hz);
    // The operator's offset change, refused while it may not move.
    void offsetRequested(int hz);
    void norvikStatusRequested();
    // The heartbeat interval changed: the button shows it.
    void heartbeatIntervalChanged();

private:
    UI_Constructor& window_;
    Parts parts_;
};
