// Coherent soft metrics for deep decoding. Every tone fits a whole number of
// cycles into a symbol, so a frame keeps its phase from one symbol to the next:
// once the frequency is corrected, the sent tone's bin of symbol m holds the
// phasor a exp(i (phi + omega m + theta t)), where omega is the frequency error
// left over and theta the tone-proportional turn of symbol transforms that
// start a fraction of a sample off the symbol boundary. The 21 Costas symbols
// give a first a, phi, omega and theta; the data symbols, weighted by how
// likely each tone is under that model, then refine omega, theta and phi, twice:
// the second time the weights come from the sharper model of the first, which
// decodes a few more of the weakest frames. Each data tone is scored against
// the resulting phasor, which weak signals need about 1 dB less for than power
// alone.

#include "core/costas.h"
#include "decoder/submode_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace veloxcore {
using protocol::data_symbol;
using protocol::kCostasBlockDistance;
using protocol::kCostasStart;

namespace {

using cdouble = std::complex<double>;

constexpr int kThetaSteps = 64;
constexpr int kOmegaAliases = 4;
// The refinement's grid: steps and reach either side.
constexpr double kOmegaStep = 0.004;
constexpr double kThetaStep = 0.03;
constexpr int kRefineReach = 6;
constexpr int kRefinements = 2;

// log(sum of exp(l[t])) over the tones whose bit `mask` is `set`.
double log_sum(const double l[8], int mask, bool set)
{
    double top = -HUGE_VAL;
    for (int t = 0; t < 8; ++t)
        if (((t & mask) != 0) == set)
            top = std::max(top, l[t]);
    double sum = 0;
    for (int t = 0; t < 8; ++t)
        if (((t & mask) != 0) == set)
            sum += std::exp(l[t] - top);
    return top + std::log(sum);
}

} // namespace

void SubmodeDecoder::coherent_metrics(CandidateWork& work) const
{
    const auto& costas = tables_.costas;
    auto pilot = [&](int b, int j) {
        return cdouble(work.symbol_bins[costas[b][j]][kCostasStart[b] + j]);
    };

    // theta by search; for each, omega from the turn between neighbouring Costas
    // symbols, resolved between the blocks (36 symbols apart) by the candidate
    // that adds the 21 pilots up best.
    double best = -1, omega = 0, theta = 0;
    cdouble reference = 0;
    for (int step = 0; step < kThetaSteps; ++step) {
        const double th = std::numbers::pi * (2.0 * step / kThetaSteps - 1);
        cdouble turn = 0;
        for (int b = 0; b < 3; ++b)
            for (int j = 0; j + 1 < 7; ++j)
                turn += pilot(b, j + 1) * std::polar(1.0, -th * costas[b][j + 1]) *
                        std::conj(pilot(b, j) * std::polar(1.0, -th * costas[b][j]));
        const double coarse = std::arg(turn);
        for (int alias = -kOmegaAliases; alias <= kOmegaAliases; ++alias) {
            const double om = coarse + 2 * std::numbers::pi * alias / kCostasBlockDistance;
            cdouble sum = 0;
            for (int b = 0; b < 3; ++b)
                for (int j = 0; j < 7; ++j)
                    sum += pilot(b, j) *
                           std::polar(1.0, -om * (kCostasStart[b] + j) - th * costas[b][j]);
            if (std::abs(sum) > best) {
                best = std::abs(sum);
                omega = om;
                theta = th;
                reference = sum / 21.0;
            }
        }
    }

    const double noise = double(work.noise_base) * profile_.symbol_bin_noise;
    if (!(noise > 0) || !std::isfinite(best)) {
        work.metrics_coherent.fill(0);
        work.metrics_coherent_llr.fill(0);
        work.coherent_tones.fill(0);
        return;
    }

    // Log-likelihoods of the eight tones of data symbol k under the model.
    std::array<std::array<double, 8>, 58> likelihood;
    auto score = [&]() {
        for (int k = 0; k < 58; ++k) {
            const int m = data_symbol(k);
            for (int t = 0; t < 8; ++t) {
                const cdouble expected = reference * std::polar(1.0, omega * m + theta * t);
                likelihood[k][t] =
                    2 * std::real(cdouble(work.symbol_bins[t][m]) * std::conj(expected)) / noise;
            }
        }
    };
    score();

    constexpr int kGrid = 2 * kRefineReach + 1;
    // Each symbol's pilot with every theta of the grid taken out; one buffer
    // for every refinement.
    std::vector<std::array<cdouble, kGrid>> pilots(kSymbolCount);
    for (int refinement = 0; refinement < kRefinements; ++refinement) {
        // Every symbol as a pilot, a data symbol as the mix of its tones by their
        // likelihood, searched on a fine grid around the model so far.
        std::array<std::array<double, 8>, 58> weight;
        for (int k = 0; k < 58; ++k) {
            const double top = *std::max_element(likelihood[k].begin(), likelihood[k].end());
            double sum = 0;
            for (int t = 0; t < 8; ++t)
                sum += weight[k][t] = std::exp(likelihood[k][t] - top);
            for (double& w : weight[k])
                w /= sum;
        }
        for (auto& pilot_row : pilots)
            pilot_row.fill(0);
        for (int c = 0; c < kGrid; ++c) {
            const double th = theta + (c - kRefineReach) * kThetaStep;
            for (int b = 0; b < 3; ++b)
                for (int j = 0; j < 7; ++j)
                    pilots[kCostasStart[b] + j][c] =
                        pilot(b, j) * std::polar(1.0, -th * costas[b][j]);
            for (int k = 0; k < 58; ++k)
                for (int t = 0; t < 8; ++t)
                    pilots[data_symbol(k)][c] += weight[k][t] *
                                                 cdouble(work.symbol_bins[t][data_symbol(k)]) *
                                                 std::polar(1.0, -th * t);
        }
        double refined_best = -1, refined_omega = omega, refined_theta = theta;
        cdouble refined_sum = 0;
        for (int a = 0; a < kGrid; ++a) {
            const double om = omega + (a - kRefineReach) * kOmegaStep;
            std::array<cdouble, kGrid> sums;
            sums.fill(0);
            for (int m = 0; m < kSymbolCount; ++m) {
                const cdouble turn = std::polar(1.0, -om * m);
                for (int c = 0; c < kGrid; ++c)
                    sums[c] += pilots[m][c] * turn;
            }
            for (int c = 0; c < kGrid; ++c) {
                if (std::abs(sums[c]) > refined_best) {
                    refined_best = std::abs(sums[c]);
                    refined_omega = om;
                    refined_theta = theta + (c - kRefineReach) * kThetaStep;
                    refined_sum = sums[c];
                }
            }
        }
        omega = refined_omega;
        theta = refined_theta;
        // The amplitude from the Costas symbols alone, which the data symbols' mix
        // would bias; the phase from all.
        cdouble costas_sum = 0;
        for (int b = 0; b < 3; ++b)
            for (int j = 0; j < 7; ++j)
                costas_sum += pilot(b, j) * std::polar(1.0, -omega * (kCostasStart[b] + j) -
                                                                theta * costas[b][j]);
        reference = std::polar(std::abs(costas_sum) / 21.0, std::arg(refined_sum));
        score();
    }

    for (int k = 0; k < 58; ++k) {
        const double* l = likelihood[k].data();
        const double top = *std::max_element(l, l + 8);
        for (int t = 0; t < 8; ++t)
            work.coherent_tones[8 * k + t] = float(l[t] - top);
        work.metrics_coherent_llr[3 * k] = float(log_sum(l, 4, true) - log_sum(l, 4, false));
        work.metrics_coherent_llr[3 * k + 1] = float(log_sum(l, 2, true) - log_sum(l, 2, false));
        work.metrics_coherent_llr[3 * k + 2] = float(log_sum(l, 1, true) - log_sum(l, 1, false));
    }
    work.metrics_coherent = work.metrics_coherent_llr;
    normalise_metrics(work.metrics_coherent, work.scale_factor);
}

} // namespace veloxcore
