/*
 * Orders band offsets and callsigns for the activity views by a named sort key. Each list is
 * stable-sorted ascending with a comparator chosen from sort.by, then reversed as a whole when a
 * descending sort is asked for. An unknown key leaves the map's own key order, which is still
 * reversed when asked. Missing distances and azimuths stay last in either direction. Call lists
 * then move callsigns with inbox messages to the front, keeping the sorted order within each
 * group.
 */
#include "views/ActivityOrder.h"

#include "views/Geodesic.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Slow sorts before Normal: the slowest first.
int speedRank(int submode)
{
    return submode == 4 ? -4 : submode;
}

// An SNR outside -60...+60 stands for none; ascending, it counts as its
// negation so that it sorts last.
int snrRank(int snr, bool reverse)
{
    return !reverse && (snr < -60 || snr > 60) ? -snr : snr;
}

// Stations without a value go last in both directions (the whole list is
// reversed afterwards for a descending sort).
bool beforeWithMissing(float a, float b, bool reverse)
{
    // When descending, a NaN goes first here so that the later reversal moves it to the end; two
    // NaNs never order before each other.
    if (std::isnan(a))
        return reverse && !std::isnan(b);
    if (std::isnan(b))
        return !reverse;
    return a < b;
}

} // namespace

// Each offset is compared by the last detail in its list, and offsets with empty lists go after
// all others in the ascending pass.
QList<int> orderBandActivity(QMap<int, QList<ActivityDetail>> const& bandActivity,
                             SortByReverse const& sort)
{
    QList<int> offsets = bandActivity.keys();
    std::function<bool(ActivityDetail const&, ActivityDetail const&)> before;
    if (sort.by == QLatin1String("timestamp"))
        before = [](auto const& a, auto const& b) { return a.utcTimestamp < b.utcTimestamp; };
    else if (sort.by == QLatin1String("snr"))
        before = [reverse = sort.reverse](auto const& a, auto const& b) {
            return snrRank(a.snr, reverse) < snrRank(b.snr, reverse);
        };
    else if (sort.by == QLatin1String("submode"))
        before = [](auto const& a, auto const& b) {
            return speedRank(a.submode) < speedRank(b.submode);
        };
    // With no known key, before stays empty and the offsets keep QMap's ascending key order.
    if (before) {
        std::stable_sort(offsets.begin(), offsets.end(), [&](int a, int b) {
            auto const& listA = bandActivity[a];
            auto const& listB = bandActivity[b];
            if (listA.isEmpty())
                return false;
            if (listB.isEmpty())
                return true;
            return before(listA.last(), listB.last());
        });
    }
    // Reversing after a stable sort also reverses the order of equal entries.
    if (sort.reverse)
        std::reverse(offsets.begin(), offsets.end());
    return offsets;
}

QList<QString> orderCallActivity(QMap<QString, CallDetail> const& calls, SortByReverse const& sort,
                                 QString const& myGrid, QMap<QString, int> const& inboxCounts)
{
    QList<QString> keys = calls.keys();
    bool const reverse = sort.reverse;
    // The keys come from calls itself, so each lookup finds its entry before it is dereferenced.
    auto const record = [&](QString const& key) -> CallDetail const& {
        return *calls.constFind(key);
    };
    auto const geodesic = [&](QString const& key) {
        return Geodesic::vector(myGrid, record(key).grid);
    };

    std::function<bool(QString const&, QString const&)> before;
    if (sort.by == QLatin1String("offset")) {
        before = [&](auto const& a, auto const& b) { return record(a).freq < record(b).freq; };
    } else if (sort.by == QLatin1String("distance")) {
        before = [&](auto const& a, auto const& b) {
            // Nearer than 120 km with a coarse locator counts as 120 km.
            auto const km = [&](QString const& key) {
                float const d = geodesic(key).distance.kilometres;
                // A NaN distance still passes through to beforeWithMissing and is treated as
                // missing.
                return std::isinf(d) ? 120.f : d;
            };
            return beforeWithMissing(km(a), km(b), reverse);
        };
    } else if (sort.by == QLatin1String("azimuth")) {
        before = [&](auto const& a, auto const& b) {
            return beforeWithMissing(geodesic(a).azimuth.degrees, geodesic(b).azimuth.degrees,
                                     reverse);
        };
    } else if (sort.by == QLatin1String("timestamp")) {
        before = [&](auto const& a, auto const& b) {
            return record(a).utcTimestamp < record(b).utcTimestamp;
        };
    } else if (sort.by == QLatin1String("ackTimestamp")) {
        before = [&](auto const& a, auto const& b) {
            // This compares with >, so the ascending pass already puts the latest acknowledgement
            // first, the opposite of timestamp.
            return record(a).ackTimestamp > record(b).ackTimestamp;
        };
    } else if (sort.by == QLatin1String("snr")) {
        before = [&](auto const& a, auto const& b) {
            return snrRank(record(a).snr, reverse) < snrRank(record(b).snr, reverse);
        };
    } else if (sort.by == QLatin1String("submode")) {
        before = [&](auto const& a, auto const& b) {
            return speedRank(record(a).submode) < speedRank(record(b).submode);
        };
    }
    if (before)
        std::stable_sort(keys.begin(), keys.end(), before);
    if (reverse)
        std::reverse(keys.begin(), keys.end());
    // The partition runs after the reversal, so callsigns with a positive count lead in both
    // directions; value gives 0 for callsigns absent from inboxCounts.
    std::stable_partition(keys.begin(), keys.end(),
                          [&](QString const& key) { return inboxCounts.value(key) > 0; });
    return keys;
}
