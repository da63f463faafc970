// The bins of the sent tones hold the signal and the noise of 79 symbol bins;
// the signal-to-noise ratio in one symbol bin, carried over to the reference
// bandwidth, is the SNR reported.

#include "decoder/frame_snr.h"

#include "dsp/fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veloxcore {

FrameSnr::FrameSnr(const SubmodeProfile& profile)
    : profile_(profile), symbol_fft_(profile.baseband_samples_per_symbol, 0)
{
}

float FrameSnr::measure(const std::vector<cfloat>& baseband, const Tones& tones, int start_index,
                        float noise_base)
{
    const TonePowers& powers = aligned_tone_powers(baseband, tones, start_index);
    float power = 0, far_power = 0;
    int far_count = 0;
    for (int m = 0; m < kSymbolCount; ++m) {
        power += powers[tones[m]][m];
        for (int t = 1; t < 7; ++t) {
            if (std::abs(t - tones[m]) >= 2) {
                far_power += powers[t][m];
                ++far_count;
            }
        }
    }
    // The noise reference is the baseline, a low percentile over the whole fit
    // range. Wide frames side by side (Ultra's span 250 Hz) can fill that range,
    // and then the baseline holds their power and a strong frame reads low by
    // as much as the frames lift it. The frame's own symbol transforms hold a
    // reference that other signals hardly reach: the inner tone bins (the
    // outer two take the most from a neighbour's spread) two or more tones
    // away from the one sent. Being a few hundred bins it scatters by a few
    // percent, and a very strong frame leaks into it, so it stands in for the
    // baseline only when lower by more than twice its scatter.
    const float baseline_noise = noise_base * profile_.symbol_bin_noise;
    const float own_noise = far_power / float(far_count);
    const bool own_is_lower =
        own_noise > 0 && own_noise * (1 + 2 / std::sqrt(float(far_count))) < baseline_noise;
    const float bin_noise = own_is_lower ? own_noise : baseline_noise;
    const float per_bin = power / (kSymbolCount * bin_noise) - 1;
    return std::max(10 * std::log10(std::max(per_bin, 1.259e-10f)) + profile_.snr_bandwidth_db,
                    -60.0f);
}

const FrameSnr::TonePowers& FrameSnr::aligned_tone_powers(const std::vector<cfloat>& baseband,
                                                          const Tones& tones, int start_index)
{
    // The frequency that synchronisation settles on can be off by a tenth of
    // a tone width and more in the submodes of wide tones (its search steps
    // and reach are fixed in Hz). Each tone then leaks into every other bin
    // (a 0.1 tone error puts 1/400 of its power two bins away), which for a
    // strong frame outweighs the noise that is measured there. Turning the
    // baseband by fractions of a tone width finds the frequency at which the
    // sent tones hold the most power.
    const SubmodeProfile& p = profile_;
    const int s = p.baseband_samples_per_symbol;
    float best = -1;
    for (int step = -kAlignSteps; step <= kAlignSteps; ++step) {
        const double turn = -2 * std::numbers::pi * (0.25 * step / kAlignSteps) / s;
        const std::complex<double> advance = std::polar(1.0, turn);
        float sent = 0;
        for (int m = 0; m < kSymbolCount; ++m) {
            std::fill(symbol_fft_.begin(), symbol_fft_.end(), 0);
            const int start = start_index + m * s;
            if (start >= 0 && start <= p.baseband_span - s) {
                std::complex<double> phasor =
                    std::polar(1.0, std::fmod(turn * start, 2 * std::numbers::pi));
                for (int n = 0; n < s; ++n, phasor *= advance)
                    symbol_fft_[n] = baseband[start + n] * cfloat(phasor);
            }
            fft::forward(s, symbol_fft_.data(), symbol_fft_.data());
            for (int t = 0; t < 8; ++t)
                shift_powers_[t][m] = std::norm(symbol_fft_[t] / 1000.0f);
            sent += shift_powers_[tones[m]][m];
        }
        if (sent > best) {
            best = sent;
            aligned_powers_ = shift_powers_;
        }
    }
    return aligned_powers_;
}

} // namespace veloxcore
