#pragma once

// Which audio offsets are free for an automatic transmission: not on a signal
// heard in the last 30 seconds, with offsets that carried directed traffic in
// the last two minutes kept for it, and a random search for a free one. The
// marks cover 20 Hz from the offset's 10 Hz bucket up; each cache holds the
// ten buckets used last.
//
// Times are the drift-corrected UTC clock's, compared in whole seconds.
// No widgets; GUI thread only.

#include "engine/ActivityDetail.h"
#include "engine/CallDetail.h"

#include <QCache>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class QRandomGenerator;

class OffsetBookkeeping
{
public:
    using BandActivity = QMap<int, QList<ActivityDetail>>;

    // The band activity is read at each question; the generator draws the
    // offsets tried (the process-wide one unless a test seeds its own).
    explicit OffsetBookkeeping(BandActivity const& bandActivity,
                               QRandomGenerator* random = nullptr);

    // `ownOffset` is the station's current audio offset, which is always free.
    bool isFree(int offset, int bandwidth, int ownOffset) const;
    // Ten-odd random tries on a raster of `bandwidth` Hz from fmin, as many
    // anywhere below fmax, else fmin.
    int findFree(int fmin, int fmax, int bandwidth, int ownOffset) const;

    void markDirected(int offset, bool flag);
    // A mark less than 120 s old; `flag` receives its flag only then.
    bool isDirected(int offset, bool* flag = nullptr) const;
    void clearDirected(int offset);

    void markRecent(int offset);
    // Within the submode's receive threshold of the own offset, or marked
    // less than 120 s ago.
    bool isRecent(int submode, int offset, int ownOffset) const;

    // Forgets every mark (the activity was cleared).
    void clear();

private:
    struct DirectedMark
    {
        bool flag;
        QDateTime time;
    };

    BandActivity const& bandActivity_;
    QRandomGenerator* random_;
    // Looking an entry up makes it the most recently used one.
    mutable QCache<int, DirectedMark> directed_{100};
    mutable QCache<int, QDateTime> recent_{100};
};

// The dial moved up by `hzDelta` Hz: every heard station's audio offset moves
// down by as much. Band activity moves to its new offset with the offset of
// its latest record; offsets without records are dropped.
void shiftActivityOffsets(OffsetBookkeeping::BandActivity& bandActivity,
                          QMap<QString, CallDetail>& callActivity, int hzDelta);
