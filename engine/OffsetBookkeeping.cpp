/*
 * Answers whether an audio offset is free by reading the shared band activity at each call, and
 * keeps two caches of time-stamped marks filed under 10 Hz buckets: offsets with directed traffic
 * and offsets heard recently. findFree draws random candidates and tests each with isFree, which
 * counts the own offset and any live directed mark as free. shiftActivityOffsets rekeys band and
 * call activity after a dial move.
 */
#include "engine/OffsetBookkeeping.h"

#include "base/DriftingDateTime.h"
#include "modem/VeloxSubmode.h"

#include <QRandomGenerator>

#include <cstdlib>

namespace {

constexpr int entryCost = 10;
constexpr qint64 markLifetimeSecs = 120;
constexpr qint64 freshActivitySecs = 30;

// Truncating division to a 10 Hz step, so 1234 gives 1230.
int bucket(int offset)
{
    return offset / 10 * 10;
}

QDateTime now()
{
    return DriftingDateTimeSingleton::currentDateTimeUtc();
}

} // namespace

OffsetBookkeeping::OffsetBookkeeping(BandActivity const& bandActivity, QRandomGenerator* random)
    : bandActivity_(bandActivity), random_(random ? random : QRandomGenerator::global())
{
}

bool OffsetBookkeeping::isFree(int offset, int bandwidth, int ownOffset) const
{
    // These pass before any band activity is read, even when a signal sits on them.
    if (offset == ownOffset || isDirected(offset))
        return true;
    auto const at = now();
    for (auto it = bandActivity_.cbegin(); it != bandActivity_.cend(); ++it) {
        if (it->isEmpty())
            continue;
        bool const fresh = it->last().utcTimestamp.secsTo(at) < freshActivitySecs;
        // Busy when a signal whose latest record is under 30 s old lies closer than one bandwidth:
        // with 50 Hz and a signal at 1000, offsets 951 to 1049 are taken.
        if (fresh && std::abs(offset - it.key()) < bandwidth)
            return false;
    }
    return true;
}

int OffsetBookkeeping::findFree(int fmin, int fmax, int bandwidth, int ownOffset) const
{
    if (bandwidth <= 0 || fmax <= fmin)
        return fmin;
    // With fmin 500, fmax 2500 and bandwidth 50, n is 40: the first loop draws 40 raster points
    // from 500, 550 up to 2450, repeats possible, and the second draws 40 offsets from 500 to
    // 2499.
    int const n = (fmax - fmin) / bandwidth;
    if (n <= 0)
        return fmin;
    for (int i = 0; i < n; ++i) {
        int const f = fmin + bandwidth * int(random_->generate() % unsigned(n));
        if (isFree(f, bandwidth, ownOffset))
            return f;
    }
    for (int i = 0; i < n; ++i) {
        int const f = fmin + int(random_->generate() % unsigned(fmax - fmin));
        if (isFree(f, bandwidth, ownOffset))
            return f;
    }
    return fmin;
}

void OffsetBookkeeping::markDirected(int offset, bool flag)
{
    auto const at = now();
    // A mark at 1234 is filed under 1230 and 1240, so a later lookup at 1245, which reads only its
    // own bucket 1240, still finds it.
    for (int b : {bucket(offset), bucket(offset) + 10})
        directed_.insert(b, new DirectedMark{flag, at}, entryCost);
}

bool OffsetBookkeeping::isDirected(int offset, bool* flag) const
{
    auto const* mark = directed_.object(bucket(offset));
    if (!mark)
        return false;
    bool const live = mark->time.secsTo(now()) < markLifetimeSecs;
    if (live && flag)
        *flag = mark->flag;
    return live;
}

void OffsetBookkeeping::clearDirected(int offset)
{
    directed_.remove(bucket(offset));
    directed_.remove(bucket(offset) + 10);
}

void OffsetBookkeeping::markRecent(int offset)
{
    auto const at = now();
    for (int b : {bucket(offset), bucket(offset) + 10})
        recent_.insert(b, new QDateTime(at), entryCost);
}

bool OffsetBookkeeping::isRecent(int submode, int offset, int ownOffset) const
{
    if (std::abs(offset - ownOffset) <= VELOX::Submode::rxThreshold(submode))
        return true;
    auto const* time = recent_.object(bucket(offset));
    return time && time->secsTo(now()) < markLifetimeSecs;
}

void OffsetBookkeeping::clear()
{
    directed_.clear();
    recent_.clear();
}

void shiftActivityOffsets(OffsetBookkeeping::BandActivity& bandActivity,
                          QMap<QString, CallDetail>& callActivity, int hzDelta)
{
    OffsetBookkeeping::BandActivity shifted;
    for (auto it = bandActivity.cbegin(); it != bandActivity.cend(); ++it) {
        if (it->isEmpty())
            continue;
        auto records = it.value();
        // Only the newest record's offset moves; the older records of the list keep theirs.
        records.last().offset -= hzDelta;
        shifted.insert(it.key() - hzDelta, records);
    }
    bandActivity = shifted;
    for (auto& call : callActivity)
        call.freq -= hzDelta;
}
