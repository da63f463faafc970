#pragma once
// The decoder's request and the events it reports. The modem's decoder thread
// keeps the request's parameters in the shared sample block and hands events on
// unchanged; the rest of the program knows the events as VELOX::Event.

#include "base/SubmodeType.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace veloxcore {

// Samples in the 60-second block at 12000 Hz.
inline constexpr int kBlockSamples = 720000;

// What the scheduler asks of one decode run. Per-submode arrays are ordered by
// Varicode::submodeIndex (Normal, Fast, Turbo, Slow, Ultra).
struct DecodeParameters
{
    int utc = 0;             // period start as hhmmss
    int audio_offset_hz = 0; // candidates nearest to it are decoded first
    bool new_data = false;   // a run is prepared and not finished; the decoder ignores it
    int low_hz = 0;          // search band
    int high_hz = 5000;
    bool sync_events = false; // report SyncStart and SyncState
    int write_index = 0; // samples the detector has written this minute; the decoder ignores it
    int start[Varicode::submodeCount] = {}; // first sample of each submode's window
    int count[Varicode::submodeCount] = {}; // samples in that window
    int submodes = 0;                       // bit set of Varicode::submodeBit
};

// One decode call's input: the parameters, the block they refer to, and what the
// decoder thread adds for the a-priori passes.
struct DecodeState : DecodeParameters
{
    std::vector<std::int16_t> samples; // the block, read as a ring of kBlockSamples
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

// The names by which the rest of the program handles the decoder's events.
namespace VELOX::Event {
using DecodeStarted = veloxcore::events::DecodeStarted;
using SyncStart = veloxcore::events::SyncStart;
using SyncState = veloxcore::events::SyncState;
using Decoded = veloxcore::events::Decoded;
using DecodeFinished = veloxcore::events::DecodeFinished;
using Spectrum = veloxcore::events::Spectrum;
using Variant = veloxcore::DecodeEvent;
} // namespace VELOX::Event
