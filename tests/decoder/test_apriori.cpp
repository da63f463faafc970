#include "decoder/submode_decoder.h"

#include <gtest/gtest.h>

#include <memory>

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
    auto decoder = std::make_unique<SubmodeDecoder>(c.submode);
    decoder->ap_patterns.push_back({}); // a previous run's list is replaced
    decoder->build_ap_patterns(c.own, c.heard);
    ASSERT_EQ(decoder->ap_patterns.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_EQ(decoder->ap_patterns[i], pattern_for(c.expected[i].first, c.expected[i].second))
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
    auto decoder = std::make_unique<SubmodeDecoder>(Submode::Slow);
    decoder->build_ap_patterns(5, seventeen_codes());
    const auto expected = heard_then_unaddressed(5, 16);
    ASSERT_EQ(decoder->ap_patterns.size(), expected.size());
    EXPECT_EQ(decoder->ap_patterns.back(), pattern_for(1016, 0));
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
