/*
 * Checks the process-wide drifting clock: the fixture pins the clock's time source to its own
 * `now` and resets the drift to zero before and after every test, because the singleton keeps both
 * between tests. The tests cover which drift setters emit driftChanged and what drifted reads
 * return, which is the pinned time plus the drift in milliseconds. They also check that an empty
 * source falls back to the system clock.
 */
#include "base/DriftingDateTime.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class DriftingClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda captures `this`, so a test can move the clock by assigning to `now`. TearDown
        // must clear the source before the fixture is destroyed, or the singleton would keep a
        // dangling capture.
        DriftingDateTimeSingleton::setTimeSource([this] { return now; });
        // The reset uses setDriftInner, which AnnouncesOnlyRealChanges shows changes the drift
        // without emitting driftChanged, so no reset adds signals to a spy.
        clock()->setDriftInner(0);
    }
    void TearDown() override
    {
        DriftingDateTimeSingleton::setTimeSource({});
        clock()->setDriftInner(0);
    }
    static DriftingDateTimeSingleton* clock() { return DriftingDateTimeSingleton::getSingleton(); }

    // 2026-12-12 05:59:59.750 UTC
    qint64 now = QDateTime(QDate(2026, 12, 12), QTime(5, 59, 59, 750), Qt::UTC).toMSecsSinceEpoch();
};

TEST_F(DriftingClock, AnnouncesOnlyRealChanges)
{
    QSignalSpy spy(clock(), &DriftingDateTimeSingleton::driftChanged);
    // Setting 120 twice emits once, because the second call changes nothing. The spy therefore
    // records 120 and then -40.
    clock()->setDrift(120);
    clock()->setDrift(120);
    clock()->setDrift(-40);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toLongLong(), 120);
    EXPECT_EQ(spy.at(1).at(0).toLongLong(), -40);
    EXPECT_EQ(clock()->drift(), -40);

    // The inner setter updates the drift but emits nothing, so the count stays at two.
    clock()->setDriftInner(7);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(clock()->drift(), 7);
}

TEST_F(DriftingClock, PlumbingCompletedAnnouncesEvenAnUnchangedZeroDrift)
{
    QSignalSpy spy(clock(), &DriftingDateTimeSingleton::driftChanged);
    // Unlike setDrift, onPlumbingCompleted emits the current drift even though zero equals the
    // starting value.
    clock()->onPlumbingCompleted();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toLongLong(), 0);
}

TEST_F(DriftingClock, PinnedTimePlusDriftIsNow)
{
    EXPECT_EQ(DriftingDateTimeSingleton::currentMSecsSinceEpoch(), now);
    EXPECT_EQ(driftedCurrentMSecsSinceEpoch(), now);

    clock()->setDrift(500);
    EXPECT_EQ(driftedCurrentMSecsSinceEpoch(), now + 500);
    // 05:59:59.750 plus 500 ms crosses into the next hour at 06:00:00.250, while the undrifted
    // reading stays at the pinned time.
    EXPECT_EQ(driftedCurrentDateTimeUtc().time(), QTime(6, 0, 0, 250));
    EXPECT_EQ(DriftingDateTimeSingleton::currentDateTimeUtc().time(), QTime(5, 59, 59, 750));

    // A negative drift moves back over the minute boundary.
    clock()->setDrift(-1000);
    // Advancing the pinned time by 1000 ms cancels the -1000 ms drift, so the drifted reading
    // lands back on 05:59:59.750.
    now += 1000;
    EXPECT_EQ(driftedCurrentDateTimeUtc().time(), QTime(5, 59, 59, 750));
    EXPECT_EQ(driftedCurrentDateTimeUtc().timeSpec(), Qt::UTC);
}

TEST_F(DriftingClock, OneInstanceAndEmptySourceRestoresSystemClock)
{
    EXPECT_EQ(DriftingDateTimeSingleton::getSingleton(), DriftingDateTimeSingleton::getSingleton());
    DriftingDateTimeSingleton::setTimeSource({});
    // With no source the exact value can't be pinned, so the reading only has to fall between two
    // system-clock reads taken around it.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 read = DriftingDateTimeSingleton::currentMSecsSinceEpoch();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
}

} // namespace
