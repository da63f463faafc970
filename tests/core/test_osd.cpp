#include "core/osd.h"

#include "channel_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace veloxcore::decoder;
using channel_signal::clean_reliabilities;
using channel_signal::encode;
using channel_signal::frame_message;

namespace {

constexpr float kNoSecond = 3.4028235e38f;

struct Outcome
{
    int result = 0;
    Codeword codeword{};
    MessageBits message{};
    float best = -1.0f;
    float second = -1.0f;
};

Outcome decode(const Reliabilities& received, int depth, bool extended,
               const Reliabilities* ordering = nullptr)
{
    Outcome out;
    out.result = ordered_statistics_decode(received, out.message, out.codeword, depth, &out.best,
                                           extended, &out.second, ordering);
    return out;
}

// What every outcome must satisfy, whatever codeword was chosen.
void expect_consistent(const Outcome& out, const Reliabilities& received)
{
    EXPECT_TRUE(channel_signal::satisfies_all_checks(out.codeword));
    EXPECT_TRUE(
        std::equal(out.message.begin(), out.message.end(), out.codeword.begin() + kParityBitCount));
    int disagreements = 0;
    float distance = 0.0f;
    for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
        if ((received[v] > 0.0f) != (out.codeword[v] != 0)) {
            ++disagreements;
            distance += std::fabs(received[v]);
        }
    }
    EXPECT_EQ(out.result, disagreements);
    EXPECT_FLOAT_EQ(out.best, distance);
    EXPECT_GE(out.second, out.best);
}

// The sent codeword with every magnitude near 4 and distinct, the given positions the most
// reliable of all (in the order given) and sent with the wrong sign.
Reliabilities with_strong_errors(const Codeword& sent, std::initializer_list<std::size_t> wrong)
{
    Reliabilities received;
    for (std::size_t v = 0; v < kCodewordBitCount; ++v)
        received[v] = (sent[v] != 0 ? 1.0f : -1.0f) * (4.0f + 0.001f * static_cast<float>(v));
    float top = 5.0f;
    for (std::size_t v : wrong) {
        received[v] = (sent[v] != 0 ? -1.0f : 1.0f) * top;
        top -= 0.01f;
    }
    return received;
}

class OrderedStatistics : public ::testing::Test
{
protected:
    const Codeword sent = encode(frame_message("0123456789AB", 3));
};

} // namespace

TEST(RefineReliabilities, NoIterationsOrNoFactorLeaveTheInput)
{
    channel_signal::NoisyChannel channel(3, 0.9f);
    const Reliabilities input = channel.transmit(encode(channel.random_frame()));
    Reliabilities refined;
    refine_reliabilities(input, 0, 0.6f, refined, nullptr);
    EXPECT_EQ(std::memcmp(refined.data(), input.data(), sizeof input), 0);
    refine_reliabilities(input, 5, 0.0f, refined, nullptr);
    EXPECT_EQ(refined, input);
}

// Refinement exists to put the right bits first: on noisy frames it must fix more signs
// than it breaks, with and without tone metrics.
TEST(RefineReliabilities, FixesMoreSignsThanItBreaks)
{
    channel_signal::NoisyChannel channel(21, 0.9f);
    int before = 0;
    int after = 0;
    int after_with_metrics = 0;
    for (int n = 0; n < 40; ++n) {
        const Codeword sent = encode(channel.random_frame());
        const Reliabilities received = channel.transmit(sent);
        // Metrics that only restate the bit reliabilities of each symbol.
        ToneMetrics metrics;
        for (std::size_t s = 0; s < kDataSymbolCount; ++s) {
            for (unsigned t = 0; t < kTonesPerSymbol; ++t) {
                metrics[8 * s + t] = 0.5f * ((t & 4 ? 1 : -1) * received[3 * s] +
                                             (t & 2 ? 1 : -1) * received[3 * s + 1] +
                                             (t & 1 ? 1 : -1) * received[3 * s + 2]);
            }
        }
        Reliabilities refined;
        Reliabilities refined_with_metrics;
        refine_reliabilities(received, 3, 0.6f, refined, nullptr);
        refine_reliabilities(received, 3, 0.6f, refined_with_metrics, &metrics);
        for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
            before += (received[v] > 0) != (sent[v] != 0);
            after += (refined[v] > 0) != (sent[v] != 0);
            after_with_metrics += (refined_with_metrics[v] > 0) != (sent[v] != 0);
        }
    }
    EXPECT_LT(after, before * 3 / 4);
    EXPECT_LT(after_with_metrics, before * 3 / 4);
}

TEST_F(OrderedStatistics, CleanCodewordAtEveryDepth)
{
    const Reliabilities received = clean_reliabilities(sent, 3);
    for (int depth : {-1, 0, 1, 2, 3}) {
        for (bool extended : {false, true}) {
            const Outcome out = decode(received, depth, extended);
            EXPECT_EQ(out.result, 0) << depth << extended;
            EXPECT_EQ(out.best, 0.0f) << depth << extended;
            EXPECT_EQ(out.codeword, sent) << depth << extended;
        }
    }
}

// With no information every codeword is at distance 0: the first candidate, the zero
// codeword, must stay the best, and the ties only lower the second distance.
TEST(OrderedStatisticsTies, EqualDistanceNeverReplacesTheBest)
{
    for (int depth : {0, 1, 2}) {
        const Outcome out = decode(Reliabilities{}, depth, true);
        EXPECT_EQ(out.codeword, Codeword{}) << depth;
        EXPECT_EQ(out.result, 0) << depth;
        EXPECT_EQ(out.best, 0.0f) << depth;
        EXPECT_EQ(out.second, depth == 0 ? kNoSecond : 0.0f) << depth;
    }
}

TEST_F(OrderedStatistics, DepthZeroReencodesTheMostReliablePositions)
{
    // Wrong signs only at the least reliable positions, which are outside the basis.
    Reliabilities received = clean_reliabilities(sent, 4);
    for (std::size_t v : {3u, 50u, 120u, 160u})
        received[v] = sent[v] != 0 ? -0.1f : 0.1f;
    const Outcome out = decode(received, 0, true);
    EXPECT_EQ(out.codeword, sent);
    EXPECT_EQ(out.result, 4);
    EXPECT_EQ(out.second, kNoSecond);
    expect_consistent(out, received);
}

// Errors at the most reliable positions land in the basis: one is put right by flipping
// single rows, two by flipping pairs, and nothing shallower finds the sent codeword.
TEST_F(OrderedStatistics, ErrorsAtBasisPositionsNeedTheMatchingDepth)
{
    const struct
    {
        std::initializer_list<std::size_t> wrong;
        int depth_needed;
    } cases[] = {{{100}, 1}, {{20}, 1}, {{100, 20}, 2}, {{173, 0}, 2}, {{90, 91}, 2}};
    for (const auto& c : cases) {
        const Reliabilities received = with_strong_errors(sent, c.wrong);
        for (int depth = 0; depth <= 3; ++depth) {
            SCOPED_TRACE(::testing::Message()
                         << "error at " << *c.wrong.begin() << ", depth " << depth);
            const Outcome out = decode(received, depth, false);
            expect_consistent(out, received);
            if (depth < c.depth_needed) {
                EXPECT_NE(out.codeword, sent);
            } else {
                EXPECT_EQ(out.codeword, sent);
                EXPECT_EQ(out.result, static_cast<int>(c.wrong.size()));
                EXPECT_LE(out.best, out.second);
            }
        }
    }
}

// Three or four wrong basis positions put the sent codeword's signature on or next to the
// reference: the triple search finds three, the quadruple search (which runs only without
// ordering reliabilities) finds four, also with one more wrong sign among the first
// signature positions, which only the probes next to the wanted key reach.
TEST_F(OrderedStatistics, ExtendedSearchFindsThreeAndFourBasisErrors)
{
    constexpr std::size_t kNone = kCodewordBitCount;
    const struct
    {
        std::initializer_list<std::size_t> wrong;
        std::size_t also_wrong;
        bool found_with_ordering;
    } cases[] = {
        {{100, 20, 150}, kNone, true},    {{100, 20, 150}, 80, true},
        {{0, 87, 130, 60}, kNone, false}, {{5, 6, 7, 8}, kNone, false},
        {{0, 87, 130, 60}, 80, false},    {{5, 6, 7, 8}, 82, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.wrong.size() << " errors from " << *c.wrong.begin()
                                          << ", also at " << c.also_wrong);
        Reliabilities received = with_strong_errors(sent, c.wrong);
        if (c.also_wrong != kNone)
            received[c.also_wrong] = -received[c.also_wrong];
        const int errors = static_cast<int>(c.wrong.size()) + (c.also_wrong != kNone);
        EXPECT_NE(decode(received, 2, false).codeword, sent);

        const Outcome extended = decode(received, 2, true);
        expect_consistent(extended, received);
        EXPECT_EQ(extended.codeword, sent);
        EXPECT_EQ(extended.result, errors);

        const Outcome ordered = decode(received, 2, true, &received);
        expect_consistent(ordered, received);
        EXPECT_EQ(ordered.codeword == sent, c.found_with_ordering);
    }
}

TEST_F(OrderedStatistics, OrderingReliabilitiesChooseTheBasisButNotTheDistance)
{
    const Reliabilities received = with_strong_errors(sent, {10, 95, 140});
    const Reliabilities ordering = clean_reliabilities(sent, 4);
    EXPECT_NE(decode(received, 0, false).codeword, sent);

    const Outcome out = decode(received, 0, false, &ordering);
    EXPECT_EQ(out.codeword, sent);
    EXPECT_EQ(out.result, 3);
    EXPECT_FLOAT_EQ(out.best, 5.0f + 4.99f + 4.98f);
    EXPECT_EQ(out.second, kNoSecond);
}

// Equal magnitudes keep ascending position order, so the parity positions come first and
// wrong signs confined to the last message positions stay outside the basis.
TEST_F(OrderedStatistics, EqualMagnitudesFavourLowerPositions)
{
    Reliabilities received = clean_reliabilities(sent, 1);
    for (std::size_t v = 130; v < kCodewordBitCount; ++v)
        received[v] = -received[v];
    const Outcome first = decode(received, 0, false);
    EXPECT_EQ(first.codeword, sent);
    const Outcome again = decode(received, 0, false);
    EXPECT_EQ(again.codeword, first.codeword);
    EXPECT_EQ(again.best, first.best);
}

TEST_F(OrderedStatistics, NotANumberActsAsZero)
{
    Reliabilities received = with_strong_errors(sent, {40});
    received[7] = 0.0f;
    const Outcome with_zero = decode(received, 2, true);
    received[7] = std::numeric_limits<float>::quiet_NaN();
    const Outcome with_nan = decode(received, 2, true);
    EXPECT_EQ(with_nan.codeword, sent);
    EXPECT_EQ(with_nan.codeword, with_zero.codeword);
    EXPECT_EQ(with_nan.result, with_zero.result);
    EXPECT_EQ(with_nan.best, with_zero.best);
    EXPECT_EQ(with_nan.second, with_zero.second);
}

// On frames that belief propagation gives up on, the searches recover the sent codeword
// often; depth 3 is depth 2 without the extended search, and the extended search, which
// tests more candidates, never ends further from the received values.
TEST(OrderedStatisticsChannel, RecoversFramesBeliefPropagationLeaves)
{
    channel_signal::NoisyChannel channel(99, 0.85f);
    int left = 0;
    int recovered = 0;
    int recovered_refined = 0;
    while (left < 30) {
        const Codeword sent = encode(channel.random_frame());
        const Reliabilities received = channel.transmit(sent);
        MessageBits message;
        Codeword codeword;
        if (belief_propagation(received, message, codeword, 60, EarlyStop::Stalled, nullptr) >= 0)
            continue;
        ++left;
        SCOPED_TRACE(left);

        const Outcome plain = decode(received, 2, false);
        const Outcome deep = decode(received, 3, true);
        const Outcome extended = decode(received, 2, true);
        expect_consistent(plain, received);
        expect_consistent(extended, received);
        EXPECT_EQ(deep.codeword, plain.codeword);
        EXPECT_EQ(deep.best, plain.best);
        EXPECT_EQ(deep.second, plain.second);
        EXPECT_LE(extended.best, plain.best);
        recovered += extended.codeword == sent;

        Reliabilities refined;
        refine_reliabilities(received, 3, 0.6f, refined, nullptr);
        const Outcome ordered = decode(received, 2, true, &refined);
        expect_consistent(ordered, received);
        recovered_refined += ordered.codeword == sent;
    }
    EXPECT_GE(recovered, 20);
    EXPECT_GE(recovered_refined, 20);
}

namespace {

// The first `count` message bits of the sent codeword known, the others free.
KnownBits known_prefix(const Codeword& sent, std::size_t count)
{
    KnownBits known;
    known.fill(-1);
    for (std::size_t i = 0; i < count; ++i)
        known[i] = sent[kParityBitCount + i];
    return known;
}

} // namespace

namespace {

// known_codewords_decode accepting every message; -1 leaves the outcome's fields as they were.
Outcome decode_known_exhaustively(
    const Reliabilities& received, const KnownBits& known, float max_distance,
    const std::function<bool(const MessageBits&)>& accepts = [](const MessageBits&) {
        return true;
    })
{
    Outcome out;
    out.result = known_codewords_decode(received, known, max_distance, accepts, out.message,
                                        out.codeword, &out.best, &out.second);
    return out;
}

} // namespace

// With 61 bits known, all 2^14 codewords under them are weighed: six strong wrong signs among
// the free message bits and four more among the parity bits, beyond any ordered search, still
// give the sent codeword, at its exact distance.
TEST_F(OrderedStatistics, ExhaustiveSearchFindsTheClosestCodewordUnderTheKnownBits)
{
    const Reliabilities received =
        with_strong_errors(sent, {148, 150, 152, 155, 158, 161, 3, 20, 40, 80});
    const Outcome out = decode_known_exhaustively(received, known_prefix(sent, 61), 1000.0f);
    EXPECT_EQ(out.result, 10);
    EXPECT_EQ(out.codeword, sent);
    expect_consistent({out.result, out.codeword, out.message, out.best, out.best}, received);
    EXPECT_TRUE(crc_ok(out.message));
}

// The closest codeword is refused when `accepts` refuses its message or when it lies beyond
// the distance allowed; the next closest that is accepted takes its place.
TEST_F(OrderedStatistics, ExhaustiveSearchKeepsToTheAcceptedAndTheNear)
{
    const Reliabilities received = with_strong_errors(sent, {150, 160});
    const KnownBits known = known_prefix(sent, 61);
    const Outcome found = decode_known_exhaustively(received, known, 1000.0f);
    ASSERT_EQ(found.codeword, sent);
    EXPECT_EQ(decode_known_exhaustively(received, known, found.best - 0.01f).result, -1);
    EXPECT_EQ(decode_known_exhaustively(received, known, found.best + 0.01f).codeword, sent);

    const MessageBits sent_message = found.message;
    const auto not_sent = [&](const MessageBits& m) { return m != sent_message; };
    const Outcome other = decode_known_exhaustively(received, known, 1000.0f, not_sent);
    ASSERT_GE(other.result, 0);
    EXPECT_NE(other.codeword, sent);
    EXPECT_GT(other.best, found.best);
    EXPECT_NEAR(found.second, other.best, 1e-3f);
    EXPECT_TRUE(crc_ok(other.message));
    EXPECT_TRUE(channel_signal::satisfies_all_checks(other.codeword));
    for (std::size_t i = 0; i < 61; ++i)
        EXPECT_EQ(other.message[i], sent_message[i]) << i;
    EXPECT_EQ(decode_known_exhaustively(received, known, other.best - 0.01f, not_sent).result, -1);
}

// Seventeen free bits before the CRC are more than the search weighs.
TEST_F(OrderedStatistics, ExhaustiveSearchRefusesTooManyFreeBits)
{
    const Reliabilities received = clean_reliabilities(sent, 3);
    EXPECT_EQ(
        decode_known_exhaustively(received, known_prefix(sent, 75 - kExhaustiveFreeBits), 1000.0f)
            .codeword,
        sent);
    EXPECT_EQ(
        decode_known_exhaustively(received, known_prefix(sent, 74 - kExhaustiveFreeBits), 1000.0f)
            .result,
        -1);
}
