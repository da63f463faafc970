#include "core/callsign_codes.h"
#include "core/frame_layouts.h"
#include "decoder/submode_decoder.h"

#include "channel_signal.h"

#include <gtest/gtest.h>

#include <bit>

#include <memory>
#include <random>
#include <string>

using namespace veloxcore;

namespace {

struct PatternListCase
{
    const char* name;
    Submode submode;
    int own;
    std::vector<int> heard;
    std::vector<std::pair<int, int>> expected; // (from, to) in order
};

ApPattern pattern_for(int from, int to)
{
    ApPattern p;
    p.fill(-1);
    p[0] = 0;
    p[1] = 1;
    p[2] = 1;
    for (int i = 0; i < 28; ++i) {
        if (from)
            p[3 + i] = (from >> (27 - i)) & 1;
        if (to)
            p[31 + i] = (to >> (27 - i)) & 1;
    }
    p[72] = 0;
    p[74] = 1;
    return p;
}

class ApPatternList : public ::testing::TestWithParam<PatternListCase>
{
};

TEST_P(ApPatternList, IsBuiltInOrder)
{
    const PatternListCase& c = GetParam();
    AprioriPasses apriori(profile(c.submode));
    apriori.add(1, 2); // a previous run's list is replaced
    apriori.build(c.own, c.heard);
    ASSERT_EQ(apriori.patterns().size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_EQ(apriori.patterns()[i], pattern_for(c.expected[i].first, c.expected[i].second))
            << i;
}

std::vector<int> seventeen_codes()
{
    std::vector<int> codes;
    for (int i = 1; i <= 17; ++i)
        codes.push_back(1000 + i);
    return codes;
}

std::vector<std::pair<int, int>> heard_then_unaddressed(int own, int count)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 1; i <= count; ++i)
        out.push_back({1000 + i, own});
    out.push_back({0, own});
    for (int i = 1; i <= count; ++i)
        out.push_back({1000 + i, 0});
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApPatternList,
    ::testing::Values(
        PatternListCase{"NothingKnown", Submode::Slow, 0, {}, {}},
        PatternListCase{"HeardOnly", Submode::Slow, 0, {11, 22, 33}, {{11, 0}, {22, 0}, {33, 0}}},
        PatternListCase{"OwnOnly", Submode::Slow, 77, {}, {{0, 77}}},
        PatternListCase{"OwnAndHeard",
                        Submode::Ultra,
                        77,
                        {11, 22},
                        {{11, 77}, {22, 77}, {0, 77}, {11, 0}, {22, 0}}},
        PatternListCase{"RepeatsZerosAndOwnAreSkipped",
                        Submode::Fast,
                        77,
                        {11, 0, 77, 11, 22 | (5 << 28)},
                        {{11, 77}, {22, 77}, {0, 77}, {11, 0}, {22, 0}}},
        PatternListCase{"SixteenAtMost", Submode::Turbo, 0, seventeen_codes(),
                        [] {
                            std::vector<std::pair<int, int>> out;
                            for (int i = 1; i <= 16; ++i)
                                out.push_back({1000 + i, 0});
                            return out;
                        }()},
        PatternListCase{"OwnCodeUsesItsLow28Bits", Submode::Slow, 77 | (1 << 29), {}, {{0, 77}}},
        PatternListCase{"NormalOnlyDropsRepeats",
                        Submode::Normal,
                        77,
                        {11, 0, 77, 11},
                        {{11, 77}, {0, 77}, {77, 77}, {0, 77}, {11, 0}, {0, 0}, {77, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApPatternList, SeventeenthDistinctCodeIsNotUsedWithTheOwnCode)
{
    AprioriPasses apriori(profile(Submode::Slow));
    apriori.build(5, seventeen_codes());
    const auto expected = heard_then_unaddressed(5, 16);
    ASSERT_EQ(apriori.patterns().size(), expected.size());
    EXPECT_EQ(apriori.patterns().back(), pattern_for(1016, 0));
}

// A directed message with the given command and number field, matching the
// pattern from 11 to 77 in every fixed bit.
MessageBits directed(int command, int number, int flags = 1)
{
    MessageBits m{};
    const ApPattern p = pattern_for(11, 77);
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = p[i] == 1;
    for (int i = 0; i < 5; ++i)
        m[59 + i] = (command >> (4 - i)) & 1;
    for (int i = 0; i < 6; ++i)
        m[66 + i] = (number >> (5 - i)) & 1;
    m[72] = (flags >> 2) & 1;
    m[73] = (flags >> 1) & 1;
    m[74] = flags & 1;
    return m;
}

struct AgreeCase
{
    int command, number, flags;
    bool agrees;
};

class ApAgreement : public ::testing::TestWithParam<AgreeCase>
{
};

TEST_P(ApAgreement, NumberOnlyWithAnSnrCommand)
{
    const AgreeCase& c = GetParam();
    EXPECT_EQ(ap_pattern_agrees(directed(c.command, c.number, c.flags), pattern_for(11, 77)),
              c.agrees);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApAgreement,
                         ::testing::Values(AgreeCase{25, 12, 1, true}, AgreeCase{29, 1, 1, true},
                                           AgreeCase{24, 1, 1, false}, AgreeCase{27, 63, 1, false},
                                           AgreeCase{3, 0, 1, true}, AgreeCase{25, 12, 3, true},
                                           AgreeCase{25, 0, 2,
                                                     false}, // last frame only: bit 74 is 0
                                           AgreeCase{25, 0, 5, false})); // fast data: bit 72 is 1

TEST(ApAgreement, AnyFixedBitThatDiffersRejects)
{
    const ApPattern pattern = pattern_for(11, 77);
    for (int bit : {0, 3, 30, 31, 58, 72, 74}) {
        MessageBits m = directed(3, 0);
        m[bit] = !m[bit];
        EXPECT_FALSE(ap_pattern_agrees(m, pattern)) << bit;
    }
}

} // namespace

namespace {

int callsign_code(const std::string& callsign)
{
    bool portable = false;
    return int(protocol::varicode::pack_callsign(callsign, &portable));
}

// A directed frame from K1ABC to W9XYZ, and the pattern that assumes both calls.
class ApDecode : public ::testing::Test
{
protected:
    static Codeword directed_codeword(const std::string& line)
    {
        std::string to, command, number;
        bool compound = false;
        int consumed = 0;
        const std::string text = protocol::varicode::pack_directed_message(
            line, "K1ABC", &to, &compound, &command, &number, &consumed);
        return channel_signal::encode(channel_signal::frame_message(text, 3));
    }

    ApDecode()
    {
        sent = directed_codeword("W9XYZ SNR?");
        AprioriPasses apriori(profile(Submode::Normal));
        apriori.add(callsign_code("K1ABC"), callsign_code("W9XYZ"));
        pattern = apriori.patterns().front();
    }

    Codeword sent{};
    ApPattern pattern{};
};

// Three or four wrong signs, stronger than any other position, among the bits
// the pattern leaves free: they all fall in the basis, beyond the pairs of the
// plain search; the extended search of deep decoding finds them.
TEST_F(ApDecode, DeepDecodingCorrectsThreeAndFourStrongErrors)
{
    const std::vector<int> cases[] = {{5, 40, 70}, {5, 40, 70, 82}, {2, 33, 150, 171}};
    for (const auto& wrong : cases) {
        SCOPED_TRACE(wrong.size());
        Reliabilities received;
        for (int v = 0; v < kBitCount; ++v)
            received[v] = (sent[v] ? 1.0f : -1.0f) * (4.0f + 0.001f * float(v));
        for (int v : wrong) {
            if (v >= 87) {
                ASSERT_LT(pattern[v - 87], 0);
            }
            received[v] = (sent[v] ? -1.0f : 1.0f) * 5.0f;
        }
        MessageBits message{};
        Codeword codeword{};
        EXPECT_EQ(ap_decode(received, pattern, false, ApMetrics::Plain, message, codeword), -1);
        EXPECT_EQ(ap_decode(received, pattern, false, ApMetrics::Deep, message, codeword),
                  int(wrong.size()));
        EXPECT_EQ(codeword, sent);
    }
}

// Wrong signs on weak bits outside the basis, worth 0.13 of the total
// reliability: beyond what a hypothesis may correct, except the deep search
// under a hypothesis that fixes both calls, which noise codewords do not come
// near.
TEST_F(ApDecode, DeepDecodingUnderBothCallsCorrectsMore)
{
    Reliabilities received;
    float total = 0;
    int wrong = 0;
    for (int v = 0; v < kBitCount; ++v) {
        const bool weak = v % 4 == 3 && (v < 87 || pattern[v - 87] < 0);
        const float magnitude = weak ? 0.9f : 1.0f + 0.001f * float(v);
        const bool flip = weak && wrong < 26;
        wrong += flip;
        received[v] = (sent[v] != flip ? 1.0f : -1.0f) * magnitude;
        total += magnitude;
    }
    ASSERT_EQ(wrong, 26);
    ASSERT_GT(26 * 0.9f, 0.12f * total);

    ApPattern one_call = pattern;
    std::fill(one_call.begin() + 3, one_call.begin() + 31, std::int8_t(-1));
    MessageBits message{};
    Codeword codeword{};
    EXPECT_EQ(ap_decode(received, pattern, false, ApMetrics::Plain, message, codeword), -1);
    EXPECT_EQ(ap_decode(received, one_call, false, ApMetrics::Deep, message, codeword), -1);
    EXPECT_EQ(ap_decode(received, pattern, false, ApMetrics::Deep, message, codeword), 26);
    EXPECT_EQ(codeword, sent);
}

// The sent codeword, every magnitude near 1, with wrong signs on weak positions the pattern
// leaves free until they cost `share` of the total reliability.
Reliabilities with_weak_errors(const Codeword& sent, const ApPattern& pattern, float share)
{
    Reliabilities received;
    float total = 0;
    for (int v = 0; v < kBitCount; ++v) {
        received[v] = (sent[v] ? 1.0f : -1.0f) * (1.0f + 0.001f * float(v));
        total += std::abs(received[v]);
    }
    float cost = 0;
    for (int v = 0; v < kBitCount && cost < share * total; v += 2) {
        if (v >= 87 && pattern[v - 87] >= 0)
            continue;
        received[v] = (sent[v] ? -1.0f : 1.0f) * 0.9f;
        cost += 0.9f;
        total -= std::abs(1.0f + 0.001f * float(v)) - 0.9f;
    }
    return received;
}

// How far a codeword may lie from the metrics: 0.12 of their total reliability under one
// call, and in plain decoding; under both calls in deep decoding, where the search weighs
// every codeword the pattern leaves, 0.20, below the noise codewords there.
TEST_F(ApDecode, CorrectionsAreLimitedByTheHypothesis)
{
    ApPattern one_call = pattern;
    std::fill(one_call.begin() + 3, one_call.begin() + 31, std::int8_t(-1));
    const struct
    {
        bool both_calls;
        bool deep;
        float share;
        bool decoded;
    } cases[] = {
        {true, true, 0.19f, true},    {true, true, 0.205f, false}, {true, false, 0.115f, true},
        {true, false, 0.125f, false}, {false, true, 0.115f, true}, {false, true, 0.125f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.both_calls << c.deep << " " << c.share);
        const ApPattern& p = c.both_calls ? pattern : one_call;
        const Reliabilities received = with_weak_errors(sent, p, c.share);
        MessageBits message{};
        Codeword codeword{};
        const int errors = ap_decode(
            received, p, false, c.deep ? ApMetrics::Deep : ApMetrics::Plain, message, codeword);
        EXPECT_EQ(errors >= 0, c.decoded);
        if (c.decoded) {
            EXPECT_EQ(codeword, sent);
        }
    }
}

// Under both calls in deep decoding, the closest frame stands only when the next closest one
// the hypothesis allows lies at least 0.0065 of the total reliability further: metrics that
// barely tell two commands apart give neither.
TEST_F(ApDecode, BothCallsNeedTheClosestFrameToStandOut)
{
    const Codeword other = directed_codeword("W9XYZ ACK");
    ASSERT_NE(other, sent);
    for (const float doubt : {0.0002f, 0.05f}) {
        SCOPED_TRACE(doubt);
        Reliabilities received;
        for (int v = 0; v < kBitCount; ++v)
            received[v] = (sent[v] ? 1.0f : -1.0f) * (sent[v] == other[v] ? 1.0f : doubt);
        MessageBits message{};
        Codeword codeword{};
        const int errors = ap_decode(received, pattern, false, ApMetrics::Deep, message, codeword);
        if (doubt < 0.01f) {
            EXPECT_EQ(errors, -1);
        } else {
            EXPECT_EQ(errors, 0);
            EXPECT_EQ(codeword, sent);
        }
    }
}

// The sent codeword with magnitude `strong` on every sixth position the pattern fixes and 1
// elsewhere, and weak wrong signs on free positions, outside the basis, worth 0.05 of the
// total reliability.
Reliabilities with_strong_known_bits(const Codeword& sent, const ApPattern& pattern, float strong)
{
    Reliabilities received;
    for (int v = 0; v < kBitCount; ++v) {
        const bool pinned = v >= 87 && pattern[v - 87] >= 0;
        const float magnitude = pinned && v % 6 == 0 ? strong : 1.0f;
        received[v] = (sent[v] ? 1.0f : -1.0f) * magnitude;
    }
    float total = 0;
    for (float v : received)
        total += std::abs(v);
    float cost = 0;
    for (int v = 1; v < kBitCount && cost < 0.05f * total; v += 4) {
        if (v >= 87 && pattern[v - 87] >= 0)
            continue;
        received[v] = (sent[v] ? -1.0f : 1.0f) * 0.9f;
        cost += 0.9f;
    }
    return received;
}

// In deep decoding the closest frame must also lie further from noise than 6.5 (both calls) or
// 7 (one call) times the spread noise gives it: the same few corrections stand over even
// metrics and are refused over metrics that draw most of their weight from a few strong
// positions.
TEST_F(ApDecode, DeepDecodingNeedsTheFrameBeyondTheSpreadOfNoise)
{
    ApPattern one_call = pattern;
    std::fill(one_call.begin() + 3, one_call.begin() + 31, std::int8_t(-1));
    for (const ApPattern* p : {&pattern, &one_call}) {
        for (const float strong : {1.0f, 20.0f}) {
            SCOPED_TRACE(::testing::Message() << (p == &pattern) << " " << strong);
            const Reliabilities received = with_strong_known_bits(sent, *p, strong);
            MessageBits message{};
            Codeword codeword{};
            EXPECT_EQ(ap_decode(received, *p, false, ApMetrics::Deep, message, codeword) >= 0,
                      strong == 1.0f);
            EXPECT_GE(ap_decode(received, *p, false, ApMetrics::Plain, message, codeword), 0);
            EXPECT_EQ(codeword, sent);
        }
    }
}

// Metrics whose phase model the pattern's known tones found fit noise to the pattern: under
// both calls their frame must lie 7 times the spread of noise from it, not 6.5.
TEST_F(ApDecode, MetricsFittedToThePatternNeedTheFrameFurtherFromNoise)
{
    const Reliabilities received = with_strong_known_bits(sent, pattern, 11.0f);
    float total = 0, squares = 0, cost = 0;
    for (int v = 0; v < kBitCount; ++v) {
        total += std::abs(received[v]);
        squares += received[v] * received[v];
        if ((received[v] > 0) != (sent[v] != 0))
            cost += std::abs(received[v]);
    }
    const float spreads = (total - 2 * cost) / std::sqrt(squares);
    ASSERT_GT(spreads, 6.5f);
    ASSERT_LT(spreads, 7.0f);
    MessageBits message{};
    Codeword codeword{};
    EXPECT_GE(ap_decode(received, pattern, false, ApMetrics::Deep, message, codeword), 0);
    EXPECT_EQ(codeword, sent);
    EXPECT_EQ(ap_decode(received, pattern, false, ApMetrics::FittedToPattern, message, codeword),
              -1);
}

// The pattern's tones: every data symbol allows the sent tone and one of every
// two tones for each bit the pattern fixes in it, so that the parity symbols
// stay open, the symbols of both calls are known and the last bits' symbols
// keep the tones of their free bits.
TEST_F(ApDecode, ToneMasksKeepTheSentToneAndWhatTheFreeBitsAllow)
{
    const ToneMasks masks = ap_tone_masks(pattern);
    int known = 0;
    for (int k = 0; k < 58; ++k) {
        SCOPED_TRACE(k);
        const int tone = 4 * sent[3 * k] + 2 * sent[3 * k + 1] + sent[3 * k + 2];
        EXPECT_TRUE((masks[k] >> tone) & 1);
        int fixed = 0;
        for (int b = 3 * k; b < 3 * k + 3; ++b)
            fixed += b >= 87 && pattern[b - 87] >= 0;
        EXPECT_EQ(std::popcount(unsigned(masks[k])), 8 >> fixed);
        known += fixed == 3;
    }
    EXPECT_EQ(known, 19);
}

// Noise alone needs far more correction than a frame may: deep decoding still
// refuses it.
TEST_F(ApDecode, DeepDecodingRefusesNoise)
{
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 2.0f);
    for (int n = 0; n < 20; ++n) {
        Reliabilities received;
        for (float& v : received)
            v = noise(random);
        MessageBits message{};
        Codeword codeword{};
        EXPECT_EQ(ap_decode(received, pattern, true, ApMetrics::Deep, message, codeword), -1) << n;
    }
}

} // namespace
