#pragma once
// The decoder core's entry point.

#include "decoder/decode_events.h"

#include <cstddef>

namespace veloxcore {

// Decodes every requested submode of the block in the order Ultra, Slow, Turbo,
// Fast, Normal, each on its own window, and hands every event to the handler
// (which may be empty) on the calling thread. Returns the number of distinct
// frames accepted over all runs, the number DecodeFinished carries.
//
// Throws std::invalid_argument, before sending anything, when the block holds
// fewer than kBlockSamples samples. Whenever DecodeStarted has been sent,
// DecodeFinished follows, also when a decoder or the handler throws; the
// exception then propagates after it.
//
// Each thread keeps its own decoder objects, made on first use and destroyed at
// thread exit, so calls on different threads run in parallel. A call from
// inside the handler would reuse objects still in use: it throws
// std::logic_error instead.
std::size_t legacy_decode(const DecodeState& state, DecodeEventHandler handler);

// Decoder objects the calling thread holds (for tests of their life cycle).
int decoder_objects_in_thread();

} // namespace veloxcore
