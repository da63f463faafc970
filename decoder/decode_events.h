#pragma once
// The decoder's input record and the events it reports.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace veloxcore {

// Samples in the 60-second block at 12000 Hz.
inline constexpr int kBlockSamples = 720000;

struct DecodeState
{
    std::vector<std::int16_t> samples; // the block, read as a ring of kBlockSamples
    int utc = 0;                       // period start as hhmmss
    int audio_offset_hz = 0;           // candidates nearest to it are decoded first
    bool newdat = false;
    int low_hz = 0;
    int high_hz = 5000;
    bool sync_events = false;
    int kin = 0;
    int start[5] = {}; // window of each submode: Normal, Fast, Turbo, Slow, Ultra
    int count[5] = {};
    int submodes = 0; // 1 Normal, 2 Fast, 4 Turbo, 8 Slow, 16 Ultra
    bool deep_decode = false;
    int own_callsign = 0;             // 28-bit callsign code, 0 when none
    std::vector<int> heard_callsigns; // 28-bit codes of recently heard stations
};

namespace events {

struct DecodeStarted
{
    int submodes;
};

struct SyncStart
{
    int position;
    int size;
};

struct SyncState
{
    enum Kind { Candidate = 0, Decoded = 1 };
    union Value {
        int count;    // Candidate: Costas tones matched
        float metric; // Decoded: the frame's sync metric
    };
    int kind;
    int submode;
    float freq;
    float dt;
    Value value;
};

struct Decoded
{
    int utc;
    int snr;
    float dt;
    float freq;
    std::string data; // the 12 frame characters
    int type;         // frame flags: 1 first, 2 last, 4 fast data
    float quality;
    int submode;
};

struct DecodeFinished
{
    std::size_t decoded;
};

struct Spectrum
{
    std::vector<float> values;
};

} // namespace events

// The alternatives' order is part of the interface: callers convert by index.
using DecodeEvent = std::variant<events::DecodeStarted, events::SyncStart, events::SyncState,
                                 events::Decoded, events::DecodeFinished, events::Spectrum>;

using DecodeEventHandler = std::function<void(const DecodeEvent&)>;

} // namespace veloxcore
