/*
 * Checks each submode's profile against one expected row per submode. It covers the enum code, bit
 * and state-index mappings, the timing, spectrum and baseband sizes, the feature flags, and the
 * Costas set and tapers held in submode_tables. Each test is named after the profile's name. A
 * final test checks how nearest rounds halves.
 */
#include "decoder/submode_profile.h"

#include <gtest/gtest.h>

using namespace veloxcore;

namespace {

// The fields are in the same order as the aggregate initialisers in kRows, so a new field must go
// at the same position in every row.
struct ExpectedRow
{
    Submode submode;
    int code, bit, state_index;
    protocol::CostasType costas;
    int samples_per_symbol;
    // In every row, tone_hz times samples_per_symbol is 12000 and symbol_seconds is
    // samples_per_symbol/12000; for Normal, 1920 x 6.25 = 12000 and 1920/12000 = 0.16.
    float tone_hz, symbol_seconds, dt_offset_s;
    // The rows keep spectrum_size at twice samples_per_symbol, spectrum_step at an eighth of
    // spectrum_size and bin_hz at half of tone_hz; step_seconds is spectrum_step/12000, so Fast
    // gives 2400/8 = 300 and 0.025.
    int max_samples, spectrum_size, spectrum_step, spectrum_count;
    float bin_hz, step_seconds;
    int start_steps, search_bin_limit, fit_first_bin, fit_last_bin, baseline_half_width;
    int lag_limit;
    float exclusion_hz;
    // In each row, baseband_rate_hz is 12000/downsample_factor, and samples_per_symbol and
    // block_fft_size divided by that factor give the baseband values; Slow gives 100 Hz, 3840/120
    // = 32 and 360960/120 = 3008.
    int block_fft_size, downsample_factor, baseband_size, baseband_rate_hz;
    int baseband_samples_per_symbol, baseband_span;
    float baseband_scale;
    int taper_length, coarse, refine;
    float baseline_offset_db;
    int filter_half_width;
    bool retry_search, weak_sync_fallback, spread_model, tone_table_in_refine;
    int spread_max_lag;
};

using CT = protocol::CostasType;

// The published table of the five submodes.
const ExpectedRow kRows[] = {
    {Submode::Normal,
     0,
     1,
     0,
     CT::ORIGINAL,
     1920,
     6.25f,
     0.16f,
     0.5f,
     180000,
     3840,
     480,
     368,
     3.125f,
     0.04f,
     12,
     1905,
     160,
     800,
     53,
     62,
     4,
     192000,
     60,
     3200,
     200,
     32,
     2812,
     4.0343577e-5f,
     100,
     8,
     4,
     -40,
     2880,
     true,
     true,
     true,
     true,
     2},
    {Submode::Fast, 1,    2,      1,    CT::MODIFIED,  1200, 10,  0.1f, 0.2f, 120000, 2400,   300,
     393,           5,    0.025f, 8,    1185,          100,  500, 33,   144,  8,      120000, 60,
     2000,          200,  20,     2000, 6.4549720e-5f, 100,  5,   2,    -39,  1800,   false,  false,
     false,         true, 0},
    {Submode::Turbo,
     2,
     4,
     2,
     CT::MODIFIED,
     600,
     20,
     0.05f,
     0.1f,
     72000,
     1200,
     150,
     473,
     10,
     0.0125f,
     8,
     585,
     50,
     250,
     16,
     172,
     12,
     72000,
     50,
     1440,
     240,
     12,
     1440,
     9.8209275e-5f,
     120,
     3,
     1,
     -38,
     700,
     false,
     false,
     false,
     false,
     0},
    {Submode::Slow,
     4,
     8,
     3,
     CT::MODIFIED,
     3840,
     3.125f,
     0.32f,
     0.5f,
     360000,
     7680,
     960,
     368,
     1.5625f,
     0.08f,
     6,
     3825,
     320,
     1600,
     106,
     32,
     2,
     360960,
     120,
     3008,
     100,
     32,
     2528,
     3.0348103e-5f,
     94,
     8,
     4,
     -42,
     5760,
     true,
     true,
     true,
     true,
     4},
    {Submode::Ultra,
     8,
     16,
     4,
     CT::MODIFIED,
     384,
     31.25f,
     0.032f,
     0.1f,
     48000,
     768,
     96,
     493,
     15.625f,
     0.008f,
     12,
     369,
     32,
     160,
     10,
     250,
     20,
     48000,
     32,
     1500,
     375,
     12,
     948,
     1.1785113e-4f,
     125,
     3,
     1,
     -36,
     700,
     false,
     false,
     false,
     false,
     0},
};

// gtest uses this to print a row in failure messages, so a failing case shows the submode name
// instead of the row's raw bytes.
void PrintTo(const ExpectedRow& row, std::ostream* os)
{
    *os << profile(row.submode).name;
}

class ProfileRow : public ::testing::TestWithParam<ExpectedRow>
{
};

TEST_P(ProfileRow, DerivedValuesMatchThePublishedTable)
{
    const ExpectedRow& e = GetParam();
    const SubmodeProfile& p = profile(e.submode);
    EXPECT_EQ(p.submode, e.submode);
    // The code, bit and state index are separate numberings; Slow has code 4, bit 8 and index 3.
    EXPECT_EQ(int(e.submode), e.code);
    EXPECT_EQ(Varicode::submodeBit(e.submode), e.bit);
    EXPECT_EQ(Varicode::submodeIndex(e.submode), e.state_index);
    // submodeAt must undo submodeIndex for every state index.
    EXPECT_EQ(Varicode::submodeAt(e.state_index), e.submode);
    EXPECT_EQ(p.costas_type, e.costas);
    EXPECT_EQ(p.samples_per_symbol, e.samples_per_symbol);
    EXPECT_FLOAT_EQ(p.tone_hz, e.tone_hz);
    EXPECT_FLOAT_EQ(p.symbol_seconds, e.symbol_seconds);
    EXPECT_FLOAT_EQ(p.dt_offset_s, e.dt_offset_s);
    EXPECT_EQ(p.max_samples, e.max_samples);
    EXPECT_EQ(p.spectrum_size, e.spectrum_size);
    EXPECT_EQ(p.spectrum_step, e.spectrum_step);
    EXPECT_EQ(p.spectrum_count, e.spectrum_count);
    EXPECT_FLOAT_EQ(p.bin_hz, e.bin_hz);
    EXPECT_FLOAT_EQ(p.step_seconds, e.step_seconds);
    EXPECT_EQ(p.start_steps, e.start_steps);
    EXPECT_EQ(p.search_bin_limit, e.search_bin_limit);
    EXPECT_EQ(p.fit_first_bin, e.fit_first_bin);
    EXPECT_EQ(p.fit_last_bin, e.fit_last_bin);
    EXPECT_EQ(p.baseline_half_width, e.baseline_half_width);
    EXPECT_EQ(p.lag_limit, e.lag_limit);
    EXPECT_FLOAT_EQ(p.exclusion_hz, e.exclusion_hz);
    EXPECT_EQ(p.block_fft_size, e.block_fft_size);
    EXPECT_EQ(p.downsample_factor, e.downsample_factor);
    EXPECT_EQ(p.baseband_size, e.baseband_size);
    EXPECT_EQ(p.baseband_rate_hz, e.baseband_rate_hz);
    EXPECT_EQ(p.baseband_samples_per_symbol, e.baseband_samples_per_symbol);
    EXPECT_EQ(p.baseband_span, e.baseband_span);
    EXPECT_EQ(p.baseband_scale, e.baseband_scale); // exact single-precision value
    EXPECT_EQ(p.taper_length, e.taper_length);
    EXPECT_EQ(p.sync_coarse_half_width, e.coarse);
    EXPECT_EQ(p.sync_refine_half_width, e.refine);
    EXPECT_FLOAT_EQ(p.baseline_offset_db, e.baseline_offset_db);
    EXPECT_EQ(p.filter_half_width, e.filter_half_width);
    EXPECT_EQ(p.retry_search, e.retry_search);
    EXPECT_EQ(p.weak_sync_fallback, e.weak_sync_fallback);
    EXPECT_EQ(p.spread_model, e.spread_model);
    EXPECT_EQ(p.tone_table_in_refine, e.tone_table_in_refine);
    // spread_max_lag is checked only where the spread model is on; the Fast, Turbo and Ultra rows
    // hold 0 in that field.
    if (p.spread_model) {
        EXPECT_EQ(p.spread_max_lag, e.spread_max_lag);
    }

    // Only Normal keeps its own near-duplicate and heard-list rules.
    EXPECT_EQ(p.near_duplicate_keeps_same_text, e.submode == Submode::Normal);
    EXPECT_EQ(p.heard_list_skips_zero_and_own, e.submode != Submode::Normal);
}

TEST_P(ProfileRow, TablesHoldTheCostasSetAndBothTapers)
{
    const ExpectedRow& e = GetParam();
    const SubmodeTables& t = submode_tables(e.submode);
    // Comparing addresses requires the tables to refer to the shared Costas object itself rather
    // than a copy.
    EXPECT_EQ(&t.costas, &protocol::costas(e.costas));
    // Both tapers have taper_length + 1 points. The rising one goes from 0 to 1 and the falling
    // one from 1 to about 0, and they must sum to 1 at the midpoint (point 50 of 100 for Normal).
    const std::size_t n = profile(e.submode).taper_length;
    ASSERT_EQ(t.taper_rising.size(), n + 1);
    ASSERT_EQ(t.taper_falling.size(), n + 1);
    EXPECT_EQ(t.taper_rising[0], 0.0f);
    EXPECT_FLOAT_EQ(t.taper_rising[n], 1.0f);
    EXPECT_FLOAT_EQ(t.taper_falling[0], 1.0f);
    EXPECT_NEAR(t.taper_falling[n], 0.0f, 1e-7f);
    EXPECT_NEAR(t.taper_rising[n / 2] + t.taper_falling[n / 2], 1.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(AllSubmodes, ProfileRow, ::testing::ValuesIn(kRows), [](const auto& info) {
    return std::string(profile(info.param.submode).name);
});

TEST(Nearest, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(nearest(2.5), 3);
    EXPECT_EQ(nearest(-2.5), -3);
    EXPECT_EQ(nearest(2.4999), 2);
    EXPECT_EQ(nearest(-0.4), 0);
}

} // namespace
