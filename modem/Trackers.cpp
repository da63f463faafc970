/*
 * Implements two first-order trackers. Each accepted measurement is scaled by its weight (capped
 * at 1), clamped to the largest step, multiplied by the gain and added to the estimate, and the
 * mean absolute step is tallied. The frequency tracker can also rotate complex samples by its
 * estimate.
 */
#include "modem/Trackers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velox {

void FrequencyTracker::reset(double initialHz, double sampleRateHz, double gain, double maxStepHz,
                             double maxErrorHz)
{
    enabled_ = true;
    currentHz_ = initialHz;
    sampleRateHz_ = sampleRateHz;
    gain_ = gain;
    maxStepHz_ = maxStepHz;
    maxErrorHz_ = maxErrorHz;
    stepSum_ = 0;
    steps_ = 0;
}

void FrequencyTracker::update(double errorHz, double weight)
{
    // Rejected measurements change no state. Example: an error of 4 Hz with weight 0.5 and a
    // largest step of 1 Hz gives a step of 1, and a gain of 0.1 moves the estimate by 0.1 Hz.
    if (!enabled_ || !(sampleRateHz_ > 0) || !std::isfinite(errorHz) || !std::isfinite(weight) ||
        !(weight > 0) || std::abs(errorHz) > maxErrorHz_)
        return;
    const double step = std::clamp(errorHz * std::min(1.0, weight), -maxStepHz_, maxStepHz_);
    currentHz_ += gain_ * step;
    stepSum_ += std::abs(step);
    ++steps_;
}

void FrequencyTracker::apply(std::complex<float>* samples, int count) const
{
    if (count <= 0 || !samples || !enabled_ || !(sampleRateHz_ > 0))
        return;
    // This is the phase step per sample in radians: 10 Hz at a 1,000 Hz sample rate gives about
    // 0.0628.
    const auto w = static_cast<float>(currentHz_ / sampleRateHz_ * 2 * std::numbers::pi);
    const std::complex<float> rotation(std::cos(w), std::sin(w));
    std::complex<float> z(1.f, 0.f);
    for (int n = 0; n < count; ++n) {
        z *= rotation;
        samples[n] *= z;
    }
}

void TimingTracker::reset(double initialSamples, double gain, double maxStepSamples,
                          double maxOffsetSamples)
{
    enabled_ = true;
    currentSamples_ = initialSamples;
    gain_ = gain;
    maxStepSamples_ = maxStepSamples;
    maxOffsetSamples_ = maxOffsetSamples;
    stepSum_ = 0;
    steps_ = 0;
}

void TimingTracker::update(double errorSamples, double weight)
{
    if (!std::isfinite(errorSamples) || !enabled_ || !std::isfinite(weight) || !(weight > 0))
        return;
    const double step =
        std::clamp(errorSamples * std::min(1.0, weight), -maxStepSamples_, maxStepSamples_);
    const double candidate = currentSamples_ + gain_ * step;
    // The limit here applies to the resulting offset, not to the error. A refused update does not
    // count toward the average step.
    if (std::abs(candidate) > maxOffsetSamples_)
        return;
    currentSamples_ = candidate;
    stepSum_ += std::abs(step);
    ++steps_;
}

} // namespace velox
