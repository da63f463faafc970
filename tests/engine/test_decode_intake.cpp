/*
 * Drives DecodeIntake with frames built by Varicode and checks what it writes into a shared
 * ReceivedActivity and which signals it emits. The fixture pins the clock at 12:00:14, starts one
 * decoder run on a fixed dial and appends every emitted signal to a list. Each test feeds Decoded
 * events, and sometimes sync, start or finish events, through processDecodeEvent, then reads the
 * activity's queues, message buffer, band activity and duplicate cache. The tests cover duplicate
 * dropping, all.txt and Norvik forwarding, band tracking, command queuing, multi-frame and
 * compound buffering, drift estimation and waterfall marks.
 */
#include "codec/Varicode.h"
#include "engine/DecodeIntake.h"
#include "engine/ReceivedActivity.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The frames a station sends for one typed line: (frame text, frame bits).
Varicode::FrameList framesOf(QString const& sender, QString const& to, QString const& text,
                             int submode = Varicode::Normal)
{
    // Every sender gets grid FN42 and no extra flags, so compound and heartbeat records below
    // carry " FN42" or "FN42".
    return Varicode::buildMessageFrames(sender, "FN42", to, text, false, false, submode);
}

// One frame as the decoder reports it for the period that began at 12:00:00.
VELOX::Event::Variant decoded(std::pair<QString, int> const& frame, float hz,
                              int submode = Varicode::Normal, float dt = 0.2f, float quality = 1.f)
{
    // Period stamp 120000 and SNR -10 are fixed. The frame's bits travel with its text, and
    // quality is passed through to decide low confidence.
    return VELOX::Event::Decoded{120000,       -10,     dt,     hz, frame.first.toStdString(),
                                 frame.second, quality, submode};
}

class DecodeIntakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&intake, &DecodeIntake::allTxtLine,
                         [this](QString const& line) { allTxt << line; });
        QObject::connect(&intake, &DecodeIntake::notificationRaised,
                         [this](QString const& key) { notifications << key; });
        QObject::connect(&intake, &DecodeIntake::callHeard,
                         [this](CallDetail const& call, bool spot) {
                             // No frame in these tests is expected to be reported as a spot.
                             EXPECT_FALSE(spot);
                             heard << call;
                         });
        QObject::connect(
            &intake, &DecodeIntake::heardGraphEdge,
            [this](QString const& from, QString const& to) { edges << from + ">" + to; });
        QObject::connect(&intake, &DecodeIntake::driftEstimated, [this](qint64 ms) { drift = ms; });
        QObject::connect(&intake, &DecodeIntake::decodeFinished, [this] { ++finished; });
        // Each record made of a frame carries this run's dial, 14078000 Hz, as the activity test
        // checks.
        intake.setDecoderRun(DriftingDateTimeSingleton::currentDateTimeUtc(), 14078000);
    }

    void receive(Varicode::FrameList const& frames, float hz, int submode = Varicode::Normal)
    {
        // Every frame of a message is decoded at the same offset and submode, one event each, in
        // order.
        for (auto const& frame : frames)
            intake.processDecodeEvent(decoded(frame, hz, submode));
    }

    QStringList queuedCommands() const
    {
        QStringList commands;
        // Each queued command is flattened into one pipe-separated string so a whole queue
        // compares in a single check.
        for (auto const& c : activity.rxCommandQueue)
            commands << QString("%1|%2|%3|%4|%5").arg(c.from, c.to, c.cmd, c.grid, c.text);
        return commands;
    }

    // Pinned 14 s into the period stamped 120000. Records take this instant as their UTC time, not
    // the period start.
    PinnedClock clock{utcAt(12, 0, 14)};
    // With this switch on, the intake emits decodeForwarded; the quiet configuration later shows
    // it silent without it.
    StationConfiguration configuration{{{"NorvikProtocolEnabled", true}}};
    ReceivedActivity activity;
    // Writes into activity, which the tests inspect and reset directly.
    DecodeIntake intake{activity, configuration.context()};

    QStringList allTxt;
    QStringList notifications;
    QList<CallDetail> heard;
    QStringList edges;
    std::optional<qint64> drift;
    int finished = 0;
};

TEST_F(DecodeIntakeTest, AFrameRepeatedWithinHalfItsPeriodIsDropped)
{
    struct Case
    {
        int submode;
        int secondsLater;
        bool duplicate;
    } const cases[] = {
        {Varicode::Normal, 7, true},
        {Varicode::Normal, 8, false},
        {Varicode::Slow, 14, true},
        {Varicode::Slow, 15, false},
    };
    // The same first frame is sent in every case, so only its submode and timing decide whether it
    // is a duplicate.
    auto const frame = framesOf("K1ABC", "", "HELLO WORLD").first();
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.submode) + " after " + std::to_string(c.secondsLater));
        // Resetting the activity also clears its duplicate cache, so every case starts with no
        // frame seen.
        activity = {};
        allTxt.clear();
        intake.processDecodeEvent(decoded(frame, 1500, c.submode));
        // The middle copy arrives half a second before the third, so the third comes exactly
        // secondsLater after the first. The middle copy is dropped in every case, which is why at
        // most two are accepted.
        clock.advance(c.secondsLater * 1000 - 500);
        // A copy in between does not refresh the time of the first.
        intake.processDecodeEvent(decoded(frame, 1500, c.submode));
        clock.advance(500);
        intake.processDecodeEvent(decoded(frame, 1500, c.submode));
        // The cases bracket the cut-off: 7 s against 8 s for Normal, 14 s against 15 s for Slow.
        int const accepted = c.duplicate ? 1 : 2;
        EXPECT_EQ(allTxt.size(), accepted);
        EXPECT_EQ(activity.rxActivityQueue.size(), accepted);
        EXPECT_EQ(activity.bandActivity.value(1500).size(), accepted);
        // Moves a minute on so the next case's frames lie well away from this case's.
        clock.advance(60 * 1000);
    }
    // The same frame in another submode is another frame.
    activity = {};
    intake.processDecodeEvent(decoded(frame, 1500, Varicode::Normal));
    intake.processDecodeEvent(decoded(frame, 1500, Varicode::Fast));
    // The cache keys on the submode too, so one frame in two submodes makes two entries.
    EXPECT_EQ(activity.frameDupeCache.size(), 2);
    EXPECT_EQ(activity.rxActivityQueue.size(), 2);
}

TEST_F(DecodeIntakeTest, EachNewFrameGoesToAllTxtAndToNorvikLoggers)
{
    struct Forwarded
    {
        bool isNew;
        QTime time;
        int snr;
        float dt;
        unsigned hz;
        QString mode;
        QString text;
        bool lowConfidence;
    };
    QList<Forwarded> forwarded;
    QObject::connect(&intake, &DecodeIntake::decodeForwarded,
                     [&](bool isNew, QTime const& time, int snr, float dt, unsigned hz,
                         QString const& mode, QString const& text, bool lowConfidence) {
                         forwarded.append({isNew, time, snr, dt, hz, mode, text, lowConfidence});
                     });
    auto const frame = framesOf("K1ABC", "", "HELLO WORLD").first();
    // The offset 1503.7 Hz is written as 1503 in both all.txt and the forwarded record.
    intake.processDecodeEvent(decoded(frame, 1503.7f));
    // Bits 0 and quality 0.1 make this copy low-confidence. It also counts as new here because its
    // submode differs.
    intake.processDecodeEvent(decoded({frame.first, 0}, 2000.f, Varicode::Fast, 0.2f, 0.1f));
    // The submode letter differs (A for Normal, B for Fast), and the column before the text shows
    // each frame's bits: 3 for the first copy, 0 for the second.
    EXPECT_EQ(allTxt,
              (QStringList{
                  "2026-12-12 12:00:00-10  0.2 1503 A  uUsnkWV+++++         3    HELLO WORLD",
                  "2026-12-12 12:00:00-10  0.2 2000 B  uUsnkWV+++++         0    HELLO WORLD",
              }));
    ASSERT_EQ(forwarded.size(), 2);
    EXPECT_TRUE(forwarded[0].isNew);
    EXPECT_EQ(forwarded[0].time, QTime(12, 0, 0));
    EXPECT_EQ(forwarded[0].snr, -10);
    EXPECT_FLOAT_EQ(forwarded[0].dt, 0.2f);
    EXPECT_EQ(forwarded[0].hz, 1503u);
    // A Normal frame is forwarded with mode "VELOX".
    EXPECT_EQ(forwarded[0].mode, "VELOX");
    EXPECT_EQ(forwarded[0].text, "HELLO WORLD");
    EXPECT_FALSE(forwarded[0].lowConfidence);
    EXPECT_TRUE(forwarded[1].lowConfidence);

    StationConfiguration quiet;
    ReceivedActivity elsewhere;
    // A separate activity and a configuration without the Norvik switch, so nothing is shared with
    // the fixture's intake.
    DecodeIntake withoutNorvik(elsewhere, quiet.context());
    bool sent = false;
    QObject::connect(&withoutNorvik, &DecodeIntake::decodeForwarded, [&] { sent = true; });
    withoutNorvik.processDecodeEvent(decoded(frame, 1500));
    EXPECT_FALSE(sent);
}

TEST_F(DecodeIntakeTest, BandActivityFollowsASignalWithinTheReceiveThreshold)
{
    // The first frame opens a band-activity entry keyed by its offset, 1497.
    receive({framesOf("K1ABC", "", "AT 1497").first()}, 1497);
    // 14 Hz from 1497 is too far, so this frame opens its own entry.
    receive({framesOf("K1ABC", "", "AT 1511").first()}, 1511);
    // 6 Hz from 1497 joins that entry rather than 1511's, and the entry is re-keyed to the newest
    // offset, 1503.
    receive({framesOf("K1ABC", "", "AT 1503").first()}, 1503);
    EXPECT_EQ(activity.bandActivity.keys(), (QList<int>{1503, 1511}));
    QStringList texts;
    for (auto const& frame : activity.bandActivity.value(1503))
        texts << frame.text;
    EXPECT_EQ(texts, (QStringList{"AT 1497", "AT 1503"}));

    // Eleven frames at one offset: the entry keeps the ten newest, so FRAME 0 falls out.
    for (int i = 0; i < 11; ++i)
        receive({framesOf("K1ABC", "", QString("FRAME %1").arg(i)).first()}, 2500);
    auto const& frames = activity.bandActivity.value(2500);
    ASSERT_EQ(frames.size(), 10);
    EXPECT_EQ(frames.first().text, "FRAME 1");
    EXPECT_EQ(frames.last().text, "FRAME 10");
    // The activity queue is not trimmed: 3 earlier frames plus 11 make 14.
    EXPECT_EQ(activity.rxActivityQueue.size(), 14);
}

TEST_F(DecodeIntakeTest, ActivityRecordsCarryTheFrameAndTheRun)
{
    receive(framesOf("K1ABC", "W9XYZ", "SNR?"), 1503.9f);
    ASSERT_EQ(activity.rxActivityQueue.size(), 1);
    auto const& frame = activity.rxActivityQueue.first();
    EXPECT_TRUE(frame.isDirected);
    EXPECT_FALSE(frame.isCompound);
    EXPECT_FALSE(frame.isBuffered);
    EXPECT_EQ(frame.bits, Varicode::FirstFrame | Varicode::LastFrame);
    EXPECT_EQ(frame.dial, 14078000u);
    // The offset 1503.9 Hz is truncated to 1503.
    EXPECT_EQ(frame.offset, 1503);
    // The record's text is the frame's decoded text, with the sender, a colon and a trailing
    // space.
    EXPECT_EQ(frame.text, "K1ABC: W9XYZ SNR? ");
    EXPECT_EQ(frame.utcTimestamp, utcAt(12, 0, 14));
    EXPECT_EQ(frame.snr, -10);
    EXPECT_FLOAT_EQ(frame.tdrift, 0.2f);
    // Normal is submode 0 here.
    EXPECT_EQ(frame.submode, 0);
    EXPECT_FALSE(frame.shouldDisplay);
}

TEST_F(DecodeIntakeTest, HeartbeatsCqsAndCompleteCommandsAreQueued)
{
    receive(framesOf("K1ABC", "", "@HB HEARTBEAT FN42"), 1000);
    receive(framesOf("VE3ABC", "", "CQ CQ CQ FN42"), 1200);
    receive(framesOf("K1ABC", "W9XYZ", "SNR?"), 1400);
    // Heartbeats are queued to "@HB", CQs to "@ALLCALL" with their full text, and the directed
    // single-frame SNR? with no grid or text.
    EXPECT_EQ(queuedCommands(),
              (QStringList{"K1ABC|@HB| HEARTBEAT|FN42|",
                           "VE3ABC|@ALLCALL| CQ|FN42|VE3ABC: @ALLCALL CQ CQ CQ FN42 ",
                           "K1ABC|W9XYZ| SNR?||"}));
    // Only the heartbeat and the CQ raise notifications, in arrival order.
    EXPECT_EQ(notifications, (QStringList{"hb", "cq"}));
    auto const& snr = activity.rxCommandQueue.last();
    EXPECT_EQ(snr.utc, utcAt(12, 0, 14));
    EXPECT_EQ(snr.dial, 14078000u);
    EXPECT_EQ(snr.offset, 1400);
    // 3 is FirstFrame | LastFrame, the bits of a message sent as a single frame.
    EXPECT_EQ(snr.bits, 3);
    EXPECT_EQ(snr.extra, "");
    EXPECT_TRUE(activity.messageBuffer.isEmpty());
    // A complete directed command goes straight to the queue without a callHeard signal.
    EXPECT_TRUE(heard.isEmpty());
}

// The band table reaches the 3 cm band: a dial past 2^31 Hz (13 cm and up)
// is carried whole by every record made of a frame.
TEST_F(DecodeIntakeTest, EveryRecordCarriesTheRunsDialWhole)
{
    // The dials straddle 2^31 and 2^32 Hz, which a 32-bit signed or unsigned dial could not hold.
    for (Radio::Frequency const dial :
         {Radio::Frequency{2'147'483'647}, Radio::Frequency{2'147'483'648},
          Radio::Frequency{2'300'000'000}, Radio::Frequency{4'294'967'296},
          Radio::Frequency{10'368'100'000}}) {
        SCOPED_TRACE(dial);
        activity = {};
        heard.clear();
        clock.advance(60 * 1000); // no frame is a duplicate of the last round's
        // A new run on each dial, so every record of this round must take this dial.
        intake.setDecoderRun(DriftingDateTimeSingleton::currentDateTimeUtc(), dial);
        receive(framesOf("K1ABC", "", "@HB HEARTBEAT FN42"), 1000);
        // Only the compound sender's callsign frame is sent, so it waits in the message buffer at
        // 1200.
        receive({framesOf("VE3/K2ABC", "W9XYZ", "SNR?").first()}, 1200);
        // Only the first frame of a two-frame MSG is sent, so its command waits in the buffer at
        // 1400.
        receive({framesOf("K3ABC", "W9XYZ", "MSG HELLO THERE").first()}, 1400);

        ASSERT_EQ(activity.rxActivityQueue.size(), 3);
        for (auto const& frame : activity.rxActivityQueue)
            EXPECT_EQ(frame.dial, dial) << frame.text.toStdString();
        ASSERT_EQ(activity.rxCommandQueue.size(), 1);
        EXPECT_EQ(activity.rxCommandQueue.first().dial, dial);
        ASSERT_EQ(activity.messageBuffer.value(1200).compound.size(), 1);
        EXPECT_EQ(activity.messageBuffer.value(1200).compound.first().dial, dial);
        EXPECT_EQ(activity.messageBuffer.value(1400).cmd.dial, dial);
        // Only the MSG's first frame yields a heard call; the heartbeat and the compound callsign
        // frame yield none.
        ASSERT_EQ(heard.size(), 1);
        EXPECT_EQ(heard.first().dial, dial);
    }
}

TEST_F(DecodeIntakeTest, AMultiFrameMessageIsCollectedInTheBufferAtItsOffset)
{
    auto const frames = framesOf("K1ABC", "W9XYZ", "MSG HELLO THERE");
    ASSERT_EQ(frames.size(), 2);
    receive({frames[0]}, 1500);
    EXPECT_TRUE(activity.rxCommandQueue.isEmpty());
    ASSERT_TRUE(activity.messageBuffer.contains(1500));
    // The first frame stores the command, keyed by its offset, until the data frame arrives;
    // nothing is queued yet.
    EXPECT_EQ(activity.messageBuffer[1500].cmd.cmd, " MSG");
    EXPECT_EQ(activity.messageBuffer[1500].cmd.from, "K1ABC");
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].call, "K1ABC");
    EXPECT_EQ(heard[0].freq, 1500);
    EXPECT_EQ(heard[0].ackTimestamp, utcAt(12, 0, 14)); // it is addressed to this station
    // A directed frame also adds a sender-to-recipient edge to the heard graph.
    EXPECT_EQ(edges, QStringList{"K1ABC>W9XYZ"});

    // The data frame drifted 4 Hz: it still joins, and the buffer follows it.
    receive({frames[1]}, 1504);
    // The buffer entry moves from 1500 to 1504, the offset of the frame that joined it.
    EXPECT_EQ(activity.messageBuffer.keys(), QList<int>{1504});
    auto const& msgs = activity.messageBuffer[1504].msgs;
    ASSERT_EQ(msgs.size(), 1);
    // The data frame's text is buffered as decoded.
    EXPECT_EQ(msgs[0].text, "HELLO THERE J8F");
    EXPECT_TRUE(msgs[0].isBuffered);
    EXPECT_TRUE(activity.rxActivityQueue.last().isBuffered);

    // A command to someone else is heard without an acknowledgement time.
    receive({framesOf("K1ABC", "VE3ABC", "MSG HI")[0]}, 2500);
    ASSERT_EQ(heard.size(), 2);
    // Only a command addressed to this station gets an acknowledgement time.
    EXPECT_FALSE(heard[1].ackTimestamp.isValid());
}

TEST_F(DecodeIntakeTest, ACallsignKnownOnlyByItsHashWaitsInTheBufferForItsCompoundFrame)
{
    // A compound sender: first its callsign frame, then the command naming "<....>".
    auto const frames = framesOf("VE3/K1ABC", "W9XYZ", "SNR?");
    ASSERT_EQ(frames.size(), 2);
    receive({frames[0]}, 1500);
    ASSERT_TRUE(activity.messageBuffer.contains(1500));
    // The command slot stays empty (invalid UTC) until the command frame arrives.
    EXPECT_FALSE(activity.messageBuffer[1500].cmd.utc.isValid());
    ASSERT_EQ(activity.messageBuffer[1500].compound.size(), 1);
    EXPECT_EQ(activity.messageBuffer[1500].compound[0].call, "VE3/K1ABC");
    EXPECT_EQ(activity.messageBuffer[1500].compound[0].grid, " FN42");

    receive({frames[1]}, 1500);
    EXPECT_TRUE(activity.rxCommandQueue.isEmpty());
    auto const& cmd = activity.messageBuffer[1500].cmd;
    // The sender is still only the hashed placeholder, so the command stays in the buffer instead
    // of being queued, and no call is reported heard.
    EXPECT_EQ(cmd.from, "<....>");
    EXPECT_EQ(cmd.to, "W9XYZ");
    EXPECT_EQ(cmd.cmd, " SNR?");
    EXPECT_TRUE(cmd.utc.isValid());
    EXPECT_EQ(activity.messageBuffer[1500].compound.size(), 1);
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(DecodeIntakeTest, AFirstFrameDiscardsAnUnfinishedMessageNearby)
{
    receive({framesOf("K1ABC", "W9XYZ", "MSG HELLO THERE")[0]}, 1500);
    ASSERT_TRUE(activity.messageBuffer.contains(1500));
    // A single-frame message 6 Hz from the buffered one starts with a first frame and discards the
    // unfinished message.
    receive(framesOf("VE3ABC", "", "HELLO WORLD"), 1506);
    EXPECT_TRUE(activity.messageBuffer.isEmpty());
    EXPECT_FALSE(activity.rxActivityQueue.last().isBuffered);
}

TEST_F(DecodeIntakeTest, FramesOfClockSteeringSubmodesBecomeDriftSamples)
{
    // Only Normal frames will give drift samples.
    intake.setAutoSyncSubmode([](int submode) { return submode == Varicode::Normal; });
    // Normal starts 0.5 s into its 15 s period: t = dt + position / 12000 - 0.5.
    struct Case
    {
        int position;
        float dt;
        qint64 currentDrift;
        qint64 sample;
    } const cases[] = {
        {0, 14.5f, 0, 1000},                         // r = 14000: a second early
        {12000, 13.5f, 0, 1000}, {0, 0.8f, 0, -300}, // r = 300
        {0, 8.0f, 0, -7500},                         // r = 7500, exactly half a period
        {0, 14.5f, 200, 1200},   {0, 0.4f, 0, 100},  // t < 0 wraps to 59.9 s
    };
    int frame = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.dt));
        // Sets the clock's current drift, which the expected samples include.
        DriftingDateTimeSingleton::getSingleton()->setDriftInner(c.currentDrift);
        // Clears the running average so each case's sample is reported alone.
        intake.resetDriftAverage();
        drift.reset();
        intake.processDecodeEvent(VELOX::Event::SyncStart{c.position, 180000});
        auto const text = framesOf("K1ABC", "", QString("FRAME %1").arg(++frame)).first();
        intake.processDecodeEvent(decoded(text, 1500, Varicode::Normal, c.dt));
        // The record's tdrift is the clock's current drift in seconds, not the frame's dt.
        EXPECT_FLOAT_EQ(activity.rxActivityQueue.last().tdrift, c.currentDrift / 1000.f);
        intake.processDecodeEvent(VELOX::Event::DecodeFinished{1});
        // The sample is emitted only at DecodeFinished, after the run's frames.
        EXPECT_EQ(drift, c.sample);
    }
}

TEST_F(DecodeIntakeTest, DriftSamplesAverageOverAtMostSixtyAndOnlyFromSteeringSubmodes)
{
    intake.setAutoSyncSubmode([](int submode) { return submode == Varicode::Normal; });
    int driftedRuns = 0;
    QObject::connect(&intake, &DecodeIntake::driftedSignalsDecoded,
                     [&](int count) { driftedRuns += count; });
    int frame = 0;
    auto run = [&](std::initializer_list<float> dts, int submode = Varicode::Normal) {
        for (float dt : dts) {
            auto const text = framesOf("K1ABC", "", QString("FRAME %1").arg(++frame)).first();
            intake.processDecodeEvent(decoded(text, 1500, submode, dt));
        }
        // Each run ends with a DecodeFinished carrying its frame count.
        intake.processDecodeEvent(VELOX::Event::DecodeFinished{dts.size()});
    };

    // Samples 1000, -300 and -7500 give (1000 + (-300 - 1000) / 2 ...) in steps:
    // 1000, then (-300 + 1000) / 2 = 350, then (-7500 + 2 * 350) / 3 = -2266.
    run({14.5f, 0.8f, 8.0f});
    EXPECT_EQ(drift, -2266);
    // The count reads one more than the samples taken since the fixture started.
    EXPECT_EQ(intake.driftSampleCount(), 4);
    // driftedSignalsDecoded reports the three samples of this run.
    EXPECT_EQ(driftedRuns, 3);

    // A run without a frame of a steering submode changes nothing.
    drift.reset();
    run({14.5f}, Varicode::Fast);
    run({});
    EXPECT_FALSE(drift);
    // All three runs finish, including the empty one and the Fast one.
    EXPECT_EQ(finished, 3);

    // From the sixtieth sample on, each new one weighs 1/60.
    intake.resetDriftAverage();
    for (int i = 0; i < 59; ++i)
        run({0.5f}); // r = 0: sample 0
    EXPECT_EQ(drift, 0);
    EXPECT_EQ(intake.driftSampleCount(), 60);
    run({6.5f}); // r = 6000: sample -6000
    // The count stays capped at 60, so the new sample weighs 1/60: 0 + (-6000 - 0) / 60 = -100.
    EXPECT_EQ(drift, -100);
    EXPECT_EQ(intake.driftSampleCount(), 60);
}

TEST_F(DecodeIntakeTest, DecodeAttemptsAreMarkedOnlyWhenTheWaterfallAsks)
{
    struct Mark
    {
        QColor colour;
        int from;
        int to;
    };
    QList<Mark> lines;
    QList<Mark> horizontal;
    QObject::connect(&intake, &DecodeIntake::decodeLineRequested,
                     [&](QColor const& colour, int from, int to) {
                         lines.append({colour, from, to});
                     });
    QObject::connect(&intake, &DecodeIntake::horizontalLineRequested,
                     [&](QColor const& colour, int from, int to) {
                         horizontal.append({colour, from, to});
                     });
    auto sync = [](int kind, float hz, float dt, int strength, int submode = Varicode::Normal) {
        VELOX::Event::SyncState state{kind, submode, hz, dt, {}};
        state.value.count = strength;
        return VELOX::Event::Variant{state};
    };

    intake.processDecodeEvent(VELOX::Event::DecodeStarted{1});
    // Until setDecodeAttemptsShown returns true, neither kind of mark is requested.
    intake.processDecodeEvent(sync(1, 1500.f, 0.f, 0));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(horizontal.isEmpty());

    intake.setDecodeAttemptsShown([] { return true; });
    intake.processDecodeEvent(VELOX::Event::DecodeStarted{1});
    // When shown, a decode start requests one yellow horizontal line.
    ASSERT_EQ(horizontal.size(), 1);
    EXPECT_EQ(horizontal[0].colour, QColor(Qt::yellow));
    EXPECT_EQ(horizontal[0].to, 5);

    struct Case
    {
        VELOX::Event::Variant event;
        std::optional<QColor> colour;
        int to;
    } const cases[] = {
        {sync(1, 1500.7f, 5.f, 0), QColor(Qt::red), 1550}, // a decoded signal, any dt
        {sync(0, 1500.f, 2.0f, 9), QColor(Qt::darkCyan), 1550},
        {sync(0, 1500.f, -2.0f, 10), QColor(Qt::cyan), 1550},
        {sync(0, 1500.f, 0.f, 15), QColor(Qt::cyan), 1550},
        {sync(0, 1500.f, 0.f, 16), QColor(Qt::white), 1550},
        {sync(0, 1500.f, 0.f, 21, Varicode::Fast), QColor(Qt::white), 1580},
        {sync(0, 1500.f, 0.f, 22), std::nullopt, 0},
        {sync(0, 1500.f, 2.01f, 5), std::nullopt, 0},
        {sync(0, 1500.f, 0.f, 5, 3), std::nullopt, 0}, // no such submode
    };
    for (auto const& c : cases) {
        lines.clear();
        intake.processDecodeEvent(c.event);
        if (!c.colour) {
            EXPECT_TRUE(lines.isEmpty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].colour, *c.colour);
        // The line starts at the whole-Hz offset (1500.7 gives 1500) and its end depends on the
        // submode: 1550 for Normal, 1580 for Fast.
        EXPECT_EQ(lines[0].from, 1500);
        EXPECT_EQ(lines[0].to, c.to);
    }
}

TEST_F(DecodeIntakeTest, AFrameOfAnUnknownSubmodeIsIgnored)
{
    auto const frame = framesOf("K1ABC", "", "HELLO WORLD").first();
    intake.processDecodeEvent(decoded(frame, 1500, 3));
    EXPECT_TRUE(allTxt.isEmpty());
    EXPECT_TRUE(activity.rxActivityQueue.isEmpty());
    // A frame of submode 3 is dropped before it reaches all.txt, the activity queue or the
    // duplicate cache.
    EXPECT_TRUE(activity.frameDupeCache.isEmpty());
}

} // namespace
