#pragma once
// Coherent soft metrics for deep decoding: each data tone is scored against the
// phasor the Costas symbols show, as the frame keeps its phase from one symbol
// to the next.

#include "decoder/candidate_work.h"
#include "decoder/submode_profile.h"

#include <array>
#include <complex>
#include <cstdint>
#include <optional>

namespace veloxcore {

// The tones each of the 58 data symbols may carry: bit t allows tone t.
using ToneMasks = std::array<std::uint8_t, 58>;

class CoherentDemodulator
{
public:
    CoherentDemodulator(const SubmodeProfile& profile, const SubmodeTables& tables);

    // Metrics that score each data tone against the phasor the Costas symbols
    // show, normalised to the candidate's scale, and the same as
    // log-likelihoods over the noise with their tone table.
    void demodulate(CandidateWork& work) const;

    // The same normalised metrics under a hypothesis about the frame's tones:
    // a data symbol whose mask leaves one tone is known as the Costas symbols
    // are, and every mask weighs the data symbols that find the phase model;
    // the metrics then score every tone, allowed or not, against that model.
    Reliabilities demodulate_known(const CandidateWork& work, const ToneMasks& masks) const;

private:
    // The phase model under which the frame is likeliest, and its tones'
    // log-likelihoods (none for a tone the masks rule out).
    struct Fit
    {
        std::array<std::array<double, 8>, 58> likelihood;
        double omega = 0, theta = 0;
        std::complex<double> reference = 0;
        double noise = 0;
    };
    std::optional<Fit> fit(const CandidateWork& work, const ToneMasks* masks) const;

    const SubmodeProfile& profile_;
    const SubmodeTables& tables_;
};

} // namespace veloxcore
