#include "decoder/candidate_search.h"
#include "decoder/candidate_sync.h"
#include "decoder/submode_decoder.h"
#include "tests/support/velox_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace veloxcore;
using skyloom::test::FrameSignal;
using skyloom::test::SignalBlock;

namespace {

struct BandCase
{
    int low, high;
    bool searched;
    int lo_bin, hi_bin; // Slow bins of 1.5625 Hz
};

class SearchBand : public ::testing::TestWithParam<BandCase>
{
};

TEST_P(SearchBand, FollowsTheBandRules)
{
    static const CandidateSearch slow(profile(Submode::Slow), submode_tables(Submode::Slow));
    const BandCase& c = GetParam();
    int lo = -1, hi = -1;
    ASSERT_EQ(slow.search_band(c.low, c.high, lo, hi), c.searched);
    if (c.searched) {
        EXPECT_EQ(lo, c.lo_bin);
        EXPECT_EQ(hi, c.hi_bin);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slow, SearchBand,
    ::testing::Values(BandCase{0, 5000, true, 64, 3142},      // 100 .. 4910 Hz
                      BandCase{50, 120, true, 64, 109},       // 100 .. 170 Hz
                      BandCase{4880, 4950, true, 3098, 3142}, // 4840 .. 4910 Hz
                      BandCase{4900, 5100, true, 3136, 3142}, // not widened
                      BandCase{4911, 5000, false, 0, 0}, BandCase{300, 300, false, 0, 0},
                      BandCase{500, 400, false, 0, 0}, BandCase{-200, 0, false, 0, 0}));

TEST(SearchBandLimit, StaysBelowTheTopBinInEverySubmode)
{
    for (Submode s :
         {Submode::Normal, Submode::Fast, Submode::Turbo, Submode::Slow, Submode::Ultra}) {
        const CandidateSearch search(profile(s), submode_tables(s));
        int lo = 0, hi = 0;
        ASSERT_TRUE(search.search_band(0, 5000, lo, hi));
        EXPECT_LE(hi, profile(s).search_bin_limit);
    }
}

struct WindowCase
{
    const char* name;
    int start, count;
    bool loads;
    int first_sample; // block index that lands in samples[0]
    int copied;
};

class LoadWindow : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P(LoadWindow, ReadsTheBlockAsARing)
{
    const WindowCase& c = GetParam();
    std::vector<std::int16_t> block(kBlockSamples);
    for (int i = 0; i < kBlockSamples; ++i)
        block[i] = std::int16_t(1 + i % 30000);
    SubmodeDecoder ultra(Submode::Ultra);
    std::fill(SubmodeDecoderTestAccess::samples(ultra).begin(),
              SubmodeDecoderTestAccess::samples(ultra).end(), -1.0f);
    int first = -1, n = -1;
    ASSERT_EQ(ultra.load_window(block, c.start, c.count, &first, &n), c.loads);
    if (!c.loads)
        return;
    EXPECT_EQ(n, c.copied);
    for (int i = 0; i < c.copied; ++i)
        ASSERT_EQ(SubmodeDecoderTestAccess::samples(ultra)[i],
                  block[(c.first_sample + i) % kBlockSamples])
            << i;
    for (int i = c.copied; i < ultra.profile().max_samples; ++i)
        ASSERT_EQ(SubmodeDecoderTestAccess::samples(ultra)[i], 0.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Ultra, LoadWindow,
    ::testing::Values(WindowCase{"Wraps", 719999, 48000, true, 719999, 48000},
                      WindowCase{"NegativeStartIsZero", -5, 48000, true, 0, 48000},
                      WindowCase{"LongCountIsCut", 1000, 900000, true, 1000, 48000},
                      WindowCase{"ShortIsPaddedWithZeros", 5000, 1000, true, 5000, 1000},
                      WindowCase{"StartPastTheBlock", 720000, 48000, false, 0, 0},
                      WindowCase{"NoSamples", 0, 0, false, 0, 0},
                      WindowCase{"NegativeCount", 0, -3, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The selection of deep decoding's last round.
const SearchRound kDeepLastRound{1.2f, 1.5f, true};

TEST(CandidateSearch, SilenceYieldsNoCandidatesInAnyRound)
{
    const Submode submode = Submode::Fast;
    CandidateSearch search(profile(submode), submode_tables(submode));
    const std::vector<float> silence(profile(submode).max_samples, 0.0f);
    EXPECT_TRUE(search.find(silence, 0, 5000, 1500, {}).empty());
    EXPECT_TRUE(search.find(silence, 0, 5000, 1500, kDeepLastRound).empty());
}

// Two frames at equal distance from the audio offset: the lower one is decoded first.
TEST(CandidateSearch, FindsFramesAndOrdersThemByDistanceFromTheAudioOffset)
{
    const Submode submode = Submode::Fast;
    SignalBlock block;
    for (double f : {1600.0, 1400.0})
        block.add_frame(
            {"ABCDEFGHIJKL", 0, submode, f, skyloom::test::frame_start(submode, 0, 0.3), 800});
    block.add_noise(100, 1);
    auto decoder = std::make_unique<SubmodeDecoder>(submode);
    ASSERT_TRUE(decoder->load_window(block.samples(), 0, 120000));
    CandidateSearch search(profile(submode), submode_tables(submode));
    const auto candidates =
        search.find(SubmodeDecoderTestAccess::samples(*decoder), 0, 5000, 1500, {});
    // A bin may give a second, weaker candidate at another lag; take the best.
    auto find = [&](float f) {
        auto best = candidates.end();
        for (auto c = candidates.begin(); c != candidates.end(); ++c)
            if (c->freq == f && (best == candidates.end() || c->sync > best->sync))
                best = c;
        return best;
    };
    const auto low = find(1400), high = find(1600);
    ASSERT_NE(low, candidates.end());
    ASSERT_NE(high, candidates.end());
    EXPECT_LT(low - candidates.begin(), high - candidates.begin());
    for (auto c : {low, high}) {
        EXPECT_NEAR(c->dt, 0.3, decoder->profile().step_seconds);
        EXPECT_GE(c->sync, 1.5f);
    }
    EXPECT_TRUE(
        std::is_sorted(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
            return std::abs(a.freq - 1500) < std::abs(b.freq - 1500);
        }));
}

// A Normal frame at -22 dB whose noise leaves it no candidate in the plain
// selection: at its bin a noise peak at another time is stronger, or a stronger
// neighbour within the exclusion suppresses the bin at every lag. Deep
// decoding's last round sweeps every lag of every bin and gives it one.
TEST(CandidateSearch, DeepLastRoundReachesAWeakFrameThePlainSelectionPasses)
{
    const Submode submode = Submode::Normal;
    const SubmodeProfile& p = profile(submode);
    SignalBlock block;
    block.add_frame({"ABCDEFGHIJKL", 0, submode, 1500, skyloom::test::frame_start(submode, 0, 0.2),
                     skyloom::test::tone_amplitude(-22, 100)});
    block.add_noise(100, 34);
    auto decoder = std::make_unique<SubmodeDecoder>(submode);
    ASSERT_TRUE(decoder->load_window(block.samples(), 0, p.max_samples));
    CandidateSearch search(p, submode_tables(submode));
    auto on_frame = [&](const SearchRound& round) {
        const auto candidates =
            search.find(SubmodeDecoderTestAccess::samples(*decoder), 0, 5000, 1500, round);
        return std::count_if(candidates.begin(), candidates.end(), [&](const auto& c) {
            return std::abs(c.freq - 1500) <= p.exclusion_hz && std::abs(c.dt - 0.2f) < 0.1f;
        });
    };
    EXPECT_EQ(on_frame({}), 0);
    EXPECT_EQ(on_frame({1.2f, 1.5f, false}), 0); // the plain last round
    EXPECT_EQ(on_frame(kDeepLastRound), 1);
}

} // namespace

namespace {

// A band cut off by the top of the block spectrum can hold fewer bins than an
// edge taper; the tapers then cover what there is instead of reaching before
// the start of the band.
TEST(CandidateBand, NarrowerThanTheTaperIsCutSafely)
{
    const Submode submode = Submode::Normal;
    CandidateSync sync(profile(submode), submode_tables(submode));
    // An impulse: every bin of the whole-window spectrum holds 1.
    std::vector<float> impulse(profile(submode).max_samples, 0.0f);
    impulse[0] = 1;
    sync.load_spectrum(impulse);
    float freq = 6005, dt = 0; // 70 bins below the top, taper 101
    CandidateWork work;
    ASSERT_TRUE(sync.demodulate(freq, dt, {}, work));
    for (const cfloat& v : sync.baseband())
        ASSERT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag()));
    for (float v : work.metrics_max)
        ASSERT_TRUE(std::isfinite(v));
}

} // namespace
