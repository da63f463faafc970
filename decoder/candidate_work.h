#pragma once
// What the stages of the decoder hand each other about one candidate:
// synchronisation fills its symbol transforms and first metrics, the
// demodulators add theirs, and the passes decode from them.

#include "core/frame_bits.h"
#include "core/ldpc.h"
#include "core/tone_encoder.h"

#include <complex>

namespace veloxcore {

// The core's frame sizes, as loop bounds.
inline constexpr int kSymbolCount = int(kFrameSymbolCount);
inline constexpr int kBitCount = int(decoder::kCodewordBitCount);

using cfloat = std::complex<float>;
using decoder::Codeword;
using decoder::MessageBits;
using decoder::Reliabilities;
using decoder::ToneMetrics;

// Scales a metric set to unit spread times `scale`; a set whose spread is zero
// or not finite becomes all zeros.
void normalise_metrics(Reliabilities& metrics, float scale);

// Everything one candidate's synchronisation and demodulation produce.
struct CandidateWork
{
    float noise_base = 0;
    int start_index = 0;
    float freq_offset = 0;
    float start_time = 0;
    float sync_value = 0;
    cfloat symbol_bins[8][kSymbolCount]{};
    float symbol_mags[8][kSymbolCount]{};
    float edge_below[kSymbolCount]{};
    float edge_above[kSymbolCount]{};
    int hard_sync = 0;
    float scale_factor = 0;
    Reliabilities metrics_max{};
    Reliabilities metrics_log{};
    Reliabilities metrics_saved{};
    Reliabilities metrics_pair{};
    Reliabilities metrics_triple{};

    // Fading-model outputs, made at most once per candidate.
    bool fading_done = false;
    bool fading_valid = false;
    Reliabilities metrics_fading{};
    ToneMetrics tone_table{};
    int fading_sync = 0;
    float neighbour_ratio = 0;
    // Deep decoding's locally weighted fading metrics: each symbol's tones
    // weighed by the signal its neighbourhood of symbols shows, and the same
    // from coherent pairs of symbols.
    Reliabilities metrics_local{};
    Reliabilities metrics_local_pair{};
    // One bin's noise power under the fading model, from the far bins of the
    // Costas symbols.
    double fading_noise = 0;

    // Deep decoding's coherent metrics: normalised, and as log-likelihoods
    // with the tone table they come from.
    Reliabilities metrics_coherent{};
    Reliabilities metrics_coherent_llr{};
    ToneMetrics coherent_tones{};
};

} // namespace veloxcore
