#pragma once

// Encoding support and the belief-propagation decoder of the (174,87) frame code.
//
// Reliabilities are log-likelihood ratios in codeword order: positive favours bit 1, the
// magnitude is the confidence, and a value decides 1 only when it is greater than zero.

#include "core/frame_bits.h"
#include "core/ldpc_tables.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace veloxcore::decoder {

inline constexpr std::size_t kDataSymbolCount = 58;
inline constexpr std::size_t kTonesPerSymbol = 8;
inline constexpr std::size_t kToneMetricCount = kDataSymbolCount * kTonesPerSymbol;

using Reliabilities = std::array<float, kCodewordBitCount>;
using Codeword = std::array<std::int8_t, kCodewordBitCount>;

// Log-domain weight of each tone of each data symbol, entry 8 s + t for tone t of data
// symbol s; data symbol s carries codeword positions 3 s..3 s + 2 as the tone's bits 4, 2, 1.
using ToneMetrics = std::array<float, kToneMetricCount>;

// G(row, column) of the parity-generator matrix; throws std::out_of_range past row or
// column 86.
bool parity_bit(std::uint64_t row, std::uint64_t column);

// When message passing gives up on a candidate before its limit, never before iteration 10.
enum class EarlyStop {
    // It runs to its limit.
    Never,
    // When the count of unsatisfied checks has not fallen for 5 iterations while 16 or more
    // checks fail.
    Stalled,
    // Also when the count has not reached a new low for 16 iterations, however few checks
    // fail. Strongly scaled metrics hold most hopeless candidates on a few failing checks
    // until the limit; the price is the rare frame that would have converged later.
    StalledOrTrapped,
};

// Damped sum-product decoding. Evaluates iterations 0..max_iterations; with tone metrics,
// iterations from 1 on re-derive the working reliabilities from the metrics and the check
// messages. Returns the number of positions where the found codeword contradicts the sign of
// `reliabilities` (zeros never count), or -1 when no codeword was found. `codeword` holds the
// last hard decisions (untouched for a negative limit); `message` is written only on success.
int belief_propagation(const Reliabilities& reliabilities, MessageBits& message, Codeword& codeword,
                       int max_iterations, EarlyStop early_stop, const ToneMetrics* tone_metrics);

namespace detail {

// Check-to-position messages, indexed by position and by the slot of the check in
// kPositionChecks.
using CheckMessages = std::array<std::array<float, kChecksPerPosition>, kCodewordBitCount>;

// Values on the edges of each check, indexed by check and member in kParityChecks order.
using EdgeValues = std::array<std::array<float, kMaxCheckMembers>, kCheckCount>;

// The belief that check kPositionChecks[v][k] sends to position v, given the transformed
// messages tanh(-u/2) of the check's members: 2 atanh of minus the product over the other
// members, kept just inside +-1.
float check_belief(const EdgeValues& transformed, std::size_t v, std::size_t k);

// Replaces every working reliability by what the tone metrics say of its bit once the
// other bits of its symbol are weighed by `scale` times their check messages, minus its own
// scaled check messages, limited to +-20.
void refresh_from_tone_metrics(const ToneMetrics& metrics, const CheckMessages& to_position,
                               float scale, Reliabilities& working);

// A caller's reliability as message passing may use it: a not-a-number carries no
// information and counts as 0.
inline float usable(float reliability)
{
    return std::isnan(reliability) ? 0.0f : reliability;
}

} // namespace detail
} // namespace veloxcore::decoder
