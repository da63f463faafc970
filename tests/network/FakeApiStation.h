#pragma once

// A station for the API request handlers: real settings over an INI file of
// their own, the station model and the engine's records with an inbox in a
// temporary folder, and in place of the window plain state the tests set and
// read, every message sent recorded.

#include "network/ApiRequestDispatcher.h"
#include "network/ApiStation.h"

#include "engine/AutoreplyConfirmation.h"
#include "engine/InboxStorage.h"
#include "engine/ReceivedActivity.h"
#include "engine/StationState.h"
#include "engine/TxMessageQueue.h"
#include "tests/engine/StationConfiguration.h"
#include "widgets/DialogPresenter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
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

// The window's side: what is not yet the model's.
class FakeApiStation : public ApiStation
{
public:
    FakeApiStation(Configuration& configuration, StationState& model)
        : configuration_{configuration}, model_{model}
    {
    }

    std::vector<SentMessage> sent;
    QString frame;
    quint64 dial = 14078000;
    int halts = 0;
    std::vector<int> dialsSet;
    int raised = 0;
    int norvikStatuses = 0;
    int hbInterval = 0;
    bool hbLoop = false;
    int heartbeatsSent = 0;
    QString selected;
    QString rxText;
    int center = 1500, width = 200;
    bool filterOn = false;
    QString compose;
    std::vector<QString> queued;
    bool queueFull = false;
    std::function<void()> onQueue;

    // As the window: the boxes raised meanwhile wait for nobody.
    QStringList carryOut(std::function<void()> const& work) override
    {
        DialogPresenter::Unattended unattended;
        work();
        return unattended.told();
    }
    void sendApiMessage(QString const& type, QString const& value, Params const& params) override
    {
        sent.push_back({type, value, params});
    }
    QString currentMessage() const override { return frame; }
    quint64 dialFrequency() const override { return dial; }
    // As the window's transmit controls: the request is the model's tuning.
    void setTune(bool on) override { model_.setTuning(on); }
    void haltTx() override { ++halts; }
    void setDialFrequency(int hz) override
    {
        dialsSet.push_back(hz);
        dial = hz;
    }
    void changeOffset(int hz) override { model_.moveAudioOffset(hz); }
    void raiseWindow() override { ++raised; }
    void publishNorvikStatus() override { ++norvikStatuses; }
    // As the window's spot button: the setting written, the switch follows.
    void setSpotting(bool on) override
    {
        configuration_.set_spot_to_reporting_networks(on);
        model_.setOn(StationState::Switch::Spotting, on);
    }
    int heartbeatInterval() const override { return hbInterval; }
    void setHeartbeatInterval(int minutes) override { hbInterval = minutes; }
    bool heartbeatLoopActive() const override { return hbLoop; }
    void sendHeartbeat() override { ++heartbeatsSent; }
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
        if (!model_.transmitting())
            compose = text;
    }
    bool queueMessage(QString const& text) override
    {
        // What serving the queue does beyond taking the text, a box say.
        if (onQueue)
            onQueue();
        if (queueFull)
            return false;
        queued.push_back(text);
        return true;
    }
    // As the window: the model refuses a number that names no submode.
    void setSubmode(int s) override { model_.setSubmode(s); }

private:
    Configuration& configuration_;
    StationState& model_;
};

// The whole station the handlers run against: settings with the callsign
// K1ABC at FN42, info "QTH BOSTON", status "IDLE", the group "@GROUP1" and the
// dynamic grid switch on; the dispatcher over it all.
class ApiTestStation
{
public:
    ApiTestStation()
        : configuration{{{"MyCall", "K1ABC"},
                         {"MyGrid", "FN42"},
                         {"MyInfo", "QTH BOSTON"},
                         {"MyStatus", "IDLE"},
                         {"MyGroups", QStringList{"@GROUP1"}},
                         {"AutoGrid", true}}}
    {
        useInbox(configuration.directory() + "/inbox.db3");
    }

    // The inbox store becomes the file at `path`.
    void useInbox(QString const& path)
    {
        dispatcher.reset();
        inbox = std::make_unique<InboxStorage>(configuration.context(), path);
        dispatcher = std::make_unique<ApiRequestDispatcher>(
            configuration.context(),
            ApiRequestDispatcher::Records{activity, calls, queue, confirmation, *inbox}, window);
    }

    // Changes settings of the live configuration and writes them.
    template <typename Edit> void editSettings(Edit const& edit)
    {
        configuration->store_edits([&] { edit(configuration->stored_settings()); });
    }

    // The settings file, as a failed write names it.
    QString settingsFile() const { return configuration.directory() + "/skyloom.ini"; }

    StationConfiguration configuration;
    StationState& model = configuration.context().station();
    ReceivedActivity activity;
    QMap<QString, CallDetail> calls;
    TxMessageQueue queue;
    AutoreplyConfirmation confirmation{queue};
    FakeApiStation window{*configuration, model};
    std::unique_ptr<InboxStorage> inbox;
    std::unique_ptr<ApiRequestDispatcher> dispatcher;
};
