#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// What the JSON API's request handlers ask of the window: the transports the
// answers leave by, and the controls and panes that are not yet backed by a
// model (the transmit buttons, the dial display, the heartbeat button and its
// loop, the waterfall's receive filter, the received text and the compose box)
// and the window's set-up of a new submode. The main window implements
// it, tests a fake. Setters that change a control return nothing; the
// dispatcher reads the control back for its reply.
class ApiStation
{
public:
    using Params = QMap<QString, QVariant>;

    virtual ~ApiStation() = default;

    // Carries out the work of one request. Nobody at the station waits for
    // it, so no box it raises holds it up; returns what the warning and error
    // boxes among them told the operator, for the requester.
    virtual QStringList carryOut(std::function<void()> const& work) = 0;

    // Hands one outgoing API message to the switched-on transports.
    virtual void sendApiMessage(QString const& type, QString const& value,
                                Params const& params) = 0;

    // Rig and window.
    virtual QString currentMessage() const = 0; // the frame on the air
    virtual quint64 dialFrequency() const = 0;  // Hz
    virtual void setTune(bool on) = 0;
    virtual void haltTx() = 0;
    virtual void setDialFrequency(int hz) = 0; // retunes and refreshes the dial display
    virtual void changeOffset(int hz) = 0;     // may be ignored while transmitting
    virtual void raiseWindow() = 0;
    // The NORVIK logger is sent the station's status when its protocol is on.
    virtual void publishNorvikStatus() = 0;
    // Writes the setting and starts or stops the reporting clients.
    virtual void setSpotting(bool on) = 0;

    virtual int heartbeatInterval() const = 0; // minutes
    virtual void
    setHeartbeatInterval(int minutes) = 0; // restarts a running loop, updates the button
    virtual bool heartbeatLoopActive() const = 0;
    virtual void sendHeartbeat() = 0;

    // Receive, transmit and mode.
    virtual QString selectedCallsign() const = 0;
    virtual QString receivedText() const = 0;
    virtual int filterCenter() const = 0;
    virtual int filterWidth() const = 0;
    virtual bool filterEnabled() const = 0;
    virtual void setFilterCenter(int hz) = 0;
    virtual void setFilterWidth(int hz) = 0;
    virtual void setFilterEnabled(bool on) = 0;
    virtual QString composeText() const = 0;
    virtual void setComposeText(QString const& text) = 0; // unchanged while sending
    // Queued at priority 100 and served; false when the transmit queue is full.
    // A text the send button would refuse as a stuck key's is not queued: the
    // operator is told (and so the requester, see carryOut).
    virtual bool queueMessage(QString const& text) = 0;
    // Makes the submode current when the number names one; any other is refused.
    virtual void setSubmode(int submode) = 0;
};
