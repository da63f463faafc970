// Decode scheduling against a pinned clock: blocks of received audio offered as
// the detector writes them, runs handed to a decoder thread that records them.

#include "engine/DecodeScheduler.h"
#include "engine/StationState.h"

#include "modem/DecodeData.h"
#include "tests/engine/DecoderFake.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/WaitUntil.h"

#include <QMutex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace {

constexpr int blockSize = 3584;

// One decoder run as the decoder was handed it.
struct DecodeRun
{
    qint64 atMs; // since the start of the timeline
    int submodes;
    int start; // of the lowest submode in the run
    int size;
    int utc;
    bool operator==(DecodeRun const&) const = default;
};

void PrintTo(DecodeRun const& run, std::ostream* os)
{
    *os << "{" << run.atMs << ", " << run.submodes << ", " << run.start << ", " << run.size << ", "
        << run.utc << "}";
}

// A receiving station from a moment on: the clock pinned there, the detector's
// stream starting at write position 0 with it, the scheduler and a decoder
// thread that records what it is handed.
class Timeline
{
public:
    explicit Timeline(QDateTime const& start = utcAt(12, 0, 0)) : clock(start), origin(clock.now)
    {
        receiver.monitoring = true;
        QObject::connect(&fake.decoder, &VELOX::Decoder::decodeEvent, &scheduler,
                         [this](VELOX::Event::Variant const& event) {
                             if (std::holds_alternative<VELOX::Event::DecodeFinished>(event))
                                 scheduler.decodeDone();
                         });
        QObject::connect(&scheduler, &DecodeScheduler::busyChanged, &scheduler, [this](bool busy) {
            if (busy)
                startTimes.push_back(clock.now - origin);
        });
    }

    // Moves the clock on 100 ms at a time for `ms`, offering the scheduler
    // every block of 3,584 samples the detector completes meanwhile; unless
    // told otherwise, each run it starts ends before the next block.
    void advance(qint64 ms, bool runsEnd = true)
    {
        for (qint64 step = 0; step < ms; step += 100) {
            clock.advance(100);
            qint64 const samples = (clock.now - origin) * 12;
            while ((blocks + 1) * blockSize <= samples) {
                ++blocks;
                scheduler.decode(writePosition(), receiver);
                if (runsEnd)
                    waitUntil([this] { return !scheduler.busy(); });
            }
        }
    }

    int writePosition() const { return int(blocks * blockSize % RX_SAMPLE_COUNT); }

    // The runs so far, each with the window of its lowest submode.
    std::vector<DecodeRun> runs() const
    {
        std::vector<DecodeRun> result;
        auto const handed = fake.runs();
        for (std::size_t i = 0; i < handed.size(); ++i) {
            auto const& p = handed[i];
            int const index = std::countr_zero(unsigned(p.submodes));
            result.push_back({startTimes.at(i), p.submodes, p.start[index], p.count[index], p.utc});
        }
        return result;
    }

    PinnedClock clock;
    qint64 const origin;
    qint64 blocks = 0;
    StationConfiguration station;
    DecoderFake fake;
    ApplicationContext context{*station, *DriftingDateTimeSingleton::getSingleton(),
                               AudioBackend::instance(), DialogPresenter::current(), fake.decoder};
    QMutex detectorMutex;
    DecodeScheduler scheduler{context, detectorMutex, dec_data};
    DecodeScheduler::Station receiver;
    std::vector<qint64> startTimes;
};

// Each submode alone, from a stream that starts on the minute: growing windows
// at most once a second early in a cycle and again once the cycle nearly holds
// a whole transmission, one full decode per cycle for Turbo and Ultra, runs at
// least a second apart, each stamped with the period its window starts in, also
// when it is decoded before that period ends.
TEST(DecodeScheduling, RunsOfEachSubmode)
{
    struct Case
    {
        int submode;
        qint64 ms;
        std::vector<DecodeRun> runs;
    };
    for (auto const& c : {
             Case{0,
                  17000,
                  {{1200, 1, 0, 14336, 120000},
                   {11400, 1, 0, 136192, 120000},
                   {12600, 1, 0, 150528, 120000},
                   {13800, 1, 0, 164864, 120000},
                   {15000, 1, 0, 179200, 120000},
                   {16200, 1, 180000, 13536, 120015}}},
             Case{1,
                  12000,
                  {{1200, 2, 0, 14336, 120000},
                   {6600, 2, 0, 78848, 120000},
                   {7800, 2, 0, 93184, 120000},
                   {9000, 2, 0, 107520, 120000},
                   {10200, 2, 120000, 1856, 120010},
                   {11400, 2, 120000, 16192, 120010}}},
             // The first cycle is whole at 4.78 s; its full decode waits until
             // a second has passed since the run at 4.5 s.
             Case{2,
                  13000,
                  {{1200, 4, 0, 14336, 120000},
                   {3300, 4, 0, 39424, 120000},
                   {4500, 4, 0, 53760, 120000},
                   {5700, 4, 0, 54600, 120000},
                   {6900, 4, 72000, 3264, 120006},
                   {8100, 4, 72000, 17600, 120006},
                   {9300, 4, 72000, 39104, 120006},
                   {10500, 4, 72000, 53440, 120006},
                   {11700, 4, 72000, 54600, 120006},
                   {12900, 4, 144000, 2944, 120012}}},
             Case{4,
                  32000,
                  {{1200, 8, 0, 14336, 120000},
                   {23900, 8, 0, 286720, 120000},
                   {25100, 8, 0, 301056, 120000},
                   {26300, 8, 0, 315392, 120000},
                   {27500, 8, 0, 329728, 120000},
                   {28700, 8, 0, 344064, 120000},
                   {29900, 8, 0, 358400, 120000},
                   {31100, 8, 360000, 12736, 120030}}},
             Case{8,
                  9000,
                  {{1200, 16, 0, 14336, 120000},
                   {2400, 16, 0, 28672, 120000},
                   {3600, 16, 0, 37536, 120000},
                   {4800, 16, 48000, 5760, 120004},
                   {6000, 16, 48000, 20096, 120004},
                   {7200, 16, 48000, 37536, 120004},
                   {8400, 16, 96000, 4352, 120008}}},
         }) {
        SCOPED_TRACE(c.submode);
        Timeline timeline;
        timeline.receiver.submode = c.submode;
        timeline.advance(c.ms);
        EXPECT_EQ(timeline.runs(), c.runs);
    }
}

TEST(DecodeScheduling, NothingWithoutNewSamplesOrMonitoring)
{
    LoggedMessages log{"decoder.velox", true};
    Timeline timeline;
    timeline.advance(1200);
    ASSERT_EQ(timeline.runs().size(), 1u);

    // Two seconds on, the same write position offered again starts nothing.
    timeline.clock.advance(2000);
    int const k = timeline.writePosition();
    timeline.scheduler.decode(k, timeline.receiver);
    EXPECT_TRUE(log.all.contains("--> decoder stream has not advanced"));
    EXPECT_TRUE(timeline.scheduler.queue().isEmpty());

    timeline.receiver.monitoring = false;
    timeline.advance(20000);
    EXPECT_TRUE(timeline.scheduler.queue().isEmpty());
    EXPECT_EQ(timeline.runs().size(), 1u);
}

// Stretches keep queuing while transmitting; after the hold-off one run takes
// them all, the later stretch of a submode in place of the earlier.
TEST(DecodeScheduling, QueuedWhileTransmittingThenOneRun)
{
    LoggedMessages log{"decoder.velox", true};
    Timeline timeline;
    timeline.receiver.transmitting = true;
    timeline.advance(15000);
    EXPECT_TRUE(timeline.runs().empty());
    EXPECT_EQ(timeline.scheduler.queue().size(), 5);

    timeline.receiver.transmitting = false;
    timeline.receiver.lastTxStopTime = driftedCurrentDateTimeUtc();
    timeline.advance(1900);
    EXPECT_TRUE(timeline.runs().empty());
    EXPECT_TRUE(log.all.contains("--> decoder paused for 2000 ms after transmit stop"));
    timeline.advance(200);
    EXPECT_EQ(timeline.runs(), (std::vector<DecodeRun>{{17100, 1, 180000, 13536, 120015}}));
    EXPECT_TRUE(log.all.contains("--> decoder skipping at least 1 decode cycle count 6 max 1"))
        << log.all.join('\n').toStdString();
}

// The hold-off after transmitting is the current submode's, not that of the
// submodes decoded.
TEST(DecodeScheduling, HoldOffFollowsTheCurrentSubmode)
{
    for (int submode : {0, 1, 2, 4, 8}) {
        SCOPED_TRACE(submode);
        Timeline timeline;
        timeline.receiver.multiDecode = true;
        timeline.receiver.submode = submode;
        timeline.receiver.lastTxStopTime = driftedCurrentDateTimeUtc();
        timeline.advance(1900);
        EXPECT_TRUE(timeline.runs().empty());
        timeline.advance(1000);
        EXPECT_EQ(timeline.runs().empty(), submode == 4);
        timeline.advance(1300);
        EXPECT_FALSE(timeline.runs().empty());
    }
}

// With automatic synchronisation on, Normal and Slow slide a whole cycle
// behind the write position once a second, across the end of the block too;
// while the current submode is Fast and multi-decode is off they are queued
// but left out of the runs.
TEST(DecodeScheduling, SlidingWindows)
{
    Timeline timeline;
    timeline.receiver.autoSync = [](int s) { return s == 0 || s == 4; };
    timeline.advance(62000);
    auto const runs = timeline.runs();
    ASSERT_GE(runs.size(), 50u);
    for (auto const& run : runs) {
        SCOPED_TRACE(run.atMs);
        EXPECT_EQ(run.submodes, 1);
        EXPECT_EQ(run.size, 180000);
        int const k = int(run.atMs * 12 / blockSize * blockSize % RX_SAMPLE_COUNT);
        EXPECT_EQ((run.start + run.size) % RX_SAMPLE_COUNT, k);
    }
    // The last run lies in the block's second minute and reaches back across its end.
    EXPECT_GT(runs.back().atMs, 60000);
    EXPECT_GT(runs.back().start, 540000);

    LoggedMessages log{"decoder.velox", true};
    Timeline fast;
    fast.receiver.submode = 1;
    fast.receiver.autoSync = timeline.receiver.autoSync;
    fast.advance(1200);
    EXPECT_TRUE(log.all.contains("--> decoder is ready to be run with 3 decode periods"));
    EXPECT_EQ(fast.runs(), (std::vector<DecodeRun>{{1200, 2, 0, 14336, 120000}}));
}

// Several submodes in one run: the stamp is the lowest submode's period, not
// the shortest.
TEST(DecodeScheduling, MultiDecodeStampsWithTheLowestSubmode)
{
    Timeline timeline;
    timeline.receiver.multiDecode = true;
    timeline.advance(16500);
    auto const runs = timeline.runs();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().submodes, 1 | 2 | 4 | 8 | 16);
    EXPECT_EQ(runs.front().utc, 120000);
    // Ultra's own stamp would be 120008 at 12 s.
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [](DecodeRun const& run) {
        return run.atMs >= 12000 && run.submodes == (1 | 2 | 16) && run.utc == 120000;
    }));
    // Without Normal, the lowest submode present stamps: Ultra's second period,
    // Fast's second period.
    auto const has = [&runs](int submodes, int utc) {
        return std::any_of(runs.begin(), runs.end(), [&](DecodeRun const& run) {
            return run.submodes == submodes && run.utc == utc;
        });
    };
    EXPECT_TRUE(has(16, 120004));
    EXPECT_TRUE(has(2 | 4 | 16, 120010));
}

TEST(DecodeScheduling, PeriodStamps)
{
    struct Case
    {
        int submode;
        QDateTime now;
        int stamp;
        QDate date;
    };
    QDate const day = utcAt(0, 0, 0).date();
    for (auto const& c : {
             Case{0, utcAt(12, 0, 14, 999), 120000, day},
             Case{0, utcAt(12, 0, 15, 0), 120015, day},
             Case{1, utcAt(12, 0, 12, 0), 120010, day},
             Case{8, utcAt(12, 0, 4, 500), 120004, day},
             Case{4, utcAt(12, 0, 29, 0), 120000, day},
             Case{4, utcAt(12, 0, 31, 0), 120030, day},
             Case{0, utcAt(23, 59, 59, 0), 235945, day},
             Case{0, utcAt(0, 0, 1, 0), 0, day},
         }) {
        SCOPED_TRACE(c.now.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(DecodeScheduler::periodStamp(c.submode, c.now), c.stamp);
        EXPECT_EQ(DecodeScheduler::periodDate(c.submode, c.now), c.date);
    }
}

// A date header goes before the first line of a session and before the first
// line of each further date, also when a run that found nothing came between.
TEST(DecodeScheduling, AllTxtDateHeaders)
{
    AllTxtDateHeader header;
    QDate const day = utcAt(0, 0, 0).date();
    EXPECT_FALSE(header.pending(QDate{}));
    EXPECT_TRUE(header.headerBefore(day));
    EXPECT_FALSE(header.headerBefore(day));
    EXPECT_TRUE(header.pending(day.addDays(1)));
    EXPECT_TRUE(header.pending(day.addDays(1)));
    EXPECT_TRUE(header.headerBefore(day.addDays(1)));
    EXPECT_FALSE(header.headerBefore(day.addDays(1)));

    // Decoding across midnight: the run just after it still decodes the old
    // day's period; the first run of the new day asks for a header and keeps
    // asking after runs that decoded nothing.
    Timeline timeline{utcAt(23, 59, 40)};
    timeline.advance(15000);
    EXPECT_TRUE(
        timeline.scheduler.allTxtHeader().headerBefore(timeline.scheduler.lastPeriodDate()));
    EXPECT_EQ(timeline.scheduler.lastPeriodDate(), day);
    timeline.advance(30000);
    EXPECT_EQ(timeline.scheduler.lastPeriodDate(), day.addDays(1));
    EXPECT_TRUE(timeline.scheduler.allTxtHeader().pending(timeline.scheduler.lastPeriodDate()));
}

// A run that never ends is given up after a minute: the operator is told,
// decoding goes on with a new run, and the late end of the lost run does not
// end the new one.
TEST(DecodeScheduling, HungRunIsGivenUp)
{
    LoggedMessages log{"decoder.velox", true};
    Timeline timeline;
    QSignalSpy stalled{&timeline.scheduler, &DecodeScheduler::decoderStalled};
    timeline.fake.hold();
    timeline.advance(1200, false);
    ASSERT_EQ(timeline.startTimes.size(), 1u);
    timeline.advance(35000, false);
    EXPECT_TRUE(log.all.contains("--> decoder is hanging! \"(31 seconds)\""))
        << log.all.join('\n').toStdString();
    EXPECT_EQ(timeline.startTimes.size(), 1u);
    EXPECT_TRUE(stalled.isEmpty());

    timeline.advance(26000, false);
    ASSERT_EQ(stalled.size(), 1);
    EXPECT_EQ(stalled.front().front().toInt(), 61);
    EXPECT_EQ(timeline.startTimes.size(), 2u);
    EXPECT_TRUE(timeline.scheduler.busy());

    // The lost run ends; the new one is still under way until its own end.
    timeline.fake.release();
    waitUntil([&] { return !timeline.scheduler.busy(); });
    timeline.advance(12000);
    EXPECT_GT(timeline.runs().size(), 2u);
    EXPECT_EQ(stalled.size(), 1);
}

// Each run is handed the model's station with the waterfall's choices; without
// the filter it covers the whole band.
TEST(DecodeScheduling, TheStationIsTheModelsWithTheWaterfallsChoices)
{
    StationConfiguration configuration;
    auto& model = configuration.context().station();
    model.setMonitoring(true);
    ASSERT_TRUE(model.setSubmode(Varicode::Fast));
    model.setOn(StationState::Switch::MultiDecode, true);
    model.setAudioOffset(1234);
    QDateTime const stopped = utcAt(12, 0, 10);
    auto station = DecodeScheduler::station(
        model, stopped,
        {[](int submode) { return submode == Varicode::Fast; }, true, false, 900, 1100});
    EXPECT_TRUE(station.monitoring);
    EXPECT_FALSE(station.transmitting);
    EXPECT_EQ(station.submode, Varicode::Fast);
    EXPECT_TRUE(station.multiDecode);
    EXPECT_TRUE(station.autoSync(Varicode::Fast));
    EXPECT_FALSE(station.autoSync(Varicode::Normal));
    EXPECT_EQ(station.lastTxStopTime, stopped);
    EXPECT_TRUE(station.syncEvents);
    EXPECT_EQ(station.audioOffset, 1234);
    EXPECT_EQ(station.lowHz, 0);
    EXPECT_EQ(station.highHz, 5000);
    EXPECT_EQ(station.dial, model.dial());

    station = DecodeScheduler::station(model, stopped, {{}, false, true, 900, 1100});
    EXPECT_FALSE(station.syncEvents);
    EXPECT_EQ(station.lowHz, 900);
    EXPECT_EQ(station.highHz, 1100);
}

} // namespace
