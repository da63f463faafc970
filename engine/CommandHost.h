#pragma once

#include "engine/CallDetail.h"
#include "engine/CommandDetail.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>

// What directed-command processing asks of the window it runs in: the logging
// of heard stations and the heard graph of the activity views, the
// received-text pane, notifications, the text logs, the network services, the
// compose box, the repeat loops and what the transmit side has not handed to a
// controller yet. The station's switches come from the station model, the
// heard stations from the records the processor is built with. The main window
// implements it; a test implements it with plain values. GUI thread only.
class CommandHost
{
public:
    virtual ~CommandHost() = default;

    virtual void logCallActivity(CallDetail const& record, bool spot) = 0;
    virtual void logHeardGraph(QString const& from, QString const& to) = 0;
    // The callsign the operator has selected; empty when none.
    virtual QString callsignSelected() const = 0;
    // Whether a multi-frame message to this station is open; its offset goes
    // to `offset`.
    virtual bool hasExistingMessageBufferToMe(int* offset) const = 0;

    // Shows a directed command's line in the received-text pane, in place of
    // the partial line of the same transmission.
    virtual void displayDirected(CommandDetail const& command, QString const& line) = 0;
    // Raises a notification event ("directed", "inbox", "ack").
    virtual void tryNotify(QString const& event) = 0;
    // Tells the operator, without waiting, that a message arrived.
    virtual void showNewMessage(QDateTime const& utc, QString const& from) = 0;

    virtual void writeMsgTxt(QString const& line, int snr, int offset) = 0;
    // Sends a JSON API event, when an API is enabled.
    virtual void sendNetworkMessage(QString const& type, QString const& value,
                                    QMap<QString, QVariant> const& params) = 0;
    virtual void spotCmd(CommandDetail const& command) = 0;
    virtual void spotAprsCmd(CommandDetail const& command) = 0;
    virtual void spotAprsGrid(Radio::Frequency dial, int offset, int snr, QString const& callsign,
                              QString const& grid) = 0;

    // The submode can send heartbeats, the heartbeat mode and heartbeat
    // acknowledgements are on.
    virtual bool heartbeatAcknowledgementsOn() const = 0;
    // The operator has no text in the compose box.
    virtual bool composeBoxEmpty() const = 0;
    // The text most recently started for transmission.
    virtual QString lastTxMessage() const = 0;
    // Stops the repeating CQ; true when it was running.
    virtual bool cancelCqLoop() = 0;
    // `text` with the compose macros replaced and leftover "<...>" removed.
    virtual QString expandMacros(QString const& text) = 0;

    // The audio offset for a heartbeat acknowledgement; -1 for the current one.
    virtual int heartbeatAckOffset() = 0;
    // One attempt to send the top of the transmit queue.
    virtual void processTxQueue() = 0;
};
