#pragma once

#include <cstdint>

// The last minute of receiver audio at the decoder's rate, and the parameters of
// the next decode run. Guarded by the Detector's mutex.

inline constexpr int RX_SAMPLE_RATE = 12000;
inline constexpr int RX_BUFFER_SECONDS = 60;
inline constexpr int RX_SAMPLE_COUNT = RX_SAMPLE_RATE * RX_BUFFER_SECONDS;
inline constexpr int SUBMODE_COUNT = 5;

// Per-submode arrays are ordered Normal, Fast, Turbo, Slow, Ultra; `submodes` is
// the bit set 1 Normal, 2 Fast, 4 Turbo, 8 Slow, 16 Ultra.
struct DecodeParameters
{
    std::int32_t period_utc;   // period start as hhmmss
    std::int32_t rx_offset_hz; // receive audio offset
    bool new_data;             // parameters of a run are ready
    std::int32_t low_hz;       // search band
    std::int32_t high_hz;
    bool sync_events;         // ask the decoder for sync events
    std::int32_t write_index; // next sample to be written in this minute
    std::int32_t start[SUBMODE_COUNT];
    std::int32_t size[SUBMODE_COUNT];
    std::int32_t submodes;
};

struct DecodeData
{
    std::int16_t samples[RX_SAMPLE_COUNT];
    DecodeParameters params;
};

extern "C" {
extern DecodeData dec_data;
}
