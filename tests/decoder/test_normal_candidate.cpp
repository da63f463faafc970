// The Normal decoder's synchronisation of one candidate: the band cut at the
// low edge of the spectrum, frames that begin before the window, silence, the
// repeated second attempt and the leakage model on a clean signal.

#include "decoder/candidate_sync.h"
#include "decoder/fading_demodulator.h"
#include "decoder/submode_decoder.h"
#include "tests/support/velox_signal.h"

#include <gtest/gtest.h>

#include <memory>

using namespace veloxcore;

namespace {

const char kText[] = "0123456789AB";

class NormalCandidate : public ::testing::Test
{
protected:
    NormalCandidate()
        : decoder(std::make_unique<SubmodeDecoder>(Submode::Normal)),
          sync(std::make_unique<CandidateSync>(profile(Submode::Normal),
                                               submode_tables(Submode::Normal)))
    {
    }

    // Loads the window and computes the whole-window spectrum that every
    // candidate of a round cuts its band from.
    void load(const skyloom::test::SignalBlock& block)
    {
        ASSERT_TRUE(decoder->load_window(block.samples(), 0, decoder->profile().max_samples));
        sync->load_spectrum(SubmodeDecoderTestAccess::samples(*decoder));
    }

    void load_frame(double freq_hz, double start_s)
    {
        skyloom::test::SignalBlock block;
        block.add_frame({kText, 1, Submode::Normal, freq_hz, start_s, 2000});
        load(block);
    }

    std::unique_ptr<SubmodeDecoder> decoder;
    std::unique_ptr<CandidateSync> sync;
};

struct CleanFrameCase
{
    const char* name;
    double freq_hz;
    double start_s; // from the window start; the nominal start is 0.5 s
    int hard_sync;
};

class NormalCleanFrame : public NormalCandidate,
                         public ::testing::WithParamInterface<CleanFrameCase>
{
};

TEST_P(NormalCleanFrame, SynchronisesOnTheCostasBlocks)
{
    const CleanFrameCase& c = GetParam();
    load_frame(c.freq_hz, c.start_s);

    // The candidate as the search would hand it over: rounded to its bin and lag.
    float freq = float(c.freq_hz) + 1.1f, dt = float(c.start_s - 0.5) + 0.02f;
    CandidateWork work;
    ASSERT_TRUE(sync->demodulate(freq, dt, {}, work));
    EXPECT_NEAR(freq, c.freq_hz, 0.3);
    EXPECT_NEAR(dt, c.start_s, 0.006);
    EXPECT_EQ(work.hard_sync, c.hard_sync);
}

INSTANTIATE_TEST_SUITE_P(Normal, NormalCleanFrame,
                         ::testing::Values(CleanFrameCase{"MidBand", 1500.3, 0.5, 21},
                                           // The band starts at bin 0; the rotation still brings
                                           // the frame's own bin to baseband position 0.
                                           CleanFrameCase{"JustAboveZeroHertz", 5, 0.7, 21},
                                           // Symbols 0 and 1 would start before the window: silent,
                                           // so the first Costas block loses them.
                                           CleanFrameCase{"BeganBeforeTheWindow", 1200, -0.3, 19}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NormalCandidate, SilentBandFindsNothingAndTone0WinsEverySymbol)
{
    load(skyloom::test::SignalBlock{});
    float freq = 1000, dt = 0.3f;
    CandidateWork work;
    ASSERT_TRUE(sync->demodulate(freq, dt, {}, work));
    EXPECT_EQ(work.start_index, 0);
    EXPECT_EQ(work.freq_offset, 0.0f);
    EXPECT_EQ(freq, 1000.0f);
    EXPECT_EQ(dt, 0.0f);
    for (const auto& row : work.symbol_mags)
        for (float m : row)
            ASSERT_EQ(m, 0.0f);
    // Only the last symbol of each block {4,2,5,6,1,3,0} is tone 0.
    EXPECT_EQ(work.hard_sync, 3);
}

TEST_F(NormalCandidate, SecondAttemptOnTheFirstAttemptsSyncEndsAtOnce)
{
    load_frame(1000, 0.6);
    float freq = 1001, dt = 0.1f;
    CandidateWork work;
    ASSERT_TRUE(sync->demodulate(freq, dt, {false, true}, work));

    // On a clean frame the smoothed search of the second attempt finds what
    // the first found: nothing new to try, no result, and f and t are left
    // as they came.
    freq = 1001;
    dt = 0.1f;
    CandidateWork again;
    EXPECT_FALSE(sync->demodulate(freq, dt, {true, true}, again));
    EXPECT_EQ(freq, 1001.0f);
    EXPECT_EQ(dt, 0.1f);
}

TEST_F(NormalCandidate, CleanSignalHasNoLeakageAndAFullModelSync)
{
    skyloom::test::SignalBlock block;
    block.add_frame({kText, 1, Submode::Normal, 1500, 0.5, 2000});
    block.add_noise(30, 4); // the model needs measurable noise on the far tones
    load(block);
    float freq = 1500, dt = 0;
    CandidateWork work;
    ASSERT_TRUE(sync->demodulate(freq, dt, {}, work));
    const FadingDemodulator fading(profile(Submode::Normal), submode_tables(Submode::Normal),
                                   *sync);
    fading.demodulate(work, freq, false);
    ASSERT_TRUE(work.fading_valid);
    EXPECT_LT(work.neighbour_ratio, 0.05f);
    EXPECT_EQ(work.fading_sync, 21);
}

} // namespace
