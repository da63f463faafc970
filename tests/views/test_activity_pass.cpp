/*
 * Checks ActivityPass, which works directly on a ReceivedActivity's band lists, message buffers
 * and queues. After each call the test inspects those containers. processIdleActivity appends an
 * end marker to an offset that has gone quiet, copying the last frame's values and sending the
 * marker to the activity queue. processCompoundActivity waits for compound frames to replace a
 * buffered command's "<....>" placeholders, then moves the finished command to the command queue
 * and drops the buffer. The skip paths are checked through the captured log lines.
 */
#include "views/ActivityPass.h"

#include "codec/Varicode.h"
#include "engine/ReceivedActivity.h"

#include "tests/support/LoggedMessages.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The marker text is passed in by each call, so a test can switch to another marker ("##" below).
QString const marker = QStringLiteral("……");

// Every field the marker frame inherits is given a distinct value (dial, SNR, time drift, submode,
// bits). This lets the idle test check that each one is copied from the last frame.
ActivityDetail frame(int offset, QDateTime const& utc, QString const& text = "Q1AAA: HELLO ",
                     int bits = 0)
{
    ActivityDetail detail;
    detail.offset = offset;
    detail.dial = 14078000;
    detail.text = text;
    detail.utcTimestamp = utc;
    detail.snr = -7;
    detail.tdrift = 0.25f;
    detail.submode = Varicode::Normal;
    detail.bits = bits;
    return detail;
}

TEST(IdleActivity, AnOffsetSilentForOneAndAHalfPeriodsEndsWithOneMarker)
{
    ReceivedActivity activity;
    auto const heard = utcAt(12, 0, 0);
    activity.addBandActivity(frame(1000, heard));

    ActivityPass pass{activity};
    // 22 s after a Normal frame the offset is not yet idle: no marker and nothing queued.
    pass.processIdleActivity(heard.addSecs(22), marker);
    EXPECT_EQ(activity.bandActivity[1000].size(), 1);
    EXPECT_TRUE(activity.rxActivityQueue.isEmpty());

    // At 23 s the threshold is passed. Exactly one marker frame is appended and queued, and no
    // message buffer is created for the offset.
    pass.processIdleActivity(heard.addSecs(23), marker);
    ASSERT_EQ(activity.bandActivity[1000].size(), 2);
    auto const end = activity.bandActivity[1000].last();
    EXPECT_EQ(end.text, marker);
    EXPECT_EQ(end.utcTimestamp, heard) << "the last frame's time, not now";
    EXPECT_EQ(end.offset, 1000);
    EXPECT_EQ(end.dial, 14078000u);
    EXPECT_EQ(end.snr, -7);
    EXPECT_EQ(end.tdrift, 0.25f);
    EXPECT_EQ(end.bits, 0);
    ASSERT_EQ(activity.rxActivityQueue.size(), 1);
    EXPECT_EQ(activity.rxActivityQueue.first().text, marker);
    EXPECT_TRUE(activity.messageBuffer.isEmpty());

    // The offset already ends in this marker, so a later pass adds nothing, however long the
    // silence.
    pass.processIdleActivity(heard.addSecs(60), marker);
    EXPECT_EQ(activity.bandActivity[1000].size(), 2);
    EXPECT_EQ(activity.rxActivityQueue.size(), 1);

    // A new marker text makes the offset eligible once more.
    pass.processIdleActivity(heard.addSecs(61), "##");
    // After one "##" marker, a second pass with the same text again adds nothing.
    EXPECT_EQ(activity.bandActivity[1000].size(), 3);
    pass.processIdleActivity(heard.addSecs(62), "##");
    EXPECT_EQ(activity.bandActivity[1000].size(), 3);
}

TEST(IdleActivity, OffsetsThatNeedNoMarkerAreLeftAlone)
{
    ReceivedActivity activity;
    auto const heard = utcAt(12, 0, 0);
    // Four offsets that each get no marker at 44 s: one whose frame carries the LastFrame bit, an
    // empty list, a Slow frame still inside its longer wait, and submode 3, which names no
    // submode.
    activity.addBandActivity(frame(1000, heard, "Q1AAA: HELLO ", Varicode::LastFrame));
    activity.bandActivity[1200]; // an empty list
    auto slow = frame(1400, heard);
    slow.submode = Varicode::Slow; // 45 s
    activity.addBandActivity(slow);
    auto unknown = frame(1600, heard);
    unknown.submode = 3;
    activity.addBandActivity(unknown);

    // A temporary pass is enough, because all its effects land in the activity it was built over.
    ActivityPass{activity}.processIdleActivity(heard.addSecs(44), marker);
    EXPECT_EQ(activity.bandActivity[1000].size(), 1);
    EXPECT_TRUE(activity.bandActivity[1200].isEmpty());
    EXPECT_EQ(activity.bandActivity[1400].size(), 1);
    EXPECT_EQ(activity.bandActivity[1600].size(), 1);
    EXPECT_TRUE(activity.rxActivityQueue.isEmpty());
}

TEST(IdleActivity, TheMarkerGoesToTheOpenMessageFoundNearby)
{
    ReceivedActivity activity;
    auto const heard = utcAt(12, 0, 0);
    activity.addBandActivity(frame(1000, heard));
    activity.addBandActivity(frame(2000, heard));
    // Neither offset 1000 nor offset 2000 has its own buffer at 1000. The buffer at 995 is close
    // enough to take the marker for the offset 1000, and 2000 has an exact match.
    activity.messageBuffer[995].cmd.cmd = " MSG";
    activity.messageBuffer[2000].cmd.cmd = " MSG";

    ActivityPass{activity}.processIdleActivity(heard.addSecs(30), marker);
    // No empty message appears at 1000: it would count as a message being
    // received and hold back heartbeat acknowledgements.
    EXPECT_EQ(activity.messageBuffer.keys(), (QList<int>{995, 2000}));
    ASSERT_EQ(activity.messageBuffer[995].msgs.size(), 1);
    EXPECT_EQ(activity.messageBuffer[995].msgs.first().text, marker);
    ASSERT_EQ(activity.messageBuffer[2000].msgs.size(), 1);
    // One queue entry per offset that received a marker.
    EXPECT_EQ(activity.rxActivityQueue.size(), 2);
}

// Only the fields the compound pass reads are set: call, locator, time and frame bits.
CallDetail compoundFrame(QString const& call, QString const& grid, QDateTime const& utc, int bits)
{
    CallDetail detail;
    detail.call = call;
    detail.grid = grid;
    detail.utcTimestamp = utc;
    detail.bits = bits;
    return detail;
}

TEST(CompoundActivity, BothPlaceholdersWaitForTwoCompoundFrames)
{
    // The log capture lets the test assert the pass's reasons for skipping a buffer.
    LoggedMessages log{"mainwindow.velox", true};
    ReceivedActivity activity;
    auto& buffer = activity.messageBuffer[1000];
    buffer.cmd.from = "<....>";
    buffer.cmd.to = "<....>";
    buffer.cmd.cmd = " SNR?";
    buffer.cmd.utc = utcAt(12, 0, 30);
    buffer.cmd.bits = Varicode::FirstFrame;
    buffer.compound.append(
        compoundFrame("Q1AAA/P", "FN42", utcAt(12, 0, 15), Varicode::FirstFrame));

    ActivityPass pass{activity};
    // With both placeholders and one compound frame, the buffer is left untouched and the skip is
    // logged.
    pass.processCompoundActivity();
    EXPECT_TRUE(log.all.contains("-> buffer needs two compound, but has less...skip"));
    EXPECT_EQ(activity.messageBuffer[1000].cmd.from, "<....>");

    activity.messageBuffer[1000].compound.append(
        compoundFrame("Q1ME/M", "JO62", utcAt(12, 0, 45), Varicode::LastFrame));
    activity.messageBuffer[1000].msgs.append(frame(1000, utcAt(12, 0, 5)));
    // The second compound frame carries LastFrame. The first compound frame fills "from" and the
    // locator, the second fills "to", and the bits come from the last frame. The time is the
    // earliest of the three sources: data 12:00:05, compound 12:00:15, command 12:00:30.
    pass.processCompoundActivity();
    ASSERT_EQ(activity.rxCommandQueue.size(), 1);
    auto const cmd = activity.rxCommandQueue.first();
    EXPECT_EQ(cmd.from, "Q1AAA/P");
    EXPECT_EQ(cmd.grid, "FN42") << "the sender's locator";
    EXPECT_EQ(cmd.to, "Q1ME/M");
    EXPECT_TRUE(cmd.isCompound);
    EXPECT_EQ(cmd.bits, Varicode::LastFrame);
    EXPECT_EQ(cmd.utc, utcAt(12, 0, 5)) << "the earliest of command, compound and data frames";
    EXPECT_TRUE(activity.messageBuffer.isEmpty());
}

TEST(CompoundActivity, APlaceholderFilledBeforeTheLastFrameWaits)
{
    LoggedMessages log{"mainwindow.velox", true};
    ReceivedActivity activity;
    auto& buffer = activity.messageBuffer[1000];
    buffer.cmd.from = "Q1AAA";
    buffer.cmd.to = "<....>";
    buffer.cmd.utc = utcAt(12, 0, 30);
    // Only "to" is a placeholder. A FirstFrame compound frame fills it but is not yet last, so
    // nothing is dispatched.
    buffer.compound.append(compoundFrame("Q1ME/M", "JO62", utcAt(12, 0, 45), Varicode::FirstFrame));
    // Bits 8 carry none of the frame bits. This buffer is skipped as invalid even though it has a
    // compound frame.
    activity.messageBuffer[2000].cmd.bits = 8; // none of the frame bits
    activity.messageBuffer[2000].compound.append(compoundFrame("Q1AAB/P", "", utcAt(12, 0, 0), 0));

    ActivityPass pass{activity};
    pass.processCompoundActivity();
    EXPECT_EQ(
        log.all,
        (QStringList{"-> grouping buffer for freq 1000", "-> still not last message...skip",
                     "-> grouping buffer for freq 2000", "-> buffer.cmd bits is invalid...skip"}));
    EXPECT_EQ(activity.messageBuffer[1000].cmd.to, "Q1ME/M");
    // Filling the addressee does not copy that frame's locator, and the command time stays
    // 12:00:30.
    EXPECT_EQ(activity.messageBuffer[1000].cmd.grid, "") << "the addressee's locator is not taken";
    EXPECT_EQ(activity.messageBuffer[1000].cmd.utc, utcAt(12, 0, 30));
    EXPECT_TRUE(activity.rxCommandQueue.isEmpty());

    log.all.clear();
    // The first pass used up the compound list. Now the buffer is skipped as empty, and the "to"
    // already filled is kept.
    pass.processCompoundActivity();
    EXPECT_TRUE(log.all.contains("-> buffer.compound is empty...skip"));
    EXPECT_EQ(activity.messageBuffer[1000].cmd.to, "Q1ME/M");
}

} // namespace
