// Taking automatic messages from the queue into the compose box, against a
// pinned clock and a recording stand-in for the window.

#include "engine/TxQueueProcessor.h"

#include "tests/support/LoggedMessages.h"
#include "tests/support/PinnedClock.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

class RecordingStation : public TxQueueProcessor::Station
{
public:
    int audioOffset() const override { return offset; }
    bool frameQueueHoldsFrames() const override { return framesQueued; }
    bool composeHasText() const override { return !compose.isEmpty(); }
    bool transmitting() const override { return onAir; }
    int txFrameCount() const override { return frameCount; }
    QDateTime lastTxStartTime() const override { return lastTxStart; }
    bool autoreplyOn() const override { return autoreply; }
    void addMessageText(QString const& text, bool clear, bool selectFirstPlaceholder) override
    {
        EXPECT_TRUE(clear);
        EXPECT_FALSE(selectFirstPlaceholder);
        compose = text;
    }
    void changeFreq(int hz) override
    {
        journal << QString{"offset %1"}.arg(hz);
        offset = hz;
    }
    void toggleTx(bool on) override
    {
        EXPECT_TRUE(on);
        journal << "send " + compose;
    }

    int offset = 1200;
    bool framesQueued = false;
    QString compose;
    bool onAir = false;
    int frameCount = 0;
    QDateTime lastTxStart = utcAt(11, 0, 0);
    bool autoreply = true;
    QStringList journal;
};

class QueueProcessing : public ::testing::Test
{
protected:
    // Queues entries 2 ms apart.
    void enqueue(int priority, QString const& text, int offset = -1,
                 TxMessageQueue::Callback callback = {}, TxMessageQueue::Callback onAir = {})
    {
        clock.advance(2);
        queue.enqueueMessage(priority, text, offset, std::move(callback), std::move(onAir));
    }

    // Takes every entry, each sent and gone before the next is taken.
    QStringList drain()
    {
        QStringList taken;
        while (!queue.isEmpty()) {
            processor.processTxQueue();
            taken << station.compose;
            station.compose.clear();
        }
        return taken;
    }

    PinnedClock clock{utcAt(12, 0, 0)};
    TxMessageQueue queue;
    RecordingStation station;
    TxQueueProcessor processor{queue, station};
};

TEST_F(QueueProcessing, OrderOfLeaving)
{
    // Two acknowledgements a few milliseconds apart: newest first.
    enqueue(11, "A1 HEARTBEAT SNR -07");
    enqueue(11, "A2 HEARTBEAT SNR -07");
    EXPECT_EQ(drain(), (QStringList{"A2 HEARTBEAT SNR -07", "A1 HEARTBEAT SNR -07"}));

    // A reply after a heartbeat leaves first, and so does a heartbeat after a reply.
    enqueue(11, "HB");
    enqueue(100, "REPLY");
    EXPECT_EQ(drain(), (QStringList{"REPLY", "HB"}));
    enqueue(100, "REPLY");
    enqueue(11, "HB");
    EXPECT_EQ(drain(), (QStringList{"HB", "REPLY"}));

    // Four mixed entries: the walk down lets priority count.
    enqueue(1000, "T1");
    enqueue(1000, "T2");
    enqueue(100, "T3");
    enqueue(1000, "T4");
    EXPECT_EQ(drain(), (QStringList{"T4", "T2", "T1", "T3"}));
    enqueue(100, "U1");
    enqueue(100, "U2");
    enqueue(11, "U3");
    enqueue(1000, "U4");
    EXPECT_EQ(drain(), (QStringList{"U4", "U2", "U1", "U3"}));

    // Queued in the same millisecond: the highest priority first.
    queue.enqueueMessage(11, "LOW", -1, {});
    queue.enqueueMessage(1000, "HIGH", -1, {});
    queue.enqueueMessage(100, "MID", -1, {});
    EXPECT_EQ(drain(), (QStringList{"HIGH", "MID", "LOW"}));
}

// Nothing is taken while the station is busy or the operator has text in the
// compose box, not even a relayed message.
TEST_F(QueueProcessing, WaitsForAFreeStation)
{
    enqueue(1000, "RELAY");
    struct Case
    {
        char const* what;
        std::function<void(RecordingStation&)> busy;
    };
    for (auto const& c : {
             Case{"compose text", [](RecordingStation& s) { s.compose = "TYPING"; }},
             Case{"frames queued", [](RecordingStation& s) { s.framesQueued = true; }},
             Case{"transmitting", [](RecordingStation& s) { s.onAir = true; }},
             Case{"frames counted", [](RecordingStation& s) { s.frameCount = 2; }},
             Case{"no offset", [](RecordingStation& s) { s.offset = 0; }},
         }) {
        SCOPED_TRACE(c.what);
        RecordingStation busy;
        c.busy(busy);
        TxQueueProcessor blocked{queue, busy};
        blocked.processTxQueue();
        EXPECT_EQ(queue.size(), 1u);
        EXPECT_TRUE(busy.journal.isEmpty());
    }
    processor.processTxQueue();
    EXPECT_TRUE(queue.isEmpty());
}

// Entries of priority 10 or lower wait 31 s after the last transmission started.
TEST_F(QueueProcessing, LowPriorityWaitsAfterATransmission)
{
    enqueue(10, "LOW");
    station.lastTxStart = driftedCurrentDateTimeUtc().addMSecs(-30999);
    processor.processTxQueue();
    EXPECT_EQ(queue.size(), 1u);
    station.lastTxStart = driftedCurrentDateTimeUtc().addMSecs(-31000);
    processor.processTxQueue();
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(QueueProcessing, WhatIsKeyed)
{
    struct Case
    {
        int priority;
        QString text;
        bool autoreply;
        bool keyed;
    };
    for (auto const& c : {
             Case{100, "Q1AAA: W9XYZ SNR -07", true, true},
             Case{100, "Q1AAA: W9XYZ SNR -07", false, false},
             Case{1000, "Q1AAA: W9XYZ MSG HI", false, true},
             // A heartbeat without a grid ends in "HEARTBEAT" without a blank.
             Case{11, "W9XYZ: @HB HEARTBEAT", false, false},
             Case{11, "W9XYZ: @HB HEARTBEAT", true, true},
             Case{11, "W9XYZ: Q1AAA HEARTBEAT SNR -07", false, true},
             Case{11, "W9XYZ: @HB HB FN42", false, true},
             Case{100, "W9XYZ: Q1AAA ACK ", false, true},
         }) {
        SCOPED_TRACE(c.text.toStdString());
        station.journal.clear();
        station.autoreply = c.autoreply;
        bool called = false;
        enqueue(c.priority, c.text, 900, [&] { called = true; });
        processor.processTxQueue();
        EXPECT_EQ(station.compose, c.text);
        QStringList const keyed{"offset 900", "send " + c.text};
        EXPECT_EQ(station.journal, c.keyed ? keyed : QStringList{});
        // The callback runs either way.
        EXPECT_TRUE(called);
        station.compose.clear();
        station.offset = 1200;
    }
}

// An entry with offset -1 goes out on the offset current when it is taken;
// the offset it left is kept to return to, and a second message does not
// overwrite it.
TEST_F(QueueProcessing, Offsets)
{
    enqueue(1000, "FIRST", 700);
    enqueue(1000, "SECOND", -1);
    station.offset = 1500;
    processor.processTxQueue();
    EXPECT_EQ(station.journal, (QStringList{"offset 1500", "send SECOND"}));
    EXPECT_EQ(processor.previousFreqOffset(), 1500);
    station.compose.clear();
    processor.processTxQueue();
    EXPECT_EQ(station.offset, 700);
    EXPECT_EQ(processor.previousFreqOffset(), 1500);
}

// A stored message counts as delivered only once its message has gone out on
// the air: not when it leaves the queue, not when it is stopped, not when it
// is only placed in the compose box.
TEST_F(QueueProcessing, DeliveryOnlyOnceOnTheAir)
{
    int delivered = 0;
    auto const onAir = [&] { ++delivered; };

    enqueue(100, "REPLY", -1, {}, onAir);
    processor.processTxQueue();
    EXPECT_EQ(delivered, 0);
    processor.messageSent();
    EXPECT_EQ(delivered, 1);
    processor.messageSent();
    EXPECT_EQ(delivered, 1);

    station.compose.clear();
    enqueue(100, "STOPPED", -1, {}, onAir);
    processor.processTxQueue();
    processor.messageAbandoned();
    processor.messageSent();
    EXPECT_EQ(delivered, 1);

    station.compose.clear();
    station.autoreply = false;
    enqueue(100, "UNSENT", -1, {}, onAir);
    processor.processTxQueue();
    EXPECT_EQ(station.compose, "UNSENT");
    processor.messageSent();
    EXPECT_EQ(delivered, 1);
}

// An entry with an offset of 0 Hz or below of its own is taken off with a
// notice instead of holding back the queue for good.
TEST_F(QueueProcessing, UnsendableOffsetIsDropped)
{
    LoggedMessages log{"mainwindow.velox"};
    QSignalSpy dropped{&processor, &TxQueueProcessor::messageDropped};
    enqueue(100, "BELOW");
    enqueue(1000, "ZERO", 0);
    processor.processTxQueue();
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.front().at(0).toString(), "ZERO");
    EXPECT_EQ(station.compose, "BELOW");
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(log.warnings.size(), 1);
}

TEST_F(QueueProcessing, QueuedForTransmit)
{
    EXPECT_FALSE(processor.isMessageQueuedForTransmit());
    station.frameCount = 1;
    EXPECT_TRUE(processor.isMessageQueuedForTransmit());
    station.frameCount = 0;
    station.onAir = true;
    EXPECT_TRUE(processor.isMessageQueuedForTransmit());
}

} // namespace
