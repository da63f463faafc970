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
//
// In Turbo and Ultra the pilots of a weak frame often add up best under a
// neighbouring alias of omega (2 pi / 36 apart, which the blocks cannot tell),
// whose data phases then drift up to half a turn and leave metrics no better
// than chance. There the next best first models are refined too, and the one
// under which the frame's symbols are likeliest gives the metrics.

#include "decoder/coherent_demodulator.h"

#include "core/costas.h"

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
constexpr int kGrid = 2 * kRefineReach + 1;

// The frame's phase model: the turn per symbol (omega) and per tone (theta),
// and the phasor of symbol 0, tone 0.
struct PhaseModel
{
    double omega = 0, theta = 0;
    cdouble reference = 0;
};

// Log-likelihoods of the eight tones of every data symbol under a model.
using Likelihoods = std::array<std::array<double, 8>, 58>;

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

// The sent tone's bin of Costas symbol j of block b.
cdouble pilot(const CandidateWork& work, const protocol::CostasTable& costas, int b, int j)
{
    return cdouble(work.symbol_bins[costas[b][j]][kCostasStart[b] + j]);
}

// theta by search; for each, omega from the turn between neighbouring Costas
// symbols, resolved between the blocks (36 symbols apart) by how well the 21
// pilots add up. The `count` models whose pilots add up best, no two within
// the reach of a refinement of each other, the best first.
std::vector<PhaseModel> first_models(const CandidateWork& work, const protocol::CostasTable& costas,
                                     int count)
{
    struct Scored
    {
        double value;
        PhaseModel model;
    };
    std::vector<Scored> all;
    for (int step = 0; step < kThetaSteps; ++step) {
        const double th = std::numbers::pi * (2.0 * step / kThetaSteps - 1);
        cdouble turn = 0;
        for (int b = 0; b < 3; ++b)
            for (int j = 0; j + 1 < 7; ++j)
                turn += pilot(work, costas, b, j + 1) * std::polar(1.0, -th * costas[b][j + 1]) *
                        std::conj(pilot(work, costas, b, j) * std::polar(1.0, -th * costas[b][j]));
        const double coarse = std::arg(turn);
        for (int alias = -kOmegaAliases; alias <= kOmegaAliases; ++alias) {
            const double om = coarse + 2 * std::numbers::pi * alias / kCostasBlockDistance;
            cdouble sum = 0;
            for (int b = 0; b < 3; ++b)
                for (int j = 0; j < 7; ++j)
                    sum += pilot(work, costas, b, j) *
                           std::polar(1.0, -om * (kCostasStart[b] + j) - th * costas[b][j]);
            if (!std::isnan(std::abs(sum)))
                all.push_back({std::abs(sum), {om, th, sum / 21.0}});
        }
    }
    // The earlier of equal sums first, as a single best model would take it.
    std::stable_sort(all.begin(), all.end(),
                     [](const Scored& a, const Scored& b) { return a.value > b.value; });
    std::vector<PhaseModel> models;
    for (const Scored& s : all) {
        if (int(models.size()) == count)
            break;
        const bool alike = std::any_of(models.begin(), models.end(), [&](const PhaseModel& m) {
            return std::abs(m.omega - s.model.omega) <= kRefineReach * kOmegaStep &&
                   std::abs(m.theta - s.model.theta) <= kRefineReach * kThetaStep;
        });
        if (!alike)
            models.push_back(s.model);
    }
    return models;
}

void score(const CandidateWork& work, const PhaseModel& model, double noise,
           Likelihoods& likelihood)
{
    for (int k = 0; k < 58; ++k) {
        const int m = data_symbol(k);
        for (int t = 0; t < 8; ++t) {
            const cdouble expected =
                model.reference * std::polar(1.0, model.omega * m + model.theta * t);
            likelihood[k][t] =
                2 * std::real(cdouble(work.symbol_bins[t][m]) * std::conj(expected)) / noise;
        }
    }
}

// Every symbol as a pilot, a data symbol as the mix of its tones by their
// likelihood, with every theta of the grid around the model taken out.
void grid_pilots(const CandidateWork& work, const protocol::CostasTable& costas,
                 const PhaseModel& model, const Likelihoods& likelihood,
                 std::vector<std::array<cdouble, kGrid>>& pilots)
{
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
        const double th = model.theta + (c - kRefineReach) * kThetaStep;
        for (int b = 0; b < 3; ++b)
            for (int j = 0; j < 7; ++j)
                pilots[kCostasStart[b] + j][c] =
                    pilot(work, costas, b, j) * std::polar(1.0, -th * costas[b][j]);
        for (int k = 0; k < 58; ++k)
            for (int t = 0; t < 8; ++t)
                pilots[data_symbol(k)][c] += weight[k][t] *
                                             cdouble(work.symbol_bins[t][data_symbol(k)]) *
                                             std::polar(1.0, -th * t);
    }
}

// The model searched on a fine grid around the model so far: omega and theta
// where all symbols add up best, the amplitude from the Costas symbols alone,
// which the data symbols' mix would bias, the phase from all.
void refine(const CandidateWork& work, const protocol::CostasTable& costas,
            const std::vector<std::array<cdouble, kGrid>>& pilots, PhaseModel& model)
{
    double refined_best = -1, refined_omega = model.omega, refined_theta = model.theta;
    cdouble refined_sum = 0;
    for (int a = 0; a < kGrid; ++a) {
        const double om = model.omega + (a - kRefineReach) * kOmegaStep;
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
                refined_theta = model.theta + (c - kRefineReach) * kThetaStep;
                refined_sum = sums[c];
            }
        }
    }
    model.omega = refined_omega;
    model.theta = refined_theta;
    cdouble costas_sum = 0;
    for (int b = 0; b < 3; ++b)
        for (int j = 0; j < 7; ++j)
            costas_sum +=
                pilot(work, costas, b, j) *
                std::polar(1.0, -model.omega * (kCostasStart[b] + j) - model.theta * costas[b][j]);
    model.reference = std::polar(std::abs(costas_sum) / 21.0, std::arg(refined_sum));
}

// The tone table and bit log-likelihoods, and the bits normalised.
void write_metrics(const Likelihoods& likelihood, CandidateWork& work)
{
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

// How likely the frame's symbol bins are under a model, against noise alone,
// every data symbol's tone unknown: the log-likelihood of the pilots with
// their tones and of the data symbols summed over their eight tones, less what
// the model's amplitude costs in every symbol.
double frame_likelihood(const CandidateWork& work, const protocol::CostasTable& costas,
                        const PhaseModel& model, const Likelihoods& likelihood, double noise)
{
    double sum = 0;
    for (int b = 0; b < 3; ++b)
        for (int j = 0; j < 7; ++j) {
            const int m = kCostasStart[b] + j;
            const cdouble expected =
                model.reference * std::polar(1.0, model.omega * m + model.theta * costas[b][j]);
            sum += 2 * std::real(pilot(work, costas, b, j) * std::conj(expected)) / noise;
        }
    for (const auto& l : likelihood) {
        const double top = *std::max_element(l.begin(), l.end());
        double total = 0;
        for (double v : l)
            total += std::exp(v - top);
        sum += top + std::log(total);
    }
    return sum - kSymbolCount * std::norm(model.reference) / noise;
}

} // namespace

CoherentDemodulator::CoherentDemodulator(const SubmodeProfile& profile, const SubmodeTables& tables)
    : profile_(profile), tables_(tables)
{
}

void CoherentDemodulator::demodulate(CandidateWork& work) const
{
    const auto& costas = tables_.costas;
    const std::vector<PhaseModel> models = first_models(work, costas, profile_.coherent_models);

    const double noise = double(work.noise_base) * profile_.symbol_bin_noise;
    if (!(noise > 0) || models.empty() || !std::isfinite(std::abs(models.front().reference))) {
        work.metrics_coherent.fill(0);
        work.metrics_coherent_llr.fill(0);
        work.coherent_tones.fill(0);
        return;
    }

    // One buffer of pilots for every refinement; each refinement takes its
    // weights from the sharper model of the one before.
    std::vector<std::array<cdouble, kGrid>> pilots(kSymbolCount);
    Likelihoods likelihood, best_likelihood;
    double best = 0;
    for (std::size_t i = 0; i < models.size(); ++i) {
        PhaseModel model = models[i];
        score(work, model, noise, likelihood);
        for (int refinement = 0; refinement < kRefinements; ++refinement) {
            grid_pilots(work, costas, model, likelihood, pilots);
            refine(work, costas, pilots, model);
            score(work, model, noise, likelihood);
        }
        const double fit = frame_likelihood(work, costas, model, likelihood, noise);
        if (i == 0 || fit > best) {
            best = fit;
            best_likelihood = likelihood;
        }
    }
    write_metrics(best_likelihood, work);
}

} // namespace veloxcore
