/*
 * Checks processBufferedActivity, which closes the per-offset buffers in ReceivedActivity's
 * messageBuffer and moves each finished message onto rxCommandQueue. A buffer holds a directed
 * frame (cmd), when one was heard, and the data frames that followed at the same audio offset. The
 * fixture builds these buffers directly, stamped relative to the pinned clock, runs the assembler
 * once and then inspects the queue and what is still buffered. A buffer closes when its last frame
 * has arrived or after a quiet spell, and is dropped unread once it is too old.
 */
#include "codec/Varicode.h"
#include "engine/MessageAssembler.h"
#include "engine/ReceivedActivity.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class MessageAssemblerTest : public ::testing::Test
{
protected:
    // Opens a buffer at `offset` with a directed frame `cmd` received `secondsAgo`.
    void open(int offset, QString const& cmd, int secondsAgo = 0)
    {
        // Fills only the cmd slot; buffers are keyed by audio offset, so the frames of one message
        // must share it.
        CommandDetail command;
        command.from = "K1ABC";
        command.to = "N0CALL";
        command.cmd = cmd;
        command.offset = offset;
        command.bits = Varicode::FirstFrame;
        command.utc = driftedCurrentDateTimeUtc().addSecs(-secondsAgo);
        activity.messageBuffer[offset].cmd = command;
    }

    void data(int offset, QString const& text, bool last, int secondsAgo = 0)
    {
        ActivityDetail frame;
        frame.offset = offset;
        frame.text = text;
        // Only the last data frame carries LastFrame; the others carry no flag bits.
        frame.bits = last ? Varicode::LastFrame : 0;
        frame.isBuffered = true;
        frame.utcTimestamp = driftedCurrentDateTimeUtc().addSecs(-secondsAgo);
        activity.messageBuffer[offset].msgs.append(frame);
    }

    QStringList queuedTexts() const
    {
        QStringList texts;
        for (auto const& command : activity.rxCommandQueue)
            texts << command.text;
        return texts;
    }

    PinnedClock clock{utcAt(12, 0, 0)};
    ReceivedActivity activity;
    MessageAssembler assembler{activity};
};

TEST_F(MessageAssemblerTest, DataFramesAreJoinedAsTheyCameWithoutTrailingBlanks)
{
    open(1500, " GRID");
    data(1500, "HELLO ", false);
    data(1500, "WORLD  ", true);
    // Texts are joined as they are, with no blank added, and only the end is trimmed: 'HELLO ' and
    // 'WORLD  ' give 'HELLO WORLD'.
    assembler.processBufferedActivity();
    ASSERT_EQ(activity.rxCommandQueue.size(), 1);
    auto const& command = activity.rxCommandQueue.first();
    EXPECT_EQ(command.text, "HELLO WORLD");
    EXPECT_EQ(command.from, "K1ABC");
    EXPECT_EQ(command.cmd, " GRID");
    EXPECT_TRUE(command.isBuffered);
    // The queued command carries both flags, FirstFrame from the directed frame and LastFrame from
    // the data.
    EXPECT_EQ(command.bits, Varicode::FirstFrame | Varicode::LastFrame);
    EXPECT_TRUE(activity.messageBuffer.isEmpty());
}

TEST_F(MessageAssemblerTest, AChecksummedMessageIsTakenOnlyWhenItsChecksumFits)
{
    QString const message = "MEET YOU AT NOON";
    QString const checksum = Varicode::checksum16(message);
    // For a MSG command the last word must be the checksum16 of the text before it; a match queues
    // the text without the checksum, anything else queues nothing.
    struct Case
    {
        QString joined;
        QStringList queued;
    } const cases[] = {
        {message + ' ' + checksum, {message}},
        {"  " + message + ' ' + checksum, {message}}, // leading blanks do not count
        {"MEET YOU AT NOOM " + checksum, {}},         // one letter changed
        {message + ' ' + "AAA", {}},
        {message, {}}, // no checksum at all
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.joined.toStdString());
        activity.rxCommandQueue.clear();
        open(1500, " MSG");
        data(1500, c.joined, true);
        assembler.processBufferedActivity();
        EXPECT_EQ(queuedTexts(), c.queued);
        // The buffer is removed whether its message was taken or rejected.
        EXPECT_TRUE(activity.messageBuffer.isEmpty());
    }
}

TEST_F(MessageAssemblerTest, AQuietMessageIsClosedAfterOneMinuteAndDroppedAfterNinetySeconds)
{
    // From 61 to 90 s of quiet the partial text is queued; past 90 s the buffer is dropped
    // unqueued, even when its last frame has arrived.
    struct Case
    {
        int secondsAgo;
        bool last;
        QStringList queued;
        bool stillOpen;
    } const cases[] = {
        {60, false, {}, true}, // still arriving
        {61, false, {"PARTIAL"}, false}, {90, false, {"PARTIAL"}, false},
        {91, false, {}, false}, // expired unread
        {91, true, {}, false},  // even when it was complete
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        activity.rxCommandQueue.clear();
        activity.messageBuffer.clear();
        // The directed frame is stamped 30 s before the data, so these cases show that the data
        // frame's age decides: at 60 s the buffer stays open although its directed frame is 90 s
        // old.
        open(1500, " GRID", c.secondsAgo + 30);
        data(1500, "PARTIAL", c.last, c.secondsAgo);
        assembler.processBufferedActivity();
        EXPECT_EQ(queuedTexts(), c.queued);
        EXPECT_EQ(activity.messageBuffer.contains(1500), c.stillOpen);
    }
}

TEST_F(MessageAssemblerTest, ADirectedFrameWithoutDataWaitsUntilItExpires)
{
    // With no data the directed frame's own age counts: at 90 s the buffer stays, and one second
    // later it is dropped with nothing queued.
    open(1500, " MSG", 90);
    assembler.processBufferedActivity();
    EXPECT_TRUE(activity.messageBuffer.contains(1500));
    clock.advance(1000);
    assembler.processBufferedActivity();
    EXPECT_TRUE(activity.messageBuffer.isEmpty());
    EXPECT_TRUE(activity.rxCommandQueue.isEmpty());
}

TEST_F(MessageAssemblerTest, DataWithoutItsDirectedFrameIsQueuedAddressedToNobody)
{
    // No directed frame was opened at 1500, so the message carries empty from, to and cmd.
    data(1500, "ORPHAN TEXT", true);
    assembler.processBufferedActivity();
    ASSERT_EQ(activity.rxCommandQueue.size(), 1);
    auto const& command = activity.rxCommandQueue.first();
    EXPECT_EQ(command.text, "ORPHAN TEXT");
    EXPECT_EQ(command.from, "");
    EXPECT_EQ(command.to, "");
    EXPECT_EQ(command.cmd, "");
}

TEST_F(MessageAssemblerTest, ClosingOneBufferLeavesTheOthers)
{
    open(800, " GRID");
    data(800, "FIRST", true);
    open(1500, " GRID");
    data(1500, "STILL COMING", false);
    open(2200, " GRID");
    data(2200, "THIRD", true);
    // Each buffer is judged on its own within one pass.
    assembler.processBufferedActivity();
    EXPECT_EQ(queuedTexts(), (QStringList{"FIRST", "THIRD"}));
    EXPECT_EQ(activity.messageBuffer.keys(), QList<int>{1500});
    // The buffer still open keeps its one frame untouched.
    EXPECT_EQ(activity.messageBuffer.value(1500).msgs.size(), 1);
}

} // namespace
