// One air, seen from the station in the middle (W9XYZ): a multi-frame message
// arrives over several periods while other stations' heartbeats and queries
// arrive too. The station's receive intake, message assembly, command
// processing and transmit queue run as the window runs them, once a second on
// a pinned clock, and each decoder run is replayed as the events it reports.
// The station cannot hear while it sends: nothing automatic may be keyed over a
// message to it, and what waited goes out once the message has ended.

#include "codec/Varicode.h"
#include "engine/DecodeIntake.h"
#include "engine/MessageAssembler.h"
#include "engine/TxFrameQueue.h"
#include "engine/TxQueueProcessor.h"
#include "engine/TxSequencer.h"
#include "tests/engine/CommandStation.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

constexpr int myOffset = 1200;
constexpr int messageOffset = 1500;

class IncomingMessage : public ::testing::Test
{
protected:
    IncomingMessage()
    {
        station.host.bufferToMe = [this](int* offset) {
            return station.activity.hasExistingMessageBufferToMe(station.model().callsign(),
                                                                 offset);
        };
        queueProcessor.setCompose({[this] { return !compose.isEmpty(); },
                                   [this](QString const& text) { compose = text; },
                                   {}});
        QObject::connect(&station.model(), &StationState::switchChanged,
                         [this](StationState::Switch which, bool on) {
                             if (which == StationState::Switch::Send && on)
                                 keyed << Keyed{clock.now - start, compose};
                         });
        station.model().setAudioOffset(myOffset);
    }

    struct Keyed
    {
        qint64 ms; // after 12:00:00
        QString text;
    };

    // The frames `from` sends for a typed line to `to`.
    static Varicode::FrameList framesOf(QString const& from, QString const& to, QString const& text)
    {
        return Varicode::buildMessageFrames(from, "EM73", to, text, false, false, Varicode::Normal);
    }

    // The clock goes on to `ms` after 12:00:00; the window's pass runs on every
    // whole second on the way, the last one included.
    void at(qint64 ms)
    {
        for (qint64 second = (clock.now - start) / 1000 + 1; second * 1000 <= ms; ++second) {
            clock.now = start + second * 1000;
            pass();
        }
        clock.now = start + ms;
    }

    // The once-a-second pass: messages closed, commands processed, the queue
    // tried. A message keyed goes out at once and is gone.
    void pass()
    {
        assembler.processBufferedActivity();
        station.processor.processCommandActivity();
        queueProcessor.processTxQueue();
        if (station.model().isOn(StationState::Switch::Send)) {
            compose.clear();
            station.model().setOn(StationState::Switch::Send, false);
        }
    }

    // The decode scheduler hands a run to the decoder, as the window counts it.
    void runStarts()
    {
        station.activity.decoding = true;
        intake.setDecoderRun(DriftingDateTimeSingleton::currentDateTimeUtc(), 7078000);
        intake.processDecodeEvent(
            VELOX::Event::DecodeStarted{Varicode::submodeBit(Varicode::Normal)});
    }
    void runEnds()
    {
        intake.processDecodeEvent(VELOX::Event::DecodeFinished{0});
        station.activity.decoding = false;
    }
    void hear(std::pair<QString, int> const& frame, float hz)
    {
        intake.processDecodeEvent(VELOX::Event::Decoded{
            120000, -10, 0.2f, hz, frame.first.toStdString(), frame.second, 1.f, Varicode::Normal});
    }

    // The heartbeat the station's own heartbeat loop queues.
    void ownHeartbeat()
    {
        station.queue.enqueueMessage(11, "W9XYZ: HEARTBEAT FN42", myOffset, {});
        queueProcessor.processTxQueue();
    }

    // K1ABC sends `to` a message one frame a period from 12:00:00 on. Each
    // period's run reports its frame half a second after the period ends;
    // the first run reports Q1CCC's heartbeat and Q1DDD's query first, and the
    // window's pass at 12:00:16 comes between them and the message's first
    // frame. Q1EEE's heartbeat comes with the second frame, the station's own
    // heartbeat is queued at 12:00:20. Returns when the last frame was
    // reported (ms after 12:00:00).
    qint64 messageArrives(QString const& to)
    {
        auto const message =
            framesOf("K1ABC", to, "MSG THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG");
        EXPECT_GE(message.size(), 3);
        qint64 end = 0;
        for (int i = 0; i < message.size(); ++i) {
            qint64 const run = (i + 1) * 15000 + 500;
            at(run);
            runStarts();
            if (i == 0) {
                at(run + 100);
                hear(framesOf("Q1CCC", "", "@HB HEARTBEAT EM73").first(), 800);
                at(run + 200);
                hear(framesOf("Q1DDD", "W9XYZ", "SNR?").first(), 1900);
            }
            if (i == 1)
                hear(framesOf("Q1EEE", "", "@HB HEARTBEAT FN20").first(), 700);
            at(run + 800);
            hear(message.at(i), messageOffset);
            end = run + 1000;
            at(end);
            runEnds();
            if (i == 0) {
                at(20000);
                ownHeartbeat();
            }
        }
        return end;
    }

    PinnedClock clock{utcAt(12, 0, 0)};
    qint64 const start = clock.now;
    CommandStation station;
    DecodeIntake intake{station.activity, station.configuration.context()};
    MessageAssembler assembler{station.activity};
    TxFrameQueue frames{station.configuration.context()};
    TxSequencer sequencer{station.configuration.context(), frames, Varicode::Normal};
    TxQueueProcessor queueProcessor{station.configuration.context(), station.queue, frames,
                                    sequencer, station.activity};
    QString compose;
    QList<Keyed> keyed;
};

TEST_F(IncomingMessage, NothingAutomaticIsKeyedUntilAMessageToTheStationHasEnded)
{
    qint64 const end = messageArrives("W9XYZ");
    at(end + 10000);

    // The message is in; its acknowledgement goes out with everything that
    // waited for it: the heartbeat acknowledgement and the reply to the query
    // that arrived just before the message's first frame, and the own
    // heartbeat. The heartbeat heard while the message arrived is not
    // acknowledged at all.
    EXPECT_EQ(station.host.newMessages, QStringList{"K1ABC"});
    QStringList texts;
    for (auto const& k : keyed) {
        EXPECT_GT(k.ms, end) << k.text.toStdString() << " keyed while the message arrived";
        texts << k.text;
    }
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"K1ABC ACK", "Q1CCC HEARTBEAT SNR -10", "Q1DDD SNR -10",
                                  "W9XYZ: HEARTBEAT FN42"}));
    ASSERT_FALSE(keyed.isEmpty());
    EXPECT_EQ(keyed.first().ms, (end / 1000 + 1) * 1000) << "the first pass after the message";
}

TEST_F(IncomingMessage, AMessageToAnotherStationHoldsOnlyTheDecoderRun)
{
    qint64 const end = messageArrives("Q1BBB");
    at(end + 10000);

    // What was queued during the first run goes out at the pass after it;
    // the own heartbeat at once. Heartbeats heard while any message is being
    // received are not acknowledged.
    QStringList texts;
    for (auto const& k : keyed)
        texts << QString{"%1 %2"}.arg(k.ms).arg(k.text);
    ASSERT_EQ(keyed.size(), 3) << texts.join('|').toStdString();
    EXPECT_EQ(keyed.at(0).ms, 17000);
    EXPECT_EQ(keyed.at(1).ms, 18000);
    EXPECT_EQ(keyed.at(2).ms, 20000);
    EXPECT_EQ(keyed.at(2).text, "W9XYZ: HEARTBEAT FN42");
}

} // namespace
