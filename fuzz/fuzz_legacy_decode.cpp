// Arbitrary sample blocks through the decoder core, checking that no number it
// reports is NaN or infinite.
//
// Input: a 16-byte header, then 16-bit little-endian samples, repeated over the
// 60-second block from its first sample (silence when there are none).
//   byte 0      submodes (bits 0-4), deep decode (bit 5), sync events (bit 6)
//   bytes 1-2   low edge of the search band in Hz, as a signed number
//   bytes 3-4   high edge of the search band in Hz
//   bytes 5-6   receive audio offset in Hz
//   bytes 7-10  own callsign code (low 28 bits)
//   bytes 11-14 a heard callsign code (low 28 bits)
//   byte 15     window start, in 1/256 of the block

#include "decoder/legacy_decode.h"
#include "decoder/submode_profile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <variant>

using namespace veloxcore;

namespace {

constexpr std::size_t kHeaderSize = 16;

std::uint32_t little_endian(std::uint8_t const* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

void require_finite(float value, char const* what)
{
    if (!std::isfinite(value)) {
        std::fprintf(stderr, "decoder reported a %s of %f\n", what, double(value));
        std::abort();
    }
}

struct FiniteCheck
{
    void operator()(events::SyncState const& sync) const
    {
        require_finite(sync.freq, "sync frequency");
        require_finite(sync.dt, "sync time offset");
        if (sync.kind == events::SyncState::Decoded)
            require_finite(sync.value.metric, "sync metric");
    }
    void operator()(events::Decoded const& decoded) const
    {
        require_finite(decoded.dt, "time offset");
        require_finite(decoded.freq, "frequency");
        require_finite(decoded.quality, "quality");
    }
    void operator()(events::Spectrum const& spectrum) const
    {
        for (float value : spectrum.values)
            require_finite(value, "spectrum value");
    }
    template <typename Other> void operator()(Other const&) const {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < kHeaderSize)
        return 0;
    DecodeState state;
    state.submodes = data[0] & 31;
    state.deep_decode = data[0] & 32;
    state.sync_events = data[0] & 64;
    state.low_hz = std::int16_t(little_endian(data + 1, 2));
    state.high_hz = std::int16_t(little_endian(data + 3, 2));
    state.audio_offset_hz = std::int16_t(little_endian(data + 5, 2));
    state.own_callsign = int(little_endian(data + 7, 4) & 0x0fffffff);
    state.heard_callsigns = {int(little_endian(data + 11, 4) & 0x0fffffff)};
    for (SubmodeProfile const& p : submode_profiles()) {
        int const at = Varicode::submodeIndex(p.submode);
        state.start[at] = int(data[15]) * (kBlockSamples / 256);
        state.count[at] = p.max_samples;
    }

    state.samples.assign(kBlockSamples, 0);
    std::size_t const samples = (size - kHeaderSize) / 2;
    for (std::size_t i = 0; samples > 0 && i < state.samples.size(); ++i) {
        std::size_t const at = kHeaderSize + 2 * (i % samples);
        state.samples[i] = std::int16_t(little_endian(data + at, 2));
    }

    legacy_decode(state, [](DecodeEvent const& event) { std::visit(FiniteCheck{}, event); });
    return 0;
}
