/*
 * Checks how ReceivedActivity finds an open message buffer near an offset, forgets frames it has
 * seen once they are older than their submode's period, and finds a message addressed to the
 * station. Each test builds its own ReceivedActivity and fills messageBuffer or frameDupeCache
 * directly.
 */
#include "codec/Varicode.h"
#include "engine/ReceivedActivity.h"
#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Both 995 and 1000 + 5 lie near 1000; the lower key, 995, wins.
TEST(ReceivedActivity, AMessageBufferIsFoundAtItsOffsetOrTheLowestOneWithinTheThreshold)
{
    ReceivedActivity activity;
    activity.messageBuffer[995].cmd.cmd = " MSG";
    activity.messageBuffer[1005].cmd.cmd = " GRID";

    int previous = -1;
    EXPECT_TRUE(activity.hasExistingMessageBuffer(Varicode::Normal, 1000, false, &previous));
    EXPECT_EQ(previous, 995);
    EXPECT_EQ(activity.messageBuffer.keys(), (QList<int>{995, 1005}));

    // With the move flag set, the buffer found at 995 is re-keyed to the asked offset 1000 and
    // keeps its content, so a later lookup at 1000 is exact.
    EXPECT_TRUE(activity.hasExistingMessageBuffer(Varicode::Normal, 1000, true, &previous));
    EXPECT_EQ(previous, 995);
    EXPECT_EQ(activity.messageBuffer.keys(), (QList<int>{1000, 1005}));
    EXPECT_EQ(activity.messageBuffer[1000].cmd.cmd, " MSG");

    EXPECT_TRUE(activity.hasExistingMessageBuffer(Varicode::Normal, 1005, true, &previous));
    EXPECT_EQ(previous, 1005);
    EXPECT_EQ(activity.messageBuffer.keys(), (QList<int>{1000, 1005}));

    previous = -1;
    // 1016 is 11 Hz from 1005 and is refused in Normal; a refusal leaves previous untouched. The
    // same distance is accepted in Fast, and 990 and 989 show the Normal edge is 10 Hz inclusive.
    EXPECT_FALSE(activity.hasExistingMessageBuffer(Varicode::Normal, 1016, true, &previous));
    EXPECT_EQ(previous, -1);
    EXPECT_TRUE(activity.hasExistingMessageBuffer(Varicode::Fast, 1016, false));
    EXPECT_TRUE(activity.hasExistingMessageBuffer(Varicode::Normal, 990, false));
    EXPECT_FALSE(activity.hasExistingMessageBuffer(Varicode::Normal, 989, false));
}

// The boundary is inclusive: Normal keeps 15 s and drops 16 s, Slow keeps 30 s and drops 31 s.
TEST(ReceivedActivity, AcceptedFramesAreForgottenOnceOlderThanTheirPeriod)
{
    QDateTime const now(QDate(2026, 12, 12), QTime(12, 1), Qt::UTC);
    ReceivedActivity activity;
    activity.frameDupeCache.insert({Varicode::Normal, "NORMAL-15S"}, now.addSecs(-15));
    activity.frameDupeCache.insert({Varicode::Normal, "NORMAL-16S"}, now.addSecs(-16));
    activity.frameDupeCache.insert({Varicode::Slow, "SLOW-30S"}, now.addSecs(-30));
    activity.frameDupeCache.insert({Varicode::Slow, "SLOW-31S"}, now.addSecs(-31));
    activity.frameDupeCache.insert({Varicode::Ultra, "ULTRA-4.9S"}, now.addMSecs(-4900));
    activity.pruneFrameDupeCache(now);
    QStringList kept;
    for (auto const& key : activity.frameDupeCache.keys())
        kept << key.frame;
    kept.sort();
    EXPECT_EQ(kept, (QStringList{"NORMAL-15S", "SLOW-30S", "ULTRA-4.9S"}));
}

TEST(ReceivedActivity, AMessageToTheOwnStationIsFoundAtItsLowestOffset)
{
    ReceivedActivity activity;
    auto& buffers = activity.messageBuffer;
    buffers[900].cmd.to = "Q1ME"; // its directed frame has not arrived: no time
    buffers[1200].cmd.to = "Q1OTHER";
    buffers[1200].cmd.utc = QDateTime{QDate{2026, 12, 12}, QTime{12, 0}, Qt::UTC};
    int offset = -1;
    // The 900 buffer has no time and 1200 is for another call, so neither counts and offset is
    // left at -1.
    EXPECT_FALSE(activity.hasExistingMessageBufferToMe("Q1ME", &offset));
    EXPECT_EQ(offset, -1);

    buffers[1500].cmd.to = "Q1ME";
    buffers[1500].cmd.utc = buffers[1200].cmd.utc;
    buffers[1400].cmd.to = "Q1ME";
    buffers[1400].cmd.utc = buffers[1200].cmd.utc;
    // The suffix after the slash is ignored when matching, and of 1400 and 1500 the lower offset
    // is reported. The offset pointer may be omitted.
    EXPECT_TRUE(activity.hasExistingMessageBufferToMe("Q1ME/P", &offset));
    EXPECT_EQ(offset, 1400);
    EXPECT_TRUE(activity.hasExistingMessageBufferToMe("Q1ME"));
}

} // namespace
