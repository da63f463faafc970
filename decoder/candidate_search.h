#pragma once
// The candidate search of one round: sync spectra of the window, a smooth
// baseline under them, the Costas correlation over every bin and lag of the
// band, and the selection of the candidates the round decodes.

#include "decoder/submode_profile.h"

#include <limits>
#include <vector>

namespace veloxcore {

struct Candidate
{
    float freq; // Hz of tone 0
    float dt;   // s, relative to the nominal start of the window
    float sync;
};

// What a round asks of the selection: candidates from min_sync up, those at
// max_sync or above only as neighbours that cover weaker ones (an earlier round
// has tried them), and, in deep decoding's last round, the sweep over the
// local maxima of every bin's lags.
struct SearchRound
{
    float min_sync = 1.5f;
    float max_sync = std::numeric_limits<float>::infinity();
    bool sweep = false;
};

class CandidateSearch
{
public:
    CandidateSearch(const SubmodeProfile& profile, const SubmodeTables& tables);

    // Search band in sync-spectrum bins; false when the band cannot be searched.
    bool search_band(int low_hz, int high_hz, int& lo_bin, int& hi_bin) const;

    // The round's candidates in the window's samples, nearest to the audio
    // offset first.
    std::vector<Candidate> find(const std::vector<float>& samples, int low_hz, int high_hz,
                                int audio_offset_hz, const SearchRound& round);

    // The noise power per spectrum bin that the last search's baseline gives
    // at a frequency.
    float noise_base(float freq) const;

private:
    // Correlation peaks before the selection.
    struct Peaks
    {
        std::vector<Candidate> primary;   // every bin's best lag
        std::vector<Candidate> secondary; // its best other local maximum
        std::vector<Candidate> sweep;     // every local maximum, for the sweep
    };

    float& power(int bin, int column) { return spectra_[std::size_t(bin) * columns_ + column]; }
    void sync_spectra(const std::vector<float>& samples);
    void fit_baseline(int lo_bin, int hi_bin);
    Peaks correlate(int lo_bin, int hi_bin, bool sweep);
    void correlate_bin(int bin, bool sweep, std::vector<float>& sync, std::vector<float>& weakest);
    void collect_peaks(int bin, const std::vector<float>& sync, const std::vector<float>& weakest,
                       bool sweep, Peaks& peaks) const;
    Candidate at(int bin, int lag, float value) const;
    bool normalise(Peaks& peaks) const;
    std::vector<Candidate> select(Peaks& peaks, const SearchRound& round) const;
    void select_secondary(const std::vector<Candidate>& secondary, const SearchRound& round,
                          std::vector<Candidate>& chosen, std::vector<Candidate>& reached) const;
    void select_sweep(std::vector<Candidate> points, const SearchRound& round,
                      std::vector<Candidate>& chosen, std::vector<Candidate>& reached) const;

    const SubmodeProfile& profile_;
    const SubmodeTables& tables_;
    const int columns_;              // sync spectra, and 4 empty ones after them
    std::vector<float> window_;      // analysis window of the sync spectra
    std::vector<float> spectra_;     // bins x columns_ powers, row-major
    std::vector<float> all_tones_;   // one bin's power in its seven tone bins, per column
    std::vector<float> baseline_db_; // spectrum_size / 2
};

} // namespace veloxcore
