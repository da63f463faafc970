// The message engine as one object: built over a context with its stores where
// it is told, its clock's tick reaching the engine's own parts, and a clean
// teardown under a parent.

#include "engine/MessageEngine.h"

#include "engine/ComposeBox.h"
#include "engine/Inbox.h"
#include "modem/DecodeData.h"
#include "tests/engine/CommandStation.h"
#include "tests/support/PinnedClock.h"

#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A station (W9XYZ, Normal periods of 15 s, automatic replies on) around one
// engine, whose compose box is a string.
class EngineStation : public ::testing::Test
{
protected:
    EngineStation()
    {
        station.context().station().setOn(StationState::Switch::AutoReply, true);
        engine->txQueueProcessor.setCompose({[this] { return !compose.isEmpty(); },
                                             [this](QString const& text) { compose = text; },
                                             {}});
    }

    void tickAt(int second)
    {
        pinned.set(utcAt(12, 0, second));
        engine->stationClock.tick();
    }

    PinnedClock pinned{utcAt(12, 0, 0)};
    QTemporaryDir stores;
    StationConfiguration station{CommandStation::withConfirmationOff({})};
    FakeCommandHost host;
    QMap<QString, CallDetail> calls;
    QMutex blockMutex;
    QObject parent;
    std::unique_ptr<MessageEngine> engine = std::make_unique<MessageEngine>(
        station.context(),
        MessageEngine::Inputs{dec_data, blockMutex, stores.filePath("inbox.db3"),
                              stores.filePath("hb.db3"), host, calls},
        &parent);
    QString compose;
};

TEST_F(EngineStation, ACommandReceivedIsAnsweredThroughTheEnginesOwnQueueAndHost)
{
    engine->receivedActivity.rxCommandQueue << directed("Q1AAA", "W9XYZ", " SNR?");
    tickAt(15);
    EXPECT_TRUE(engine->receivedActivity.rxCommandQueue.isEmpty());
    EXPECT_EQ(host.shown.size(), 1);
    EXPECT_EQ(compose, "Q1AAA SNR -07");
    EXPECT_TRUE(engine->txMessageQueue.isEmpty());
}

TEST_F(EngineStation, KeepsAMessageInTheInboxAtTheGivenPath)
{
    engine->receivedActivity.rxCommandQueue << directed("Q1AAA", "W9XYZ", " MSG", "HELLO THERE");
    tickAt(15);
    EXPECT_EQ(compose, "Q1AAA ACK");
    Inbox inbox{stores.filePath("inbox.db3")};
    ASSERT_TRUE(inbox.open());
    EXPECT_EQ(inbox.values("UNREAD", "$", "%", 0, 10).size(), 1);
}

TEST_F(EngineStation, AFrameShownStopsTheEnginesCqLoop)
{
    engine->cqLoop.onModeChange(Varicode::Normal);
    engine->cqLoop.onTxLoopPeriodChangeStart(60'000);
    ASSERT_TRUE(engine->cqLoop.isActive());
    ActivityDetail frame;
    frame.text = "Q1AAA: W9XYZ HELLO";
    frame.offset = station.context().station().audioOffset();
    frame.utcTimestamp = utcAt(12, 0, 14);
    engine->receivedActivity.rxActivityQueue << frame;
    tickAt(15);
    EXPECT_FALSE(engine->cqLoop.isActive());
}

// The compose box as a string the station's engine and the test share.
class StringBox : public ComposeBox
{
public:
    explicit StringBox(QString& text) : text_{text} {}
    QString text() const override { return text_.toUpper(); }
    int charsSent() const override { return sent_; }
    void setCharsSent(int n) override { sent_ = n; }
    bool isDirty() const override { return text_ != framed_; }
    void clearDirty() override { framed_ = text_; }
    void setReadOnly(bool) override {}
    void replaceUnsentText(QString const& text, bool) override { text_ = text_.left(sent_) + text; }

private:
    QString& text_;
    QString framed_;
    int sent_ = 0;
};

// The engine on the air: the window's part of the transmit road as it wires
// it (the send switch frames the compose box and starts the sequencer, the end
// of a message is reported to the queue's dispatch and empties the box) and a
// rig that is online. The journal records each keying, with its time, and each
// message that went out in full. A message to the station arrives at 1500 Hz
// as the decode intake files its directed frame.
class EngineOnTheAir : public EngineStation
{
protected:
    EngineOnTheAir()
    {
        auto box = std::make_unique<StringBox>(compose);
        auto* const reset = box.get();
        engine->frameQueue.setComposeBox(std::move(box), [] { return TxFrameQueue::Inputs{}; });
        QObject::connect(&model, &StationState::switchChanged,
                         [this](StationState::Switch which, bool on) {
                             if (which == StationState::Switch::Send && on &&
                                 engine->frameQueue.prepareNextMessageFrame())
                                 engine->txSequencer.startTx();
                         });
        auto* const sequencer = &engine->txSequencer;
        QObject::connect(sequencer, &TxSequencer::networkMessage,
                         [this](QString const& type, QString const& value) {
                             if (type == "RIG.PTT" && value == "on")
                                 journal << "keyed " + now().toString("mm:ss.z");
                         });
        QObject::connect(sequencer, &TxSequencer::messageFinished, [this] {
            journal << "sent " + compose.trimmed();
            engine->txQueueProcessor.messageSent();
        });
        QObject::connect(sequencer, &TxSequencer::messageReset, [this, reset] {
            engine->txQueueProcessor.messageAbandoned();
            engine->frameQueue.resetMessageTransmitQueue();
            compose.clear();
            reset->setCharsSent(0);
            model.setOn(StationState::Switch::Send, false);
        });
        Transceiver::TransceiverState rig;
        rig.online = true;
        model.followRig(rig);
    }

    static QDateTime now() { return driftedCurrentDateTimeUtc(); }

    // The clock's ticks, every 100 ms, up to 12:<minute>:<second>.<ms>.
    void runUntil(int minute, int second, int ms = 0)
    {
        QDateTime const end = utcAt(12, minute, second, ms);
        while (now() < end) {
            pinned.advance(100);
            engine->stationClock.tick();
        }
    }

    void messageToTheStationArrives()
    {
        auto& buffer = engine->receivedActivity.messageBuffer[1500];
        buffer.cmd.from = "Q1AAA";
        buffer.cmd.to = "W9XYZ";
        buffer.cmd.cmd = " MSG";
        buffer.cmd.utc = now();
    }
    // Its last frame came and the assembly closed it.
    void messageToTheStationEnded() { engine->receivedActivity.messageBuffer.clear(); }

    StationState& model = station.context().station();
    QStringList journal;
};

// A reply taken from the queue in the middle of a period would go out at the
// next lead-in; the directed frame of a message to the station, decoded before
// then, holds it until that message has ended, and it goes at the lead-in
// after. Nothing else of it changes.
TEST_F(EngineOnTheAir, AMessageTakenWaitsForOneArrivingToTheStation)
{
    runUntil(0, 5);
    engine->txMessageQueue.enqueueMessage(100, "Q1AAA SNR -07", -1, {});
    engine->txQueueProcessor.processTxQueue();
    ASSERT_TRUE(engine->txMessageQueue.isEmpty());
    runUntil(0, 13, 500);
    messageToTheStationArrives();
    runUntil(0, 43, 500);
    EXPECT_TRUE(journal.isEmpty()) << journal.join(", ").toStdString();
    messageToTheStationEnded();
    runUntil(1, 0);
    EXPECT_EQ(journal, (QStringList{"keyed 00:44.8", "sent W9XYZ: Q1AAA SNR -07"}));
}

// Heartbeats due while the station waits for a message arriving to it make
// one heartbeat, whether the first waits in the queue or was taken before the
// message began.
TEST_F(EngineOnTheAir, HeartbeatsDueWhileOneWaitsMakeOne)
{
    // As the frame queue shows it sent.
    QString const heartbeat = "W9XYZ: @HB HEARTBEAT FN42";
    messageToTheStationArrives();
    runUntil(0, 2);
    EXPECT_TRUE(engine->sendHeartbeat(800));
    runUntil(0, 20);
    EXPECT_FALSE(engine->sendHeartbeat(800));
    EXPECT_EQ(engine->txMessageQueue.size(), 1u);
    messageToTheStationEnded();
    runUntil(1, 30);
    EXPECT_EQ(journal, (QStringList{"keyed 00:29.8", "sent " + heartbeat}));
    EXPECT_TRUE(engine->txMessageQueue.isEmpty());

    journal.clear();
    runUntil(1, 35);
    EXPECT_TRUE(engine->sendHeartbeat(800));
    EXPECT_TRUE(engine->txMessageQueue.isEmpty()) << "taken at once";
    runUntil(1, 43, 500);
    messageToTheStationArrives();
    runUntil(1, 50);
    EXPECT_FALSE(engine->sendHeartbeat(800));
    EXPECT_TRUE(engine->txMessageQueue.isEmpty());
    runUntil(2, 10);
    messageToTheStationEnded();
    runUntil(3, 0);
    EXPECT_EQ(journal, (QStringList{"keyed 02:14.8", "sent " + heartbeat}));
}

// The intake's end of a decoder run ends the run for decode scheduling and
// forgets the frames seen longer ago than their period, so that they are
// taken again.
TEST_F(EngineStation, TheEndOfADecoderRunReachesTheSchedulerAndTheFramesSeen)
{
    auto& seen = engine->receivedActivity.frameDupeCache;
    seen.insert({Varicode::Normal, "OLDFRAME"}, utcAt(11, 59, 30));
    seen.insert({Varicode::Normal, "NEWFRAME"}, utcAt(12, 0, 0));
    QSignalSpy ended{&engine->decodeScheduler, &DecodeScheduler::busyChanged};
    emit engine->decodeIntake.decodeFinished();
    ASSERT_EQ(ended.size(), 1);
    EXPECT_FALSE(ended.front().at(0).toBool());
    EXPECT_EQ(seen.keys(), QList<FrameKey>{(FrameKey{Varicode::Normal, "NEWFRAME"})});
}

// While sending is refused for a long time (the transmitter off), what the
// station answered by itself goes stale in the queue and is dropped; once
// sending is allowed again only what was asked for goes out.
TEST_F(EngineOnTheAir, AfterALongRefusalNoStaleAnswerGoesOut)
{
    bool maySend = false;
    engine->txQueueProcessor.setCompose({[this] { return !compose.isEmpty(); },
                                         [this](QString const& text) { compose = text; },
                                         [&] { return maySend; }});
    QStringList expired;
    QObject::connect(&engine->txQueueProcessor, &TxQueueProcessor::answerExpired,
                     [&](QString const& text) { expired << text; });
    runUntil(0, 5);
    // As an API client asks for it.
    engine->txMessageQueue.enqueueMessage(100, "Q3CCC HELLO", -1, {});
    runUntil(0, 14, 900);
    engine->receivedActivity.rxCommandQueue << directed("Q1AAA", "W9XYZ", " SNR?");
    runUntil(0, 30);
    EXPECT_EQ(engine->txMessageQueue.size(), 2u);

    pinned.set(utcAt(12, 15, 0));
    runUntil(15, 14, 900);
    EXPECT_TRUE(expired.isEmpty());
    runUntil(15, 16);
    EXPECT_EQ(expired, QStringList{"Q1AAA SNR -07"});
    EXPECT_TRUE(journal.isEmpty()) << journal.join(", ").toStdString();
    maySend = true;
    runUntil(15, 45);
    auto const sent = journal.filter("sent ");
    ASSERT_EQ(sent.size(), 1) << journal.join(", ").toStdString();
    EXPECT_TRUE(sent.front().contains("Q3CCC")) << sent.front().toStdString();
    EXPECT_TRUE(engine->txMessageQueue.isEmpty());
}

TEST_F(EngineStation, IsItsParentsChildWithTheClockUnderItAndGoesCleanly)
{
    EXPECT_EQ(parent.findChild<StationClock*>(), &engine->stationClock);
    QPointer<MessageEngine> const watched{engine.get()};
    engine->stationClock.start();
    engine.reset();
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(parent.children().isEmpty());
}

} // namespace
