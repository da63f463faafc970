#pragma once

#include "engine/ActivityDetail.h"
#include "engine/CallDetail.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// What the window keeps of a band when the rig leaves it, so that returning
// brings its activity back: heard stations, band activity, the received text
// and the heard graph. Open message buffers and queues are not kept. Entries
// only grow, one per band name ever left; copies are implicitly shared.
class BandActivityCache
{
public:
    struct Snapshot
    {
        QMap<QString, CallDetail> calls;
        QMap<int, QList<ActivityDetail>> bandActivity;
        QString rxTextHtml;
        QMap<QString, QSet<QString>> heardGraphIncoming;
        QMap<QString, QSet<QString>> heardGraphOutgoing;
    };

    // Replaces what was kept under `band`.
    void save(QString const& band, Snapshot snapshot);
    // What was kept under `band`, which stays kept; none for a band never saved.
    std::optional<Snapshot> find(QString const& band) const;

private:
    QMap<QString, Snapshot> snapshots_;
};
