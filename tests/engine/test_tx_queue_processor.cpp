// Taking automatic messages from the queue into the compose box, against a
// pinned clock, a station model, a frame queue and a sequencer of their own and
// a recording compose box.

#include "engine/TxQueueProcessor.h"

#include "engine/ReceivedActivity.h"
#include "engine/StationState.h"
#include "engine/TxFrameQueue.h"
#include "engine/TxSequencer.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/PinnedClock.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A station with its transmit queue and the processor over it, on an offset of
// 1200 Hz with automatic replies on. The journal records each offset the
// processor moves to and each press of send, with the compose text then.
class QueueStation
{
public:
    QueueStation()
    {
        processor.setCompose({[this] { return !compose.isEmpty(); },
                              [this](QString const& text) { compose = text; },
                              [this] { return maySend; }});
        QObject::connect(&processor, &TxQueueProcessor::offsetMoved,
                         [this] { journal << QString{"offset %1"}.arg(model.audioOffset()); });
        QObject::connect(&model, &StationState::switchChanged,
                         [this](StationState::Switch which, bool on) {
                             if (which == StationState::Switch::Send && on)
                                 journal << "send " + compose;
                         });
        model.setSendingQuery([this] { return processor.isMessageQueuedForTransmit(); });
        model.setAudioOffset(1200);
        model.setOn(StationState::Switch::AutoReply, true);
    }

    // What the end of a message leaves: an empty compose box, send released.
    void messageGone()
    {
        compose.clear();
        model.setOn(StationState::Switch::Send, false);
    }

    // A transmission (the tune tone) started now, on a rig that reported
    // online, and is over.
    void transmitted()
    {
        Transceiver::TransceiverState rig;
        rig.online = true;
        model.followRig(rig);
        sequencer.setTuning(true);
        sequencer.tick(driftedCurrentMSecsSinceEpoch(), {});
        sequencer.setTuning(false);
        model.setTransmitting(false);
    }

    StationConfiguration configuration;
    StationState& model = configuration.context().station();
    TxFrameQueue frames{configuration.context()};
    TxSequencer sequencer{configuration.context(), frames, 0};
    TxMessageQueue queue;
    ReceivedActivity activity;
    TxQueueProcessor processor{configuration.context(), queue, frames, sequencer, activity};
    QString compose;
    // The send button's checks pass.
    bool maySend = true;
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
        station.queue.enqueueMessage(priority, text, offset, std::move(callback), std::move(onAir));
    }

    // Queues an automatic answer 2 ms after the last entry.
    void enqueueAnswer(int priority, QString const& text, TxMessageQueue::Callback callback = {},
                       TxMessageQueue::Callback onAir = {})
    {
        clock.advance(2);
        station.queue.enqueueAnswer(priority, text, -1, std::move(callback), std::move(onAir));
    }

    // Takes every entry, each sent and gone before the next is taken.
    QStringList drain()
    {
        QStringList taken;
        while (!station.queue.isEmpty()) {
            station.processor.processTxQueue();
            taken << station.compose;
            station.messageGone();
        }
        return taken;
    }

    PinnedClock clock{utcAt(12, 0, 0)};
    QueueStation station;
    TxMessageQueue& queue = station.queue;
    TxQueueProcessor& processor = station.processor;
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

// A multi-frame message to (own callsign) `to` whose directed frame arrived
// at 1500 Hz.
void messageArriving(QueueStation& s, QString const& to)
{
    auto& buffer = s.activity.messageBuffer[1500];
    buffer.cmd.from = "Q1AAA";
    buffer.cmd.to = to;
    buffer.cmd.cmd = " MSG";
    buffer.cmd.utc = driftedCurrentDateTimeUtc();
}

// Nothing is taken while the station is busy, the operator has text in the
// compose box or the station is receiving what it cannot hear while it sends,
// not even a relayed message.
TEST_F(QueueProcessing, WaitsForAFreeStation)
{
    struct Case
    {
        char const* what;
        std::function<void(QueueStation&)> busy;
    };
    for (auto const& c : {
             Case{"compose text", [](QueueStation& s) { s.compose = "TYPING"; }},
             Case{"frames queued",
                  [](QueueStation& s) { s.frames.appendMessage("CQ CQ", false, {}, nullptr); }},
             Case{"frames counted",
                  [](QueueStation& s) {
                      s.frames.appendMessage("CQ CQ", false, {}, nullptr);
                      while (!s.frames.frames().isEmpty())
                          s.frames.popMessageFrame();
                  }},
             Case{"transmitting", [](QueueStation& s) { s.model.setTransmitting(true); }},
             Case{"no offset", [](QueueStation& s) { s.model.setAudioOffset(0); }},
             Case{"decoder run", [](QueueStation& s) { s.activity.decoding = true; }},
             Case{"message to the station", [](QueueStation& s) { messageArriving(s, "W9XYZ"); }},
         }) {
        SCOPED_TRACE(c.what);
        QueueStation busy;
        busy.queue.enqueueMessage(1000, "RELAY", -1, {});
        c.busy(busy);
        busy.processor.processTxQueue();
        EXPECT_EQ(busy.queue.size(), 1u);
        EXPECT_TRUE(busy.journal.isEmpty());
    }
    QueueStation unwired;
    unwired.processor.setCompose({});
    unwired.queue.enqueueMessage(1000, "RELAY", -1, {});
    unwired.processor.processTxQueue();
    EXPECT_EQ(unwired.queue.size(), 1u) << "taken before the compose box was set";

    // A message to another station is no reason to wait.
    messageArriving(station, "Q1BBB");
    enqueue(1000, "RELAY");
    processor.processTxQueue();
    EXPECT_TRUE(queue.isEmpty());
}

// A message taken from the queue can still be caught by what the station
// starts to receive before it is keyed: its frames are held while a message
// to the station arrives, and while a decoder run is under way as long as the
// frame would still go out whole, for as long as it is on its way. The
// operator's own messages, and one the queue only put into the compose box
// for them, are theirs to send.
TEST_F(QueueProcessing, AMessageTakenIsHeldWhereItIsKeyed)
{
    struct Case
    {
        char const* what;
        std::function<void(QueueStation&)> receiving;
        bool heldWhole;
        bool heldLate;
    };
    for (auto const& c : {
             Case{"nothing", [](QueueStation&) {}, false, false},
             Case{"decoder run", [](QueueStation& s) { s.activity.decoding = true; }, true, false},
             Case{"message to the station", [](QueueStation& s) { messageArriving(s, "W9XYZ"); },
                  true, true},
             Case{"message to another station",
                  [](QueueStation& s) { messageArriving(s, "Q1BBB"); }, false, false},
         }) {
        SCOPED_TRACE(c.what);
        QueueStation s;
        s.queue.enqueueMessage(100, "REPLY", -1, {});
        s.processor.processTxQueue();
        ASSERT_EQ(s.compose, "REPLY");
        // The frames the send button built.
        s.frames.appendMessage("REPLY", false, {}, nullptr);
        c.receiving(s);
        EXPECT_EQ(s.processor.holdsKeying(true), c.heldWhole);
        EXPECT_EQ(s.processor.holdsKeying(false), c.heldLate);
    }

    auto const receiving = [this] { messageArriving(station, "W9XYZ"); };
    enqueue(100, "SENT");
    processor.processTxQueue();
    station.frames.appendMessage("SENT", false, {}, nullptr);
    receiving();
    ASSERT_TRUE(processor.holdsKeying(true));
    processor.messageSent();
    EXPECT_FALSE(processor.holdsKeying(true));

    station.activity.messageBuffer.clear();
    station.frames.resetMessageTransmitQueue();
    station.messageGone();
    enqueue(100, "STOPPED");
    processor.processTxQueue();
    station.frames.appendMessage("STOPPED", false, {}, nullptr);
    processor.messageAbandoned();
    receiving();
    EXPECT_FALSE(processor.holdsKeying(true));

    // The operator's message.
    station.frames.appendMessage("TYPED", false, {}, nullptr);
    EXPECT_FALSE(processor.holdsKeying(true));

    // Left in the compose box with automatic replies off, then sent by the
    // operator.
    station.activity.messageBuffer.clear();
    station.frames.resetMessageTransmitQueue();
    station.messageGone();
    station.model.setOn(StationState::Switch::AutoReply, false);
    enqueue(100, "LEFT");
    processor.processTxQueue();
    ASSERT_EQ(station.compose, "LEFT");
    station.frames.appendMessage("LEFT", false, {}, nullptr);
    receiving();
    EXPECT_FALSE(processor.holdsKeying(true));
}

// A text waits while the queue holds it and, once taken and sent on, until it
// has gone out in full or its message ended in any way.
TEST_F(QueueProcessing, WhatIsStillWaiting)
{
    enqueue(11, "W9XYZ: HEARTBEAT FN42");
    EXPECT_TRUE(processor.isWaiting("W9XYZ: HEARTBEAT FN42"));
    EXPECT_FALSE(processor.isWaiting("W9XYZ: HEARTBEAT EN52"));
    processor.processTxQueue();
    ASSERT_TRUE(queue.isEmpty());
    station.frames.appendMessage("W9XYZ: HEARTBEAT FN42", false, {}, nullptr);
    EXPECT_TRUE(processor.isWaiting("W9XYZ: HEARTBEAT FN42"));
    processor.messageSent();
    EXPECT_FALSE(processor.isWaiting("W9XYZ: HEARTBEAT FN42"));

    // A message whose frames are gone, though nobody said so, waits no more.
    station.frames.resetMessageTransmitQueue();
    station.messageGone();
    enqueue(11, "W9XYZ: HEARTBEAT FN42");
    processor.processTxQueue();
    station.frames.appendMessage("W9XYZ: HEARTBEAT FN42", false, {}, nullptr);
    station.frames.resetMessageTransmitQueue();
    EXPECT_FALSE(processor.isWaiting("W9XYZ: HEARTBEAT FN42"));
}

// An entry that would be sent waits in the queue while the send button's checks
// would refuse it (and so lose it); one that only goes into the compose box for
// the operator is taken as before.
TEST_F(QueueProcessing, WaitsWhileASendWouldBeRefused)
{
    station.maySend = false;
    enqueue(11, "Q1AAA HEARTBEAT SNR -07");
    enqueue(100, "REPLY");
    processor.processTxQueue();
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_TRUE(station.compose.isEmpty());

    station.model.setOn(StationState::Switch::AutoReply, false);
    processor.processTxQueue();
    EXPECT_EQ(station.compose, "REPLY") << "left for the operator";
    EXPECT_EQ(queue.size(), 1u) << "the heartbeat acknowledgement waits";
    EXPECT_TRUE(station.journal.isEmpty());

    station.messageGone();
    station.maySend = true;
    processor.processTxQueue();
    EXPECT_EQ(station.journal.value(station.journal.size() - 1), "send Q1AAA HEARTBEAT SNR -07");
    EXPECT_TRUE(queue.isEmpty());
}

// Entries of priority 10 or lower wait 31 s after the last transmission started.
TEST_F(QueueProcessing, LowPriorityWaitsAfterATransmission)
{
    enqueue(10, "LOW");
    processor.processTxQueue();
    EXPECT_TRUE(queue.isEmpty()) << "none started in the last 31 s";
    station.messageGone();

    station.transmitted();
    enqueue(10, "LOW");
    clock.advance(30999 - 2);
    processor.processTxQueue();
    EXPECT_EQ(queue.size(), 1u);
    clock.advance(1);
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
        station.model.setOn(StationState::Switch::AutoReply, c.autoreply);
        bool called = false;
        enqueue(c.priority, c.text, 900, [&] { called = true; });
        processor.processTxQueue();
        EXPECT_EQ(station.compose, c.text);
        QStringList const keyed{"offset 900", "send " + c.text};
        EXPECT_EQ(station.journal, c.keyed ? keyed : QStringList{});
        // The callback runs either way.
        EXPECT_TRUE(called);
        station.messageGone();
        processor.restoreOffset();
    }
}

// An entry with offset -1 goes out on the offset current when it is taken;
// the offset it left is kept to return to, a second message does not
// overwrite it, and once the message has ended the station returns to it.
TEST_F(QueueProcessing, Offsets)
{
    enqueue(1000, "FIRST", 700);
    enqueue(1000, "SECOND", -1);
    station.model.setAudioOffset(1500);
    processor.processTxQueue();
    EXPECT_EQ(station.journal, (QStringList{"offset 1500", "send SECOND"}));
    station.messageGone();
    processor.processTxQueue();
    EXPECT_EQ(station.model.audioOffset(), 700);

    station.journal.clear();
    processor.restoreOffset();
    processor.restoreOffset();
    EXPECT_EQ(station.journal, QStringList{"offset 1500"});
    EXPECT_EQ(station.model.audioOffset(), 1500);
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

    station.messageGone();
    enqueue(100, "STOPPED", -1, {}, onAir);
    processor.processTxQueue();
    processor.messageAbandoned();
    processor.messageSent();
    EXPECT_EQ(delivered, 1);

    station.messageGone();
    station.model.setOn(StationState::Switch::AutoReply, false);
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

// After a long refusal an automatic answer that has waited its lifetime is
// dropped with a notice, hooks unrun, once it reaches the top, and the entry
// below it goes in the same pass; a younger answer, and what an operator or an
// API client asked for however old, are sent.
TEST_F(QueueProcessing, AnAnswerPastItsLifetimeIsDroppedAtTheTop)
{
    LoggedMessages log{"mainwindow.velox"};
    QSignalSpy expired{&processor, &TxQueueProcessor::answerExpired};
    int hooks = 0;
    auto const hook = [&] { ++hooks; };
    station.maySend = false;
    enqueue(100, "W9XYZ: Q1BBB MSG HELLO");
    enqueueAnswer(100, "Q1AAA SNR -07", hook, hook);
    clock.advance(200'000);
    enqueueAnswer(11, "Q2CCC HEARTBEAT SNR -10");
    // The SNR report waited its lifetime to the millisecond.
    clock.advance(TxMessageQueue::answerLifetimeSeconds * 1000 - 200'000 - 2);
    processor.processTxQueue();
    EXPECT_EQ(queue.size(), 3u) << "the youngest, on top, waits for the refusal to end";

    station.maySend = true;
    processor.processTxQueue();
    EXPECT_EQ(station.journal.value(station.journal.size() - 1), "send Q2CCC HEARTBEAT SNR -10");
    EXPECT_TRUE(expired.isEmpty());
    station.messageGone();
    station.journal.clear();
    processor.processTxQueue();
    ASSERT_EQ(expired.size(), 1);
    EXPECT_EQ(expired.front().at(0).toString(), "Q1AAA SNR -07");
    EXPECT_EQ(expired.front().at(1).toLongLong(), TxMessageQueue::answerLifetimeSeconds);
    ASSERT_EQ(log.warnings.size(), 1);
    EXPECT_TRUE(log.warnings.front().contains("Q1AAA SNR -07"));
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(station.journal.filter("send"), QStringList{"send W9XYZ: Q1BBB MSG HELLO"});
    EXPECT_TRUE(queue.isEmpty());

    // Nor does a stale answer wait on top for a refusal or a busy compose box
    // to end, taking room in the queue: it would never be sent.
    station.messageGone();
    station.maySend = false;
    station.compose = "TYPING";
    enqueueAnswer(100, "Q1AAA SNR -07");
    clock.advance(TxMessageQueue::answerLifetimeSeconds * 1000);
    processor.processTxQueue();
    EXPECT_EQ(expired.size(), 2);
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(QueueProcessing, QueuedForTransmit)
{
    EXPECT_FALSE(processor.isMessageQueuedForTransmit());
    station.frames.appendMessage("CQ CQ", false, {}, nullptr);
    EXPECT_TRUE(processor.isMessageQueuedForTransmit());
    station.frames.resetMessageTransmitQueue();
    station.model.setTransmitting(true);
    EXPECT_TRUE(processor.isMessageQueuedForTransmit());
}

} // namespace
