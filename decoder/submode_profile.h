#pragma once
// The per-submode constants of the decoder. One decoder design serves all five
// VELOX submodes; every number and switch in which they differ lives here.

#include "base/SubmodeType.h"
#include "core/costas.h"

#include <array>
#include <cmath>
#include <span>

namespace veloxcore {

// The program's submode numbers; a request selects submodes by
// Varicode::submodeBit and places their windows at Varicode::submodeIndex.
using Submode = Varicode::SubmodeType;

struct SubmodeProfile
{
    // Identity
    const char* name;
    Submode submode; // carried by SyncState and Decoded events
    protocol::CostasType costas_type;

    // Timing
    int samples_per_symbol;
    float tone_hz;
    float symbol_seconds;
    float dt_offset_s; // nominal start of a signal inside the window
    int max_samples;   // period x 12000

    // Sync spectra and candidate search
    int spectrum_size;
    int spectrum_step;
    int spectrum_count;
    float bin_hz; // half the tone spacing
    float step_seconds;
    int start_steps;
    int search_bin_limit;
    int fit_first_bin;
    int fit_last_bin;
    int baseline_half_width;
    int lag_limit;
    float exclusion_hz;
    // The least sync value of deep decoding's last round (plain decoding 1.2):
    // 1.0 in Turbo and Ultra, whose short symbols give the search the least
    // energy, so that at their 50% points over a quarter of the frames missed
    // had no candidate from 1.2 up and one between 1.0 and 1.2; 1.0 in Fast as
    // well, where it moves the 50% point of frames to the own call from -19.7
    // to -20.1 dB, and with the own call's hypothesis from -20.6 to -21.1 dB
    // (96 trials a step).
    float deep_final_min_sync;

    // Candidate baseband
    int block_fft_size;
    int downsample_factor;
    int baseband_size;
    int baseband_rate_hz;
    int baseband_samples_per_symbol;
    int baseband_span;
    // Deep decoding's: Ultra's whole window, whose frames sent on time end
    // beyond baseband_span and would lose up to 7 of their last Costas
    // symbols; the others' baseband_span.
    int deep_baseband_span;
    float baseband_scale;
    int taper_length;
    int sync_coarse_half_width;
    int sync_refine_half_width;
    // 0.5 Hz steps either side of a candidate's frequency that deep decoding's
    // synchronisation searches (plain decoding 5): in Turbo and Ultra half
    // their search bin (10 and 15.6 Hz), so that a frame between two bins is
    // met at its own frequency, not up to a fifth of a tone off; the others'
    // 2.5 Hz reach that far already.
    int deep_offset_steps;
    float baseline_offset_db;

    // SNR estimate
    float symbol_bin_noise; // noise in one bin of a symbol's transform, per unit of noise_base
    float snr_bandwidth_db; // a symbol bin (tone_hz wide) against the 2500 Hz reference

    // Subtraction
    int filter_half_width;

    // Behaviour switches
    bool retry_search;
    bool weak_sync_fallback;
    bool spread_model;
    int spread_max_lag;
    bool tone_table_in_refine;
    // Costas symbols of 21 whose tone the fading model scores highest, from
    // which deep decoding keeps a candidate's fading codeword without a margin
    // over the runner-up; calibrated on each submode's noise-only windows, and
    // 0 (always the margin) where that calibration is still to be made (Slow,
    // whose windows cost the most to scan).
    int trusted_fading_sync;
    // Whether deep decoding tries the channel passes (a fading candidate's
    // channel estimated symbol by symbol from the tones the decoder believes
    // sent): in Normal, whose noise-only windows they were calibrated on.
    bool channel_passes;
    // Phase models the coherent demodulator refines, those whose Costas
    // symbols add up best, keeping the one under which the frame is likeliest:
    // 4 in Turbo and Ultra, whose weakest frames give a symbol the least
    // energy, so that their pilots alone often take a neighbouring alias of
    // the frequency error; 1 in the others.
    int coherent_models;
    // Costas symbols of 21 a candidate shows before deep decoding tries the
    // a-priori passes (plain decoding 9): 10 in Turbo and Ultra, whose wider
    // frequency search and several phase models fit noise closer, so that at
    // 9 the a-priori passes let a noise frame through in about one of 2,000
    // noise windows; 9 in the others.
    int deep_apriori_hard_sync;
    // The same for a candidate below a sync of 1.2, which only the last round
    // of Fast, Turbo and Ultra takes: 11 there, where in Turbo and Ultra
    // between a quarter and a half of the frames to the own call missed at
    // their 50% points had their only candidate, most with 10 or more Costas
    // symbols, while at 10 a noise codeword under the own call came within 0.08
    // of the one-call spread limit in 2,000 Turbo noise windows; 22, more than
    // there are, elsewhere.
    int deep_weak_apriori_hard_sync;

    // Where the Normal instance keeps its own rules: an ordered-statistics frame
    // near an earlier report stands when that report has the same text and is
    // dropped only when every near report differs (the others drop a near
    // repeat of the same text); and its heard list only removes repeats.
    bool near_duplicate_keeps_same_text;
    bool heard_list_skips_zero_and_own;
};

// The five rows in the order of DecodeState::start (Varicode::submodeIndex).
const std::array<SubmodeProfile, 5>& submode_profiles();
const SubmodeProfile& profile(Submode submode);

// Tables made once per submode at start-up and shared read-only by every thread.
struct SubmodeTables
{
    const protocol::CostasTable& costas;
    std::span<const float> taper_rising;  // taper_length + 1 values, 0 to 1
    std::span<const float> taper_falling; // taper_length + 1 values, 1 to 0
};

const SubmodeTables& submode_tables(Submode submode);

// Nearest integer, halves away from zero: the decoder's one rounding rule.
inline int nearest(double x)
{
    return int(std::lround(x));
}

} // namespace veloxcore
