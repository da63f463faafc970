#pragma once

#include "base/DriftingDateTime.h"

#include <QDateTime>

#include <ostream>

// Pins the program's clock to a chosen UTC time for the life of the object, with
// drift 0; the test moves it on by hand. Restores the system clock afterwards.
class PinnedClock
{
public:
    explicit PinnedClock(const QDateTime& utc) : now(utc.toMSecsSinceEpoch())
    {
        DriftingDateTimeSingleton::setTimeSource([this] { return now; });
        DriftingDateTimeSingleton::getSingleton()->setDriftInner(0);
    }
    ~PinnedClock()
    {
        DriftingDateTimeSingleton::setTimeSource({});
        DriftingDateTimeSingleton::getSingleton()->setDriftInner(0);
    }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;

    void advance(qint64 ms) { now += ms; }
    void set(const QDateTime& utc) { now = utc.toMSecsSinceEpoch(); }

    qint64 now;
};

inline QDateTime utcAt(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2026, 12, 12), QTime(h, m, s, ms), Qt::UTC);
}

// Readable test failures for date-times.
inline void PrintTo(const QDateTime& time, std::ostream* os)
{
    *os << time.toString(Qt::ISODateWithMs).toStdString();
}
