#include "decoder/submode_decoder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace veloxcore;

namespace {

// With nothing in the window every correlation is 0: the coarse search keeps
// index 0 rather than the candidate's own, every symbol's tones tie and count
// as tone 0, and the metrics have no spread.
TEST(Demodulation, SilenceGivesIndexZeroTiesToToneZeroAndNoMetrics)
{
    for (Submode submode : {Submode::Normal, Submode::Ultra}) {
        auto decoder = std::make_unique<SubmodeDecoder>(submode);
        float freq = 1000, dt = 0.4f;
        SubmodeDecoder::CandidateWork work;
        ASSERT_TRUE(decoder->demodulate(freq, dt, work));
        EXPECT_EQ(work.start_index, 0);
        EXPECT_EQ(dt, 0.0f);
        // Tone 0 appears once in each of the three Costas blocks.
        EXPECT_EQ(work.hard_sync, 3);
        for (float v : work.metrics_max)
            ASSERT_EQ(v, 0.0f);
        for (float v : work.metrics_log)
            ASSERT_EQ(v, 0.0f);
    }
}

// Costas symbols that show their tone four times above the others, data
// symbols whose tones all look alike.
SubmodeDecoder::CandidateWork costas_only(Submode submode)
{
    SubmodeDecoder::CandidateWork work;
    for (int m = 0; m < kSymbolCount; ++m) {
        for (int t = 0; t < 8; ++t)
            work.symbol_bins[t][m] = 1;
        work.edge_below[m] = work.edge_above[m] = 1;
    }
    const auto& costas = submode_tables(submode).costas;
    for (int b = 0; b < 3; ++b)
        for (int j = 0; j < 7; ++j)
            work.symbol_bins[costas[b][j]][36 * b + j] = 2;
    return work;
}

TEST(FadingDemodulator, EqualScoresGiveZeroMetricsAndAFullSyncCount)
{
    auto decoder = std::make_unique<SubmodeDecoder>(Submode::Fast);
    SubmodeDecoder::CandidateWork work = costas_only(Submode::Fast);
    decoder->fading_demodulate(work, 1000);
    ASSERT_TRUE(work.fading_valid);
    EXPECT_EQ(work.fading_sync, 21);
    // Neighbours carry no more than the noise: no spread.
    EXPECT_EQ(work.neighbour_ratio, 0.0f);
    for (float v : work.metrics_fading)
        ASSERT_EQ(v, 0.0f);
    for (float v : work.tone_table)
        ASSERT_EQ(v, 0.0f);
}

TEST(FadingDemodulator, RunsOncePerCandidate)
{
    auto decoder = std::make_unique<SubmodeDecoder>(Submode::Turbo);
    SubmodeDecoder::CandidateWork work = costas_only(Submode::Turbo);
    work.symbol_bins[5][10] = 3; // a data symbol that favours tone 5
    decoder->fading_demodulate(work, 1000);
    const Reliabilities first = work.metrics_fading;
    EXPECT_GT(first[3 * 3], 0.0f); // data symbol 3 = symbol 10: tone 5 = bits 1 0 1
    EXPECT_LT(first[3 * 3 + 1], 0.0f);
    EXPECT_GT(first[3 * 3 + 2], 0.0f);

    work.symbol_bins[5][10] = 1;
    decoder->fading_demodulate(work, 1000);
    EXPECT_EQ(work.metrics_fading, first);
    EXPECT_EQ(work.fading_sync, 21);
}

TEST(FadingDemodulator, NoNoiseEstimateLeavesItInvalid)
{
    auto decoder = std::make_unique<SubmodeDecoder>(Submode::Ultra);
    SubmodeDecoder::CandidateWork work; // all bins zero
    decoder->fading_demodulate(work, 1000);
    EXPECT_TRUE(work.fading_done);
    EXPECT_FALSE(work.fading_valid);
    EXPECT_EQ(work.neighbour_ratio, 0.0f);
}

TEST(GroupMetrics, CoherentGroupsFavourTheSentTones)
{
    auto decoder = std::make_unique<SubmodeDecoder>(Submode::Fast);
    SubmodeDecoder::CandidateWork work;
    // Every data symbol sends tone 6 (bits 1 1 0) over a little of everything.
    for (int m = 0; m < kSymbolCount; ++m) {
        for (int t = 0; t < 8; ++t)
            work.symbol_bins[t][m] = 0.1f;
        work.symbol_bins[6][m] = 1;
    }
    for (int g : {2, 3}) {
        Reliabilities out{};
        decoder->group_metrics(work, g, 2.83f, out);
        for (int k = 0; k < 58; ++k) {
            EXPECT_GT(out[3 * k], 0.0f) << g << " " << k;
            EXPECT_GT(out[3 * k + 1], 0.0f) << g << " " << k;
            EXPECT_LT(out[3 * k + 2], 0.0f) << g << " " << k;
        }
    }
}

} // namespace
