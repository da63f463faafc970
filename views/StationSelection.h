#pragma once

#include "engine/ActivityDetail.h"
#include "engine/CallDetail.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// The station the operator has picked in the activity tables, and what the
// tables' clicks show of it. Pure functions over the activity; the window
// reads the tables' selection and passes it in.
namespace StationSelection {

// The selected callsign: the call table's selected station when it names one,
// else the most recently heard station (ties by callsign) whose offset lies
// within the receive window of the band table's selected offset (the window of
// the submode last heard there; 0 Hz when nothing was), else empty.
QString callsignSelected(QString const& callTableCallsign, std::optional<int> bandTableOffset,
                         QMap<int, QList<ActivityDetail>> const& bandActivity,
                         QMap<QString, CallDetail> const& calls);

// The compose box's hint for the selected callsign (none: empty), in capitals.
QString composeHint(QString const& selected);

// The offset shown in a band-table row's first cell ("1500 Hz"); 0 when it
// does not read as a number.
int offsetOfCellText(QString const& text);

// The recent text of one offset as the received-text pane shows it after a
// double click: the frames younger than the activity aging (minutes; 0 keeps
// every frame) joined, each message's end marked with `eot`.
struct RecentText
{
    QString text;
    QDateTime time; // of the first frame taken
    bool endsMessage = false;
};
std::optional<RecentText> recentText(QList<ActivityDetail> const& frames, QDateTime const& now,
                                     int agingMinutes, QString const& eot);

// The station's tooltip: its callsign as a heading, then whom it hears and
// who hears it.
QString generateCallDetail(QString const& callsign,
                           QMap<QString, QSet<QString>> const& heardGraphOutgoing,
                           QMap<QString, QSet<QString>> const& heardGraphIncoming);

} // namespace StationSelection
