#pragma once

#include <QCache>
#include <QDateTime>
#include <QString>

#include <functional>

class AutoreplyConfirmation;
class CommandHost;
class Configuration;
class HeartbeatRateLimit;
class InboxStorage;
class StationState;
class TxMessageQueue;
struct DirectedCommand;
struct ReceivedActivity;

// Beacons and bare acknowledgements: a heartbeat is answered with a heartbeat
// acknowledgement that announces the messages waiting for its sender; a CQ is
// recorded in the call activity; heartbeat acknowledgements, acknowledgements
// and remote commands are only logged. None of them uses the ordinary reply.
class HeartbeatReplies
{
public:
    HeartbeatReplies(Configuration& configuration, StationState const& station, CommandHost& host,
                     HeartbeatRateLimit& rateLimit, InboxStorage& inbox, ReceivedActivity& activity,
                     TxMessageQueue& queue, AutoreplyConfirmation& confirmation,
                     QCache<QString, QDateTime>& allcallReplyCache);

    // False when the station does not acknowledge heartbeats now (submode,
    // heartbeat mode, automatic replies, acknowledgements): the command then
    // goes on down the handler chain.
    bool heartbeat(DirectedCommand& c);
    void heartbeatSnr(DirectedCommand& c);
    void cq(DirectedCommand& c);
    void ack(DirectedCommand& c);
    void remoteCommand(DirectedCommand& c);

private:
    bool blacklisted(QString const& callsign) const;
    // Queues "<callsign> HEARTBEAT SNR <snr> <extra>" at heartbeat priority,
    // through the operator's confirmation when that is asked for.
    void sendHeartbeatAck(QString const& callsign, int snr, QString const& extra);

    Configuration& configuration_;
    StationState const& station_;
    CommandHost& host_;
    HeartbeatRateLimit& rateLimit_;
    InboxStorage& inbox_;
    ReceivedActivity& activity_;
    TxMessageQueue& queue_;
    AutoreplyConfirmation& confirmation_;
    QCache<QString, QDateTime>& allcallReplyCache_;
};
