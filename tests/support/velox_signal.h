#pragma once
// Synthesises VELOX test signals: frames of any submode as continuous-phase
// 8-FSK at 12000 Hz, added into a 60-second block with seeded white noise.

#include "decoder/submode_profile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skyloom::test {

inline constexpr int kSampleRate = 12000;

struct FrameSignal
{
    std::string text; // 12 frame characters
    int type = 0;     // frame flags
    veloxcore::Submode submode = veloxcore::Submode::Normal;
    double freq_hz = 1500; // tone 0
    double start_s = 0;    // first sample of the frame, from the start of the block
    double amplitude = 1000;
    // When not 0, the data symbols are drawn at random from this seed: the
    // Costas blocks are those of a frame, the rest decodes as no frame.
    std::uint32_t garble_seed = 0;
    // When not empty, these 79 tones are sent instead of the frame's: a
    // transmission made elsewhere, such as the program's own.
    std::vector<int> tones{};
};

// Amplitude of a signal at snr_db in 2500 Hz over white noise of standard
// deviation sigma: sqrt(2 sigma^2 (2500 / 6000) 10^(snr_db / 10)).
double tone_amplitude(double snr_db, double sigma);

class SignalBlock
{
public:
    SignalBlock();

    // Adds the frame's 79 tones; the block is a ring, so a frame may wrap.
    void add_frame(const FrameSignal& frame);
    void add_noise(double sigma, std::uint32_t seed);

    // Rounded and clipped to 16 bits.
    std::vector<std::int16_t> samples() const;

private:
    std::vector<double> block_;
};

// Start of a frame that the decoder should report at `dt` in a window that
// begins at `window_start` samples.
double frame_start(veloxcore::Submode submode, int window_start, double dt);

} // namespace skyloom::test
