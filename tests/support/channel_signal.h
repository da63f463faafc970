#pragma once

// Frames and noisy receptions of them, for exercising the frame channel code in tests and
// benchmarks. Every random choice comes from a seeded generator, so runs repeat exactly.

#include "core/frame_bits.h"
#include "core/ldpc.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace channel_signal {

using veloxcore::decoder::Codeword;
using veloxcore::decoder::MessageBits;
using veloxcore::decoder::Reliabilities;

// The message bits of a frame: 12 alphabet characters, flags, and their CRC.
MessageBits frame_message(std::string_view text, int flags);

// Parity bits from the generator matrix, followed by the message bits.
Codeword encode(const MessageBits& message);

// Reliabilities of the given magnitude whose signs spell the codeword.
Reliabilities clean_reliabilities(const Codeword& codeword, float magnitude);

// Whether every parity check holds.
bool satisfies_all_checks(const Codeword& codeword);

// Random frames sent as antipodal symbols through additive white Gaussian noise.
class NoisyChannel
{
public:
    NoisyChannel(std::uint32_t seed, float noise_sigma);

    std::string random_text();
    MessageBits random_frame();

    // Log-likelihood ratios 2 y / sigma^2 of the received symbols y.
    Reliabilities transmit(const Codeword& codeword);

private:
    std::mt19937 random_;
    float sigma_;
    std::normal_distribution<float> noise_;
};

} // namespace channel_signal
