// The subtraction: the frame as sent, mixed down against the window and
// smoothed, is the frame's slowly varying complex amplitude; that amplitude
// times the frame is what is taken out.

#include "decoder/subtraction.h"

#include "dsp/fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veloxcore {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

} // namespace

FrameSubtraction::FrameSubtraction(const SubmodeProfile& profile)
    : profile_(profile), work_(profile.max_samples, 0)
{
    // Smoothing filter: a cos^2 window of half width H, normalised to unit sum,
    // carried to the frequency domain with the 1/M of the round trip folded in.
    const int m = profile.max_samples;
    const int h = profile.filter_half_width;
    band_filter_.assign(m, 0);
    double sum = 0;
    for (int j = -h; j <= h; ++j) {
        const double c = std::cos(std::numbers::pi * j / (2.0 * h));
        const float v = float(c * c);
        band_filter_[j >= 0 ? j : m + j] = v;
        sum += v;
    }
    for (cfloat& v : band_filter_)
        v *= float(1 / sum);
    fft::forward(m, band_filter_.data(), band_filter_.data());
    for (cfloat& v : band_filter_)
        v /= float(m);
}

void FrameSubtraction::subtract(std::vector<float>& samples, const Tones& tones, float freq,
                                float start_time)
{
    const SubmodeProfile& p = profile_;
    const int sps = p.samples_per_symbol;
    const int m = p.max_samples;

    // The frame as sent, at unit amplitude, continuous in phase.
    reference_.clear();
    reference_.reserve(std::size_t(kSymbolCount) * sps);
    const float w0 = kTwoPi * freq / 12000;
    float phase = 0;
    for (int k = 0; k < kSymbolCount; ++k) {
        const float step = tones[k] * kTwoPi / sps + w0;
        for (int i = 0; i < sps; ++i) {
            reference_.emplace_back(std::cos(phase), std::sin(phase));
            phase = std::fmod(phase + step, kTwoPi);
        }
    }

    const int s = int(start_time * 12000);
    const int o = s < 0 ? -s : 0;
    const int a = s > 0 ? s : 0;
    const int length = int(reference_.size());
    if (o >= length || s > m - 1)
        return;
    const int n = std::min(m - a, length - o);

    // Mix to zero frequency and smooth: what is left is the frame's slowly
    // varying complex amplitude.
    for (int j = 0; j < n; ++j)
        work_[j] = samples[a + j] * std::conj(reference_[o + j]);
    std::fill(work_.begin() + n, work_.end(), 0);
    fft::forward(m, work_.data(), work_.data());
    for (int j = 0; j < m; ++j)
        work_[j] *= band_filter_[j];
    fft::backward(m, work_.data(), work_.data());

    for (int j = 0; j < n; ++j) {
        const cfloat w = work_[j], r = reference_[o + j];
        samples[a + j] -= 2 * (w.real() * r.real() - w.imag() * r.imag());
    }
}

} // namespace veloxcore
