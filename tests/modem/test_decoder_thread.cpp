/*
 * Tests two things: the process-wide DecodeHistory and the decoder's worker thread. The history
 * records the stations named in decoded frames and reports them, together with the own callsign,
 * through prepare() into a DecodeState. Each Decoder test passes in a job that stands in for the
 * decoding core. Through that job the tests check the events forwarded from one job, the copy of
 * the shared dec_data block, quit() waiting for a running job, the thread surviving a job that
 * throws, and each job seeing exactly one block.
 */
#include "modem/VeloxDecoder.h"

#include "core/callsign_codes.h"
#include "core/frame_layouts.h"
#include "core/varicode_packing.h"
#include "tests/support/WaitUntil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

namespace varicode = veloxcore::protocol::varicode;
using VELOX::DecodeHistory;
using namespace std::chrono_literals;

std::string directedFrom(std::uint64_t senderCode)
{
    // Builds a 72-bit frame with 3 in the bits from 61 up and the sender code in the bits from 33
    // up.
    return varicode::pack72bits((std::uint64_t{3} << 61) | (senderCode << 33), 0);
}

int codeOf(const char* callsign)
{
    return int(varicode::pack_callsign(callsign, nullptr));
}

class DecodeHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The singleton lives across tests. Preparing a day after this test's times lets every
        // earlier entry pass its ten-minute age and be dropped, and clearing the own callsign
        // undoes earlier tests.
        heard(now + 24h); // forget what earlier tests heard
        history.setMyCall("");
    }

    // Each call prepares a fresh state at the given time, keeps its own_callsign in own, and
    // returns the heard list.
    std::vector<int> heard(DecodeHistory::Clock::time_point at)
    {
        veloxcore::DecodeState state;
        history.prepare(state, at);
        own = state.own_callsign;
        return state.heard_callsigns;
    }

    DecodeHistory& history = DecodeHistory::instance();
    DecodeHistory::Clock::time_point now = DecodeHistory::Clock::now() + 48h;
    int own = -1;
};

TEST_F(DecodeHistoryTest, RecordsSendersOnceNewestFirst)
{
    // K1ABC is recorded twice, but its later record only moves it up. The compound frame's sender
    // counts too, giving the list ordered by the latest time each was heard: DL1QQ at 3 s, K1ABC
    // at 2 s, W9XYZ at 1 s.
    history.record(directedFrom(std::uint64_t(codeOf("K1ABC"))), 0, now);
    history.record(directedFrom(std::uint64_t(codeOf("W9XYZ"))), 1, now + 1s);
    history.record(directedFrom(std::uint64_t(codeOf("K1ABC"))), 2, now + 2s);
    history.record(varicode::pack_compound_frame("DL1QQ", 0, 0, 0), 0, now + 3s);
    EXPECT_EQ(heard(now + 4s),
              (std::vector<int>{codeOf("DL1QQ"), codeOf("K1ABC"), codeOf("W9XYZ")}));
}

TEST_F(DecodeHistoryTest, IgnoresFramesThatNameNoStation)
{
    // Each of these frames names no station the history keeps, whether by its sender code, by the
    // submode argument 4, by being cut to 11 characters, or by being a data frame.
    history.record(directedFrom(0), 0, now);
    history.record(directedFrom(262'177'560), 0, now);
    history.record(directedFrom(std::uint64_t(codeOf("K1ABC"))), 4, now); // fast data
    history.record(directedFrom(std::uint64_t(codeOf("K1ABC"))).substr(0, 11), 0, now);
    history.record(varicode::pack72bits(std::uint64_t{4} << 61, 0), 0, now); // data frame
    EXPECT_TRUE(heard(now).empty());
}

TEST_F(DecodeHistoryTest, KeepsTheSixteenNewestForTenMinutes)
{
    const char* calls[] = {"K1AA", "K1AB", "K1AC", "K1AD", "K1AE", "K1AF", "K1AG", "K1AH", "K1AI",
                           "K1AJ", "K1AK", "K1AL", "K1AM", "K1AN", "K1AO", "K1AP", "K1AQ", "K1AR"};
    // With eighteen stations one second apart, the two oldest, K1AA and K1AB, are dropped. That
    // leaves K1AR as the newest and K1AC as the oldest.
    for (int i = 0; i < 18; ++i)
        history.record(directedFrom(std::uint64_t(codeOf(calls[i]))), 0,
                       now + std::chrono::seconds(i));
    const auto list = heard(now + 20s);
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(list.front(), codeOf("K1AR"));
    EXPECT_EQ(list.back(), codeOf("K1AC"));
}

TEST_F(DecodeHistoryTest, ForgetsStationsAfterTenMinutes)
{
    history.record(directedFrom(std::uint64_t(codeOf("K1ABC"))), 0, now);
    // Ten minutes is inclusive: an entry exactly 600 s old is still kept, and one nanosecond later
    // it is gone.
    EXPECT_EQ(heard(now + 600s).size(), 1u);
    EXPECT_TRUE(heard(now + 600s + 1ns).empty());
}

TEST_F(DecodeHistoryTest, OwnCallsignIsTrimmedUpperCaseAndNeverCompound)
{
    // The decoder's setMyCall reaches the shared history, which is where own is read from. A
    // compound callsign or "@ALLCALL" gives 0.
    VELOX::Decoder decoder(nullptr, {});
    decoder.setMyCall("  k1abc ");
    heard(now);
    EXPECT_EQ(own, codeOf("K1ABC"));
    decoder.setMyCall("VE3/K1ABC");
    heard(now);
    EXPECT_EQ(own, 0);
    decoder.setMyCall("@ALLCALL");
    heard(now);
    EXPECT_EQ(own, 0);
}

// The decoder's events reach the GUI thread as the decoder sent them, in order,
// with nothing for a spectrum; the job sees every parameter of the shared block.
TEST(DecoderThread, HandsOnTheDecodersEventsOfEachJob)
{
    namespace core = veloxcore::events;
    veloxcore::DecodeState seen;
    // The job sends seven events. The Spectrum event is not forwarded, so six signals are
    // expected.
    VELOX::Decoder decoder(nullptr, [&](const veloxcore::DecodeState& state,
                                        const veloxcore::DecodeEventHandler& sink) {
        seen = state;
        sink(core::DecodeStarted{5});
        sink(core::SyncStart{1000, 180000});
        core::SyncState decoded{1, 0, 1500.5f, 0.25f, {}};
        decoded.value.metric = 2.5f;
        sink(decoded);
        core::SyncState candidate{0, 1, 900.f, -0.5f, {}};
        candidate.value.count = 17;
        sink(candidate);
        sink(core::Spectrum{{1.f, 2.f}});
        sink(core::Decoded{121500, -12, 0.3f, 1234.5f, "K1ABCDEFGHIJ", 3, 0.9f, 1});
        sink(core::DecodeFinished{1});
    });
    QSignalSpy events(&decoder, &VELOX::Decoder::decodeEvent);
    decoder.start(QThread::NormalPriority);

    // Marking the first and last samples shows that the job received the whole block.
    dec_data.samples[0] = 321;
    dec_data.samples[RX_SAMPLE_COUNT - 1] = -7;
    dec_data.params = DecodeParameters{121500,
                                       1500,
                                       true,
                                       200,
                                       2800,
                                       true,
                                       190000,
                                       {0, 1, 2, 3, 4},
                                       {180000, 120000, 72000, 360000, 48000},
                                       5};
    decoder.setDeepDecoding(true);
    decoder.decode();
    waitUntil([&] { return events.count() >= 6; });
    // quit() is called only after the six events have arrived.
    decoder.quit();

    ASSERT_EQ(events.count(), 6);
    const auto event = [&](int i) { return events.at(i).at(0).value<VELOX::Event::Variant>(); };
    EXPECT_EQ(std::get<VELOX::Event::DecodeStarted>(event(0)).submodes, 5);
    EXPECT_EQ(std::get<VELOX::Event::SyncStart>(event(1)).size, 180000);
    const auto sync = std::get<VELOX::Event::SyncState>(event(2));
    EXPECT_EQ(sync.kind, VELOX::Event::SyncState::Decoded);
    EXPECT_EQ(sync.value.metric, 2.5f);
    const auto candidate = std::get<VELOX::Event::SyncState>(event(3));
    EXPECT_EQ(candidate.kind, VELOX::Event::SyncState::Candidate);
    EXPECT_EQ(candidate.submode, 1);
    EXPECT_EQ(candidate.value.count, 17);
    const auto frame = std::get<VELOX::Event::Decoded>(event(4));
    EXPECT_EQ(frame.data, "K1ABCDEFGHIJ");
    EXPECT_EQ(frame.submode, 1);
    EXPECT_FLOAT_EQ(frame.freq, 1234.5f);
    EXPECT_FLOAT_EQ(frame.dt, 0.3f);
    EXPECT_EQ(std::get<VELOX::Event::DecodeFinished>(event(5)).decoded, 1u);

    EXPECT_EQ(seen.samples.size(), std::size_t(RX_SAMPLE_COUNT));
    EXPECT_EQ(seen.samples.front(), 321);
    EXPECT_EQ(seen.samples.back(), -7);
    EXPECT_EQ(seen.utc, 121500);
    EXPECT_EQ(seen.audio_offset_hz, 1500);
    EXPECT_TRUE(seen.new_data);
    EXPECT_EQ(seen.low_hz, 200);
    EXPECT_EQ(seen.high_hz, 2800);
    EXPECT_TRUE(seen.sync_events);
    EXPECT_EQ(seen.write_index, 190000);
    EXPECT_EQ(seen.start[4], 4);
    EXPECT_EQ(seen.count[3], 360000);
    EXPECT_EQ(seen.submodes, 5);
    EXPECT_TRUE(seen.deep_decode);
    decoder.setDeepDecoding(false);
}

TEST(DecoderThread, QuitWaitsForTheRunningJob)
{
    std::atomic<bool> started{false}, finished{false};
    VELOX::Decoder decoder(
        nullptr, [&](const veloxcore::DecodeState&, const veloxcore::DecodeEventHandler&) {
            started = true;
            std::this_thread::sleep_for(200ms);
            finished = true;
        });
    decoder.start(QThread::LowPriority);
    decoder.decode();
    // The spin makes sure the job has begun before quit(), so finished being true shows quit()
    // waited for it.
    while (!started)
        std::this_thread::sleep_for(1ms);
    decoder.quit();
    EXPECT_TRUE(finished);
}

} // namespace

namespace {

TEST(DecoderThread, AFailingJobDoesNotEndTheThread)
{
    std::atomic<int> jobs{0};
    VELOX::Decoder decoder(
        nullptr, [&](const veloxcore::DecodeState&, const veloxcore::DecodeEventHandler& sink) {
            // The first job sends its event and then throws. The second decode() must still run
            // its own job on the same thread.
            if (++jobs == 1) {
                sink(veloxcore::events::DecodeFinished{0});
                throw std::runtime_error("decoder failure");
            }
            sink(veloxcore::events::DecodeFinished{0});
        });
    QSignalSpy events(&decoder, &VELOX::Decoder::decodeEvent);
    decoder.start(QThread::NormalPriority);
    decoder.decode();
    decoder.decode();
    waitUntil([&] { return events.count() >= 2; });
    decoder.quit();
    EXPECT_EQ(jobs, 2);
    EXPECT_EQ(events.count(), 2);
}

} // namespace

namespace {

// decode() may be called while a job is still reading its copy: the job must see
// one whole block, never parts of two.
TEST(DecoderThread, AJobNeverSeesHalfOfANewerBlock)
{
    std::atomic<int> torn{0}, jobs{0};
    VELOX::Decoder decoder(nullptr, [&](const veloxcore::DecodeState& state,
                                        const veloxcore::DecodeEventHandler& sink) {
        // Every sample and utc of round k are set to k, so a copy mixing two rounds would show
        // differing first and last samples or a utc that does not match them.
        if (state.samples.front() != state.samples.back() || state.utc != state.samples.front())
            ++torn;
        ++jobs;
        sink(veloxcore::events::DecodeFinished{0});
    });
    decoder.start(QThread::NormalPriority);
    constexpr int rounds = 30;
    // decode() is called while earlier jobs may still be copying or running.
    for (int k = 1; k <= rounds; ++k) {
        std::fill(std::begin(dec_data.samples), std::end(dec_data.samples), std::int16_t(k));
        dec_data.params.utc = k;
        decoder.decode();
    }
    // The wait needs all thirty jobs to run, so each decode() call must give a job of its own.
    while (jobs < rounds)
        std::this_thread::sleep_for(1ms);
    decoder.quit();
    EXPECT_EQ(torn, 0);
}

} // namespace
