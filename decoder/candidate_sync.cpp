// Synchronisation and soft metrics of one candidate: its band is cut from the
// whole-window spectrum to a narrow baseband, time and frequency are refined on
// the three Costas arrays, and the 58 data symbols become bit metrics.

#include "decoder/candidate_sync.h"
#include "core/costas.h"
#include "dsp/fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veloxcore {
using protocol::data_symbol;
using protocol::kCostasStart;

namespace {

// Squared magnitude, returned as infinity when either part is infinite, so an overflowing bin
// reads as infinite power whatever the other part holds.
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

float power_of(cfloat x)
{
    if (std::isinf(x.real()) || std::isinf(x.imag()))
        return std::numeric_limits<float>::infinity();
    return std::norm(x);
}

// Bit metrics from the magnitudes of the data symbols' tones and from their
// logarithms, normalised to the candidate's scale; the magnitudes' also saved.
void power_metrics(CandidateWork& work)
{
    // Each data symbol gives three bits, the first being the high bit of the tone index. Each
    // bit's metric is the strongest tone with that bit set minus the strongest tone with it clear.
    // For example, if tone 5 (binary 101) dominates, metrics 3k and 3k+2 come out positive and
    // 3k+1 negative.
    for (int k = 0; k < 58; ++k) {
        const int m = data_symbol(k);
        float a[8], l[8];
        for (int t = 0; t < 8; ++t) {
            a[t] = work.symbol_mags[t][m];
            // The tiny addend keeps log finite for a zero magnitude.
            l[t] = std::log(a[t] + 1e-32f);
        }
        auto bit_metrics = [k](const float* v, Reliabilities& out) {
            out[3 * k] = std::max({v[4], v[5], v[6], v[7]}) - std::max({v[0], v[1], v[2], v[3]});
            out[3 * k + 1] =
                std::max({v[2], v[3], v[6], v[7]}) - std::max({v[0], v[1], v[4], v[5]});
            out[3 * k + 2] =
                std::max({v[1], v[3], v[5], v[7]}) - std::max({v[0], v[2], v[4], v[6]});
        };
        bit_metrics(a, work.metrics_max);
        bit_metrics(l, work.metrics_log);
    }
    normalise_metrics(work.metrics_max, work.scale_factor);
    normalise_metrics(work.metrics_log, work.scale_factor);
    // The copy is taken after normalisation, so the saved metrics carry the same scale_factor as
    // metrics_max.
    work.metrics_saved = work.metrics_max;
}

} // namespace

// The metrics are divided by their population standard deviation (the mean is not subtracted) and
// multiplied by scale. For example, with sigma 0.5 and scale 2.83, a metric of 1.0 becomes 5.66.
void normalise_metrics(Reliabilities& metrics, float scale)
{
    double sum = 0, sum_sq = 0;
    for (float v : metrics) {
        sum += v;
        sum_sq += double(v) * v;
    }
    const double mean = sum / metrics.size();
    const double mean_sq = sum_sq / metrics.size();
    const double variance = mean_sq - mean * mean;
    // When rounding leaves the variance at zero or below, as for metrics that are all equal, the
    // root mean square is used instead. Each value then becomes plus or minus scale.
    const float sigma = float(variance > 0 ? std::sqrt(variance) : std::sqrt(mean_sq));
    // The negated test also catches a NaN sigma. A degenerate set becomes all zeros rather than
    // being divided.
    if (!(sigma > 1e-12f) || std::isinf(sigma)) {
        metrics.fill(0);
        return;
    }
    for (float& v : metrics)
        v = v / sigma * scale;
}

// Precomputes one reference waveform per Costas symbol, in block order. Tone t completes exactly t
// cycles in the s baseband samples of a symbol. The phase is wrapped each step to keep float
// precision over the symbol.
CandidateSync::CandidateSync(const SubmodeProfile& profile, const SubmodeTables& tables)
    : profile_(profile), tables_(tables), block_input_(profile.block_fft_size, 0),
      block_spectrum_(profile.block_fft_size / 2 + 1, 0), baseband_(profile.baseband_size, 0),
      symbol_fft_(profile.baseband_samples_per_symbol, 0), span_(profile.baseband_span)
{
    const int s = profile.baseband_samples_per_symbol;
    for (const auto& block : tables_.costas) {
        for (int tone : block) {
            std::vector<cfloat> wave(s);
            float phase = 0;
            for (int k = 0; k < s; ++k) {
                wave[k] = {std::cos(phase), std::sin(phase)};
                phase = std::fmod(phase + kTwoPi * tone / s, kTwoPi);
            }
            costas_waveforms_.push_back(std::move(wave));
        }
    }
}

// Zero-pads the window's samples to block_fft_size before the real FFT. The samples must not
// outnumber block_fft_size.
void CandidateSync::load_spectrum(const std::vector<float>& samples)
{
    std::fill(block_input_.begin(), block_input_.end(), 0.0f);
    std::copy(samples.begin(), samples.end(), block_input_.begin());
    fft::real_forward(profile_.block_fft_size, block_input_.data(), block_spectrum_.data());
}

// The bin width w assumes a 12000 Hz sample rate. Bins lo..hi are copied (at most baseband_size of
// them), tapered at both edges, and rotated so that the bin of f_center lands at index 0. The
// inverse FFT then gives a complex baseband with f_center at zero frequency.
void CandidateSync::cut_baseband(float f_center, float f_low, float f_high,
                                 std::vector<cfloat>& out) const
{
    const SubmodeProfile& p = profile_;
    const double w = 12000.0 / p.block_fft_size;
    const int size = p.baseband_size;
    const int lo = std::max(0, nearest(f_low / w));
    const int hi = std::min(nearest(f_high / w), p.block_fft_size / 2);
    const int k = std::clamp(hi - lo + 1, 0, size);
    out.assign(size, 0);
    std::copy(block_spectrum_.begin() + lo, block_spectrum_.begin() + lo + k, out.begin());

    // Edge tapers. A band narrower than a taper (cut short at either end of
    // the spectrum) gets as much of each ramp as it holds.
    const auto& rising = tables_.taper_rising;
    const auto& falling = tables_.taper_falling;
    const int ramp = std::min<int>(k, rising.size());
    for (int i = 0; i < ramp; ++i)
        out[i] *= rising[i];
    // The falling ramp is applied backwards from the band's last bin, so the final bin gets the
    // ramp's final entry.
    for (int i = 0; i < ramp; ++i)
        out[k - 1 - i] *= falling[falling.size() - 1 - i];

    // The double modulo keeps the shift non-negative. For example, with lo 1000 and the centre at
    // bin 1003, the shift is 3: bin 1003 becomes DC and bins 1000..1002 wrap to the top, as
    // negative frequencies.
    const int shift = ((nearest(f_center / w) - lo) % size + size) % size;
    std::rotate(out.begin(), out.begin() + shift, out.end());
    fft::backward(size, out.data(), out.data());
    for (cfloat& v : out)
        v *= p.baseband_scale;
}

// Total energy of the baseband's correlation with all 21 Costas waveforms, each moved up by
// offset_hz, with the frame starting at sample index. Symbols that would fall outside the span are
// skipped. The symbol length s must not exceed 64.
float CandidateSync::sync_power(int index, float offset_hz) const
{
    const SubmodeProfile& p = profile_;
    const int s = p.baseband_samples_per_symbol;
    cfloat phasor[64];
    float phase = 0;
    const float step = kTwoPi * offset_hz / p.baseband_rate_hz;
    for (int n = 0; n < s; ++n) {
        // An offset of exactly zero uses the exact phasor 1. The phase is kept in [0, 2π) even for
        // negative offsets.
        phasor[n] = offset_hz == 0 ? cfloat(1, 0) : cfloat(std::cos(phase), std::sin(phase));
        phase = std::fmod(phase + step, kTwoPi);
        if (phase < 0)
            phase += kTwoPi;
    }
    float total = 0;
    for (int b = 0; b < 3; ++b) {
        for (int j = 0; j < 7; ++j) {
            const int start = index + (kCostasStart[b] + j) * s;
            if (start < 0 || start > span_ - s)
                continue;
            const cfloat* wave = costas_waveforms_[7 * b + j].data();
            cfloat z = 0;
            for (int n = 0; n < s; ++n)
                z += baseband_[start + n] * std::conj(wave[n] * phasor[n]);
            total += std::norm(z);
        }
    }
    return total;
}

// Smoothing weighs the offsets two and one tone spacings away and the centre by 1/16, 1/4, 3/8,
// 1/4 and 1/16. The weights sum to 1, so a frequency-smeared signal scores close to its spread
// energy.
float CandidateSync::sync_value_at(bool smoothed, int index, float x) const
{
    if (!smoothed)
        return sync_power(index, x);
    const float t = profile_.tone_hz;
    const double value = 1.0 / 16 * sync_power(index, x - 2 * t) +
                         1.0 / 4 * sync_power(index, x - t) + 3.0 / 8 * sync_power(index, x) +
                         1.0 / 4 * sync_power(index, x + t) +
                         1.0 / 16 * sync_power(index, x + 2 * t);
    return float(value);
}

// The search runs in three stages: time at zero offset around i0, then frequency in 0.5 Hz steps
// (offset_steps 5 spans −2.5..2.5 Hz in 11 steps), then time again at the chosen offset. Strict
// comparisons keep the earliest index or lowest offset on ties. If no value is positive, the first
// stage leaves start_index at 0, not i0.
void CandidateSync::fine_sync(bool smoothed, int offset_steps, int i0, int& start_index,
                              float& freq_offset, float& start_time) const
{
    const SubmodeProfile& p = profile_;
    float best = 0;
    start_index = 0;
    for (int i = i0 - p.sync_coarse_half_width; i <= i0 + p.sync_coarse_half_width; ++i) {
        const float v = sync_value_at(smoothed, i, 0);
        if (v > best) {
            best = v;
            start_index = i;
        }
    }
    start_time = float(start_index) / p.baseband_rate_hz;
    start_index = nearest(start_time * p.baseband_rate_hz);

    best = 0;
    freq_offset = 0;
    for (int k = -offset_steps; k <= offset_steps; ++k) {
        const float x = 0.5f * k;
        const float v = sync_value_at(smoothed, start_index, x);
        if (v > best) {
            best = v;
            freq_offset = x;
        }
    }

    best = 0;
    int refined = start_index;
    for (int i = start_index - p.sync_refine_half_width;
         i <= start_index + p.sync_refine_half_width; ++i) {
        const float v = sync_value_at(smoothed, i, freq_offset);
        if (v > best) {
            best = v;
            refined = i;
        }
    }
    start_index = refined;
    start_time = float(start_index) / p.baseband_rate_hz;
    start_index = nearest(start_time * p.baseband_rate_hz);
}

// span_ must be set before synchronising, because sync_power and symbol_transforms bound their
// reads by it. scale_factor must be set before power_metrics, which normalises with it.
bool CandidateSync::demodulate(float& freq, float& dt, const SyncMode& mode, CandidateWork& work)
{
    span_ = mode.deep ? profile_.deep_baseband_span : profile_.baseband_span;
    if (!synchronise(freq, dt, mode.retry, mode.deep, work))
        return false;
    symbol_transforms(work);
    count_costas(work);
    work.scale_factor = mode.deep ? 6.0f : 2.83f;
    power_metrics(work);
    return true;
}

bool CandidateSync::synchronise(float& freq, float& dt, bool retry, bool deep, CandidateWork& work)
{
    const SubmodeProfile& p = profile_;
    // The cut band runs from 1.5 tone spacings below freq to 8.5 above, covering tones 0..7 with
    // margin.
    cut_baseband(freq, freq - 1.5f * p.tone_hz, freq + 8.5f * p.tone_hz, baseband_);

    const int i0 = nearest((dt + p.dt_offset_s) * p.baseband_rate_hz);
    const int offset_steps = deep ? p.deep_offset_steps : 5;
    fine_sync(retry, offset_steps, i0, work.start_index, work.freq_offset, work.start_time);
    if (p.retry_search && !retry && !deep) {
        // A signal whose neighbouring tone offsets correlate nearly as well as
        // the centre is smeared in frequency: search again on smoothed values.
        const float t = p.tone_hz;
        const float s0 = sync_power(work.start_index, work.freq_offset);
        const float above = sync_power(work.start_index, work.freq_offset + t);
        const float below = sync_power(work.start_index, work.freq_offset - t);
        // For example, s0 = 10, above = 6 and below = 5 give a ratio of 0.55, so the search
        // repeats on smoothed values.
        if (s0 > 0 && (above + below) * 0.5f / s0 >= 0.5f)
            fine_sync(true, offset_steps, i0, work.start_index, work.freq_offset, work.start_time);
    }

    // A retry that lands on the same index and offset as the last plain pass adds nothing and is
    // rejected. Only plain passes record the reference.
    if (retry) {
        if (work.start_index == last_sync_index_ && work.freq_offset == last_sync_offset_)
            return false;
    } else {
        last_sync_index_ = work.start_index;
        last_sync_offset_ = work.freq_offset;
    }

    // Take the frequency offset out of the samples that may hold the frame.
    const double turn = -2 * std::numbers::pi * work.freq_offset / p.baseband_rate_hz;
    for (int j = 0; j < span_; ++j)
        baseband_[j] *= cfloat(float(std::cos(turn * (j + 1))), float(std::sin(turn * (j + 1))));
    dt = work.start_time;
    freq += work.freq_offset;
    work.sync_value = sync_power(work.start_index, 0);
    return true;
}

// The eight tone bins of every symbol, and the power just outside them.
void CandidateSync::symbol_transforms(CandidateWork& work)
{
    const SubmodeProfile& p = profile_;
    const int s = p.baseband_samples_per_symbol;
    for (int m = 0; m < kSymbolCount; ++m) {
        std::fill(symbol_fft_.begin(), symbol_fft_.end(), 0);
        const int start = work.start_index + m * s;
        if (start >= 0 && start <= span_ - s)
            std::copy(baseband_.begin() + start, baseband_.begin() + start + s,
                      symbol_fft_.begin());
        fft::forward(s, symbol_fft_.data(), symbol_fft_.data());
        for (int t = 0; t < 8; ++t) {
            const cfloat x = symbol_fft_[t] / 1000.0f;
            work.symbol_bins[t][m] = x;
            work.symbol_mags[t][m] = std::isinf(x.real()) || std::isinf(x.imag())
                                         ? std::numeric_limits<float>::infinity()
                                         : std::abs(x);
        }
        work.edge_above[m] = power_of(symbol_fft_[8] / 1000.0f);
        work.edge_below[m] = power_of(symbol_fft_[s - 1] / 1000.0f);
    }
}

// Costas symbols whose strongest tone is the one sent.
void CandidateSync::count_costas(CandidateWork& work) const
{
    work.hard_sync = 0;
    for (int b = 0; b < 3; ++b) {
        for (int j = 0; j < 7; ++j) {
            const int m = kCostasStart[b] + j;
            int best = 0;
            for (int t = 1; t < 8; ++t)
                if (work.symbol_mags[t][m] > work.symbol_mags[best][m])
                    best = t;
            if (best == tables_.costas[b][j])
                ++work.hard_sync;
        }
    }
}

// Bit metrics over groups of group_size data symbols in each half (symbols 7..35 and 43..71),
// found by trying every combination of tones. The complex bins are summed coherently, so a
// combination gains when the symbols' phases agree. Each bit's metric is the best magnitude with
// that bit set minus the best with it clear. group_size may be at most 3, since the arrays hold 9
// bits.
void group_metrics(const CandidateWork& work, int group_size, float scale, Reliabilities& out)
{
    for (int half = 0; half < 2; ++half) {
        const int first_symbol = half == 0 ? 7 : 43;
        for (int k = 0; k < 29; k += group_size) {
            // Twenty-nine symbols do not divide evenly. With group_size 3 the last group holds 2
            // symbols, giving 6 bits and 64 combinations.
            const int h = std::min(group_size, 29 - k);
            const int bits = 3 * h;
            float best_one[9], best_zero[9];
            // The start at −1 lies below any magnitude, so the first combination always sets each
            // best.
            std::fill(best_one, best_one + bits, -1.0f);
            std::fill(best_zero, best_zero + bits, -1.0f);
            for (int i = 0; i < (1 << bits); ++i) {
                cfloat sum = 0;
                for (int u = 0; u < h; ++u)
                    sum += work.symbol_bins[(i >> (3 * (h - 1 - u))) & 7][first_symbol + k + u];
                const float value = std::abs(sum);
                for (int b = 0; b < bits; ++b) {
                    float& best = ((i >> (bits - 1 - b)) & 1) ? best_one[b] : best_zero[b];
                    best = std::max(best, value);
                }
            }
            for (int b = 0; b < bits; ++b)
                out[87 * half + 3 * k + b] = best_one[b] - best_zero[b];
        }
    }
    normalise_metrics(out, scale);
}

} // namespace veloxcore
