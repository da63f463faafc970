#pragma once

// The second decoder of the frame code, for candidates that belief propagation leaves:
// ordered-statistics decoding, and the reliability refinement that gives it a better order.

#include "core/ldpc.h"

#include <functional>

namespace veloxcore::decoder {

// A few undamped message-passing iterations over the checks; the result is each position's
// own reliability plus `factor` times its check messages. With tone metrics, iterations from
// 1 on re-derive the working reliabilities from them. Zero iterations copy the input.
void refine_reliabilities(const Reliabilities& reliabilities, int iterations, float factor,
                          Reliabilities& refined, const ToneMetrics* tone_metrics);

// Re-encodes the hard decisions of the 87 most reliable independent positions, then tries
// flipping one (depth 1) or up to two (depth 2 or more) of them, plus, at depth 2 with
// `extended_search`, pre-screened triples and (without ordering reliabilities) quadruples.
// Keeps the candidate closest to the received reliabilities: distance is the sum of the
// received magnitudes where a candidate contradicts the received decisions.
//
// `ordering`, when given, decides the order, the first candidate and the extended search's
// reference; distances and the result always use `received`. Writes the chosen codeword,
// its message half and, through non-null pointers, the best and second-best distances.
// Returns the number of positions where the chosen codeword contradicts the received
// decisions, or -1 (outputs untouched) when the generator yields no full basis.
int ordered_statistics_decode(const Reliabilities& received, MessageBits& message,
                              Codeword& codeword, int depth, float* best_distance,
                              bool extended_search, float* second_distance,
                              const Reliabilities* ordering);

// Message bits known in advance: 0 or 1 fixes the bit, -1 leaves it free.
using KnownBits = std::array<std::int8_t, kMessageBitCount>;

// The largest number of free message bits before the CRC that known_codewords_decode takes.
inline constexpr int kExhaustiveFreeBits = 16;

// Every codeword whose message keeps the known bits among bits 0..74, its free bits there (at
// most kExhaustiveFreeBits) taking every value and the CRC following, weighed at once through
// a Walsh-Hadamard transform of the received magnitudes: the closest to `received` whose
// message `accepts` takes, when it lies within `max_distance`. Writes it, its message half
// and, through non-null pointers, its distance and that of the next closest accepted
// (infinity when there is none); returns its disagreements with the received decisions, or
// -1 (outputs untouched) when too many bits are free or the closest accepted lies beyond the
// distance or does not exist.
int known_codewords_decode(const Reliabilities& received, const KnownBits& known,
                           float max_distance,
                           const std::function<bool(const MessageBits&)>& accepts,
                           MessageBits& message, Codeword& codeword, float* best_distance,
                           float* second_distance);

} // namespace veloxcore::decoder
