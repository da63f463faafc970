#pragma once

#include "engine/CallDetail.h"

#include <QCache>
#include <QDateTime>
#include <QMap>
#include <QString>

class CommandHost;
class Configuration;
class StationState;
struct DirectedCommand;

// The answers to questions about this station and what it hears: " SNR?",
// " INFO?", " STATUS?", " GRID?", " HEARING?", " AGN?" and " QUERY CALL".
// Each builds the reply text only; none sets a delivery hook.
class StationReplies
{
public:
    // `calls`: every station heard, by callsign.
    StationReplies(Configuration& configuration, StationState const& station,
                   QMap<QString, CallDetail> const& calls, CommandHost& host,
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
    StationState const& station_;
    QMap<QString, CallDetail> const& calls_;
    CommandHost& host_;
    QCache<QString, QDateTime>& allcallReplyCache_;
};
