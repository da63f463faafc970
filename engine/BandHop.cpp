/*
 * Picks the due schedule row by comparing times of day on one fixed date. It also keeps an armed
 * flag and the last offered frequency, which together limit how often a due frequency is offered.
 */
#include "engine/BandHop.h"

#include <algorithm>

namespace {

// The schedule keeps only times of day; they are compared on one day.
QDateTime onScheduleDay(QTime const& time)
{
    return QDateTime(QDate(2000, 1, 1), time, Qt::UTC);
}

} // namespace

std::optional<StationList::Station> BandHop::due(StationList::Stations schedule,
                                                 QDateTime const& nowUtc)
{
    for (auto& row : schedule) {
        // Each row's times are converted to UTC and reduced to a time of day, so rows stored with
        // any date compare with each other.
        row.switch_at = onScheduleDay(row.switch_at.toUTC().time());
        row.until = onScheduleDay(row.until.toUTC().time());
    }
    std::stable_sort(schedule.begin(), schedule.end(), [](auto const& a, auto const& b) {
        if (a.switch_at != b.switch_at)
            return a.switch_at < b.switch_at;
        return a.until < b.until;
    });
    auto const now = onScheduleDay(nowUtc.toUTC().time());
    auto const dayStart = onScheduleDay(QTime(0, 0));
    auto const dayEnd = onScheduleDay(QTime(23, 59, 59, 999));
    std::optional<StationList::Station> candidate;
    for (auto const& row : schedule) {
        bool const within = row.switch_at <= now && now <= row.until;
        // For a row from 22:00 to 02:00, a current time of 23:30 or of 01:00 matches it.
        bool const acrossMidnight =
            row.until < row.switch_at &&
            ((row.switch_at <= now && now <= dayEnd) || (dayStart <= now && now <= row.until));
        // Every matching row overwrites the candidate, so the last match in sort order wins.
        if (within || acrossMidnight)
            candidate = row;
    }
    return candidate;
}

bool BandHop::offer(Radio::Frequency due, Radio::Frequency dial)
{
    // No offer is made when the dial is already on the frequency, or when the same frequency is
    // due again while hopping is disarmed.
    if (!(armed_ || due != frequency_) || due == dial)
        return false;
    armed_ = false;
    frequency_ = due;
    return true;
}

void BandHop::hopped(Radio::Frequency frequency)
{
    armed_ = true;
    frequency_ = frequency;
}

void BandHop::dialMoved(Radio::Frequency dial)
{
    if (dial != frequency_)
        armed_ = false;
}
