#pragma once

#include "base/TwoPhaseSignal.h"

#include <QDateTime>
#include <QMutex>
#include <QPointer>

#include <functional>

// The process-wide clock correction. Every "now" of the program is the UTC time
// plus a signed drift in milliseconds, declared by the user or estimated from
// decoded signals. The base UTC time comes from a replaceable source so that
// tests can pin and advance it; production reads the system clock.
class DriftingDateTimeSingleton : public TwoPhaseSignal
{
    Q_OBJECT

public:
    // Milliseconds since the epoch, UTC, without drift.
    using TimeSource = std::function<qint64()>;

    static DriftingDateTimeSingleton* getSingleton();

    qint64 drift() const;
    void setDriftInner(qint64 drift);

    // Replaces the base clock; an empty source restores the system clock.
    static void setTimeSource(TimeSource source);
    static qint64 currentMSecsSinceEpoch();
    static QDateTime currentDateTimeUtc();

public slots:
    void setDrift(qint64 ms);
    void onPlumbingCompleted() const override;

signals:
    void driftChanged(qint64 new_drift) const;

private:
    DriftingDateTimeSingleton() = default;

    static QPointer<DriftingDateTimeSingleton> singleton;

    qint64 drift_ = 0;
    mutable QMutex mutex_;
};

// UTC now plus the drift.
QDateTime driftedCurrentDateTimeUtc();
qint64 driftedCurrentMSecsSinceEpoch();
