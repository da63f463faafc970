#pragma once

// The second decoder of the frame code, for candidates that belief propagation leaves:
// ordered-statistics decoding, and the reliability refinement that gives it a better order.

#include "core/ldpc.h"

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

// Ordered statistics with the known message bits fixed, keeping only codewords whose message
// passes the CRC: the known bits take the first places of the basis and keep their values,
// and the search flips the free basis positions only, every combination up to the largest
// order whose count, the lower orders included, stays within `budget` (so the fewer bits are
// free, the deeper it goes). Writes the closest such codeword to `received` among those
// tried, its message half and, when non-null, its distance; returns its disagreements with
// the received decisions, or -1 (outputs untouched) when none passed the CRC or the
// generator yields no full basis.
int ordered_statistics_decode_known(const Reliabilities& received, const KnownBits& known,
                                    std::size_t budget, MessageBits& message, Codeword& codeword,
                                    float* best_distance);

} // namespace veloxcore::decoder
