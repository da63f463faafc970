/*
 * Decodes the (174,87) code by damped sum-product message passing: each iteration forms posteriors
 * from the working reliabilities plus the check messages, takes hard decisions, and stops at a
 * codeword that satisfies every check. Otherwise it sends position-to-check messages, then
 * check-to-position messages. The arrays to_check, transformed and to_position keep their values
 * across iterations so that damping can mix old and new values. Progress decides when a stalled
 * run is abandoned, and tone metrics, when given, rebuild the working reliabilities before each
 * later iteration.
 */
#include "core/ldpc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace veloxcore::decoder {
namespace {

// A message keeps a tenth of its previous value: damping keeps loopy decoding from
// oscillating.
constexpr float kFresh = 0.9f;
constexpr float kDamping = 0.1f;
// Keeps the atanh argument below 1, so a check belief stays finite, about ±14.5 at most.
constexpr float kMaxCheckBelief = 0.999999f;
constexpr float kToneReliabilityLimit = 20.0f;

// Early stop gives up when the unsatisfied-check count has not fallen for this many
// iterations, no earlier than this iteration, and only while this many checks fail; or,
// where asked, when the count has not reached a new low for kTrappedLimit iterations.
constexpr int kStallLimit = 5;
constexpr int kEarliestStop = 10;
constexpr int kHopelessChecks = 16;
constexpr int kTrappedLimit = 16;

// check[0] is the member count and check[1..] are codeword positions; each check whose members XOR
// to 1 adds one.
int unsatisfied_checks(const Codeword& codeword)
{
    int count = 0;
    for (const ParityCheck& check : kParityChecks) {
        int parity = 0;
        for (int i = 1; i <= check[0]; ++i)
            parity ^= codeword[static_cast<std::size_t>(check[i])];
        count += parity;
    }
    return count;
}

int hard_errors(const Reliabilities& received, const Codeword& codeword)
{
    int count = 0;
    for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
        // 2 bit - 1 maps bit 0 to -1 and bit 1 to +1; a negative product means the decision
        // disagrees with the received sign, and a zero or NaN reliability never counts.
        if (static_cast<float>(2 * codeword[v] - 1) * received[v] < 0.0f)
            ++count;
    }
    return count;
}

float limited(float reliability)
{
    return std::clamp(detail::usable(reliability), -kToneReliabilityLimit, kToneReliabilityLimit);
}

float check_sum(const detail::CheckMessages& to_position, std::size_t v)
{
    return to_position[v][0] + to_position[v][1] + to_position[v][2];
}

// The unsatisfied-check count from iteration to iteration, and whether early stop gives up.
class Progress
{
public:
    explicit Progress(EarlyStop rule) : rule_(rule) {}

    bool gives_up(int iteration, int unsatisfied)
    {
        // Iteration 0 has no previous count, so it cannot count as a stall; e.g. counts 20, 20, 19
        // leave stalls_ at 1, then 0.
        if (iteration != 0)
            stalls_ = unsatisfied < previous_ ? 0 : stalls_ + 1;
        previous_ = unsatisfied;
        // Measures how long the count has gone without a new low, whether or not it fell since the
        // last iteration.
        since_fewest_ = unsatisfied < fewest_ ? 0 : since_fewest_ + 1;
        fewest_ = std::min(fewest_, unsatisfied);
        if (rule_ == EarlyStop::Never || iteration < kEarliestStop)
            return false;
        return (stalls_ >= kStallLimit && unsatisfied >= kHopelessChecks) ||
               (rule_ == EarlyStop::StalledOrTrapped && since_fewest_ >= kTrappedLimit);
    }

private:
    EarlyStop rule_;
    int previous_ = 0;
    int stalls_ = 0;
    int fewest_ = std::numeric_limits<int>::max();
    int since_fewest_ = 0;
};

} // namespace

bool parity_bit(std::uint64_t row, std::uint64_t column)
{
    if (row >= kParityBitCount || column >= kParityBitCount)
        throw std::out_of_range("parity_bit: row or column out of range");
    // Bits are packed row by row, 87 per row, into 64-bit words; row 1, column 0 gives n = 87,
    // which is bit 23 of word 1.
    const std::uint64_t n = kParityBitCount * row + column;
    return ((kGeneratorBits[n / 64] >> (n % 64)) & 1u) != 0;
}

namespace detail {

void refresh_from_tone_metrics(const ToneMetrics& metrics, const CheckMessages& to_position,
                               float scale, Reliabilities& working)
{
    for (std::size_t s = 0; s < kDataSymbolCount; ++s) {
        // Data symbol s carries positions 3 s, 3 s + 1 and 3 s + 2, which are tone bits 4, 2 and
        // 1.
        const std::size_t q = 3 * s;
        const float s0 = scale * check_sum(to_position, q);
        const float s1 = scale * check_sum(to_position, q + 1);
        const float s2 = scale * check_sum(to_position, q + 2);

        std::array<float, kTonesPerSymbol> x;
        float peak = -std::numeric_limits<float>::infinity();
        for (unsigned t = 0; t < kTonesPerSymbol; ++t) {
            // Each tone gets the check messages of the bits it sets, so a tone agreeing with the
            // checks weighs more.
            x[t] = metrics[kTonesPerSymbol * s + t] + ((t & 4u) ? s0 : 0.0f) +
                   ((t & 2u) ? s1 : 0.0f) + ((t & 1u) ? s2 : 0.0f);
            if (x[t] > peak)
                peak = x[t];
        }
        // Subtracting the peak before exp keeps the largest weight at 1, so no weight overflows.
        for (float& weight : x)
            weight = std::exp(weight - peak);

        // The floor keeps both sums above zero, so log never sees 0 or a division by zero.
        constexpr float kFloor = 1e-30f;
        // Log ratio of the weights of tones with the bit set to those with it clear, minus the
        // bit's own scaled check messages, so a position is not fed back what its checks told it.
        working[q] = limited(
            std::log((x[4] + x[5] + x[6] + x[7] + kFloor) / (x[0] + x[1] + x[2] + x[3] + kFloor)) -
            s0);
        working[q + 1] = limited(
            std::log((x[2] + x[3] + x[6] + x[7] + kFloor) / (x[0] + x[1] + x[4] + x[5] + kFloor)) -
            s1);
        working[q + 2] = limited(
            std::log((x[1] + x[3] + x[5] + x[7] + kFloor) / (x[0] + x[2] + x[4] + x[6] + kFloor)) -
            s2);
    }
}

float check_belief(const EdgeValues& transformed, std::size_t v, std::size_t k)
{
    const auto h = static_cast<std::size_t>(kPositionChecks[v][k]);
    // The slot of position v among the members of check h; skipping it leaves out what v itself
    // sent.
    const int own = kCheckSlot[v][k];
    float product = 1.0f;
    for (int i = 0; i < kParityChecks[h][0]; ++i) {
        if (i != own)
            product *= transformed[h][i];
    }
    return 2.0f * std::atanh(std::clamp(-product, -kMaxCheckBelief, kMaxCheckBelief));
}

} // namespace detail

int belief_propagation(const Reliabilities& reliabilities, MessageBits& message, Codeword& codeword,
                       int max_iterations, EarlyStop early_stop, const ToneMetrics* tone_metrics)
{
    // A negative limit returns before any decision, leaving codeword as it was.
    if (max_iterations < 0)
        return -1;

    Reliabilities working;
    // NaN inputs become 0 here, so they never spread through the messages.
    std::transform(reliabilities.begin(), reliabilities.end(), working.begin(), detail::usable);
    detail::CheckMessages to_position{};
    detail::EdgeValues to_check{};
    detail::EdgeValues transformed{};
    Reliabilities posterior;

    Progress progress{early_stop};
    for (int e = 0;; ++e) {
        // Iteration 0 runs on the caller's reliabilities, because before then to_position is all
        // zeros and a refresh would add nothing.
        if (tone_metrics != nullptr && e != 0)
            detail::refresh_from_tone_metrics(*tone_metrics, to_position, 1.0f, working);

        for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
            posterior[v] = working[v] + check_sum(to_position, v);
            codeword[v] = posterior[v] > 0.0f ? 1 : 0;
        }

        const int unsatisfied = unsatisfied_checks(codeword);
        if (unsatisfied == 0) {
            // The message bits follow the parity bits in codeword order.
            std::copy(codeword.begin() + kParityBitCount, codeword.end(), message.begin());
            // Errors are counted against the caller's values, not the working ones, which may have
            // been refreshed from tone metrics.
            return hard_errors(reliabilities, codeword);
        }
        // With limit 0, iteration 0 is still evaluated before giving up.
        if (progress.gives_up(e, unsatisfied) || e == max_iterations)
            return -1;

        for (std::size_t h = 0; h < kCheckCount; ++h) {
            for (int i = 0; i < kParityChecks[h][0]; ++i) {
                const auto v = static_cast<std::size_t>(kParityChecks[h][i + 1]);
                // Subtracting this check's own message leaves the extrinsic value the check may
                // use.
                const float z = posterior[v] - to_position[v][detail::kMemberSlot[h][i]];
                to_check[h][i] = kFresh * z + kDamping * to_check[h][i];
                // tanh(-u/2) is the form check_belief multiplies; the sign follows the convention
                // that a positive value favours bit 1.
                transformed[h][i] = std::tanh(-0.5f * to_check[h][i]);
            }
        }

        for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
            for (std::size_t k = 0; k < kChecksPerPosition; ++k) {
                // Every position is updated only after all edge values are new, so each check
                // belief sees the same iteration's messages.
                to_position[v][k] =
                    kFresh * detail::check_belief(transformed, v, k) + kDamping * to_position[v][k];
            }
        }
    }
}

} // namespace veloxcore::decoder
