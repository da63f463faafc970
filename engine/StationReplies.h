#pragma once

#include <QCache>
#include <QDateTime>
#include <QString>

class CommandHost;
class Configuration;
struct DirectedCommand;

// The answers to questions about this station and what it hears: " SNR?",
// " INFO?", " STATUS?", " GRID?", " HEARING?", " AGN?" and " QUERY CALL".
// Each builds the reply text only; none sets a delivery hook.
class StationReplies
{
public:
    StationReplies(Configuration& configuration, CommandHost& host,
                   QCache<QString, QDateTime>& allcallReplyCache);

    void snr(DirectedCommand& c) const;
    void info(DirectedCommand& c) const;
    void status(DirectedCommand& c) const;
    void grid(DirectedCommand& c) const;
    void hearing(DirectedCommand& c) const;
    void again(DirectedCommand& c) const;
    void queryCall(DirectedCommand& c) const;

private:
    // Whether a station last heard at `heard` is within the callsign aging time.
    bool recent(QDateTime const& heard, QDateTime const& now) const;

    Configuration& configuration_;
    CommandHost& host_;
    QCache<QString, QDateTime>& allcallReplyCache_;
};
