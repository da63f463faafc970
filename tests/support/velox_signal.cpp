/*
 * Synthesises VELOX frames as continuous-phase FSK into a ring of kBlockSamples doubles. Frames
 * and seeded noise add together, and samples() gives 16-bit output.
 */
#include "tests/support/velox_signal.h"

#include "core/tone_encoder.h"
#include "decoder/decode_events.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace skyloom::test {

double tone_amplitude(double snr_db, double sigma)
{
    // The noise spans 6000 Hz, half of the 12000 Hz sample rate, while the SNR refers to 2500 Hz.
    // A cosine of amplitude A has power A²/2. For example, 0 dB with sigma 1 gives sqrt(2 ×
    // 0.4167), about 0.913.
    return std::sqrt(2 * sigma * sigma * (2500.0 / 6000.0) * std::pow(10.0, snr_db / 10));
}

SignalBlock::SignalBlock() : block_(veloxcore::kBlockSamples, 0.0) {}

void SignalBlock::add_frame(const FrameSignal& frame)
{
    const veloxcore::SubmodeProfile& p = veloxcore::profile(frame.submode);
    veloxcore::Tones tones{};
    if (!frame.tones.empty()) {
        if (frame.tones.size() != tones.size())
            throw std::invalid_argument("a transmission has 79 tones");
        std::copy(frame.tones.begin(), frame.tones.end(), tones.begin());
    } else {
        veloxcore::legacy_encode(frame.type, veloxcore::submode_tables(frame.submode).costas,
                                 frame.text.data(), tones);
    }
    // Symbols 7 to 35 and 43 to 71 are redrawn. Symbols 0 to 6, 36 to 42 and 72 to 78 keep their
    // tones.
    if (frame.garble_seed != 0) {
        std::mt19937 generator(frame.garble_seed);
        std::uniform_int_distribution<int> tone(0, 7);
        for (int s : {7, 43})
            for (int i = s; i < s + 29; ++i)
                tones[std::size_t(i)] = tone(generator);
    }

    // Phase runs on across symbol boundaries: no jump at a tone change.
    const int n = veloxcore::kBlockSamples;
    // For example, a start of 0.5 s puts the first sample at index 6000.
    const long first = std::lround(frame.start_s * kSampleRate);
    double phase = 0;
    long index = first;
    for (int tone : tones) {
        const double step = 2 * std::numbers::pi * (frame.freq_hz + tone * p.tone_hz) / kSampleRate;
        for (int i = 0; i < p.samples_per_symbol; ++i, ++index) {
            // The double modulo maps negative indices into the ring. A start one sample before 0
            // writes to n - 1.
            block_[((index % n) + n) % n] += frame.amplitude * std::cos(phase);
            phase = std::fmod(phase + step, 2 * std::numbers::pi);
        }
    }
}

void SignalBlock::add_noise(double sigma, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    for (double& v : block_)
        v += noise(generator);
}

std::vector<std::int16_t> SignalBlock::samples() const
{
    std::vector<std::int16_t> out(block_.size());
    std::transform(block_.begin(), block_.end(), out.begin(), [](double v) {
        // Values outside the 16-bit range are clipped. For example, 40000.4 becomes 32767.
        return std::int16_t(std::clamp(std::lround(v), -32768L, 32767L));
    });
    return out;
}

double frame_start(veloxcore::Submode submode, int window_start, double dt)
{
    // For example, window_start 24000 and dt 0.1 give 2.1 s plus the submode's dt_offset_s.
    return double(window_start) / kSampleRate + veloxcore::profile(submode).dt_offset_s + dt;
}

} // namespace skyloom::test
