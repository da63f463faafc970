#pragma once

// A station for the API request handlers: plain state the tests set and read,
// and every message sent recorded.

#include "network/ApiStation.h"

#include "engine/Inbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <optional>
#include <vector>

struct SentMessage
{
    QString type;
    QString value;
    ApiStation::Params params;

    // The message as it goes on the wire.
    QJsonObject json() const
    {
        return QJsonDocument::fromJson(Message{type, value, params}.toJson()).object();
    }
};

class FakeApiStation : public ApiStation
{
public:
    std::vector<SentMessage> sent;
    bool isTransmitting = false;
    QString frame;
    bool busy = false;
    quint64 dial = 14078000;
    int offset = 1500;
    bool tune = false;
    bool txOn = true;
    int halts = 0;
    std::vector<int> dialsSet;
    int raised = 0;
    int norvikStatuses = 0;
    bool sharesEndpoint = false;
    QString callsign = "K1ABC";
    QString grid = "FN42";
    QString info = "QTH BOSTON";
    QString status = "IDLE";
    QMap<Switch, bool> switches;
    int hbInterval = 0;
    bool hbLoop = false;
    int heartbeatsSent = 0;
    bool confirmation = false;
    QMap<int, QString> pendingConfirmations;
    std::vector<QString> confirmedQueued;
    QStringList groups{"@GROUP1"};
    bool avoid = false;
    QString settingsFailure;
    bool spot = false;
    QDateTime clock = QDateTime{QDate{2026, 3, 1}, QTime{12, 0}, Qt::UTC};
    int aging = 0;
    QMap<QString, CallDetail> calls;
    QMap<int, QList<ActivityDetail>> band;
    QString selected;
    QString rxText;
    int center = 1500, width = 200;
    bool filterOn = false;
    QString compose;
    std::vector<QString> queued;
    int queueSize = 0;
    bool queueFull = false;
    int mode = 0;
    QString inbox;

    void sendApiMessage(QString const& type, QString const& value, Params const& params) override
    {
        sent.push_back({type, value, params});
    }
    bool transmitting() const override { return isTransmitting; }
    QString currentMessage() const override { return frame; }
    bool decoderBusy() const override { return busy; }
    quint64 dialFrequency() const override { return dial; }
    int audioOffset() const override { return offset; }
    void setTune(bool on) override { tune = on; }
    bool tuning() const override { return tune; }
    void haltTx() override { ++halts; }
    bool txEnabled() const override { return txOn; }
    void setDialFrequency(int hz) override { dialsSet.push_back(hz); dial = hz; }
    void changeOffset(int hz) override { offset = hz; }
    void raiseWindow() override { ++raised; }
    void publishNorvikStatus() override { ++norvikStatuses; }
    bool norvikSharesUdpEndpoint() const override { return sharesEndpoint; }
    QString myCallsign() const override { return callsign; }
    QString myGrid() const override { return grid; }
    QString myInfo() const override { return info; }
    QString myStatus() const override { return status; }
    void setDynamicGrid(QString const& g) override { grid = g.trimmed(); }
    void setDynamicInfo(QString const& i) override { info = i; }
    void setDynamicStatus(QString const& s) override { status = s; }
    QString version() const override { return "1.2.3"; }
    bool spotting() const override { return spot; }
    void setSpotting(bool on) override { spot = on; }
    bool switchOn(Switch which) const override { return switches.value(which, false); }
    void setSwitch(Switch which, bool on) override { switches[which] = on; }
    int heartbeatInterval() const override { return hbInterval; }
    void setHeartbeatInterval(int minutes) override { hbInterval = minutes; }
    bool heartbeatLoopActive() const override { return hbLoop; }
    void sendHeartbeat() override { ++heartbeatsSent; }
    bool autoreplyConfirmation() const override { return confirmation; }
    void setAutoreplyConfirmation(bool on) override { confirmation = on; }
    std::optional<QString> answerAutoreplyConfirmation(int id, bool accepted) override
    {
        if (!pendingConfirmations.contains(id))
            return std::nullopt;
        QString const text = pendingConfirmations.take(id);
        if (accepted)
            confirmedQueued.push_back(text);
        return text;
    }
    QStringList myGroups() const override { return groups; }
    void setMyGroups(QStringList const& g) override { groups = g; }
    bool avoidAllcall() const override { return avoid; }
    void setAvoidAllcall(bool on) override { avoid = on; }
    QString settingsWriteFailure() const override { return settingsFailure; }
    QDateTime now() const override { return clock; }
    int callsignAging() const override { return aging; }
    QMap<QString, CallDetail> callActivity() const override { return calls; }
    QMap<int, QList<ActivityDetail>> bandActivity() const override { return band; }
    QString selectedCallsign() const override { return selected; }
    QString receivedText() const override { return rxText; }
    int filterCenter() const override { return center; }
    int filterWidth() const override { return width; }
    bool filterEnabled() const override { return filterOn; }
    void setFilterCenter(int hz) override { center = hz; }
    void setFilterWidth(int hz) override { width = hz; }
    void setFilterEnabled(bool on) override { filterOn = on; }
    QString composeText() const override { return compose; }
    void setComposeText(QString const& text) override
    {
        if (!isTransmitting)
            compose = text;
    }
    bool queueMessage(QString const& text) override
    {
        if (queueFull)
            return false;
        queued.push_back(text);
        return true;
    }
    int txQueueSize() const override { return queueSize; }
    int submode() const override { return mode; }
    void setSubmode(int s) override
    {
        if (s == 0 || s == 1 || s == 2 || s == 4 || s == 8)
            mode = s;
    }
    bool canSendHeartbeat() const override { return mode == 0 || mode == 1 || mode == 4; }
    QString inboxPath() const override { return inbox; }
    StoredMessage storeMessageFor(QString const& to, QString const& text) override
    {
        Inbox store{inbox};
        if (!store.open())
            return {-1, store.error()};
        int const id = store.append(Message{
            "STORE",
            text,
            {{"TO", to}, {"FROM", callsign}, {"UTC", clock.toString("yyyy-MM-dd hh:mm:ss")}}});
        return {id, store.error()};
    }
};
