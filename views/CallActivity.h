#pragma once

#include "engine/CallDetail.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// The stations heard on the band the rig is tuned to, who has been heard
// calling whom, and the stations waiting to be reported to the spotting
// networks. Nothing ages out by itself: the tables leave out what is old, and
// only clearing forgets. GUI thread only.
struct CallActivity
{
    // Heard stations by callsign, exactly as the record carries it.
    QMap<QString, CallDetail> calls;
    // Callsign -> the callsigns it has been heard calling ("HEARING").
    QMap<QString, QSet<QString>> heardGraphOutgoing;
    // Callsign -> the callsigns that have heard it ("HEARD BY").
    QMap<QString, QSet<QString>> heardGraphIncoming;
    // Stations waiting to be reported, first in first out.
    QList<CallDetail> spotQueue;

    enum class Logged {
        Ignored, // no callsign, or a relay path
        Updated, // merged into the station's record
        Added,   // the first record of this callsign
    };

    // Files a heard station. A record without callsign (after trimming) or
    // with a relay path (">") is ignored. A known station keeps its locator,
    // reply time and CQ time where the new record has none; every other field
    // is the new record's. With `spot`, the merged record is queued for the
    // spotting networks.
    Logged log(CallDetail record, bool spot);

    // A frame from `from` to `to` was heard by `myCall`: the own station heard
    // `from`, and, unless `to` is "@ALLCALL", `from` heard `to`.
    void logHeardGraph(QString const& myCall, QString const& from, QString const& to);

    // Forgets the stations and the heard graph (not the spot queue).
    void clearStations();
};

// Whether a station last heard at `lastHeard` has aged out at `now`: aging is
// on (minutes above 0) and at least that many whole minutes have passed.
bool isCallAged(QDateTime const& lastHeard, QDateTime const& now, int agingMinutes);
