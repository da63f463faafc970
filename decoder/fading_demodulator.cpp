// The fading model: the Costas symbols give the signal in a tone's own bin and
// in its neighbours, each over the noise of the far bins; every tone of a data
// symbol is scored by its bins weighted by those levels. The spread model of
// the wide-tone submodes looks further out, on a wider band cut for it. Deep
// decoding also weighs every data symbol by the signal of the symbols around
// it, which follows a fading that the whole frame's levels average away, and
// once the decoder says which tones were likely sent, scores it against the
// channel, amplitude and phase, that those symbols show.

#include "decoder/fading_demodulator.h"

#include "core/costas.h"
#include "dsp/fft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace veloxcore {
using protocol::data_symbol;
using protocol::kCostasStart;

namespace {

// Bin powers around the tones of every symbol, for the spread model.
struct SpreadBins
{
    int lag = 0;   // L: bins kept run from -(L + 3) to L + 10 around tone 0
    int width = 0; // 2L + 14
    std::vector<float> q;

    float at(int symbol, int bin) const { return q[std::size_t(symbol) * width + bin + lag + 3]; }
};

struct Weights
{
    double noise = 0; // one bin's, from the far bins of the Costas symbols
    double centre = 0, neighbour = 0;
    double spread[8] = {};
    bool use_spread = false;
};

// Power of tone t of symbol m, also of the bins just outside the eight.
double narrow_power(const CandidateWork& work, int m, int t)
{
    if (t < 0)
        return work.edge_below[m];
    if (t > 7)
        return work.edge_above[m];
    return std::norm(work.symbol_bins[t][m]);
}

// The weights of a tone's own bin and of its neighbours from the Costas
// symbols, and the neighbour ratio; false when there is no noise to weigh
// against.
bool narrow_weights(CandidateWork& work, const protocol::CostasTable& costas, bool deep,
                    Weights& weights)
{
    double centre = 0, neighbour = 0, noise_sum = 0;
    int noise_count = 0;
    for (int b = 0; b < 3; ++b) {
        for (int j = 0; j < 7; ++j) {
            const int m = kCostasStart[b] + j;
            const int n = costas[b][j];
            centre += narrow_power(work, m, n);
            neighbour += (narrow_power(work, m, n - 1) + narrow_power(work, m, n + 1)) / 2;
            for (int t = 0; t < 8; ++t) {
                if (std::abs(t - n) >= 2) {
                    noise_sum += narrow_power(work, m, t);
                    ++noise_count;
                }
            }
        }
    }
    const double noise = noise_count ? noise_sum / noise_count : 0;
    if (!(noise > 0))
        return false;
    const double snr_c = std::max(centre / 21 - noise, 0.0) / noise;
    const double snr_n = std::max(neighbour / 21 - noise, 0.0) / noise;
    work.neighbour_ratio = snr_c > 0 ? float(snr_n / snr_c) : 0.0f;
    weights.noise = noise;
    const double gain = deep ? 2.5 : 1.4;
    weights.centre = gain * snr_c / (snr_c + 1) / noise;
    weights.neighbour = gain * snr_n / (snr_n + 1) / noise;
    return true;
}

// The bins of every symbol on a wider baseband around the candidate's
// frequency before the fine sync.
SpreadBins spread_bins(const CandidateSync& sync, const SubmodeProfile& p,
                       const CandidateWork& work, float freq)
{
    const int lag = p.spread_max_lag;
    const int s = p.baseband_samples_per_symbol;
    SpreadBins spread;
    spread.lag = lag;
    spread.width = 2 * lag + 14;
    spread.q.assign(std::size_t(kSymbolCount) * spread.width, 0);

    const float f1 = freq - work.freq_offset;
    std::vector<cfloat> wide;
    sync.cut_baseband(f1, f1 - (lag + 3.5f) * p.tone_hz, f1 + (lag + 10.5f) * p.tone_hz, wide);
    const double turn = -2 * std::numbers::pi * work.freq_offset / p.baseband_rate_hz;
    for (int j = 0; j < p.baseband_span; ++j)
        wide[j] *= cfloat(float(std::cos(turn * (j + 1))), float(std::sin(turn * (j + 1))));

    std::vector<cfloat> symbol(s);
    for (int m = 0; m < kSymbolCount; ++m) {
        std::fill(symbol.begin(), symbol.end(), 0);
        const int start = work.start_index + m * s;
        if (start >= 0 && start + s <= p.baseband_span)
            std::copy(wide.begin() + start, wide.begin() + start + s, symbol.begin());
        fft::forward(s, symbol.data(), symbol.data());
        for (int y = -(lag + 3); y <= lag + 10; ++y)
            spread.q[std::size_t(m) * spread.width + y + lag + 3] =
                std::norm(symbol[((y % s) + s) % s] / 1000.0f);
    }
    return spread;
}

// The weights of the bins at each distance from a tone, from the Costas
// symbols; the spread model is used when the next bins show a fifth of the
// signal of the tone's own.
void spread_weights(const SpreadBins& spread, const protocol::CostasTable& costas, Weights& weights)
{
    const int lag = spread.lag;
    double noise2 = 0;
    int count = 0;
    double level[8] = {};
    for (int b = 0; b < 3; ++b) {
        for (int j = 0; j < 7; ++j) {
            const int m = kCostasStart[b] + j;
            const int n = costas[b][j];
            for (int y = -(lag + 3); y <= lag + 10; ++y) {
                if (std::abs(y - n) >= lag + 2) {
                    noise2 += spread.at(m, y);
                    ++count;
                }
            }
            level[0] += spread.at(m, n);
            for (int d = 1; d <= lag; ++d)
                level[d] += (spread.at(m, n - d) + spread.at(m, n + d)) / 2;
        }
    }
    const double o = count ? noise2 / count : 0;
    if (o > 0) {
        double snr[8] = {};
        for (int d = 0; d <= lag; ++d) {
            snr[d] = std::max(level[d] / 21 - o, 0.0) / o;
            weights.spread[d] = snr[d] / (snr[d] + 1) / o;
        }
        weights.use_spread = snr[0] > 0 && snr[1] / snr[0] >= 0.2;
    }
}

// The weighted scores of the eight tones of symbol m.
void tone_scores(const CandidateWork& work, const Weights& weights, const SpreadBins& spread, int m,
                 double out[8])
{
    for (int t = 0; t < 8; ++t) {
        if (weights.use_spread) {
            double v = weights.spread[0] * spread.at(m, t);
            for (int d = 1; d <= spread.lag; ++d)
                v += weights.spread[d] * (spread.at(m, t + d) + spread.at(m, t - d));
            out[t] = v;
        } else {
            out[t] =
                weights.centre * narrow_power(work, m, t) +
                weights.neighbour * (narrow_power(work, m, t - 1) + narrow_power(work, m, t + 1));
        }
    }
}

// A bit's log-likelihood ratio from the summed likelihoods of its 1 and 0.
float bit_metric(double one, double zero)
{
    return float(std::clamp(std::log((one + 1e-300) / (zero + 1e-300)), -20.0, 20.0));
}

// The three bit metrics of a data symbol from the likelihoods of its tones.
void bit_metrics(const double e[8], float* out)
{
    const auto bit = bit_metric;
    out[0] = bit(e[4] + e[5] + e[6] + e[7], e[0] + e[1] + e[2] + e[3]);
    out[1] = bit(e[2] + e[3] + e[6] + e[7], e[0] + e[1] + e[4] + e[5]);
    out[2] = bit(e[1] + e[3] + e[5] + e[7], e[0] + e[2] + e[4] + e[6]);
}

// ln I0(z), the modified Bessel function of order 0: polynomial
// approximations below and above 3.75, good to a few parts in 1e7.
double log_i0(double z)
{
    if (z < 3.75) {
        const double y = (z / 3.75) * (z / 3.75);
        return std::log(
            1 + y * (3.5156229 +
                     y * (3.0899424 +
                          y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813))))));
    }
    const double y = 3.75 / z;
    const double p =
        0.39894228 +
        y * (0.01328592 +
             y * (0.00225319 +
                  y * (-0.00157565 +
                       y * (0.00916281 +
                            y * (-0.02057706 +
                                 y * (0.02635537 + y * (-0.01647633 + y * 0.00392377)))))));
    return z - 0.5 * std::log(z) + std::log(p);
}

// The model's sync count, tone table and bit metrics.
void score(CandidateWork& work, const protocol::CostasTable& costas, const Weights& weights,
           const SpreadBins& spread)
{
    double scores[8];
    for (int b = 0; b < 3; ++b) {
        for (int j = 0; j < 7; ++j) {
            tone_scores(work, weights, spread, kCostasStart[b] + j, scores);
            if (std::max_element(scores, scores + 8) - scores == costas[b][j])
                ++work.fading_sync;
        }
    }

    for (int k = 0; k < 58; ++k) {
        tone_scores(work, weights, spread, data_symbol(k), scores);
        const double top = *std::max_element(scores, scores + 8);
        double e[8];
        for (int t = 0; t < 8; ++t) {
            const double d = scores[t] - top;
            work.tone_table[8 * k + t] = float(d);
            e[t] = std::exp(d);
        }
        bit_metrics(e, &work.metrics_fading[3 * k]);
    }
}

// Each symbol's signal over one bin's noise, from the power the eight bins of
// the symbols within two of it show beyond their noise (0.8 s of Normal, over
// which a fading of 0.5 Hz changes little); never quite 0. The symbol's own
// bins are left out, so that a noise peak does not vouch for itself.
std::array<double, kSymbolCount> local_snr(const CandidateWork& work, double noise)
{
    constexpr int kHalf = 2;
    std::array<double, kSymbolCount> excess{}, snr{};
    for (int m = 0; m < kSymbolCount; ++m) {
        double sum = 0;
        for (int t = 0; t < 8; ++t)
            sum += narrow_power(work, m, t);
        excess[m] = sum / noise - 8;
    }
    for (int m = 0; m < kSymbolCount; ++m) {
        const int first = std::max(0, m - kHalf), last = std::min(kSymbolCount - 1, m + kHalf);
        double sum = 0;
        for (int j = first; j <= last; ++j)
            sum += j == m ? 0 : excess[j];
        snr[m] = std::max(sum / (last - first), 0.05);
    }
    return snr;
}

// Pair metrics of the model of score_local: the data symbols in pairs, each of
// the 64 tone pairs scored by the power x of its two bins summed coherently
// (the channel's phase barely turns from one symbol to the next) as
// ln I0(2 sqrt(s x)), and each bit by all the pairs that give it.
void score_local_pairs(CandidateWork& work, double noise,
                       const std::array<double, kSymbolCount>& snr)
{
    for (int half = 0; half < 2; ++half) {
        const int first = half == 0 ? 7 : 43;
        for (int k = 0; k < 29; k += 2) {
            const int h = std::min(2, 29 - k);
            const int bits = 3 * h;
            const double s = (snr[first + k] + snr[first + k + h - 1]) / 2;
            double scores[64];
            for (int i = 0; i < (1 << bits); ++i) {
                cfloat sum = 0;
                for (int u = 0; u < h; ++u)
                    sum += work.symbol_bins[(i >> (3 * (h - 1 - u))) & 7][first + k + u];
                scores[i] = log_i0(2 * std::sqrt(s * std::norm(sum) / noise));
            }
            const double top = *std::max_element(scores, scores + (1 << bits));
            double one[6] = {}, zero[6] = {};
            for (int i = 0; i < (1 << bits); ++i) {
                const double e = std::exp(scores[i] - top);
                for (int b = 0; b < bits; ++b)
                    (((i >> (bits - 1 - b)) & 1) ? one[b] : zero[b]) += e;
            }
            for (int b = 0; b < bits; ++b)
                work.metrics_local_pair[87 * half + 3 * k + b] = bit_metric(one[b], zero[b]);
        }
    }
}

// Metrics with every data symbol's tones scored under the signal its
// neighbourhood shows: a tone of power x (in noise units) in a symbol whose
// signal is s scores ln I0(2 sqrt(s x)), the log-likelihood of a tone of known
// amplitude and unknown phase. A faded stretch so weighs little, and a strong
// one fully.
void score_local(CandidateWork& work, double noise)
{
    const std::array<double, kSymbolCount> snr = local_snr(work, noise);

    for (int k = 0; k < 58; ++k) {
        const int m = data_symbol(k);
        double scores[8];
        for (int t = 0; t < 8; ++t)
            scores[t] = log_i0(2 * std::sqrt(snr[m] * narrow_power(work, m, t) / noise));
        const double top = *std::max_element(scores, scores + 8);
        double e[8];
        for (int t = 0; t < 8; ++t)
            e[t] = std::exp(scores[t] - top);
        bit_metrics(e, &work.metrics_local[3 * k]);
    }
    score_local_pairs(work, noise, snr);
}

using cdouble = std::complex<double>;
using ToneProbabilities = std::array<std::array<double, 8>, kSymbolCount>;

// A symbol's channel is estimated from the two symbols either side, the
// nearer weighing a little more: a channel of 0.5 Hz Doppler spread keeps
// nine tenths of its correlation over two Normal symbols, and wider reaches
// decoded fewer faded frames.
constexpr int kChannelReach = 2;
constexpr double kChannelWeight[kChannelReach + 1] = {0, 1.0, 0.9};
// The share of the channel's power by which it may have drifted from its
// estimate.
constexpr double kChannelDrift = 0.1;

// How likely each tone of every symbol is: a Costas symbol's is known, a data
// symbol's follows its bit beliefs.
ToneProbabilities tone_probabilities(const Reliabilities& beliefs,
                                     const protocol::CostasTable& costas)
{
    ToneProbabilities p{};
    for (int b = 0; b < 3; ++b)
        for (int j = 0; j < 7; ++j)
            p[kCostasStart[b] + j][costas[b][j]] = 1;
    for (int k = 0; k < 58; ++k) {
        auto& row = p[data_symbol(k)];
        double l[8];
        for (int t = 0; t < 8; ++t) {
            l[t] = 0;
            for (int i = 0; i < 3; ++i)
                l[t] += ((t >> (2 - i)) & 1 ? 0.5 : -0.5) * beliefs[3 * k + i];
        }
        const double top = *std::max_element(l, l + 8);
        double sum = 0;
        for (int t = 0; t < 8; ++t)
            sum += row[t] = std::exp(l[t] - top);
        for (double& v : row)
            v /= sum;
    }
    return p;
}

// Each symbol's bins mixed by their tone probabilities, with the turn theta
// per tone taken out.
std::array<cdouble, kSymbolCount> pilots(const CandidateWork& work, const ToneProbabilities& p,
                                         double theta)
{
    std::array<cdouble, kSymbolCount> out{};
    for (int m = 0; m < kSymbolCount; ++m)
        for (int t = 0; t < 8; ++t)
            if (p[m][t] > 1e-4)
                out[m] += p[m][t] * cdouble(work.symbol_bins[t][m]) * std::polar(1.0, -theta * t);
    return out;
}

// The turn per tone under which neighbouring symbols' pilots agree best.
double tone_turn(const CandidateWork& work, const ToneProbabilities& p)
{
    double best = -1, theta = 0;
    for (int step = 0; step < 64; ++step) {
        const double th = std::numbers::pi * (2.0 * step / 64 - 1);
        const auto pilot = pilots(work, p, th);
        cdouble sum = 0;
        for (int m = 0; m + 1 < kSymbolCount; ++m)
            sum += pilot[m + 1] * std::conj(pilot[m]);
        if (std::abs(sum) > best) {
            best = std::abs(sum);
            theta = th;
        }
    }
    return theta;
}

} // namespace

FadingDemodulator::FadingDemodulator(const SubmodeProfile& profile, const SubmodeTables& tables,
                                     const CandidateSync& sync)
    : profile_(profile), tables_(tables), sync_(sync)
{
}

void FadingDemodulator::demodulate(CandidateWork& work, float freq, bool deep) const
{
    if (work.fading_done)
        return;
    work.fading_done = true;

    Weights weights;
    if (!narrow_weights(work, tables_.costas, deep, weights))
        return;
    SpreadBins spread;
    if (profile_.spread_model) {
        spread = spread_bins(sync_, profile_, work, freq);
        spread_weights(spread, tables_.costas, weights);
    }
    score(work, tables_.costas, weights, spread);
    if (deep)
        score_local(work, weights.noise);
    work.fading_noise = weights.noise;
    work.fading_valid = true;
}

void FadingDemodulator::channel_metrics(const CandidateWork& work, const Reliabilities& beliefs,
                                        Reliabilities& out) const
{
    const double noise = work.fading_noise;
    const ToneProbabilities p = tone_probabilities(beliefs, tables_.costas);
    const double theta = tone_turn(work, p);
    const auto pilot = pilots(work, p, theta);
    for (int k = 0; k < 58; ++k) {
        const int m = data_symbol(k);
        cdouble h = 0;
        double g = 0, g2 = 0;
        for (int d = 1; d <= kChannelReach; ++d) {
            for (const int j : {m - d, m + d}) {
                if (j < 0 || j >= kSymbolCount)
                    continue;
                h += kChannelWeight[d] * pilot[j];
                g += kChannelWeight[d];
                g2 += kChannelWeight[d] * kChannelWeight[d];
            }
        }
        h /= g;
        const double spread = noise + noise * g2 / (g * g) + kChannelDrift * std::norm(h);
        double l[8];
        for (int t = 0; t < 8; ++t) {
            const cdouble y = work.symbol_bins[t][m];
            l[t] = std::norm(y) / noise - std::norm(y - h * std::polar(1.0, theta * t)) / spread;
        }
        const double top = *std::max_element(l, l + 8);
        double e[8];
        for (int t = 0; t < 8; ++t)
            e[t] = std::exp(l[t] - top);
        bit_metrics(e, &out[3 * k]);
    }
}

} // namespace veloxcore
