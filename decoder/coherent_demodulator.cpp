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
#include <bit>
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

// A symbol whose tone is known: a Costas symbol, or a data symbol whose mask allows one tone.
struct Pilot
{
    int symbol;
    int tone;
    cdouble bin;
};

// The known symbols in frame order.
std::vector<Pilot> known_symbols(const CandidateWork& work, const protocol::CostasTable& costas,
                                 const ToneMasks* masks)
{
    std::vector<Pilot> pilots;
    for (int b = 0; b < 3; ++b)
        for (int j = 0; j < 7; ++j)
            pilots.push_back({kCostasStart[b] + j, costas[b][j], pilot(work, costas, b, j)});
    if (masks)
        for (int k = 0; k < 58; ++k) {
            const unsigned mask = (*masks)[k];
            if (std::has_single_bit(mask)) {
                const int tone = std::countr_zero(mask);
                pilots.push_back(
                    {data_symbol(k), tone, cdouble(work.symbol_bins[tone][data_symbol(k)])});
            }
        }
    std::stable_sort(pilots.begin(), pilots.end(),
                     [](const Pilot& a, const Pilot& b) { return a.symbol < b.symbol; });
    return pilots;
}

// The known symbols' bins, summed with a model's turns taken out.
cdouble pilot_sum(const std::vector<Pilot>& pilots, double omega, double theta)
{
    cdouble sum = 0;
    for (const Pilot& p : pilots)
        sum += p.bin * std::polar(1.0, -omega * p.symbol - theta * p.tone);
    return sum;
}

// theta by search; for each, omega from the turn between neighbouring known
// symbols, resolved between the Costas blocks (36 symbols apart) by how well
// the known symbols add up. The `count` models whose known symbols add up
// best, no two within the reach of a refinement of each other, the best first.
std::vector<PhaseModel> first_models(const std::vector<Pilot>& pilots, int count)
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
        for (std::size_t i = 0; i + 1 < pilots.size(); ++i)
            if (pilots[i + 1].symbol == pilots[i].symbol + 1)
                turn += pilots[i + 1].bin * std::polar(1.0, -th * pilots[i + 1].tone) *
                        std::conj(pilots[i].bin * std::polar(1.0, -th * pilots[i].tone));
        const double coarse = std::arg(turn);
        for (int alias = -kOmegaAliases; alias <= kOmegaAliases; ++alias) {
            const double om = coarse + 2 * std::numbers::pi * alias / kCostasBlockDistance;
            const cdouble sum = pilot_sum(pilots, om, th);
            if (!std::isnan(std::abs(sum)))
                all.push_back({std::abs(sum), {om, th, sum / double(pilots.size())}});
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

// The tones' log-likelihoods; a tone the masks rule out gets none.
void score(const CandidateWork& work, const PhaseModel& model, double noise, const ToneMasks* masks,
           Likelihoods& likelihood)
{
    for (int k = 0; k < 58; ++k) {
        const int m = data_symbol(k);
        for (int t = 0; t < 8; ++t) {
            const cdouble expected =
                model.reference * std::polar(1.0, model.omega * m + model.theta * t);
            likelihood[k][t] =
                masks && !(((*masks)[k] >> t) & 1)
                    ? -HUGE_VAL
                    : 2 * std::real(cdouble(work.symbol_bins[t][m]) * std::conj(expected)) / noise;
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
// where all symbols add up best, the amplitude from the known symbols alone,
// which the data symbols' mix would bias, the phase from all.
void refine(const std::vector<Pilot>& known, const std::vector<std::array<cdouble, kGrid>>& pilots,
            PhaseModel& model)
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
    const cdouble known_sum = pilot_sum(known, model.omega, model.theta);
    model.reference = std::polar(std::abs(known_sum) / double(known.size()), std::arg(refined_sum));
}

// The bits' log-likelihoods.
void bit_metrics(const Likelihoods& likelihood, Reliabilities& llr)
{
    for (int k = 0; k < 58; ++k) {
        const double* l = likelihood[k].data();
        llr[3 * k] = float(log_sum(l, 4, true) - log_sum(l, 4, false));
        llr[3 * k + 1] = float(log_sum(l, 2, true) - log_sum(l, 2, false));
        llr[3 * k + 2] = float(log_sum(l, 1, true) - log_sum(l, 1, false));
    }
}

// The tone table and bit log-likelihoods, and the bits normalised.
void write_metrics(const Likelihoods& likelihood, CandidateWork& work)
{
    for (int k = 0; k < 58; ++k) {
        const double* l = likelihood[k].data();
        const double top = *std::max_element(l, l + 8);
        for (int t = 0; t < 8; ++t)
            work.coherent_tones[8 * k + t] = float(l[t] - top);
    }
    bit_metrics(likelihood, work.metrics_coherent_llr);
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

std::optional<CoherentDemodulator::Fit> CoherentDemodulator::fit(const CandidateWork& work,
                                                                 const ToneMasks* masks) const
{
    const auto& costas = tables_.costas;
    const std::vector<Pilot> known = known_symbols(work, costas, masks);
    const std::vector<PhaseModel> models = first_models(known, profile_.coherent_models);

    const double noise = double(work.noise_base) * profile_.symbol_bin_noise;
    if (!(noise > 0) || models.empty() || !std::isfinite(std::abs(models.front().reference)))
        return std::nullopt;

    // One buffer of pilots for every refinement; each refinement takes its
    // weights from the sharper model of the one before.
    std::vector<std::array<cdouble, kGrid>> pilots(kSymbolCount);
    Likelihoods likelihood;
    Fit best;
    double best_fit = 0;
    for (std::size_t i = 0; i < models.size(); ++i) {
        PhaseModel model = models[i];
        score(work, model, noise, masks, likelihood);
        for (int refinement = 0; refinement < kRefinements; ++refinement) {
            grid_pilots(work, costas, model, likelihood, pilots);
            refine(known, pilots, model);
            score(work, model, noise, masks, likelihood);
        }
        const double fit = frame_likelihood(work, costas, model, likelihood, noise);
        if (i == 0 || fit > best_fit) {
            best_fit = fit;
            best.likelihood = likelihood;
            best.omega = model.omega;
            best.theta = model.theta;
            best.reference = model.reference;
        }
    }
    best.noise = noise;
    return best;
}

void CoherentDemodulator::demodulate(CandidateWork& work) const
{
    const std::optional<Fit> fitted = fit(work, nullptr);
    if (!fitted) {
        work.metrics_coherent.fill(0);
        work.metrics_coherent_llr.fill(0);
        work.coherent_tones.fill(0);
        return;
    }
    write_metrics(fitted->likelihood, work);
}

Reliabilities CoherentDemodulator::demodulate_known(const CandidateWork& work,
                                                    const ToneMasks& masks) const
{
    Reliabilities metrics{};
    const std::optional<Fit> fitted = fit(work, &masks);
    if (!fitted)
        return metrics;
    Likelihoods likelihood;
    score(work, {fitted->omega, fitted->theta, fitted->reference}, fitted->noise, nullptr,
          likelihood);
    bit_metrics(likelihood, metrics);
    normalise_metrics(metrics, work.scale_factor);
    return metrics;
}

} // namespace veloxcore
