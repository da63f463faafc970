#pragma once
// A second soft demodulator for signals whose energy spreads beyond their tone
// bin (fading, Doppler spread, drift): it weighs each tone's bin and its
// neighbours by how much signal the Costas symbols show there.

#include "decoder/candidate_sync.h"
#include "decoder/candidate_work.h"
#include "decoder/submode_profile.h"

namespace veloxcore {

class FadingDemodulator
{
public:
    // The wider band of the spread model is cut from `sync`'s spectrum.
    FadingDemodulator(const SubmodeProfile& profile, const SubmodeTables& tables,
                      const CandidateSync& sync);

    // Metrics under a fading channel model (tone scores weighted by the signal
    // the Costas symbols show in and around the tone bins), with the tone
    // table, the model's sync count and its neighbour ratio, and under deep
    // decoding the locally weighted metrics. Runs at most once per candidate;
    // freq is the refined frequency.
    void demodulate(CandidateWork& work, float freq, bool deep) const;

    // Metrics of the data symbols scored against the channel the symbols
    // around each show, amplitude and phase, when `beliefs` says which tones
    // were likely sent (bit log-likelihoods in codeword order); needs the
    // fading metrics made.
    void channel_metrics(const CandidateWork& work, const Reliabilities& beliefs,
                         Reliabilities& out) const;

private:
    const SubmodeProfile& profile_;
    const SubmodeTables& tables_;
    const CandidateSync& sync_;
};

} // namespace veloxcore
