/*
 * Keeps heard stations keyed by callsign and queues records for spotting. log merges each new
 * record with the stored one. The heard graph records who heard whom in both directions.
 * clearStations empties both, but not the spot queue.
 */
#include "views/CallActivity.h"

CallActivity::Logged CallActivity::log(CallDetail record, bool spot)
{
    auto const call = record.call.trimmed();
    // The trimmed call serves only the emptiness test; the map key is the untrimmed call.
    if (call.isEmpty() || record.call.contains('>'))
        return Logged::Ignored;

    auto const known = calls.constFind(record.call);
    bool const added = known == calls.cend();
    // Grid, reply time and CQ time survive from the stored record when the new one lacks them. All
    // other fields are replaced.
    if (!added) {
        if (record.grid.isEmpty() && !known->grid.isEmpty())
            record.grid = known->grid;
        if (!record.ackTimestamp.isValid() && known->ackTimestamp.isValid())
            record.ackTimestamp = known->ackTimestamp;
        if (!record.cqTimestamp.isValid() && known->cqTimestamp.isValid())
            record.cqTimestamp = known->cqTimestamp;
    }
    calls.insert(record.call, record);
    if (spot)
        spotQueue.append(record);
    return added ? Logged::Added : Logged::Updated;
}

void CallActivity::logHeardGraph(QString const& myCall, QString const& from, QString const& to)
{
    heardGraphOutgoing[myCall].insert(from);
    heardGraphIncoming[from].insert(myCall);
    // A message to @ALLCALL records only that the own station heard the sender.
    if (to == QLatin1String("@ALLCALL"))
        return;
    heardGraphOutgoing[from].insert(to);
    heardGraphIncoming[to].insert(from);
}

void CallActivity::clearStations()
{
    calls.clear();
    heardGraphIncoming.clear();
    heardGraphOutgoing.clear();
}

bool isCallAged(QDateTime const& lastHeard, QDateTime const& now, int agingMinutes)
{
    // With aging 10, 599 s counts as 9 minutes and is not aged, while 600 s is aged. An aging of 0
    // never ages a call.
    return agingMinutes != 0 && lastHeard.secsTo(now) / 60 >= agingMinutes;
}
