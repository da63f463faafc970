#pragma once
// Removes a decoded frame's signal from the window, so that the next round
// finds what it covered.

#include "decoder/candidate_work.h"
#include "decoder/submode_profile.h"

#include <vector>

namespace veloxcore {

class FrameSubtraction
{
public:
    explicit FrameSubtraction(const SubmodeProfile& profile);

    // Takes the frame of these tones at freq, starting start_time seconds into
    // the window, out of the window's samples.
    void subtract(std::vector<float>& samples, const Tones& tones, float freq, float start_time);

private:
    const SubmodeProfile& profile_;
    std::vector<cfloat> band_filter_; // max_samples, the smoothing response
    std::vector<cfloat> reference_;
    std::vector<cfloat> work_;
};

} // namespace veloxcore
