/*
 * Keeps one drift value per process, guarded by the instance's mutex, and one replaceable base
 * clock, guarded by a file-level mutex; the drifted free functions add the two at each call. The
 * instance is made on first request, setDrift signals only a real change, and onPlumbingCompleted
 * resends the current value for receivers connected later.
 */
#include "base/DriftingDateTime.h"

#include <QLoggingCategory>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(driftingdatetime_velox, "driftingdatetime.velox", QtWarningMsg)

namespace {

QMutex source_mutex;

DriftingDateTimeSingleton::TimeSource& timeSource()
{
    static DriftingDateTimeSingleton::TimeSource source;
    return source;
}

} // namespace

QPointer<DriftingDateTimeSingleton> DriftingDateTimeSingleton::singleton;

DriftingDateTimeSingleton* DriftingDateTimeSingleton::getSingleton()
{
    static QMutex creation;
    QMutexLocker lock(&creation);
    // The QPointer turns null if the instance is deleted, so the next call makes a fresh one with
    // drift 0.
    if (singleton.isNull())
        singleton = new DriftingDateTimeSingleton;
    return singleton.data();
}

qint64 DriftingDateTimeSingleton::drift() const
{
    QMutexLocker lock(&mutex_);
    return drift_;
}

void DriftingDateTimeSingleton::setDriftInner(qint64 drift)
{
    QMutexLocker lock(&mutex_);
    drift_ = drift;
}

void DriftingDateTimeSingleton::setDrift(qint64 ms)
{
    const qint64 old = drift();
    setDriftInner(ms);
    if (ms == old) {
        qCDebug(driftingdatetime_velox)
            << "Incoming signal without change of drift, still" << ms << "ms";
        return;
    }
    qCDebug(driftingdatetime_velox) << "Changed drift from" << old << "to" << ms << "ms";
    emit driftChanged(ms);
}

void DriftingDateTimeSingleton::onPlumbingCompleted() const
{
    emit driftChanged(drift());
}

void DriftingDateTimeSingleton::setTimeSource(TimeSource source)
{
    QMutexLocker lock(&source_mutex);
    timeSource() = std::move(source);
}

qint64 DriftingDateTimeSingleton::currentMSecsSinceEpoch()
{
    // The lock is held while the source runs, so a test source is never called from two threads at
    // once; an empty function tests false and falls through to the system clock.
    QMutexLocker lock(&source_mutex);
    if (timeSource())
        return timeSource()();
    return QDateTime::currentMSecsSinceEpoch();
}

QDateTime DriftingDateTimeSingleton::currentDateTimeUtc()
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch(), Qt::UTC);
}

qint64 driftedCurrentMSecsSinceEpoch()
{
    return DriftingDateTimeSingleton::currentMSecsSinceEpoch() +
           DriftingDateTimeSingleton::getSingleton()->drift();
}

QDateTime driftedCurrentDateTimeUtc()
{
    return QDateTime::fromMSecsSinceEpoch(driftedCurrentMSecsSinceEpoch(), Qt::UTC);
}
