#include "dsp/fft.h"
#include "tests/support/watterson_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

using skyloom::test::FadingProfile;
using skyloom::test::WattersonChannel;

namespace {

constexpr double kRate = 12000;

// Analytic signal of a real ring, so that correlations see one sideband only.
std::vector<std::complex<float>> analytic(const std::vector<double>& x)
{
    const int n = int(x.size());
    std::vector<std::complex<float>> z(x.begin(), x.end());
    veloxcore::fft::forward(n, z.data(), z.data());
    for (int k = 1; k < n; ++k)
        z[k] *= 2 * k < n ? 2.0f : (2 * k == n ? 1.0f : 0.0f);
    veloxcore::fft::backward(n, z.data(), z.data());
    for (auto& v : z)
        v /= float(n);
    return z;
}

class Channel : public ::testing::TestWithParam<FadingProfile>
{
};

// White noise through the channel, correlated with the input in short stretches
// over which the gains barely move: the power lies at lag 0 and at the path
// delay. The analytic signal of white noise correlates with itself at odd lags
// too (the Hilbert transform's kernel), so only even lags are compared; the
// standard delays are even numbers of samples.
TEST_P(Channel, DelaysTheSecondPath)
{
    const FadingProfile& profile = GetParam();
    constexpr int kLength = 120000, kStretch = 1200, kMaxLag = 40;
    const WattersonChannel channel(profile, kLength, kRate, 7);
    ASSERT_EQ(channel.delay_samples(), int(std::lround(profile.delay_s * kRate)));

    std::mt19937 random(11);
    std::normal_distribution<double> noise;
    std::vector<double> input(kLength);
    for (double& v : input)
        v = noise(random);
    const auto x = analytic(input);
    const auto y = analytic(channel.apply(input));

    std::vector<double> power(kMaxLag + 1, 0);
    for (int start = kMaxLag; start + kStretch <= kLength; start += kStretch) {
        double norm = 0;
        for (int i = start; i < start + kStretch; ++i)
            norm += std::norm(x[i]);
        for (int lag = 0; lag <= kMaxLag; ++lag) {
            std::complex<double> c = 0;
            for (int i = start; i < start + kStretch; ++i)
                c += std::complex<double>(y[i]) * std::conj(std::complex<double>(x[i - lag]));
            power[lag] += std::norm(c) / (norm * norm);
        }
    }
    const int d = channel.delay_samples();
    ASSERT_EQ(d % 2, 0);
    double total = 0;
    for (int lag = 0; lag <= kMaxLag; lag += 2)
        total += power[lag];
    EXPECT_GT((power[0] + power[d]) / total, 0.9);
    EXPECT_GT(power[0] / total, 0.1);
    EXPECT_GT(power[d] / total, 0.1);
}

// A steady tone comes out spread into a Gaussian of standard deviation half the
// Doppler spread, with its mean power kept.
TEST_P(Channel, SpreadsAToneOverItsDopplerSpectrum)
{
    const FadingProfile& profile = GetParam();
    constexpr int kLength = 720000, kRuns = 8;
    constexpr double kTone = 1000;
    std::vector<double> input(kLength);
    for (int i = 0; i < kLength; ++i)
        input[i] = std::cos(2 * std::numbers::pi * kTone * i / kRate);

    const double bin_hz = kRate / kLength;
    const int centre = int(std::lround(kTone / bin_hz));
    const int reach = int(std::ceil(5 * profile.doppler_spread_hz / bin_hz)) + 2;
    double moment0 = 0, moment2 = 0, gain = 0;
    for (int run = 0; run < kRuns; ++run) {
        const WattersonChannel channel(profile, kLength, kRate, 100 + run);
        const std::vector<double> output = channel.apply(input);
        double in_power = 0, out_power = 0;
        for (int i = 0; i < kLength; ++i) {
            in_power += input[i] * input[i];
            out_power += output[i] * output[i];
        }
        gain += out_power / in_power / kRuns;
        const auto z = analytic(output);
        std::vector<std::complex<float>> spectrum(z);
        veloxcore::fft::forward(kLength, spectrum.data(), spectrum.data());
        for (int k = centre - reach; k <= centre + reach; ++k) {
            const double f = (k - centre) * bin_hz;
            const double p = std::norm(spectrum[k]);
            moment0 += p;
            moment2 += p * f * f;
        }
    }
    const double sigma = std::sqrt(moment2 / moment0);
    EXPECT_NEAR(sigma, profile.doppler_spread_hz / 2, 0.15 * profile.doppler_spread_hz / 2);
    EXPECT_NEAR(gain, 1.0, 0.35);
}

INSTANTIATE_TEST_SUITE_P(Standard, Channel,
                         ::testing::Values(skyloom::test::kGoodChannel,
                                           skyloom::test::kModerateChannel,
                                           skyloom::test::kPoorChannel),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
