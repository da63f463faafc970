#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

class CommandHost;
class Configuration;
class StationState;
class InboxStorage;
struct CommandDetail;
struct DirectedCommand;

// Messages between stations: " MSG" for this station's inbox, " MSG TO:" held
// here for another station, the retrieval of held messages (" QUERY MSGS" and
// " QUERY" MSG id), and messages from APRS-IS through a gateway ("@APRSIS").
// A retrieval reply carries a hook that records the delivery once the reply
// has gone out on the air.
class MessageExchange
{
public:
    MessageExchange(Configuration& configuration, StationState const& station, CommandHost& host,
                    InboxStorage& inbox);

    void message(DirectedCommand& c);
    void messageTo(DirectedCommand& c);
    void queryMessages(DirectedCommand& c);
    void queryMessage(DirectedCommand& c);

private:
    void aprsMessage(CommandDetail record, QString const& target, QString const& msg);

    Configuration& configuration_;
    StationState const& station_;
    CommandHost& host_;
    InboxStorage& inbox_;
    // APRS-IS messages put in the inbox within the last minute, by
    // "TARGET|TEXT|SENDER" upper-cased.
    QHash<QString, QDateTime> aprsInboxDupeCache_;
};
