#include "tests/support/watterson_channel.h"

#include "dsp/fft.h"

#include <cmath>
#include <random>
#include <stdexcept>

namespace skyloom::test {
namespace {

using cfloat = std::complex<float>;

// Frequency of bin k of an n-point transform, negative in the upper half.
double bin_frequency(int k, int n, double sample_rate)
{
    return (k <= n / 2 ? k : k - n) * sample_rate / n;
}

// One path's gain over the ring: complex white noise shaped in frequency to a
// Gaussian Doppler spectrum of standard deviation sigma_hz, scaled so that the
// mean power is `power`.
std::vector<std::complex<double>> path_gain(int n, double sample_rate, double sigma_hz,
                                            double power, std::mt19937& random)
{
    std::vector<double> shape(n);
    double total = 0;
    for (int k = 0; k < n; ++k) {
        const double f = bin_frequency(k, n, sample_rate);
        shape[k] = std::exp(-f * f / (2 * sigma_hz * sigma_hz));
        total += shape[k];
    }
    // Unit-variance complex weights: the unnormalised inverse transform then
    // has a mean power of the summed spectrum.
    std::normal_distribution<double> weight(0.0, std::sqrt(0.5));
    std::vector<cfloat> spectrum(n);
    for (int k = 0; k < n; ++k) {
        const double amplitude = std::sqrt(shape[k] * power / total);
        const double re = weight(random), im = weight(random);
        spectrum[k] =
            amplitude > 1e-12 ? cfloat(float(amplitude * re), float(amplitude * im)) : cfloat(0, 0);
    }
    veloxcore::fft::backward(n, spectrum.data(), spectrum.data());
    return {spectrum.begin(), spectrum.end()};
}

} // namespace

WattersonChannel::WattersonChannel(const FadingProfile& profile, int length, double sample_rate,
                                   std::uint32_t seed)
    : delay_(int(std::lround(profile.delay_s * sample_rate)))
{
    if (length <= 0 || delay_ >= length)
        throw std::invalid_argument("a fading ring must be longer than the path delay");
    std::mt19937 random(seed);
    const double sigma = profile.doppler_spread_hz / 2;
    first_ = path_gain(length, sample_rate, sigma, 0.5, random);
    second_ = path_gain(length, sample_rate, sigma, 0.5, random);
}

std::vector<double> WattersonChannel::apply(const std::vector<double>& signal) const
{
    const int n = int(first_.size());
    if (int(signal.size()) != n)
        throw std::invalid_argument("the signal must fill the channel's ring");

    // Analytic signal: the positive frequencies doubled, the negative removed;
    // its real part is the signal itself.
    std::vector<cfloat> z(signal.begin(), signal.end());
    veloxcore::fft::forward(n, z.data(), z.data());
    for (int k = 1; k < n; ++k)
        z[k] *= k < (n + 1) / 2 ? 2.0f : (2 * k == n ? 1.0f : 0.0f);
    veloxcore::fft::backward(n, z.data(), z.data());

    std::vector<double> out(n);
    for (int i = 0; i < n; ++i) {
        const std::complex<double> now(z[i]), earlier(z[(i - delay_ + n) % n]);
        out[i] = (first_[i] * now + second_[i] * earlier).real() / n;
    }
    return out;
}

} // namespace skyloom::test
