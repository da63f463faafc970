#pragma once

#include <complex>

namespace velox {

// Follows a slowly moving frequency offset from noisy error measurements; each
// accepted measurement moves the estimate by gain times the weighted, clamped error.
class FrequencyTracker
{
public:
    void reset(double initialHz, double sampleRateHz, double gain, double maxStepHz,
               double maxErrorHz);
    void disable() { enabled_ = false; }
    bool enabled() const { return enabled_; }
    double currentHz() const { return currentHz_; }
    double averageStepHz() const { return steps_ > 0 ? stepSum_ / steps_ : 0.0; }

    // Ignores measurements with an error above the largest accepted one.
    void update(double errorHz, double weight);
    // Removes the current offset: sample n is turned by the offset's phase step times n + 1.
    void apply(std::complex<float>* samples, int count) const;

private:
    bool enabled_ = false;
    double currentHz_ = 0;
    double sampleRateHz_ = 0;
    double gain_ = 0;
    double maxStepHz_ = 0;
    double maxErrorHz_ = 0;
    double stepSum_ = 0;
    int steps_ = 0;
};

// Follows a slowly moving timing offset in samples.
class TimingTracker
{
public:
    void reset(double initialSamples, double gain, double maxStepSamples, double maxOffsetSamples);
    void disable() { enabled_ = false; }
    bool enabled() const { return enabled_; }
    double currentSamples() const { return currentSamples_; }
    double averageStepSamples() const { return steps_ > 0 ? stepSum_ / steps_ : 0.0; }

    // Ignores measurements that would move the offset beyond the largest allowed one.
    void update(double errorSamples, double weight);

private:
    bool enabled_ = false;
    double currentSamples_ = 0;
    double gain_ = 0;
    double maxStepSamples_ = 0;
    double maxOffsetSamples_ = 0;
    double stepSum_ = 0;
    int steps_ = 0;
};

} // namespace velox
