// Transmit period sequencing against a pinned clock advanced 100 ms a tick,
// with a rig that reports push-to-talk one tick after it was keyed.

#include "engine/TxSequencer.h"

#include "engine/StationState.h"
#include "modem/Modulator.h"
#include "modem/VeloxSubmode.h"

#include "tests/engine/StationConfiguration.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/WaitUntil.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One thing the sequencer did, at a time in ms from the timeline's start.
struct TxEvent
{
    qint64 atMs;
    QString what;
    bool operator==(TxEvent const&) const = default;
};

void PrintTo(TxEvent const& event, std::ostream* os)
{
    *os << "{" << event.atMs << ", \"" << event.what.toStdString() << "\"}";
}

// A station that sends: the compose side's frames, the rig echoing
// push-to-talk one tick later, and a journal of what the sequencer asks for.
class TxTimeline : public TxSequencer::FrameSource
{
public:
    explicit TxTimeline(int submode, QDateTime const& start = utcAt(12, 0, 0),
                        StationConfiguration::Values const& settings = {{"UDPEnabled", true}})
        : clock(start), origin(clock.now), station(settings),
          sequencer(station.context(), *this, submode)
    {
        tx.submode = submode;
        tx.dial = 14078000;
        station.context().station().setSubmode(submode);
        rigReports(false);
        auto note = [this](QString const& what) { events.push_back({clock.now - origin, what}); };
        QObject::connect(&sequencer, &TxSequencer::networkMessage, &sequencer,
                         [this, note](QString const& type, QString const& value) {
                             if (type == "RIG.PTT") {
                                 note("PTT " + value);
                                 echoPending = value == "on";
                             } else if (type == "TX.FRAME") {
                                 note("tones " + sequencer.currentTxText());
                             }
                         });
        QObject::connect(&sequencer, &TxSequencer::transmitRequested, &sequencer,
                         [note] { note("modulator"); });
        QObject::connect(&sequencer, &TxSequencer::modulatorStopRequested, &sequencer,
                         [note] { note("stop"); });
        QObject::connect(&sequencer, &TxSequencer::transmitLineDue, &sequencer,
                         [note] { note("ALL.TXT"); });
        QObject::connect(&sequencer, &TxSequencer::messageFinished, &sequencer,
                         [note] { note("message finished"); });
        QObject::connect(&sequencer, &TxSequencer::messageReset, &sequencer, [this] {
            frames.clear();
            next = {};
        });
    }

    bool prepareNextMessageFrame() override
    {
        if (frames.isEmpty()) {
            next = {};
            return false;
        }
        next = frames.takeFirst();
        nextBits = frames.isEmpty() ? 2 : 0;
        return true;
    }
    QString nextFrameText() const override { return next; }
    int nextFrameBits() const override { return nextBits; }
    // The frames not yet sent, the one ready next among them.
    int txFrameCount() const override { return int(frames.size()) + (next.isEmpty() ? 0 : 1); }

    // The send button: the frames of a message and its first frame ready.
    void send(QStringList const& message)
    {
        frames = message;
        prepareNextMessageFrame();
        sequencer.startTx();
    }

    // Ticks of 100 ms until `ms` from the start. The rig's report comes one
    // tick after the keying; push-to-talk's delayed release runs before the
    // next tick.
    void runUntil(qint64 ms)
    {
        while (clock.now - origin < ms) {
            clock.advance(100);
            if (std::exchange(echoPending, false))
                sequencer.pttReported();
            auto const before = events.size();
            sequencer.tick(clock.now, tx);
            for (auto i = before; i < events.size(); ++i) {
                if (events[i].what == "stop") {
                    waitUntil([this] { return releases() > released; });
                    ++released;
                    break;
                }
            }
        }
    }

    // The rig's report as the window hands it on: online, keyed or not.
    void rigReports(bool ptt)
    {
        Transceiver::TransceiverState state;
        state.online = true;
        state.frequency = 14078000;
        state.ptt = ptt;
        station.context().station().followRig(state);
    }

    int releases() const { return int(log.all.filter("stopTx2 frames left").size()); }
    bool transmitting() const { return station.context().station().transmitting(); }

    LoggedMessages log{"mainwindow.velox", true};
    PinnedClock clock;
    qint64 const origin;
    StationConfiguration station;
    TxSequencer sequencer;
    TxSequencer::Station tx;
    QStringList frames;
    QString next;
    int nextBits = 0;
    std::vector<TxEvent> events;
    bool echoPending = false;
    int released = 0;
};

QString const frame1 = "CQCQCQK1ABC-";
QString const frame2 = "CQCQCQK2ABC-";

// A message of two frames made ready a second before the end of a period:
// keyed at the lead-in 0.2 s before each boundary, the tones encoded and the
// transmit line written at once, the modulator started on the rig's report,
// stopped at the first tick past the transmit part, push-to-talk released
// 200 ms later; after the last frame automatic transmission ends.
TEST(TxSequencing, PeriodsOfEachSubmode)
{
    struct Case
    {
        int submode;
        qint64 stop1; // first tick at or past the transmit part of the first period
        qint64 stop2;
    };
    for (auto const& c : {Case{0, 28200, 43200}, Case{1, 18100, 28100}, Case{2, 10100, 16100},
                          Case{4, 55800, 85800}, Case{8, 6700, 10700}}) {
        SCOPED_TRACE(c.submode);
        qint64 const p = VELOX::Submode::period(c.submode) * 1000;
        TxTimeline timeline{c.submode};
        timeline.runUntil(p - 1000);
        timeline.send({frame1, frame2});
        EXPECT_TRUE(timeline.sequencer.autoTx());
        timeline.runUntil(3 * p);
        EXPECT_EQ(timeline.events, (std::vector<TxEvent>{
                                       {p - 200, "PTT on"},
                                       {p - 200, "tones " + frame1},
                                       {p - 200, "ALL.TXT"},
                                       {p - 100, "modulator"},
                                       {c.stop1, "stop"},
                                       {c.stop1, "PTT off"},
                                       {2 * p - 200, "PTT on"},
                                       {2 * p - 200, "tones " + frame2},
                                       {2 * p - 200, "ALL.TXT"},
                                       {2 * p - 100, "modulator"},
                                       {c.stop2, "stop"},
                                       {c.stop2, "message finished"},
                                       {c.stop2, "PTT off"},
                                   }));
        EXPECT_FALSE(timeline.sequencer.autoTx());
        EXPECT_FALSE(timeline.transmitting());
        EXPECT_EQ(timeline.sequencer.lastTxStopTime(), utcAt(12, 0, 0).addMSecs(c.stop2));
    }
}

// A frame made ready early in a period starts late in the same period while
// the transmit part still fits, else it waits for the next lead-in.
TEST(TxSequencing, LateStartLimits)
{
    struct Case
    {
        int submode;
        qint64 lastLate; // ms into the period, the last tick that starts late
    };
    for (auto const& c :
         {Case{0, 2100}, Case{1, 1400}, Case{2, 900}, Case{4, 4500}, Case{8, 600}}) {
        SCOPED_TRACE(c.submode);
        qint64 const p = VELOX::Submode::period(c.submode) * 1000;
        for (qint64 ready : {c.lastLate, c.lastLate + 100}) {
            TxTimeline timeline{c.submode};
            timeline.runUntil(ready);
            timeline.send({frame1});
            timeline.runUntil(p);
            ASSERT_FALSE(timeline.events.empty());
            qint64 const keyed = ready == c.lastLate ? ready : p - 200;
            EXPECT_EQ(timeline.events.front(), (TxEvent{keyed, "PTT on"}));
            // Encoded and written once, however it was keyed.
            EXPECT_EQ(std::count(timeline.events.begin(), timeline.events.end(),
                                 TxEvent{keyed, "ALL.TXT"}),
                      1);
            EXPECT_EQ(std::count_if(timeline.events.begin(), timeline.events.end(),
                                    [](TxEvent const& e) { return e.what.startsWith("tones"); }),
                      1);
        }
    }
}

// Tuning keys at once wherever the period stands, encodes no frame and
// writes no transmit line.
TEST(TxSequencing, TuningKeysAtOnce)
{
    TxTimeline timeline{0};
    timeline.runUntil(5000);
    timeline.sequencer.setTuning(true);
    timeline.runUntil(5300);
    EXPECT_EQ(timeline.events, (std::vector<TxEvent>{{5100, "PTT on"}, {5200, "modulator"}}));
    EXPECT_EQ(timeline.sequencer.currentTxText(), "TUNE");
    EXPECT_TRUE(timeline.transmitting());
}

// The rig's report of push-to-talk starts the modulator itself; one still
// sending is not started again.
TEST(TxSequencing, TheRigsReportStartsAnIdleModulator)
{
    for (bool const busy : {false, true}) {
        SCOPED_TRACE(busy);
        TxTimeline timeline{0};
        Modulator modulator;
        timeline.sequencer.setModulator(&modulator, nullptr);
        if (busy)
            modulator.start(1000, Varicode::Normal, 0.2, timeline.clock.now, nullptr,
                            AudioDevice::Mono);
        timeline.runUntil(14000);
        timeline.send({frame1});
        timeline.runUntil(15000);
        auto const starts =
            std::count(timeline.events.begin(), timeline.events.end(), TxEvent{14900, "modulator"});
        EXPECT_EQ(starts, busy ? 0 : 1);
        EXPECT_NE(modulator.state(), Modulator::Idle);
    }
}

// With hold-PTT, push-to-talk stays on between the frames of a message and the
// modulator starts on the next report; it goes off after the last frame.
TEST(TxSequencing, HoldPttBetweenFrames)
{
    TxTimeline timeline{0, utcAt(12, 0, 0), {{"HoldPTT", true}}};
    timeline.runUntil(14000);
    timeline.send({frame1, frame2});
    timeline.runUntil(30000);
    std::vector<TxEvent> offs;
    for (auto const& event : timeline.events)
        if (event.what.startsWith("PTT"))
            offs.push_back(event);
    EXPECT_EQ(offs, (std::vector<TxEvent>{{14800, "PTT on"}, {29800, "PTT on"}}));
    timeline.runUntil(45000);
    EXPECT_EQ(timeline.events.back(), (TxEvent{43200, "PTT off"}));
}

// With hold-PTT, push-to-talk stays on between frames only for a frame that
// is about to go out. A frame the keying hold holds (a message to the station
// arriving, which a keyed rig cannot hear) releases it, and the release is
// announced, whether the hold was there when the frame before ended, began
// between the frames or at the lead-in. Once the hold lets the frame go it is
// keyed as any frame is, its transmit delay before its tones.
TEST(TxSequencing, HoldPttReleasesForAHeldFrame)
{
    struct Case
    {
        qint64 holdFrom;
        qint64 released;
    };
    for (auto const& c : {Case{20000, 28200}, Case{29000, 29100}, Case{29700, 29800}}) {
        SCOPED_TRACE(c.holdFrom);
        TxTimeline timeline{0, utcAt(12, 0, 0), {{"HoldPTT", true}}};
        bool held = false;
        timeline.sequencer.setKeyingHold([&](bool) { return held; });
        timeline.runUntil(14000);
        timeline.send({frame1, frame2});
        timeline.runUntil(c.holdFrom);
        held = true;
        timeline.runUntil(30900);
        held = false;
        timeline.runUntil(45000);
        std::vector<TxEvent> keying;
        for (auto const& event : timeline.events)
            if (event.what.startsWith("PTT") || event.what == "modulator")
                keying.push_back(event);
        EXPECT_EQ(keying, (std::vector<TxEvent>{{14800, "PTT on"},
                                                {14900, "modulator"},
                                                {c.released, "PTT off"},
                                                {31000, "PTT on"},
                                                {31100, "modulator"},
                                                {43200, "PTT off"}}));
    }
}

// A rig that failed, or has not reported yet, is not keyed. A failure on the
// air stops the transmission at once, with one release, and drops nothing:
// the frame that was cut waits, with neither keying nor tones announced,
// until the rig reports online again, then goes out whole, and the frames
// after it follow. A message halted before it was keyed announces none.
TEST(TxSequencing, NothingKeysWhileTheRigIsDown)
{
    TxTimeline timeline{0};
    auto& station = timeline.station.context().station();
    timeline.runUntil(14000);
    timeline.send({frame1, frame2});
    timeline.runUntil(17000);
    ASSERT_TRUE(timeline.transmitting());
    auto const before = timeline.events.size();
    // The window's answer to a failure: the rig counts as down, keying stops.
    station.rigFailed();
    timeline.sequencer.rigLost();
    auto const since = [&](std::size_t from) {
        return std::vector<TxEvent>(timeline.events.begin() + qsizetype(from),
                                    timeline.events.end());
    };
    EXPECT_EQ(since(before), (std::vector<TxEvent>{{17000, "stop"}, {17000, "PTT off"}}));
    EXPECT_FALSE(timeline.transmitting());
    EXPECT_TRUE(timeline.sequencer.autoTx());

    // Two lead-ins pass with the frame waiting.
    auto const waiting = timeline.events.size();
    timeline.runUntil(46000);
    EXPECT_EQ(since(waiting), std::vector<TxEvent>{});
    EXPECT_FALSE(timeline.transmitting());
    EXPECT_EQ(timeline.log.warnings.filter("the rig is not online").size(), 1);

    // Back early in the period: the cut frame starts late in it, the next
    // one follows at the next lead-in, and the message ends.
    timeline.rigReports(false);
    timeline.runUntil(76000);
    EXPECT_EQ(since(waiting), (std::vector<TxEvent>{{46100, "PTT on"},
                                                    {46100, "tones " + frame1},
                                                    {46100, "ALL.TXT"},
                                                    {46200, "modulator"},
                                                    {58200, "stop"},
                                                    {58200, "PTT off"},
                                                    {59800, "PTT on"},
                                                    {59800, "tones " + frame2},
                                                    {59800, "ALL.TXT"},
                                                    {59900, "modulator"},
                                                    {73200, "stop"},
                                                    {73200, "message finished"},
                                                    {73200, "PTT off"}}));

    // Halted before the rig could key it: nothing was sent, nothing released.
    TxTimeline halted{0};
    halted.station.context().station().rigFailed();
    halted.runUntil(14000);
    halted.send({frame1});
    halted.runUntil(16000);
    halted.sequencer.stopOperation();
    halted.sequencer.stopTx();
    halted.runUntil(17000);
    EXPECT_EQ(halted.events, (std::vector<TxEvent>{{16000, "stop"}, {16000, "message finished"}}));
}

// A frame the keying hold holds waits with nothing keyed or announced. Let go
// early in a period it starts late there; let go past the late-start limit
// (2.1 s in Normal) it waits for the next lead-in. The hold is told whether
// the frame may wait for the next tick and still go out whole: in the
// lead-in, and up to 0.2 s into the period, since the start delay of 0.5 s
// takes up the transmit delay of 0.2 s for a frame keyed at 0.3 s and no
// later. Tuning is never held.
TEST(TxSequencing, AHeldFrameWaitsAndGoesOnceLetGo)
{
    struct Case
    {
        qint64 letGo;
        qint64 keyed;
    };
    for (auto const& c : {Case{16000, 16000}, Case{17200, 29800}, Case{44000, 44800}}) {
        SCOPED_TRACE(c.letGo);
        TxTimeline timeline{0};
        bool held = true;
        std::vector<qint64> whole;
        timeline.sequencer.setKeyingHold([&](bool goesWhole) {
            if (goesWhole)
                whole.push_back(timeline.clock.now - timeline.origin);
            return held;
        });
        timeline.runUntil(14000);
        timeline.send({frame1});
        timeline.runUntil(c.letGo - 100);
        EXPECT_TRUE(timeline.events.empty());
        EXPECT_FALSE(timeline.transmitting());
        EXPECT_TRUE(timeline.sequencer.autoTx());
        held = false;
        timeline.runUntil(c.keyed);
        EXPECT_EQ(timeline.events,
                  (std::vector<TxEvent>{
                      {c.keyed, "PTT on"}, {c.keyed, "tones " + frame1}, {c.keyed, "ALL.TXT"}}));
        std::vector<qint64> const wholeFirst{14800, 14900, 15000, 15100, 15200};
        ASSERT_GE(whole.size(), wholeFirst.size());
        EXPECT_EQ(std::vector<qint64>(whole.begin(), whole.begin() + qsizetype(wholeFirst.size())),
                  wholeFirst);
    }

    TxTimeline tuning{0};
    tuning.sequencer.setKeyingHold([](bool) { return true; });
    tuning.runUntil(5000);
    tuning.sequencer.setTuning(true);
    tuning.runUntil(5100);
    EXPECT_EQ(tuning.events, (std::vector<TxEvent>{{5100, "PTT on"}}));
}

// Where the modulator's tones sound, in ms from the timeline's start: from its
// first to its last sample that is not silent, the modulator started at
// `startedMs` and read for `forMs`.
struct Sounded
{
    double firstMs;
    double lastMs;
};

Sounded sounded(Modulator& modulator, qint64 startedMs, qint64 forMs)
{
    constexpr double samplesPerMs = 48;
    std::vector<std::int16_t> samples(std::size_t(double(forMs) * samplesPerMs));
    modulator.read(reinterpret_cast<char*>(samples.data()), qint64(samples.size() * 2));
    auto const loud = [](std::int16_t s) { return s != 0; };
    auto const first = std::find_if(samples.begin(), samples.end(), loud);
    auto const last = std::find_if(samples.rbegin(), samples.rend(), loud);
    return {double(startedMs) + double(first - samples.begin()) / samplesPerMs,
            double(startedMs) + double(samples.rend() - last) / samplesPerMs};
}

// However a frame is keyed, in the lead-in, late in its period, or let go by
// the hold of a decoder run, its first tone sounds no earlier than the
// transmit delay (0.2 s) after push-to-talk. A frame keyed too late for that
// loses its first symbols and ends where it would have: cut, not shifted.
// The decoder run's hold lets a frame go at the last tick at which it still
// goes out whole.
TEST(TxSequencing, TheTransmitDelayComesBeforeTheFirstTone)
{
    struct Case
    {
        char const* what;
        int submode;
        qint64 ready;                // the send button, ms
        bool decoderRun;             // a decoder run holds the frame while it may wait
        qint64 keyed;                // push-to-talk on
        qint64 firstTone;            // in the period after the first boundary
        bool reportedAtOnce = false; // else the rig reports a tick later
    };
    for (auto const& c : {
             Case{"lead-in", Varicode::Normal, 14000, false, 14800, 15500},
             Case{"late, within the start delay", Varicode::Normal, 15300, false, 15300, 15500},
             Case{"just too late", Varicode::Normal, 15400, false, 15400, 15600},
             Case{"late", Varicode::Normal, 17000, false, 17000, 17200},
             Case{"late, reported at once", Varicode::Normal, 17000, false, 17000, 17200, true},
             Case{"after the decoder hold", Varicode::Normal, 14000, true, 15300, 15500},
             Case{"lead-in", Varicode::Turbo, 5000, false, 5800, 6100},
             Case{"late", Varicode::Turbo, 6300, false, 6300, 6500},
             Case{"after the decoder hold", Varicode::Turbo, 5000, true, 5900, 6100},
         }) {
        SCOPED_TRACE(std::string{c.what} + " in submode " + std::to_string(c.submode));
        qint64 const p = VELOX::Submode::period(c.submode) * 1000;
        double const frameEnd = double(p + VELOX::Submode::startDelayMS(c.submode)) +
                                VELOX::Submode::dataDuration(c.submode) * 1000;
        TxTimeline timeline{c.submode};
        Modulator modulator;
        timeline.sequencer.setModulator(&modulator, nullptr);
        if (c.decoderRun)
            timeline.sequencer.setKeyingHold([](bool whole) { return whole; });
        timeline.runUntil(c.ready);
        timeline.send({frame1});
        if (c.reportedAtOnce && std::exchange(timeline.echoPending, false))
            timeline.sequencer.pttReported();
        timeline.runUntil(2 * p);
        auto const at = [&](QString const& what) {
            auto const found = std::find_if(timeline.events.begin(), timeline.events.end(),
                                            [&](TxEvent const& e) { return e.what == what; });
            return found == timeline.events.end() ? qint64{-1} : found->atMs;
        };
        qint64 const keyed = at("PTT on");
        qint64 const started = at("modulator");
        EXPECT_EQ(keyed, c.keyed);
        ASSERT_GE(started, keyed);
        auto const tones = sounded(modulator, started, 2 * p - started);
        // Sample by sample: the first is the tone's own, the frame's fade
        // reaches silence within its last millisecond.
        EXPECT_GE(tones.firstMs, double(keyed) + 200);
        EXPECT_NEAR(tones.firstMs, double(c.firstTone), 1. / 48);
        EXPECT_NEAR(tones.lastMs, frameEnd, 1.);
    }
}

// The start of a second frame while the first is on the air encodes it into
// the running transmission and writes its transmit line.
TEST(TxSequencing, RestartWhileOnTheAir)
{
    TxTimeline timeline{0};
    timeline.runUntil(14000);
    timeline.send({frame1});
    timeline.runUntil(16000);
    timeline.events.clear();
    timeline.send({frame2});
    timeline.runUntil(16100);
    EXPECT_EQ(timeline.events,
              (std::vector<TxEvent>{{16100, "tones " + frame2}, {16100, "ALL.TXT"}}));
}

// A transmit line is stamped with the start of the period its frame is on the
// air in: the next one for a keying in the lead-in, the current one for a late
// start or a frame encoded into the running transmission.
TEST(TxSequencing, TransmitLinesCarryThePeriodOnTheAir)
{
    struct Case
    {
        int submode;
        qint64 lateMs; // a ready time that still starts late
    };
    for (auto const& c :
         {Case{0, 2100}, Case{1, 1400}, Case{2, 900}, Case{4, 4500}, Case{8, 600}}) {
        SCOPED_TRACE(c.submode);
        qint64 const p = VELOX::Submode::period(c.submode) * 1000;
        QDateTime const start = utcAt(12, 0, 0);
        TxTimeline timeline{c.submode, start};
        std::vector<QDateTime> stamps;
        QObject::connect(&timeline.sequencer, &TxSequencer::transmitLineDue, &timeline.sequencer,
                         [&] { stamps.push_back(timeline.sequencer.txPeriodStart()); });
        // Two frames keyed in the lead-ins, then one started late, then a
        // second frame sent while that one is on the air.
        timeline.runUntil(p - 1000);
        timeline.send({frame1, frame2});
        timeline.runUntil(4 * p + c.lateMs);
        timeline.send({frame1});
        timeline.runUntil(4 * p + c.lateMs + 100);
        timeline.send({frame2});
        timeline.runUntil(4 * p + c.lateMs + 200);
        EXPECT_EQ(stamps, (std::vector<QDateTime>{start.addMSecs(p), start.addMSecs(2 * p),
                                                  start.addMSecs(4 * p), start.addMSecs(4 * p)}));
    }
}

// Both ends of the guard band are refused, one hertz outside them is not; the
// warning shows once per frequency, automatic transmission, the loops and a
// transmission on the air all end.
TEST(TxSequencing, GuardBand)
{
    struct Case
    {
        Radio::Frequency dial;
        int offset;
        bool refused;
    };
    for (auto const& c : {Case{10139000, 900, true}, Case{10139000, 899, false},
                          Case{10139000, 1320, true}, Case{10139000, 1321, false}}) {
        SCOPED_TRACE(c.offset);
        TxTimeline timeline{0};
        timeline.tx.dial = c.dial;
        timeline.tx.audioOffset = c.offset;
        QSignalSpy warnings{&timeline.sequencer, &TxSequencer::guardBandWarning};
        QSignalSpy loops{&timeline.sequencer, &TxSequencer::loopsCancelRequested};
        timeline.runUntil(14000);
        timeline.send({frame1});
        timeline.runUntil(15000);
        EXPECT_EQ(timeline.sequencer.autoTx(), !c.refused);
        EXPECT_EQ(timeline.transmitting(), !c.refused);
        EXPECT_EQ(warnings.size(), c.refused ? 1 : 0);
        EXPECT_EQ(loops.isEmpty(), !c.refused);
        bool const keyed = std::any_of(timeline.events.begin(), timeline.events.end(),
                                       [](TxEvent const& e) { return e.what == "PTT on"; });
        EXPECT_EQ(keyed, !c.refused);
    }

    // Tuning in the band is stopped; a second refusal at the same frequency
    // shows no second warning.
    TxTimeline timeline{0};
    timeline.tx.dial = 10140000;
    timeline.tx.audioOffset = 100;
    QSignalSpy warnings{&timeline.sequencer, &TxSequencer::guardBandWarning};
    QSignalSpy tuneStops{&timeline.sequencer, &TxSequencer::stopTuningRequested};
    timeline.sequencer.setTuning(true);
    timeline.runUntil(300);
    EXPECT_TRUE(timeline.events.empty());
    EXPECT_EQ(tuneStops.size(), 3);
    EXPECT_EQ(warnings.size(), 1);
}

// A transmission already on the air when the frequency moves into the band
// ends at once.
TEST(TxSequencing, GuardBandEndsATransmission)
{
    TxTimeline timeline{0};
    timeline.runUntil(14000);
    timeline.send({frame1, frame2});
    timeline.runUntil(16000);
    timeline.tx.dial = 10139000;
    timeline.tx.audioOffset = 1000;
    timeline.runUntil(16100);
    EXPECT_EQ(timeline.events.back(), (TxEvent{16100, "PTT off"}));
    EXPECT_FALSE(timeline.transmitting());
    EXPECT_FALSE(timeline.sequencer.autoTx());
}

// The end of a message keeps the CQ and heartbeat loops running, also through
// the send button's handler that the compose box's reset sets off, which stops
// once more; the stop button during a message cancels them.
TEST(TxSequencing, LoopsSurviveTheEndOfAMessageOnly)
{
    TxTimeline timeline{0};
    bool sendChecked = false;
    QObject::connect(&timeline.sequencer, &TxSequencer::messageFinished, &timeline.sequencer, [&] {
        if (std::exchange(sendChecked, false)) {
            timeline.sequencer.stopOperation();
            timeline.sequencer.stopTx();
        }
    });
    QSignalSpy loops{&timeline.sequencer, &TxSequencer::loopsCancelRequested};
    timeline.runUntil(14000);
    sendChecked = true;
    timeline.send({frame1});
    timeline.runUntil(30000);
    EXPECT_FALSE(timeline.sequencer.autoTx());
    EXPECT_FALSE(sendChecked);
    EXPECT_TRUE(loops.isEmpty());

    timeline.send({frame1, frame2});
    timeline.runUntil(45000);
    ASSERT_TRUE(timeline.transmitting());
    timeline.sequencer.stopOperation();
    EXPECT_EQ(loops.size(), 1);
}

// A frame the encoder refuses is not sent, nor the tones of the frame before
// it: the rig unkeys at once and the message ends.
TEST(TxSequencing, UnencodableFrameEndsTheMessage)
{
    TxTimeline timeline{0};
    timeline.runUntil(14000);
    timeline.send({"CQ~~~~~~~~~~", frame2});
    timeline.runUntil(16000);
    EXPECT_EQ(
        timeline.events,
        (std::vector<TxEvent>{
            {14800, "PTT on"}, {14800, "stop"}, {14800, "message finished"}, {14800, "PTT off"}}));
    EXPECT_FALSE(timeline.transmitting());
    EXPECT_FALSE(timeline.sequencer.autoTx());
    EXPECT_EQ(timeline.log.warnings.size(), 1);
}

TEST(TxSequencing, NextTransmitCycleAndFirstStopTime)
{
    struct Case
    {
        int submode;
        QDateTime now;
        QDateTime next;
        QDateTime firstStop;
    };
    for (auto const& c : {
             Case{0, utcAt(12, 0, 5, 300), utcAt(12, 0, 16), utcAt(12, 0, 9)},
             Case{0, utcAt(12, 0, 15), utcAt(12, 0, 31), utcAt(12, 0, 24)},
             Case{4, utcAt(12, 0, 29, 999), utcAt(12, 0, 31), utcAt(12, 0, 16)},
             Case{8, utcAt(12, 0, 4), utcAt(12, 0, 9), utcAt(12, 0, 7)},
         }) {
        SCOPED_TRACE(c.now.toString(Qt::ISODateWithMs).toStdString());
        PinnedClock clock{c.now};
        StationConfiguration station;
        struct NoFrames : TxSequencer::FrameSource
        {
            bool prepareNextMessageFrame() override { return false; }
            QString nextFrameText() const override { return {}; }
            int nextFrameBits() const override { return 0; }
            int txFrameCount() const override { return 0; }
        } frames;
        TxSequencer sequencer{station.context(), frames, c.submode};
        EXPECT_EQ(sequencer.nextTransmitCycle(), c.next);
        EXPECT_EQ(sequencer.lastTxStopTime(), c.firstStop);
    }
}

// Keying announces push-to-talk to the API; the tones go out only while an
// API is enabled, while the rig is keyed all the same.
TEST(TxSequencing, ApiAnnouncements)
{
    TxTimeline timeline{0, utcAt(12, 0, 0), {}};
    QSignalSpy messages{&timeline.sequencer, &TxSequencer::networkMessage};
    timeline.runUntil(14000);
    timeline.send({frame1});
    timeline.runUntil(14800);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front().at(0).toString(), "RIG.PTT");
    auto const params = messages.front().at(2).toMap();
    EXPECT_EQ(params.value("_ID").toInt(), -1);
    EXPECT_EQ(params.value("PTT").toBool(), true);
    EXPECT_EQ(params.value("UTC").toLongLong(), utcAt(12, 0, 14, 800).toMSecsSinceEpoch());
    EXPECT_EQ(timeline.sequencer.currentTxText(), frame1);
}

} // namespace
