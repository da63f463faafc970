#include "decoder/submode_profile.h"

#include <cmath>
#include <vector>

namespace veloxcore {
namespace {

constexpr int kSampleRate = 12000;

// What is chosen per submode; everything else follows from it.
struct ProfileBase
{
    const char* name;
    Submode submode;
    protocol::CostasType costas_type;
    int samples_per_symbol;
    float dt_offset_s;
    int max_samples;
    int lag_limit;
    float exclusion_hz;
    float deep_final_min_sync;
    int block_fft_size;
    int downsample_factor;
    int baseband_span;
    int taper_length;
    int sync_coarse_half_width;
    int sync_refine_half_width;
    int deep_offset_steps;
    float baseline_offset_db;
    int filter_half_width;
    bool retry_search;
    bool weak_sync_fallback;
    bool spread_model;
    int spread_max_lag;
    bool tone_table_in_refine;
    int trusted_fading_sync;
    bool channel_passes;
    int coherent_models;
    int deep_apriori_hard_sync;
    int deep_weak_apriori_hard_sync;
    bool whole_window_in_deep;
    bool normal_rules;
};

// The noise in one bin of a symbol's transform, per unit of the noise_base that
// the baseline gives a candidate, both for white noise of unit variance.
//
// The baseline sums spectrum_count spectra of spectrum_size samples under a
// window that sums to spectrum_size / 300; with its equivalent noise bandwidth
// of 1.9761 bins the window passes spectrum_size x 1.9761 / 300^2 of noise power
// into a bin. The baseline is read at the 10th percentile of that sum. Spectra
// a quarter symbol apart overlap by seven eighths of the window, whose squared
// overlap correlations at those steps add up to 2.878, so the sum varies as one
// of spectrum_count / 2.878 independent spectra; the 10th percentile of a sum of
// k independent ones lies at (1 - 1/(9k) - 1.2816/(3 sqrt(k)))^3 of its mean
// (Wilson and Hilferty). 0.65 dB and baseline_offset_db are then added.
//
// A symbol bin holds the noise of the max_samples samples of the window carried
// through the block transform (block_fft_size) and the baseband transform back
// (scaled to unit power gain), seen by a transform of
// baseband_samples_per_symbol samples and scaled by 1/1000 in amplitude:
// max_samples x baseband_samples_per_symbol / block_fft_size / 10^6.
double symbol_bin_noise(const SubmodeProfile& p)
{
    constexpr double kWindowNoiseBandwidth = 1.9761;
    constexpr double kSpectraPerIndependentOne = 2.878;
    const double k = p.spectrum_count / kSpectraPerIndependentOne;
    const double tenth_percentile = std::pow(1 - 1 / (9 * k) - 1.2816 / (3 * std::sqrt(k)), 3);
    const double baseline = p.spectrum_count * p.spectrum_size * kWindowNoiseBandwidth /
                            (300.0 * 300.0) * tenth_percentile *
                            std::pow(10.0, (0.65 + p.baseline_offset_db) / 10);
    const double bin =
        double(p.max_samples) * p.baseband_samples_per_symbol / p.block_fft_size / 1e6;
    return bin / baseline;
}

SubmodeProfile derive(const ProfileBase& b)
{
    SubmodeProfile p{};
    p.name = b.name;
    p.submode = b.submode;
    p.costas_type = b.costas_type;
    p.samples_per_symbol = b.samples_per_symbol;
    p.tone_hz = float(kSampleRate) / float(b.samples_per_symbol);
    p.symbol_seconds = float(b.samples_per_symbol) / float(kSampleRate);
    p.dt_offset_s = b.dt_offset_s;
    p.max_samples = b.max_samples;
    p.spectrum_size = 2 * b.samples_per_symbol;
    p.spectrum_step = b.samples_per_symbol / 4;
    p.spectrum_count = (b.max_samples - p.spectrum_size) / p.spectrum_step + 1;
    p.bin_hz = float(kSampleRate) / float(p.spectrum_size);
    p.step_seconds = float(p.spectrum_step) / float(kSampleRate);
    // In whole samples: the float quotient of the two times may fall just short
    // of a whole number of steps.
    p.start_steps = nearest(b.dt_offset_s * kSampleRate) / p.spectrum_step;
    p.search_bin_limit = p.spectrum_size / 2 - 15;
    p.fit_first_bin = nearest(500.0 / p.bin_hz);
    p.fit_last_bin = nearest(2500.0 / p.bin_hz);
    // Six ranges share the fit range. Turbo's and Ultra's (16 and 10 bins a
    // side) are narrow beside a frame's 16 bins, so a strong frame can lift
    // the baseline under it; its SNR then reads its own symbol transforms'
    // noise instead (see accept_frame).
    p.baseline_half_width = (p.fit_last_bin - p.fit_first_bin) / 12;
    p.lag_limit = b.lag_limit;
    p.exclusion_hz = b.exclusion_hz;
    p.deep_final_min_sync = b.deep_final_min_sync;
    p.block_fft_size = b.block_fft_size;
    p.downsample_factor = b.downsample_factor;
    p.baseband_size = b.block_fft_size / b.downsample_factor;
    p.baseband_rate_hz = kSampleRate / b.downsample_factor;
    p.baseband_samples_per_symbol = b.samples_per_symbol / b.downsample_factor;
    p.baseband_span = b.baseband_span;
    p.deep_baseband_span = b.whole_window_in_deep ? p.baseband_size : b.baseband_span;
    p.baseband_scale = float(1.0 / std::sqrt(double(b.block_fft_size) * p.baseband_size));
    p.taper_length = b.taper_length;
    p.sync_coarse_half_width = b.sync_coarse_half_width;
    p.sync_refine_half_width = b.sync_refine_half_width;
    p.deep_offset_steps = b.deep_offset_steps;
    p.baseline_offset_db = b.baseline_offset_db;
    p.symbol_bin_noise = symbol_bin_noise(p);
    p.snr_bandwidth_db = float(10 * std::log10(p.tone_hz / 2500.0));
    p.filter_half_width = b.filter_half_width;
    p.retry_search = b.retry_search;
    p.weak_sync_fallback = b.weak_sync_fallback;
    p.spread_model = b.spread_model;
    p.spread_max_lag = b.spread_max_lag;
    p.tone_table_in_refine = b.tone_table_in_refine;
    p.trusted_fading_sync = b.trusted_fading_sync;
    p.channel_passes = b.channel_passes;
    p.coherent_models = b.coherent_models;
    p.deep_apriori_hard_sync = b.deep_apriori_hard_sync;
    p.deep_weak_apriori_hard_sync = b.deep_weak_apriori_hard_sync;
    p.near_duplicate_keeps_same_text = b.normal_rules;
    p.heard_list_skips_zero_and_own = !b.normal_rules;
    return p;
}

using protocol::CostasType;

// clang-format off
constexpr ProfileBase kBases[5] = {
    // name     submode          costas               sps   dt    max     lag  excl min   block   ds  span taper c  r  off dB    filt  retry  weak   spread lag  table  trust chan   coh ap  apw  whole  normal
    {"Normal", Submode::Normal, CostasType::ORIGINAL, 1920, 0.5f, 180000, 62,  4,   1.2f, 192000, 60, 2812, 100, 8, 4, 5,  -40, 2880, true,  true,  true,  2,   true,  14,   true,  1,  9,  22,   false, true},
    {"Fast",   Submode::Fast,   CostasType::MODIFIED, 1200, 0.2f, 120000, 144, 8,   1.0f, 120000, 60, 2000, 100, 5, 2, 5,  -39, 1800, false, false, false, 0,   true,  14,   false, 1,  9,  11,   false, false},
    {"Turbo",  Submode::Turbo,  CostasType::MODIFIED, 600,  0.1f, 72000,  172, 12,  1.0f, 72000,  50, 1440, 120, 3, 1, 10, -38, 700,  false, false, false, 0,   false, 14,   false, 4,  10, 11,   false, false},
    {"Slow",   Submode::Slow,   CostasType::MODIFIED, 3840, 0.5f, 360000, 32,  2,   1.2f, 360960, 120, 2528, 94, 8, 4, 5,  -42, 5760, true,  true,  true,  4,   true,  0,    false, 1,  9,  22,   false, false},
    {"Ultra",  Submode::Ultra,  CostasType::MODIFIED, 384,  0.1f, 48000,  250, 20,  1.0f, 48000,  32, 948,  125, 3, 1, 16, -36, 700,  false, false, false, 0,   false, 14,   false, 4,  10, 11,   true,  false},
};
// clang-format on

struct Tapers
{
    std::vector<float> rising;
    std::vector<float> falling;
};

Tapers make_tapers(int n)
{
    Tapers t;
    // Single precision throughout, the product formed before the division:
    // the ramps are defined by this arithmetic, not by the exact cosine.
    for (int i = 0; i <= n; ++i) {
        const float c = std::cos(float(i) * 3.1415927f / float(n));
        t.rising.push_back((1 - c) * 0.5f);
        t.falling.push_back((1 + c) * 0.5f);
    }
    return t;
}

struct AllTables
{
    std::array<Tapers, 5> tapers;
    std::vector<SubmodeTables> tables;

    AllTables()
    {
        for (int i = 0; i < 5; ++i) {
            const SubmodeProfile& p = submode_profiles()[i];
            tapers[i] = make_tapers(p.taper_length);
            tables.push_back(
                {protocol::costas(p.costas_type), tapers[i].rising, tapers[i].falling});
        }
    }
};

// Built during static initialisation so that no decode pays for them; the
// accessors below also build them on first use should another static
// initialiser get there first.
const AllTables& all_tables()
{
    static const AllTables tables;
    return tables;
}
[[maybe_unused]] const AllTables& kStartupTables = all_tables();

} // namespace

const std::array<SubmodeProfile, 5>& submode_profiles()
{
    static const std::array<SubmodeProfile, 5> profiles = {derive(kBases[0]), derive(kBases[1]),
                                                           derive(kBases[2]), derive(kBases[3]),
                                                           derive(kBases[4])};
    return profiles;
}

const SubmodeProfile& profile(Submode submode)
{
    return submode_profiles()[Varicode::submodeIndex(submode)];
}

const SubmodeTables& submode_tables(Submode submode)
{
    return all_tables().tables[Varicode::submodeIndex(submode)];
}

} // namespace veloxcore
