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
    static const SubmodeDecoder slow(Submode::Slow);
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
        const SubmodeDecoder d(s);
        int lo = 0, hi = 0;
        ASSERT_TRUE(d.search_band(0, 5000, lo, hi));
        EXPECT_LE(hi, d.profile().search_bin_limit);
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
    std::fill(ultra.samples.begin(), ultra.samples.end(), -1.0f);
    int first = -1, n = -1;
    ASSERT_EQ(ultra.load_window(block, c.start, c.count, &first, &n), c.loads);
    if (!c.loads)
        return;
    EXPECT_EQ(n, c.copied);
    for (int i = 0; i < c.copied; ++i)
        ASSERT_EQ(ultra.samples[i], block[(c.first_sample + i) % kBlockSamples]) << i;
    for (int i = c.copied; i < ultra.profile().max_samples; ++i)
        ASSERT_EQ(ultra.samples[i], 0.0f) << i;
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

TEST(CandidateSearch, SilenceYieldsNoCandidatesAndResetsTheLimits)
{
    SubmodeDecoder fast(Submode::Fast);
    fast.min_sync = 1.2f;
    fast.max_sync = 1.5f;
    EXPECT_TRUE(fast.find_candidates(0, 5000, 1500).empty());
    EXPECT_EQ(fast.min_sync, 1.5f);
    EXPECT_TRUE(std::isinf(fast.max_sync));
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
    const auto candidates = decoder->find_candidates(0, 5000, 1500);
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
    auto on_frame = [&] {
        const auto candidates = decoder->find_candidates(0, 5000, 1500);
        return std::count_if(candidates.begin(), candidates.end(), [&](const auto& c) {
            return std::abs(c.freq - 1500) <= p.exclusion_hz && std::abs(c.dt - 0.2f) < 0.1f;
        });
    };
    auto last_round = [&] {
        decoder->final_round = true;
        decoder->min_sync = 1.2f;
        decoder->max_sync = 1.5f;
    };
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep" : "plain");
        decoder->deep = deep;
        decoder->final_round = false;
        EXPECT_EQ(on_frame(), 0);
        last_round();
        EXPECT_EQ(on_frame(), deep ? 1 : 0);
    }
}

} // namespace

namespace {

// A band cut off by the top of the block spectrum can hold fewer bins than an
// edge taper; the tapers then cover what there is instead of reaching before
// the start of the band.
TEST(CandidateBand, NarrowerThanTheTaperIsCutSafely)
{
    auto normal = std::make_unique<SubmodeDecoder>(Submode::Normal);
    std::fill(normal->block_spectrum.begin(), normal->block_spectrum.end(), cfloat(1, 0));
    float freq = 6005, dt = 0; // 70 bins below the top, taper 101
    SubmodeDecoder::CandidateWork work;
    ASSERT_TRUE(normal->demodulate(freq, dt, work));
    for (const cfloat& v : normal->baseband)
        ASSERT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag()));
    for (float v : work.metrics_max)
        ASSERT_TRUE(std::isfinite(v));
}

} // namespace
