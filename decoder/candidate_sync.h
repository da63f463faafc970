#pragma once
// Synchronisation and first soft metrics of one candidate: its band is cut from
// the whole-window spectrum to a narrow baseband, time and frequency are
// refined on the three Costas arrays, and the data symbols become bit metrics.

#include "decoder/candidate_work.h"
#include "decoder/submode_profile.h"

#include <vector>

namespace veloxcore {

// How an attempt synchronises: `retry` is the second attempt on a candidate,
// on smoothed correlations; `deep` scales the metrics for deep decoding.
struct SyncMode
{
    bool retry = false;
    bool deep = false;
};

class CandidateSync
{
public:
    CandidateSync(const SubmodeProfile& profile, const SubmodeTables& tables);

    // The whole-window spectrum every candidate of a round cuts its band from.
    void load_spectrum(const std::vector<float>& samples);

    // Synchronisation, symbol transforms and the metrics of the passes (all but
    // work.noise_base, which the caller sets). freq and dt come in as the
    // candidate's and leave refined. False when the candidate cannot be decoded:
    // a second attempt that ends where the first did.
    bool demodulate(float& freq, float& dt, const SyncMode& mode, CandidateWork& work);

    // The Costas correlation power at a baseband index and frequency offset,
    // over the baseband samples the last demodulate's mode reads.
    float sync_power(int index, float offset_hz) const;

    // A band of the whole-window spectrum, tapered at its edges, brought to
    // baseband around f_center.
    void cut_baseband(float f_center, float f_low, float f_high, std::vector<cfloat>& out) const;

    // The last candidate's baseband, its frequency offset taken out.
    const std::vector<cfloat>& baseband() const { return baseband_; }

private:
    bool synchronise(float& freq, float& dt, bool retry, bool deep, CandidateWork& work);
    // The best start near i0, the best frequency offset there, in 0.5 Hz
    // steps up to offset_steps either side, and the best start again at it.
    void fine_sync(bool smoothed, int offset_steps, int i0, int& start_index, float& freq_offset,
                   float& start_time) const;
    float sync_value_at(bool smoothed, int index, float offset_hz) const;
    void symbol_transforms(CandidateWork& work);
    void count_costas(CandidateWork& work) const;

    const SubmodeProfile& profile_;
    const SubmodeTables& tables_;
    std::vector<std::vector<cfloat>> costas_waveforms_; // 21 waveforms of one symbol
    std::vector<float> block_input_;                    // block_fft_size
    std::vector<cfloat> block_spectrum_;                // block_fft_size / 2 + 1
    std::vector<cfloat> baseband_;                      // baseband_size
    std::vector<cfloat> symbol_fft_;
    int span_; // baseband samples that may hold the frame
    // Where the first attempt on the candidate settled.
    int last_sync_index_ = 0;
    float last_sync_offset_ = 0;
};

// Metrics from coherent groups of 2 or 3 symbols.
void group_metrics(const CandidateWork& work, int group_size, float scale, Reliabilities& out);

} // namespace veloxcore
