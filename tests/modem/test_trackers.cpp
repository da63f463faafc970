/*
 * Checks the frequency and timing trackers as their callers see them. An update moves only a
 * reset, enabled tracker. Its error is clamped to the step limit, scaled by the weight (capped at
 * 1) and by the gain, and dropped when it is unusable or too large. apply rotates each sample by
 * the phase that the current frequency accumulates.
 */
#include "modem/Trackers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Trackers, UnusableMeasurementsChangeNothing)
{
    velox::FrequencyTracker frequency;
    velox::TimingTracker timing;
    // Before the first reset neither tracker is enabled, so these updates are ignored and both
    // still read 0.
    frequency.update(1, 1); // not enabled yet
    timing.update(1, 1);
    EXPECT_EQ(frequency.currentHz(), 0);
    EXPECT_EQ(timing.currentSamples(), 0);

    // Arguments as the expectations below use them: start at 100 Hz and 3 samples, gain 0.5, step
    // limit 2.
    frequency.reset(100, 12000, 0.5, 2, 20);
    timing.reset(3, 0.5, 2, 10);
    struct Measurement
    {
        double error, weight;
    };
    // Zero, negative, infinite and NaN weights, then NaN and infinite errors: none may move the
    // value or count toward the average step.
    for (const Measurement m : {Measurement{1, 0}, Measurement{1, -1}, Measurement{1, inf},
                                Measurement{1, nan}, Measurement{nan, 1}, Measurement{inf, 1}}) {
        frequency.update(m.error, m.weight);
        timing.update(m.error, m.weight);
    }
    EXPECT_EQ(frequency.currentHz(), 100);
    EXPECT_EQ(frequency.averageStepHz(), 0);
    EXPECT_EQ(timing.currentSamples(), 3);
    EXPECT_EQ(timing.averageStepSamples(), 0);
}

TEST(Trackers, FrequencyStepsAreWeightedClampedAndLargeErrorsRejected)
{
    velox::FrequencyTracker tracker;
    // Start 0 Hz, 12000 samples/s, gain 0.5, step limit 2; an error of 10 is clamped while one of
    // 25, past the 20, is rejected.
    tracker.reset(0, 12000, 0.5, 2, 20);
    tracker.update(10, 1); // clamped to 2, half of it applied
    EXPECT_DOUBLE_EQ(tracker.currentHz(), 1);
    EXPECT_DOUBLE_EQ(tracker.averageStepHz(), 2);
    // 25 exceeds 20, so it is rejected whole rather than clamped, and the value stays at 1.
    tracker.update(25, 1);
    EXPECT_DOUBLE_EQ(tracker.currentHz(), 1);
    tracker.update(1, 5); // weight above 1 counts as 1
    EXPECT_DOUBLE_EQ(tracker.currentHz(), 1.5);
    // Weighted step -1 × 0.5 = -0.5, half applied: 1.5 - 0.25 = 1.25. The average counts the sizes
    // of the weighted, clamped steps 2, 1 and 0.5; the rejected update is left out.
    tracker.update(-1, 0.5);
    EXPECT_DOUBLE_EQ(tracker.currentHz(), 1.25);
    EXPECT_DOUBLE_EQ(tracker.averageStepHz(), (2 + 1 + 0.5) / 3);
    // Once disabled, updates are ignored again.
    tracker.disable();
    tracker.update(1, 1);
    EXPECT_DOUBLE_EQ(tracker.currentHz(), 1.25);
}

TEST(Trackers, TimingRejectsResultsBeyondTheLargestOffset)
{
    velox::TimingTracker tracker;
    // Start 9 samples, gain 1, step limit 2, largest offset 10.
    tracker.reset(9, 1, 2, 10);
    tracker.update(5, 1); // 9 + 2 would exceed 10
    EXPECT_DOUBLE_EQ(tracker.currentSamples(), 9);
    // Clamped to -2 and fully applied: 9 - 2 = 7. Only this step counts in the average.
    tracker.update(-5, 1);
    EXPECT_DOUBLE_EQ(tracker.currentSamples(), 7);
    EXPECT_DOUBLE_EQ(tracker.averageStepSamples(), 2);
}

TEST(Trackers, ApplyTurnsEachSampleByTheAccumulatedPhase)
{
    velox::FrequencyTracker tracker;
    std::complex<float> samples[64];
    std::fill(std::begin(samples), std::end(samples), std::complex<float>(0.5f, -0.25f));
    tracker.apply(samples, 64); // disabled: untouched
    tracker.reset(0, 12000, 1, 1, 1);
    tracker.apply(samples, 64);
    for (const auto& s : samples)
        EXPECT_EQ(s, std::complex<float>(0.5f, -0.25f));

    // w = 2π·375/12000 = π/16 rad per sample.
    tracker.reset(375, 12000, 1, 1, 1); // a quarter turn every 8 samples
    std::fill(std::begin(samples), std::end(samples), std::complex<float>(1.f, 0.f));
    tracker.apply(samples, 64);
    const double w = 375.0 / 12000 * 2 * std::numbers::pi;
    // The phase advances before each sample is turned, so sample n carries w·(n+1) and the first
    // is already turned by w.
    for (int n = 0; n < 64; ++n) {
        EXPECT_NEAR(samples[n].real(), std::cos(w * (n + 1)), 1e-4);
        EXPECT_NEAR(samples[n].imag(), std::sin(w * (n + 1)), 1e-4);
    }
    // A null buffer or a zero count must be accepted without touching memory.
    tracker.apply(nullptr, 5);
    tracker.apply(samples, 0);
}

} // namespace
