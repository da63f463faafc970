#pragma once
// The SNR of a decoded frame, from the bins of its sent tones against the
// noise in the bins of the others.

#include "decoder/candidate_work.h"
#include "decoder/submode_profile.h"

#include <array>
#include <vector>

namespace veloxcore {

class FrameSnr
{
public:
    explicit FrameSnr(const SubmodeProfile& profile);

    // The SNR in the reference bandwidth of the frame of these tones in a
    // candidate's baseband (its frequency offset taken out), the frame starting
    // at start_index; noise_base is the baseline's noise at its frequency.
    float measure(const std::vector<cfloat>& baseband, const Tones& tones, int start_index,
                  float noise_base);

private:
    // Powers of the eight tone bins of every symbol, with the frequency moved
    // by the fraction of a tone width (up to a quarter, in 1/32 steps) at which
    // the sent tones hold the most power.
    using TonePowers = std::array<std::array<float, kSymbolCount>, 8>;
    const TonePowers& aligned_tone_powers(const std::vector<cfloat>& baseband, const Tones& tones,
                                          int start_index);

    static constexpr int kAlignSteps = 8;

    const SubmodeProfile& profile_;
    std::vector<cfloat> symbol_fft_;
    TonePowers shift_powers_{};
    TonePowers aligned_powers_{};
};

} // namespace veloxcore
