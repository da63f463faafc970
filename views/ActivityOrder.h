#pragma once

#include "engine/ActivityDetail.h"
#include "engine/CallDetail.h"
#include "views/TableOptions.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// The orders of the two activity tables.
// Every pass is a stable sort, so what a key treats as equal keeps the order
// before it: ascending offsets in the band table, ascending callsigns in the
// call table (descending in a reversed sort).

// Offsets by the newest record of each: "timestamp", "snr" or "submode"
// (slowest first); any other key keeps ascending offsets. An SNR outside
// -60...+60 (none measured) sorts last both ways.
QList<int> orderBandActivity(QMap<int, QList<ActivityDetail>> const& bandActivity,
                             SortByReverse const& sort);

// Callsigns by "offset", "distance" and "azimuth" from `myGrid`, "timestamp",
// "ackTimestamp" (most recent reply first), "snr" or "submode"; any other key
// orders by callsign. Stations without a distance, azimuth, reply or SNR sort
// last both ways; stations with waiting messages (`inboxCounts` above 0) come
// before all others.
QList<QString> orderCallActivity(QMap<QString, CallDetail> const& calls, SortByReverse const& sort,
                                 QString const& myGrid, QMap<QString, int> const& inboxCounts);
