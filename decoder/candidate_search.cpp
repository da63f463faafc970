// The candidate search of one round: sync spectra, a smooth baseline, the
// Costas correlation over every bin and lag of the band, and the selection.

#include "decoder/candidate_search.h"
#include "decoder/candidate_work.h"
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

// Four-term Blackman-Nuttall window in its periodic form, scaled to sum to n / 300.
std::vector<float> make_analysis_window(int n)
{
    std::vector<float> w(n);
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const float terms[4] = {0.3635819f,
                                -0.4891775f * std::cos(2 * std::numbers::pi_v<float> * i / n),
                                0.1365995f * std::cos(4 * std::numbers::pi_v<float> * i / n),
                                -0.0106411f * std::cos(6 * std::numbers::pi_v<float> * i / n)};
        float sum = 0, carry = 0;
        for (float term : terms) {
            const float y = term - carry;
            const float t = sum + y;
            carry = (t - sum) - y;
            sum = t;
        }
        w[i] = sum;
        total += sum;
    }
    const float scale = float(n / (300.0 * total));
    for (float& v : w)
        v *= scale;
    return w;
}

// Candidates strongest first, the earlier of equals first.
std::vector<int> by_sync(const std::vector<Candidate>& list)
{
    std::vector<int> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return list[a].sync > list[b].sync; });
    return order;
}

} // namespace

CandidateSearch::CandidateSearch(const SubmodeProfile& profile, const SubmodeTables& tables)
    : profile_(profile), tables_(tables), columns_(profile.spectrum_count + 4),
      window_(make_analysis_window(profile.spectrum_size)),
      spectra_(std::size_t(profile.spectrum_size / 2) * columns_, 0), all_tones_(columns_),
      baseline_db_(profile.spectrum_size / 2, 0)
{
}

bool CandidateSearch::search_band(int low_hz, int high_hz, int& lo_bin, int& hi_bin) const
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

float CandidateSearch::noise_base(float freq) const
{
    const int bins = profile_.spectrum_size / 2;
    const int noise_bin = std::clamp(nearest(freq / profile_.bin_hz), 0, bins - 1);
    return std::pow(10.0f, 0.1f * (baseline_db_[noise_bin] + profile_.baseline_offset_db));
}

std::vector<Candidate> CandidateSearch::find(const std::vector<float>& samples, int low_hz,
                                             int high_hz, int audio_offset_hz,
                                             const SearchRound& round)
{
    int lo_bin = 0, hi_bin = 0;
    if (!search_band(low_hz, high_hz, lo_bin, hi_bin))
        return {};
    sync_spectra(samples);
    fit_baseline(lo_bin, hi_bin);
    Peaks peaks = correlate(lo_bin, hi_bin, round.sweep);
    if (!normalise(peaks))
        return {};
    std::vector<Candidate> chosen = select(peaks, round);

    const float f0 = float(audio_offset_hz);
    std::sort(chosen.begin(), chosen.end(), [f0](const Candidate& a, const Candidate& b) {
        const float da = std::abs(a.freq - f0), db = std::abs(b.freq - f0);
        return da < db || (da == db && a.freq < b.freq);
    });
    return chosen;
}

// Sync spectra, a quarter symbol apart; their sums per bin feed the baseline.
void CandidateSearch::sync_spectra(const std::vector<float>& samples)
{
    const SubmodeProfile& p = profile_;
    const int bins = p.spectrum_size / 2;
    std::fill(baseline_db_.begin(), baseline_db_.end(), 0.0f);
    std::vector<float> frame(p.spectrum_size);
    std::vector<cfloat> spectrum(bins + 1);
    for (int c = 0; c < p.spectrum_count; ++c) {
        const float* x = samples.data() + std::size_t(c) * p.spectrum_step;
        for (int i = 0; i < p.spectrum_size; ++i)
            frame[i] = window_[i] * x[i];
        fft::real_forward(p.spectrum_size, frame.data(), spectrum.data());
        for (int r = 0; r < bins; ++r) {
            const float re = spectrum[r].real(), im = spectrum[r].imag();
            const float pw = std::isinf(re) || std::isinf(im) ? kInfinity : re * re + im * im;
            power(r, c) = pw;
            baseline_db_[r] += pw;
        }
    }
}

// Baseline: a degree-5 polynomial through the 10th percentile of six windows
// of the levels over the fit range, stretched over the search band.
void CandidateSearch::fit_baseline(int lo_bin, int hi_bin)
{
    const SubmodeProfile& p = profile_;
    const int first = p.fit_first_bin;
    const int fit_bins = p.fit_last_bin - first + 1;
    for (int r = first; r < first + fit_bins; ++r)
        baseline_db_[r] = 10 * std::log10(std::max(baseline_db_[r], 1e-30f));
    PivotedQR6 qr;
    double levels[6];
    for (int k = 0; k < 6; ++k) {
        const double x = fit_bins / 2.0 * (1 - std::cos((2 * k + 1) * std::numbers::pi / 12));
        const int centre = nearest(x);
        const int from = std::max(centre - p.baseline_half_width, 0);
        const int to = std::min(centre + p.baseline_half_width, fit_bins);
        std::vector<float> window_levels(baseline_db_.begin() + first + from,
                                         baseline_db_.begin() + first + to);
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
    std::fill(baseline_db_.begin(), baseline_db_.end(), 0.0f);
    for (int i = lo_bin; i <= hi_bin; ++i) {
        const float x = float(i - lo_bin) * float(fit_bins - 1) / float(hi_bin - lo_bin);
        double value = 0;
        for (int j = 5; j >= 0; --j)
            value = value * x + coefficients[j];
        baseline_db_[i] = float(value) + 0.65f;
    }
}

// Costas correlation: for each bin the best lag, and the best other local
// maximum at least four lags away from it.
//
// Deep decoding's last round also sweeps the local maxima over the lags of
// every bin, so that a weak frame beside a stronger peak at another time, or
// behind a bin's best lag, still gets a candidate. A swept lag must show its
// Costas tones above the others' mean in each of the synchronisation blocks it
// covers: a strong frame's side peaks at other tones and times, where single
// symbols of its arrays coincide, do not.
CandidateSearch::Peaks CandidateSearch::correlate(int lo_bin, int hi_bin, bool sweep)
{
    const int lags = 2 * profile_.lag_limit + 1;
    Peaks peaks;
    peaks.primary.reserve(hi_bin - lo_bin + 1);
    std::vector<float> sync(lags), weakest(sweep ? lags : 0);
    for (int i = lo_bin; i <= hi_bin; ++i) {
        correlate_bin(i, sweep, sync, weakest);
        collect_peaks(i, sync, weakest, sweep, peaks);
    }
    return peaks;
}

// The sync value of every lag of one bin and, for the sweep, the weakest of
// its blocks' tone ratios.
void CandidateSearch::correlate_bin(int bin, bool sweep, std::vector<float>& sync,
                                    std::vector<float>& weakest)
{
    const SubmodeProfile& p = profile_;
    const auto& costas = tables_.costas;
    // Power in all seven tone bins of each spectrum, shared by every lag.
    for (int k = 0; k < columns_; ++k) {
        float sum = 0;
        for (int m = 0; m < 7; ++m)
            sum += power(bin + 2 * m, k);
        all_tones_[k] = sum;
    }
    for (int l = 0; l < int(sync.size()); ++l) {
        const int j = l - p.lag_limit;
        float t[3] = {0, 0, 0}, u[3] = {0, 0, 0};
        for (int b = 0; b < 3; ++b) {
            for (int n = 0; n < 7; ++n) {
                const int k = j + p.start_steps + 4 * (36 * b + n);
                if (k < 0 || k >= columns_)
                    continue;
                t[b] += power(bin + 2 * costas[b][n], k);
                u[b] += all_tones_[k];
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
}

void CandidateSearch::collect_peaks(int bin, const std::vector<float>& sync,
                                    const std::vector<float>& weakest, bool sweep,
                                    Peaks& peaks) const
{
    const int lag_limit = profile_.lag_limit;
    const int lags = int(sync.size());
    int best = -1;
    for (int l = 0; l < lags; ++l)
        if (std::isfinite(sync[l]) && (best < 0 || sync[l] > sync[best]))
            best = l;
    if (best < 0) {
        peaks.primary.push_back(at(bin, -lag_limit, -kInfinity));
        return;
    }
    peaks.primary.push_back(at(bin, best - lag_limit, sync[best]));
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
        peaks.secondary.push_back(at(bin, second - lag_limit, sync[second]));
    if (!sweep)
        return;
    peaks.sweep.push_back(peaks.primary.back());
    for (int l = 0; l < lags; ++l) {
        if (l == best || !std::isfinite(sync[l]) || !(weakest[l] >= 1))
            continue;
        if ((l > 0 && sync[l] < sync[l - 1]) || (l + 1 < lags && sync[l] < sync[l + 1]))
            continue;
        peaks.sweep.push_back(at(bin, l - lag_limit, sync[l]));
    }
}

Candidate CandidateSearch::at(int bin, int lag, float value) const
{
    const SubmodeProfile& p = profile_;
    return Candidate{bin * p.bin_hz, (lag + p.start_steps + 2) * p.step_seconds - p.dt_offset_s,
                     value};
}

// Normalises to the 40th percentile of the best-lag values; false when that
// is no usable level.
bool CandidateSearch::normalise(Peaks& peaks) const
{
    std::vector<float> values(peaks.primary.size());
    std::transform(peaks.primary.begin(), peaks.primary.end(), values.begin(),
                   [](const Candidate& c) { return c.sync; });
    const float base = percentile_value(std::move(values), peaks.primary.size() * 4 / 10);
    if (!std::isfinite(base) || base <= 1e-12f)
        return false;
    for (Candidate& c : peaks.primary)
        c.sync /= base;
    for (Candidate& c : peaks.secondary)
        c.sync /= base;
    for (Candidate& c : peaks.sweep)
        c.sync /= base;
    return true;
}

// Selection: strongest first; each candidate the selection reaches suppresses
// its weaker neighbours within exclusion_hz. `reached` holds every candidate
// the selection reaches, also those above max_sync that an earlier round has
// tried.
std::vector<Candidate> CandidateSearch::select(Peaks& peaks, const SearchRound& round) const
{
    const std::vector<Candidate>& primary = peaks.primary;
    std::vector<Candidate> chosen, reached;
    std::vector<char> marked(primary.size(), 0);
    for (int index : by_sync(primary)) {
        const Candidate& c = primary[index];
        if (marked[index])
            continue;
        if (!std::isfinite(c.sync) || c.sync < round.min_sync)
            break;
        reached.push_back(c);
        if (c.sync < round.max_sync)
            chosen.push_back(c);
        if (chosen.size() == kMaxCandidates)
            break;
        for (std::size_t k = 0; k < primary.size(); ++k)
            if (std::abs(primary[k].freq - c.freq) <= profile_.exclusion_hz)
                marked[k] = 1;
    }
    if (!peaks.secondary.empty() && chosen.size() < kMaxCandidates)
        select_secondary(peaks.secondary, round, chosen, reached);
    if (round.sweep)
        select_sweep(std::move(peaks.sweep), round, chosen, reached);
    return chosen;
}

// A secondary peak near a chosen primary one, in frequency and within a symbol
// in time, is the same signal.
void CandidateSearch::select_secondary(const std::vector<Candidate>& secondary,
                                       const SearchRound& round, std::vector<Candidate>& chosen,
                                       std::vector<Candidate>& reached) const
{
    const SubmodeProfile& p = profile_;
    const std::size_t from_primary = chosen.size();
    const std::vector<int> order = by_sync(secondary);
    std::vector<char> skipped(secondary.size(), 0);
    for (std::size_t q = 0; q < order.size(); ++q) {
        const Candidate& c = secondary[order[q]];
        if (skipped[order[q]])
            continue;
        if (!std::isfinite(c.sync) || c.sync < round.min_sync)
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
        if (c.sync >= round.max_sync)
            continue;
        chosen.push_back(c);
        if (chosen.size() == kMaxCandidates)
            break;
    }
}

// Strongest first; a point near one already reached, in frequency and within a
// symbol in time, is the same signal.
void CandidateSearch::select_sweep(std::vector<Candidate> points, const SearchRound& round,
                                   std::vector<Candidate>& chosen,
                                   std::vector<Candidate>& reached) const
{
    const SubmodeProfile& p = profile_;
    std::stable_sort(points.begin(), points.end(),
                     [](const Candidate& a, const Candidate& b) { return a.sync > b.sync; });
    const std::size_t limit = chosen.size() + kMaxSweepCandidates;
    for (const Candidate& c : points) {
        if (c.sync < round.min_sync || chosen.size() == limit)
            break;
        const bool covered = std::any_of(reached.begin(), reached.end(), [&](const Candidate& x) {
            return std::abs(x.freq - c.freq) <= p.exclusion_hz &&
                   std::abs(x.dt - c.dt) < p.symbol_seconds;
        });
        if (covered)
            continue;
        reached.push_back(c);
        chosen.push_back(c);
    }
}

} // namespace veloxcore
