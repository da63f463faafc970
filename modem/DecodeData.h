#pragma once

#include "decoder/decode_events.h"

#include <cstdint>

// The last minute of receiver audio at the decoder's rate, and the parameters of
// the next decode run, which the decoder thread hands to the decoder as they are.
// Guarded by the Detector's mutex.

inline constexpr int RX_SAMPLE_RATE = 12000;
inline constexpr int RX_BUFFER_SECONDS = 60;
inline constexpr int RX_SAMPLE_COUNT = RX_SAMPLE_RATE * RX_BUFFER_SECONDS;
static_assert(RX_SAMPLE_COUNT == veloxcore::kBlockSamples);

using DecodeParameters = veloxcore::DecodeParameters;

struct DecodeData
{
    std::int16_t samples[RX_SAMPLE_COUNT];
    DecodeParameters params;
};

extern "C" {
extern DecodeData dec_data;
}
