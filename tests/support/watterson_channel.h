#pragma once
// A two-path Watterson model of a short-wave channel, for the decoder's
// fading benchmarks: the signal arrives over two paths of equal mean power,
// the second delayed, each multiplied by its own complex Gaussian gain whose
// Doppler power spectrum is a Gaussian centred on zero.
//
// The Doppler spread of a channel is twice the standard deviation of that
// spectrum. The gains are drawn once per channel for a whole ring of samples
// (the 60-s block) and repeat with it, as the block itself does; the channel
// is a function of its profile and seed.

#include <complex>
#include <cstdint>
#include <vector>

namespace skyloom::test {

struct FadingProfile
{
    const char* name;
    double delay_s;           // of the second path behind the first
    double doppler_spread_hz; // two standard deviations of each path's Doppler spectrum
};

inline constexpr FadingProfile kGoodChannel{"good", 0.5e-3, 0.1};
inline constexpr FadingProfile kModerateChannel{"moderate", 1e-3, 0.5};
inline constexpr FadingProfile kPoorChannel{"poor", 2e-3, 1.0};

class WattersonChannel
{
public:
    // Gains for a ring of `length` samples at `sample_rate`.
    WattersonChannel(const FadingProfile& profile, int length, double sample_rate,
                     std::uint32_t seed);

    // The real signal (a ring of the channel's length) after the channel. Its
    // mean power over many fades is the input's.
    std::vector<double> apply(const std::vector<double>& signal) const;

    // The paths' delay in samples (whole samples: the delays of the standard
    // channels are whole samples at 12000 Hz).
    int delay_samples() const { return delay_; }

private:
    int delay_ = 0;
    std::vector<std::complex<double>> first_, second_;
};

} // namespace skyloom::test
