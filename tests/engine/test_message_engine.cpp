// The message engine as one object: built over a context with its stores where
// it is told, its clock's tick reaching the engine's own parts, and a clean
// teardown under a parent.

#include "engine/MessageEngine.h"

#include "engine/Inbox.h"
#include "modem/DecodeData.h"
#include "tests/engine/CommandStation.h"
#include "tests/support/PinnedClock.h"

#include <QFileInfo>
#include <QMutex>
#include <QPointer>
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
                                             [this](QString const& text) { compose = text; }});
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
