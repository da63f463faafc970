#pragma once

#include "engine/ActivityDetail.h"
#include "engine/CallDetail.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What the JSON API's request handlers ask of the station: the main window
// implements it over its own state, tests over a fake. Setters that change a
// control return nothing; the dispatcher reads the control back for its reply.
class ApiStation
{
public:
    using Params = QMap<QString, QVariant>;

    virtual ~ApiStation() = default;

    // Hands one outgoing API message to the switched-on transports.
    virtual void sendApiMessage(QString const& type, QString const& value, Params const& params) = 0;

    // Rig and window.
    virtual bool transmitting() const = 0;
    virtual QString currentMessage() const = 0; // the frame on the air
    virtual bool decoderBusy() const = 0;
    virtual quint64 dialFrequency() const = 0;  // Hz
    virtual int audioOffset() const = 0;        // Hz
    virtual void setTune(bool on) = 0;
    virtual bool tuning() const = 0;
    virtual void haltTx() = 0;
    virtual bool txEnabled() const = 0;
    virtual void setDialFrequency(int hz) = 0;  // retunes and refreshes the dial display
    virtual void changeOffset(int hz) = 0;      // may be ignored while transmitting
    virtual void raiseWindow() = 0;
    // The NORVIK logger is sent the station's status when its protocol is on.
    virtual void publishNorvikStatus() = 0;
    // The NORVIK peer is the UDP API's peer too: the JSON status is held back.
    virtual bool norvikSharesUdpEndpoint() const = 0;

    // Station identity and switches.
    virtual QString myCallsign() const = 0;
    virtual QString myGrid() const = 0;
    virtual QString myInfo() const = 0;
    virtual QString myStatus() const = 0;
    virtual void setDynamicGrid(QString const& grid) = 0;
    virtual void setDynamicInfo(QString const& info) = 0;
    virtual void setDynamicStatus(QString const& status) = 0;
    virtual QString version() const = 0;
    virtual bool spotting() const = 0;
    virtual void setSpotting(bool on) = 0;

    enum class Switch { AutoReply, Heartbeat, HeartbeatAck, MultiDecoder, HeartbeatTimer, Monitor };
    virtual bool switchOn(Switch which) const = 0;
    // Checks or unchecks the control; its toggled handler runs on a change only.
    virtual void setSwitch(Switch which, bool on) = 0;

    virtual int heartbeatInterval() const = 0;   // minutes
    virtual void setHeartbeatInterval(int minutes) = 0; // restarts a running loop, updates the button
    virtual bool heartbeatLoopActive() const = 0;
    virtual void sendHeartbeat() = 0;
    virtual bool autoreplyConfirmation() const = 0;
    virtual void setAutoreplyConfirmation(bool on) = 0;
    // Answers a pending confirmation: the waiting text when there was one, else nullopt.
    virtual std::optional<QString> answerAutoreplyConfirmation(int id, bool accepted) = 0;
    virtual QStringList myGroups() const = 0;
    virtual void setMyGroups(QStringList const& groups) = 0;
    virtual bool avoidAllcall() const = 0;
    virtual void setAvoidAllcall(bool on) = 0;
    // Why the settings file did not take the settings last written; empty when it
    // did. The setters of spotting, confirmation, groups and "@ALLCALL" write them.
    virtual QString settingsWriteFailure() const = 0;

    // Receive, transmit and mode.
    virtual QDateTime now() const = 0; // drift-corrected UTC
    virtual int callsignAging() const = 0; // minutes, 0: no limit
    virtual QMap<QString, CallDetail> callActivity() const = 0;
    virtual QMap<int, QList<ActivityDetail>> bandActivity() const = 0;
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
    virtual bool queueMessage(QString const& text) = 0;
    virtual int txQueueSize() const = 0;
    virtual int submode() const = 0;
    // Checks the submode's action when it is one and applies the checked one.
    virtual void setSubmode(int submode) = 0;
    virtual bool canSendHeartbeat() const = 0;

    // Inbox.
    virtual QString inboxPath() const = 0;
    // A message stored for another station: its row id, or -1 and why it was not stored.
    struct StoredMessage
    {
        int id = -1;
        QString failure;
    };
    virtual StoredMessage storeMessageFor(QString const& to, QString const& text) = 0;
};
