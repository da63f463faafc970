#pragma once
// Coherent soft metrics for deep decoding: each data tone is scored against the
// phasor the Costas symbols show, as the frame keeps its phase from one symbol
// to the next.

#include "decoder/candidate_work.h"
#include "decoder/submode_profile.h"

namespace veloxcore {

class CoherentDemodulator
{
public:
    CoherentDemodulator(const SubmodeProfile& profile, const SubmodeTables& tables);

    // Metrics that score each data tone against the phasor the Costas symbols
    // show, normalised to the candidate's scale, and the same as
    // log-likelihoods over the noise with their tone table.
    void demodulate(CandidateWork& work) const;

private:
    const SubmodeProfile& profile_;
    const SubmodeTables& tables_;
};

} // namespace veloxcore
