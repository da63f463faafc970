#pragma once

#include "engine/HeartbeatReplies.h"
#include "engine/MessageExchange.h"
#include "engine/RelayHandler.h"
#include "engine/StationReplies.h"

#include <QCache>
#include <QDateTime>
#include <QMap>
#include <QString>

class ApplicationContext;
class StationState;
class AutoreplyConfirmation;
class CommandHost;
class Configuration;
class HeartbeatRateLimit;
class InboxStorage;
class TxMessageQueue;
struct ReceivedActivity;

// Directed-command processing: takes the received commands from the front of
// the command queue, records what each tells about its sender, logs and
// reports it, shows what is for this station, applies the station's filters,
// runs the one handler that matches and queues its reply (at priority 100, on
// the current offset, through the operator's confirmation when that is asked
// for). GUI thread only.
class CommandProcessor
{
public:
    // `calls`: every station heard, by callsign.
    CommandProcessor(ApplicationContext const& context, CommandHost& host,
                     ReceivedActivity& activity, QMap<QString, CallDetail> const& calls,
                     HeartbeatRateLimit& rateLimit, InboxStorage& inbox, TxMessageQueue& queue,
                     AutoreplyConfirmation& confirmation);

    // Processes commands until the queue is empty, including those a relay
    // puts back at its front.
    void processCommandActivity();

    // "@ALLCALL" or "@HB" in `to`.
    static bool isAllCallIncluded(QString const& to);

private:
    void process(CommandDetail d, QDateTime const& now);
    void log(CommandDetail const& d, bool toMe);
    bool filtered(DirectedCommand const& c);
    void handle(DirectedCommand& c);
    void dispatch(DirectedCommand& c);

    Configuration& configuration_;
    StationState const& station_;
    CommandHost& host_;
    ReceivedActivity& activity_;
    TxMessageQueue& queue_;
    AutoreplyConfirmation& confirmation_;
    // When each station's @ALLCALL or @HB command was last answered: replies
    // cost 25, heartbeat acknowledgements 5, of 100.
    QCache<QString, QDateTime> allcallReplyCache_{100};
    StationReplies stationReplies_;
    MessageExchange messages_;
    HeartbeatReplies heartbeats_;
    RelayHandler relay_;
};
