// The Normal decoder's synchronisation of one candidate: the band cut at the
// low edge of the spectrum, frames that begin before the window, silence, the
// repeated second attempt and the leakage model on a clean signal.

#include "decoder/submode_decoder.h"
#include "dsp/fft.h"
#include "tests/support/velox_signal.h"

#include <gtest/gtest.h>

#include <memory>

using namespace veloxcore;

namespace {

const char kText[] = "0123456789AB";

class NormalCandidate : public ::testing::Test
{
protected:
    NormalCandidate() : decoder(std::make_unique<SubmodeDecoder>(Submode::Normal)) {}

    // Loads the window and computes the whole-window spectrum that every
    // candidate of a round cuts its band from.
    void load(const skyloom::test::SignalBlock& block)
    {
        const SubmodeProfile& p = decoder->profile();
        ASSERT_TRUE(decoder->load_window(block.samples(), 0, p.max_samples));
        std::fill(decoder->block_input.begin(), decoder->block_input.end(), 0.0f);
        std::copy(decoder->samples.begin(), decoder->samples.end(), decoder->block_input.begin());
        fft::real_forward(p.block_fft_size, decoder->block_input.data(),
                          decoder->block_spectrum.data());
    }

    void load_frame(double freq_hz, double start_s)
    {
        skyloom::test::SignalBlock block;
        block.add_frame({kText, 1, Submode::Normal, freq_hz, start_s, 2000});
        load(block);
    }

    std::unique_ptr<SubmodeDecoder> decoder;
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
    SubmodeDecoder::CandidateWork work;
    ASSERT_TRUE(decoder->demodulate(freq, dt, work));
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
    SubmodeDecoder::CandidateWork work;
    ASSERT_TRUE(decoder->demodulate(freq, dt, work));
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
    decoder->deep = true;
    decoder->retry = true;
    float freq = 1001, dt = 0.1f;
    SubmodeDecoder::CandidateWork work;
    ASSERT_TRUE(decoder->demodulate(freq, dt, work));

    // Had the first attempt found what the smoothed search finds, the second
    // has nothing new to try: no result, and f and t are left as they came.
    decoder->last_sync_index = work.start_index;
    decoder->last_sync_offset = work.freq_offset;
    freq = 1001;
    dt = 0.1f;
    SubmodeDecoder::CandidateWork again;
    EXPECT_FALSE(decoder->demodulate(freq, dt, again));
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
    SubmodeDecoder::CandidateWork work;
    ASSERT_TRUE(decoder->demodulate(freq, dt, work));
    decoder->fading_demodulate(work, freq);
    ASSERT_TRUE(work.fading_valid);
    EXPECT_LT(work.neighbour_ratio, 0.05f);
    EXPECT_EQ(work.fading_sync, 21);
}

} // namespace
