/*
 * For each offset in bandActivity whose newest record is at most 29 s old, a busy span is built
 * from that record's submode bandwidth widened by half the wanted bandwidth. The spans are sorted
 * and overlapping ones merged. The gaps between low and high that are at least `bandwidth` wide
 * are then returned in ascending order.
 */
#include "network/FreeOffsets.h"

#include <algorithm>
#include <utility>

QList<FreeRange> findFreeOffsets(QMap<int, QList<ActivityDetail>> const& bandActivity,
                                 QDateTime const& now, int bandwidth, int low, int high,
                                 int (*bandwidthOf)(int submode))
{
    std::vector<std::pair<int, int>> busy;
    for (auto it = bandActivity.cbegin(); it != bandActivity.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        ActivityDetail const& newest = it.value().last();
        // A record stamped in the future counts as fresh.
        if (newest.utcTimestamp.secsTo(now) > 29)
            continue;
        // Worked example: with bandwidth 50, a submode of 80 Hz and offset 1000, half is 25 + 40 =
        // 65, so 935..1065 is busy. Both halves round down, so an odd bandwidth of 51 also gives
        // 25.
        int const half = bandwidth / 2 + bandwidthOf(newest.submode) / 2;
        busy.emplace_back(it.key() - half, it.key() + half);
    }
    std::sort(busy.begin(), busy.end());

    std::vector<std::pair<int, int>> merged;
    for (auto const& range : busy) {
        // Spans that merely touch, such as ..1065 followed by 1065.., merge as well.
        if (!merged.empty() && merged.back().second >= range.first)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }

    QList<FreeRange> free;
    int cursor = low;
    for (auto const& [start, end] : merged) {
        if (end <= cursor)
            continue;
        if (start > cursor) {
            int const gapEnd = std::min(start, high);
            // Worked example: with low 500, high 2500, bandwidth 50 and busy 935..1065, 500..935
            // is kept, and the tail added below is 1065..2500.
            if (cursor < high && gapEnd - cursor >= bandwidth)
                free.append({cursor, gapEnd});
        }
        cursor = std::max(cursor, end);
        if (cursor >= high)
            break;
    }
    if (high - cursor > 0 && high - cursor >= bandwidth)
        free.append({cursor, high});
    return free;
}
