// The candidate search of one round: sync spectra, a smooth baseline, the
// Costas correlation over every bin and lag of the band, and the selection.

#include "decoder/submode_decoder.h"
#include "dsp/fft.h"
#include "dsp/pivoted_qr.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace veloxcore {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr std::size_t kMaxCandidates = 300;
constexpr std::size_t kMaxSweepCandidates = 300;
constexpr int kUpperSearchHz = 4910;
constexpr int kLowerSearchHz = 100;

// The expected tone's power over the mean power of the other six.
float tone_ratio(float t, float u)
{
    return t / ((u - t) / 6);
}

// Largest of the three block combinations; -infinity when it cannot be told.
float sync_of(const float t[3], const float u[3])
{
    const float ratios[3] = {tone_ratio(t[0] + t[1] + t[2], u[0] + u[1] + u[2]),
                             tone_ratio(t[0] + t[1], u[0] + u[1]),
                             tone_ratio(t[1] + t[2], u[1] + u[2])};
    float best = std::numeric_limits<float>::quiet_NaN();
    for (float r : ratios)
        if (!std::isnan(r) && (std::isnan(best) || r > best))
            best = r;
    if (std::isnan(best) || std::isinf(best))
        return -kInfinity;
    return best;
}

float percentile_value(std::vector<float> values, std::size_t index)
{
    std::nth_element(values.begin(), values.begin() + index, values.end());
    return values[index];
}

} // namespace

bool SubmodeDecoder::search_band(int low_hz, int high_hz, int& lo_bin, int& hi_bin) const
{
    const int width = high_hz - low_hz;
    if (low_hz > kUpperSearchHz || width <= 0 || high_hz <= 0)
        return false;
    int lo = std::max(low_hz, kLowerSearchHz);
    int hi = high_hz;
    if (width < 100 && low_hz < kLowerSearchHz)
        hi = width + kLowerSearchHz;
    if (width < 100 && hi > kUpperSearchHz)
        lo = kUpperSearchHz - width;
    hi = std::min(hi, kUpperSearchHz);
    lo_bin = std::max(nearest(lo / profile_.bin_hz), 0);
    hi_bin = nearest(hi / profile_.bin_hz);
    return hi_bin <= profile_.search_bin_limit && hi_bin > lo_bin;
}

std::vector<SubmodeDecoder::Candidate> SubmodeDecoder::find_candidates(int low_hz, int high_hz,
                                                                       int audio_offset_hz)
{
    const SubmodeProfile& p = profile_;
    std::vector<Candidate> chosen;
    auto finish = [&]() {
        min_sync = 1.5f;
        max_sync = kInfinity;
        return chosen;
    };

    int lo_bin = 0, hi_bin = 0;
    if (!search_band(low_hz, high_hz, lo_bin, hi_bin))
        return finish();

    // Sync spectra, a quarter symbol apart; their sums per bin feed the baseline.
    const int bins = p.spectrum_size / 2;
    const int columns = p.spectrum_count + 4;
    auto power = [&](int bin, int column) -> float& {
        return spectra[std::size_t(bin) * columns + column];
    };
    std::fill(baseline_db.begin(), baseline_db.end(), 0.0f);
    std::vector<float> frame(p.spectrum_size);
    std::vector<cfloat> spectrum(bins + 1);
    for (int c = 0; c < p.spectrum_count; ++c) {
        const float* x = samples.data() + std::size_t(c) * p.spectrum_step;
        for (int i = 0; i < p.spectrum_size; ++i)
            frame[i] = window[i] * x[i];
        fft::real_forward(p.spectrum_size, frame.data(), spectrum.data());
        for (int r = 0; r < bins; ++r) {
            const float re = spectrum[r].real(), im = spectrum[r].imag();
            const float pw = std::isinf(re) || std::isinf(im) ? kInfinity : re * re + im * im;
            power(r, c) = pw;
            baseline_db[r] += pw;
        }
    }

    // Baseline: a degree-5 polynomial through the 10th percentile of six
    // windows of the 500-2500 Hz levels, stretched over the search band.
    const int first = p.fit_first_bin;
    const int fit_bins = p.fit_last_bin - first + 1;
    for (int r = first; r < first + fit_bins; ++r)
        baseline_db[r] = 10 * std::log10(std::max(baseline_db[r], 1e-30f));
    PivotedQR6 qr;
    double levels[6];
    for (int k = 0; k < 6; ++k) {
        const double x = fit_bins / 2.0 * (1 - std::cos((2 * k + 1) * std::numbers::pi / 12));
        const int centre = nearest(x);
        const int from = std::max(centre - p.baseline_half_width, 0);
        const int to = std::min(centre + p.baseline_half_width, fit_bins);
        std::vector<float> window_levels(baseline_db.begin() + first + from,
                                         baseline_db.begin() + first + to);
        levels[k] = percentile_value(std::move(window_levels), (to - from) * 10 / 100);
        double power_of_x = 1;
        for (int j = 0; j < 6; ++j) {
            qr.at(k, j) = power_of_x;
            power_of_x *= x;
        }
    }
    qr.compute();
    double coefficients[6];
    qr.solve(levels, 6, coefficients);
    std::fill(baseline_db.begin(), baseline_db.end(), 0.0f);
    for (int i = lo_bin; i <= hi_bin; ++i) {
        const float x = float(i - lo_bin) * float(fit_bins - 1) / float(hi_bin - lo_bin);
        double value = 0;
        for (int j = 5; j >= 0; --j)
            value = value * x + coefficients[j];
        baseline_db[i] = float(value) + 0.65f;
    }

    // Costas correlation: for each bin the best lag, and the best other local
    // maximum at least four lags away from it.
    const auto& costas = tables_.costas;
    const int lags = 2 * p.lag_limit + 1;
    std::vector<Candidate> primary, secondary;
    // Deep decoding's last round also sweeps the local maxima over the lags of
    // every bin, so that a weak frame beside a stronger peak at another time,
    // or behind a bin's best lag, still gets a candidate. A swept lag must show
    // its Costas tones above the others' mean in each of the synchronisation
    // blocks it covers: a strong frame's side peaks at other tones and times,
    // where single symbols of its arrays coincide, do not.
    const bool sweep = deep && final_round;
    std::vector<Candidate> sweep_points;
    primary.reserve(hi_bin - lo_bin + 1);
    std::vector<float> sync(lags), all_tones(columns), weakest(sweep ? lags : 0);
    auto candidate_at = [&](int bin, int lag, float value) {
        return Candidate{bin * p.bin_hz, (lag + p.start_steps + 2) * p.step_seconds - p.dt_offset_s,
                         value};
    };
    for (int i = lo_bin; i <= hi_bin; ++i) {
        // Power in all seven tone bins of each spectrum, shared by every lag.
        for (int k = 0; k < columns; ++k) {
            float sum = 0;
            for (int m = 0; m < 7; ++m)
                sum += power(i + 2 * m, k);
            all_tones[k] = sum;
        }
        for (int l = 0; l < lags; ++l) {
            const int j = l - p.lag_limit;
            float t[3] = {0, 0, 0}, u[3] = {0, 0, 0};
            for (int b = 0; b < 3; ++b) {
                for (int n = 0; n < 7; ++n) {
                    const int k = j + p.start_steps + 4 * (36 * b + n);
                    if (k < 0 || k >= columns)
                        continue;
                    t[b] += power(i + 2 * costas[b][n], k);
                    u[b] += all_tones[k];
                }
            }
            sync[l] = sync_of(t, u);
            if (sweep) {
                weakest[l] = kInfinity;
                for (int b = 0; b < 3; ++b)
                    if (u[b] > 0)
                        weakest[l] = std::min(weakest[l], tone_ratio(t[b], u[b]));
            }
        }
        int best = -1;
        for (int l = 0; l < lags; ++l)
            if (std::isfinite(sync[l]) && (best < 0 || sync[l] > sync[best]))
                best = l;
        if (best < 0) {
            primary.push_back(candidate_at(i, -p.lag_limit, -kInfinity));
            continue;
        }
        primary.push_back(candidate_at(i, best - p.lag_limit, sync[best]));
        int second = -1;
        for (int l = 0; l < lags; ++l) {
            if (std::abs(l - best) <= 3 || sync[l] == -kInfinity)
                continue;
            if ((l > 0 && sync[l] < sync[l - 1]) || (l + 1 < lags && sync[l] < sync[l + 1]))
                continue;
            if (second < 0 || sync[l] > sync[second])
                second = l;
        }
        if (second >= 0 && std::isfinite(sync[second]))
            secondary.push_back(candidate_at(i, second - p.lag_limit, sync[second]));
        if (sweep) {
            sweep_points.push_back(primary.back());
            for (int l = 0; l < lags; ++l) {
                if (l == best || !std::isfinite(sync[l]) || !(weakest[l] >= 1))
                    continue;
                if ((l > 0 && sync[l] < sync[l - 1]) || (l + 1 < lags && sync[l] < sync[l + 1]))
                    continue;
                sweep_points.push_back(candidate_at(i, l - p.lag_limit, sync[l]));
            }
        }
    }

    // Normalise to the 40th percentile of the best-lag values.
    std::vector<float> values(primary.size());
    std::transform(primary.begin(), primary.end(), values.begin(),
                   [](const Candidate& c) { return c.sync; });
    const float base = percentile_value(std::move(values), primary.size() * 4 / 10);
    if (!std::isfinite(base) || base <= 1e-12f)
        return finish();
    for (Candidate& c : primary)
        c.sync /= base;
    for (Candidate& c : secondary)
        c.sync /= base;
    for (Candidate& c : sweep_points)
        c.sync /= base;

    // Selection: strongest first; each candidate the selection reaches
    // suppresses its weaker neighbours within exclusion_hz.
    auto by_sync = [](const std::vector<Candidate>& list) {
        std::vector<int> order(list.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return list[a].sync > list[b].sync; });
        return order;
    };
    // Every candidate this round's selection reaches, also those above
    // max_sync that an earlier round has tried.
    std::vector<Candidate> reached;
    std::vector<char> marked(primary.size(), 0);
    for (int index : by_sync(primary)) {
        const Candidate& c = primary[index];
        if (marked[index])
            continue;
        if (!std::isfinite(c.sync) || c.sync < min_sync)
            break;
        reached.push_back(c);
        if (c.sync < max_sync)
            chosen.push_back(c);
        if (chosen.size() == kMaxCandidates)
            break;
        for (std::size_t k = 0; k < primary.size(); ++k)
            if (std::abs(primary[k].freq - c.freq) <= p.exclusion_hz)
                marked[k] = 1;
    }
    if (!secondary.empty() && chosen.size() < kMaxCandidates) {
        const std::size_t from_primary = chosen.size();
        const std::vector<int> order = by_sync(secondary);
        std::vector<char> skipped(secondary.size(), 0);
        for (std::size_t q = 0; q < order.size(); ++q) {
            const Candidate& c = secondary[order[q]];
            if (skipped[order[q]])
                continue;
            if (!std::isfinite(c.sync) || c.sync < min_sync)
                break;
            for (std::size_t r = q + 1; r < order.size(); ++r)
                if (std::abs(secondary[order[r]].freq - c.freq) <= p.exclusion_hz)
                    skipped[order[r]] = 1;
            const bool covered =
                std::any_of(chosen.begin(), chosen.begin() + from_primary, [&](const Candidate& x) {
                    return std::abs(x.freq - c.freq) <= p.exclusion_hz &&
                           std::abs(x.dt - c.dt) < p.symbol_seconds;
                });
            if (covered)
                continue;
            reached.push_back(c);
            if (c.sync >= max_sync)
                continue;
            chosen.push_back(c);
            if (chosen.size() == kMaxCandidates)
                break;
        }
    }
    if (sweep) {
        // Strongest first; a point near one already reached, in frequency and
        // within a symbol in time, is the same signal.
        std::vector<Candidate> points = std::move(sweep_points);
        std::stable_sort(points.begin(), points.end(),
                         [](const Candidate& a, const Candidate& b) { return a.sync > b.sync; });
        const std::size_t limit = chosen.size() + kMaxSweepCandidates;
        for (const Candidate& c : points) {
            if (c.sync < min_sync || chosen.size() == limit)
                break;
            const bool covered =
                std::any_of(reached.begin(), reached.end(), [&](const Candidate& x) {
                    return std::abs(x.freq - c.freq) <= p.exclusion_hz &&
                           std::abs(x.dt - c.dt) < p.symbol_seconds;
                });
            if (covered)
                continue;
            reached.push_back(c);
            chosen.push_back(c);
        }
    }

    const float f0 = float(audio_offset_hz);
    std::sort(chosen.begin(), chosen.end(), [f0](const Candidate& a, const Candidate& b) {
        const float da = std::abs(a.freq - f0), db = std::abs(b.freq - f0);
        return da < db || (da == db && a.freq < b.freq);
    });

    if (!chosen.empty()) {
        std::fill(block_input.begin(), block_input.end(), 0.0f);
        std::copy(samples.begin(), samples.end(), block_input.begin());
        fft::real_forward(p.block_fft_size, block_input.data(), block_spectrum.data());
    }
    return finish();
}

} // namespace veloxcore
