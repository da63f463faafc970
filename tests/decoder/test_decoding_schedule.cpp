// The run-level rules of the decoding passes, read from the schedule a run
// records: which rounds run, which passes each candidate gets, and how many
// long belief-propagation passes a run may spend.

#include "core/callsign_codes.h"
#include "core/data_frames.h"
#include "decoder/submode_decoder.h"
#include "tests/support/velox_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

using namespace veloxcore;
using skyloom::test::SignalBlock;
using Step = ScheduleStep;

namespace {

constexpr double kSigma = 300;

// The passes one attempt at a candidate ran, in order; an attempt starts with pass 1.
struct Attempt
{
    int round;
    int hard_sync;
    std::vector<int> passes;
    bool ran(int pass) const
    {
        return std::find(passes.begin(), passes.end(), pass) != passes.end();
    }
};

std::vector<Attempt> attempts(const std::vector<Step>& schedule)
{
    std::vector<Attempt> out;
    for (const Step& step : schedule) {
        if (step.pass == 1)
            out.push_back({step.round, step.hard_sync, {}});
        if (step.pass > 0)
            out.back().passes.push_back(step.pass);
    }
    return out;
}

int callsign_code(const char* callsign)
{
    bool portable = false;
    return int(protocol::varicode::pack_callsign(callsign, &portable));
}

std::vector<int> rounds(const std::vector<Step>& schedule)
{
    std::vector<int> out;
    for (const Step& step : schedule)
        if (step.pass == 0)
            out.push_back(step.round);
    return out;
}

struct RunRecord
{
    std::size_t count;
    std::vector<Step> schedule;
    std::vector<std::string> reported;
};

RunRecord decode(const SignalBlock& block, Submode submode, int own_callsign = 0)
{
    const SubmodeProfile& p = profile(submode);
    DecodeState state;
    state.samples = block.samples();
    state.audio_offset_hz = 1500;
    state.own_callsign = own_callsign;
    auto decoder = std::make_unique<SubmodeDecoder>(submode);
    RunRecord run;
    SubmodeDecoderTestAccess::record_schedule(*decoder, &run.schedule);
    run.count = decoder->decode(state, 0, p.max_samples, [&](const DecodeEvent& e) {
        if (auto* d = std::get_if<events::Decoded>(&e))
            run.reported.push_back(d->data);
    });
    return run;
}

// Forty signals whose Costas blocks are strong and whose data decode as nothing:
// every candidate runs through the passes without a frame.
TEST(DecodingSchedule, SyncWithoutFrames)
{
    const Submode submode = Submode::Normal;
    SignalBlock block;
    for (int k = 0; k < 40; ++k)
        block.add_frame({"HELLOHELLO12", 0, submode, 300.0 + 60 * k,
                         skyloom::test::frame_start(submode, 0, 0.1 * (k % 5)),
                         skyloom::test::tone_amplitude(-6, kSigma), std::uint32_t(k + 1)});
    block.add_noise(kSigma, 5);
    const RunRecord run = decode(block, submode, callsign_code("K1ABC"));
    const std::vector<Attempt> all = attempts(run.schedule);
    EXPECT_EQ(run.count, 0u);
    EXPECT_TRUE(run.reported.empty());

    // Round 1 reports nothing, so the run goes straight on to the final round.
    EXPECT_EQ(rounds(run.schedule), (std::vector<int>{1, 4}));

    // The 150-iteration pass goes to the first 32 attempts of the run with 9 or
    // more Costas symbols, whatever their round; the 33rd and later skip it.
    int qualifying = 0;
    for (const Attempt& a : all) {
        if (a.hard_sync < 9) {
            EXPECT_FALSE(a.ran(5));
            continue;
        }
        ++qualifying;
        EXPECT_EQ(a.ran(5), qualifying <= 32) << "qualifying attempt " << qualifying;
        EXPECT_TRUE(a.ran(7));
    }
    EXPECT_GT(qualifying, 33);

    // Ordered statistics (8 to 10) and the fading pass 11 run in round 1 and
    // never in the final round, where the a-priori passes still do.
    const auto any = [&](auto&& predicate) {
        return std::any_of(all.begin(), all.end(), predicate);
    };
    EXPECT_TRUE(any([](const Attempt& a) { return a.round == 1 && a.ran(8) && a.ran(11); }));
    for (const Attempt& a : all) {
        if (a.round != 4)
            continue;
        for (int pass : {8, 9, 10, 11})
            EXPECT_FALSE(a.ran(pass)) << "pass " << pass << " in the final round";
    }
    EXPECT_TRUE(
        any([](const Attempt& a) { return a.round == 4 && a.hard_sync >= 9 && a.ran(12); }));
}

std::string data_frame(const std::string& text)
{
    int consumed = 0;
    return protocol::varicode::pack_data_message(text, &consumed);
}

// Rounds 2 and 3 run while the previous round reported something new; the run
// counts the distinct frames, however often one of them was reported.
TEST(DecodingSchedule, RoundsGoOnWhileTheyReport)
{
    const Submode submode = Submode::Normal;
    const std::string strong = data_frame("STRONG SIGNAL HERE"), weak = data_frame("WEAK ONE");
    const double start = skyloom::test::frame_start(submode, 0, 0.2);
    struct Case
    {
        const char* what;
        bool hidden; // a weak frame 20 Hz above the strong one, found once that is removed
        std::vector<int> rounds;
        std::size_t count;
    };
    for (const Case& c : {Case{"one frame", false, {1, 2, 4}, 1},
                          Case{"a frame uncovered in round 2", true, {1, 2, 3, 4}, 2}}) {
        SCOPED_TRACE(c.what);
        SignalBlock block;
        block.add_frame(
            {strong, 3, submode, 1500, start, skyloom::test::tone_amplitude(5, kSigma)});
        block.add_frame(
            {strong, 3, submode, 2200, start, skyloom::test::tone_amplitude(0, kSigma)});
        block.add_frame({strong, 3, submode, 800, start, skyloom::test::tone_amplitude(8, kSigma)});
        if (c.hidden)
            block.add_frame(
                {weak, 3, submode, 1520, start, skyloom::test::tone_amplitude(-12, kSigma)});
        block.add_noise(kSigma, 21);
        const RunRecord run = decode(block, submode);
        EXPECT_EQ(rounds(run.schedule), c.rounds);
        EXPECT_EQ(run.count, c.count);
        EXPECT_EQ(std::set<std::string>(run.reported.begin(), run.reported.end()).size(), c.count);
        EXPECT_GT(run.reported.size(), c.count); // the strong frame again, stronger
    }
}

// The a-priori passes of a final-round candidate that every other pass leaves
// without a frame: deep decoding tries them in Turbo and Ultra from 10 Costas
// symbols, elsewhere (and plain decoding everywhere) from 9; on a candidate
// below the sync value from which plain decoding takes one, which deep
// decoding's last round takes in Fast, Turbo and Ultra, from 11, and never in
// Normal and Slow.
TEST(DecodingSchedule, AprioriPassesAskTheSubmodesCostasSymbols)
{
    struct Case
    {
        Submode submode;
        bool deep;
        int hard_sync;
        bool weak_sync;
        bool runs;
    };
    for (const Case& c :
         {Case{Submode::Normal, true, 9, false, true}, Case{Submode::Turbo, false, 9, false, true},
          Case{Submode::Turbo, true, 9, false, false}, Case{Submode::Turbo, true, 10, false, true},
          Case{Submode::Ultra, true, 9, false, false}, Case{Submode::Ultra, true, 10, false, true},
          Case{Submode::Turbo, true, 10, true, false}, Case{Submode::Turbo, true, 11, true, true},
          Case{Submode::Ultra, true, 10, true, false}, Case{Submode::Ultra, true, 11, true, true},
          Case{Submode::Fast, true, 10, true, false}, Case{Submode::Fast, true, 11, true, true},
          Case{Submode::Slow, true, 21, true, false},
          Case{Submode::Normal, true, 21, true, false}}) {
        const SubmodeProfile& p = profile(c.submode);
        SCOPED_TRACE(testing::Message()
                     << p.name << (c.deep ? " deep" : " plain") << ", " << c.hard_sync
                     << " Costas symbols" << (c.weak_sync ? ", below 1.2" : ""));
        const SubmodeTables& tables = submode_tables(c.submode);
        auto sync = std::make_unique<CandidateSync>(p, tables);
        const FadingDemodulator fading(p, tables, *sync);
        const CoherentDemodulator coherent(p, tables);
        AprioriPasses apriori(p);
        apriori.build(callsign_code("K1ABC"), {});
        DecodingPasses passes(p, fading, coherent, apriori);
        passes.start_run();

        // Silent symbols: no pass finds a frame in them.
        auto work = std::make_unique<CandidateWork>();
        work->hard_sync = c.hard_sync;
        const std::vector<DecodedSignal> decoded;
        std::vector<Step> schedule;
        passes.run({4, c.deep, decoded, &schedule, c.weak_sync}, *work, 1000, 0.5f);
        const bool ran = std::any_of(schedule.begin(), schedule.end(),
                                     [](const Step& step) { return step.pass == 12; });
        EXPECT_EQ(ran, c.runs);
    }
}

} // namespace
