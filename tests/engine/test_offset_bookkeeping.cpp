#include "engine/OffsetBookkeeping.h"

#include "modem/VeloxSubmode.h"
#include "tests/support/PinnedClock.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

class OffsetBookkeepingTest : public ::testing::Test
{
protected:
    // Activity heard at an offset `secsAgo` seconds ago (its last record).
    void heard(int offset, int secsAgo)
    {
        ActivityDetail older;
        older.utcTimestamp = utcAt(11, 0, 0);
        ActivityDetail last;
        last.offset = offset;
        last.utcTimestamp = QDateTime::fromMSecsSinceEpoch(clock.now, Qt::UTC).addSecs(-secsAgo);
        activity[offset] = {older, last};
    }

    PinnedClock clock{utcAt(12, 0, 0)};
    OffsetBookkeeping::BandActivity activity;
    QRandomGenerator random{42};
    OffsetBookkeeping offsets{activity, &random};
    static constexpr int own = 1500;
};

} // namespace

TEST_F(OffsetBookkeepingTest, FreshActivityWithinTheBandwidthBlocksAnOffset)
{
    heard(800, 29);
    EXPECT_FALSE(offsets.isFree(751, 50, own));
    EXPECT_FALSE(offsets.isFree(849, 50, own));
    EXPECT_TRUE(offsets.isFree(750, 50, own));
    EXPECT_TRUE(offsets.isFree(850, 50, own));

    // From 30 s on it no longer counts; a stamp in the future does.
    heard(800, 30);
    EXPECT_TRUE(offsets.isFree(800, 50, own));
    heard(800, -5);
    EXPECT_FALSE(offsets.isFree(800, 50, own));

    // An offset without records blocks nothing; the own offset is always free.
    activity[1200] = {};
    EXPECT_TRUE(offsets.isFree(1200, 50, own));
    heard(own, 0);
    EXPECT_TRUE(offsets.isFree(own, 50, own));
}

TEST_F(OffsetBookkeepingTest, DirectedMarksCoverTwoBucketsForTwoMinutes)
{
    offsets.markDirected(1234, true);
    for (int f : {1230, 1239, 1240, 1249})
        EXPECT_TRUE(offsets.isDirected(f)) << f;
    for (int f : {1229, 1220, 1250})
        EXPECT_FALSE(offsets.isDirected(f)) << f;

    heard(1235, 0);
    clock.advance(119'000);
    heard(1235, 0);
    bool flag = false;
    EXPECT_TRUE(offsets.isDirected(1235, &flag));
    EXPECT_TRUE(flag);
    // Kept for directed traffic: free whatever was heard there.
    EXPECT_TRUE(offsets.isFree(1235, 50, own));

    clock.advance(1'000);
    flag = false;
    EXPECT_FALSE(offsets.isDirected(1235, &flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(offsets.isFree(1235, 50, own));

    offsets.markDirected(1234, false);
    flag = true;
    EXPECT_TRUE(offsets.isDirected(1234, &flag));
    EXPECT_FALSE(flag);
    offsets.clearDirected(1234);
    EXPECT_FALSE(offsets.isDirected(1230));
    EXPECT_FALSE(offsets.isDirected(1240));

    // Negative offsets truncate toward zero: -15 Hz lies in bucket -10.
    offsets.markDirected(-15, true);
    EXPECT_TRUE(offsets.isDirected(-19));
    EXPECT_TRUE(offsets.isDirected(0));
}

TEST_F(OffsetBookkeepingTest, ASixthMarkedOffsetEvictsTheLeastRecentlyUsed)
{
    for (int f : {100, 200, 300, 400, 500})
        offsets.markDirected(f, true);
    EXPECT_TRUE(offsets.isDirected(100)); // used again: 200 is now the oldest
    offsets.markDirected(600, true);
    EXPECT_FALSE(offsets.isDirected(200));
    for (int f : {100, 300, 400, 500, 600})
        EXPECT_TRUE(offsets.isDirected(f)) << f;

    offsets.clear();
    EXPECT_FALSE(offsets.isDirected(600));
}

TEST_F(OffsetBookkeepingTest, RecentOffsetsAreNearTheOwnOrUsedWithinTwoMinutes)
{
    int const threshold = VELOX::Submode::rxThreshold(0);
    EXPECT_TRUE(offsets.isRecent(0, own + threshold, own));
    EXPECT_FALSE(offsets.isRecent(0, own + threshold + 1, own));
    offsets.markRecent(900);
    EXPECT_TRUE(offsets.isRecent(0, 915, own));
    clock.advance(120'000);
    EXPECT_FALSE(offsets.isRecent(0, 915, own));
}

TEST_F(OffsetBookkeepingTest, FindFreeTakesAFreeOffsetOfTheRangeOrFallsBackToTheLowest)
{
    // Everything but 700 Hz is taken on the raster: the raster tries find it
    // or the tries anywhere find a free spot; never a blocked one.
    for (int f = 500; f < 1000; f += 50)
        if (f != 700)
            heard(f, 0);
    for (int i = 0; i < 20; ++i) {
        int const f = offsets.findFree(500, 1000, 50, own);
        EXPECT_GE(f, 500);
        EXPECT_LT(f, 1000);
        EXPECT_TRUE(f == 500 || offsets.isFree(f, 50, own)) << f;
    }

    // All taken: the lowest.
    heard(700, 0);
    for (int f = 475; f < 1050; f += 25)
        heard(f, 0);
    EXPECT_EQ(offsets.findFree(500, 1000, 50, own), 500);

    // A range narrower than the bandwidth, or no bandwidth: nothing is tried.
    EXPECT_EQ(offsets.findFree(500, 540, 50, own), 500);
    EXPECT_EQ(offsets.findFree(500, 1000, 0, own), 500);
}

TEST_F(OffsetBookkeepingTest, FindFreeOnAQuietBandStaysOnTheRaster)
{
    for (int i = 0; i < 50; ++i) {
        int const f = offsets.findFree(500, 1000, 50, own);
        EXPECT_EQ((f - 500) % 50, 0) << f;
        EXPECT_LT(f, 1000);
    }
}

TEST(ShiftActivityOffsets, MovesHeardOffsetsAgainstTheDialAndDropsEmptyOnes)
{
    ActivityDetail first;
    first.offset = 1000;
    ActivityDetail last;
    last.offset = 1003;
    OffsetBookkeeping::BandActivity band{{1000, {first, last}}, {1500, {}}};
    CallDetail call;
    call.freq = 1200;
    QMap<QString, CallDetail> calls{{"Q1ABC", call}};

    shiftActivityOffsets(band, calls, 250);

    ASSERT_EQ(band.keys(), QList<int>{750});
    EXPECT_EQ(band[750][0].offset, 1000); // only the latest record moves
    EXPECT_EQ(band[750][1].offset, 753);
    EXPECT_EQ(calls["Q1ABC"].freq, 950);
}
