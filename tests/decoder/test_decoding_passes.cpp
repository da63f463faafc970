/*
 * Checks, case by case, the acceptance rules a decoded codeword must meet: belief propagation's
 * error limit by pass and sync, ordered statistics' distance and runner-up margin (stricter in
 * deep decoding and its last round), the distance limits of the fading and locally weighted
 * codewords by sync count, the near-repeat rule against earlier decodes, and metric normalisation.
 * Each parameterised suite feeds a table of cases to one free function and compares its verdict
 * with the expected one.
 */
#include "decoder/submode_decoder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace veloxcore;

namespace {

// One call of belief_propagation_accepts: pass number, error count, sync value and the expected
// verdict.
struct BpCase
{
    int pass, errors;
    float sync;
    bool accepted;
};

class BeliefPropagationLimits : public ::testing::TestWithParam<BpCase>
{
};

TEST_P(BeliefPropagationLimits, Apply)
{
    const BpCase& c = GetParam();
    EXPECT_EQ(belief_propagation_accepts(c.pass, c.errors, c.sync), c.accepted);
}

// The cases bracket each limit from both sides. In pass 1, 59 errors pass at sync 2.0 but 60 fail
// even at 5.0, and at sync 1.9 only 35 pass. Pass 3 takes 39 but not 40, and pass 4 takes 30 but
// not 31. A negative error count never passes.
INSTANTIATE_TEST_SUITE_P(Passes, BeliefPropagationLimits,
                         ::testing::Values(BpCase{1, 59, 2.0f, true}, BpCase{1, 60, 5.0f, false},
                                           BpCase{1, 36, 1.9f, false}, BpCase{1, 35, 1.9f, true},
                                           BpCase{2, 36, 2.0f, true}, BpCase{1, -1, 5.0f, false},
                                           BpCase{3, 40, 5.0f, false}, BpCase{3, 39, 5.0f, true},
                                           BpCase{4, 31, 5.0f, false}, BpCase{4, 30, 5.0f, true},
                                           BpCase{7, 40, 5.0f, false}, BpCase{5, 39, 5.0f, true}));

// deep and last_round default to false, so plain cases list only five fields.
struct OsdCase
{
    int errors;
    float total, best, second;
    bool accepted;
    bool deep = false;
    bool last_round = false;
};

class OrderedStatisticsLimits : public ::testing::TestWithParam<OsdCase>
{
};

TEST_P(OrderedStatisticsLimits, Apply)
{
    const OsdCase& c = GetParam();
    EXPECT_EQ(ordered_statistics_accepts(c.errors, c.total, c.best, c.second, c.deep, c.last_round),
              c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, OrderedStatisticsLimits,
    ::testing::Values(OsdCase{10, 1000, 65, 70, true},     // at both limits
                      OsdCase{10, 1000, 65.5f, 80, false}, // too far from the metrics
                      OsdCase{10, 1000, 40, 42.4f, false}, // runner-up too close
                      OsdCase{-1, 1000, 0, 100, false}, OsdCase{0, 0, 0, 1, false},
                      // deep decoding wants a wider margin over the runner-up
                      OsdCase{10, 1000, 40, 46.4f, false, true},
                      OsdCase{10, 1000, 40, 46.6f, true, true},
                      OsdCase{10, 1000, 65.5f, 100, false, true},
                      // the last round of deep decoding wants the codeword closer
                      OsdCase{10, 1000, 50, 60, true, true, true},
                      OsdCase{10, 1000, 58, 69, false, true, true}));

// fading_sync is the sync count passed to the rule, and name labels each case in the test output.
struct FadingCase
{
    const char* name;
    int errors;
    float best;
    int fading_sync;
    bool accepted;
};

class FadingCodewordLimits : public ::testing::TestWithParam<FadingCase>
{
};

// Metrics of total reliability 1000, Normal's trusted sync count; the
// runner-up plays no part.
TEST_P(FadingCodewordLimits, Apply)
{
    const FadingCase& c = GetParam();
    const int trusted = profile(Submode::Normal).trusted_fading_sync;
    // The cases accept 14 syncs and refuse 13, so they place Normal's trusted count at 14.
    EXPECT_EQ(fading_codeword_accepts(c.errors, 1000, c.best, c.fading_sync, trusted), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Syncs, FadingCodewordLimits,
    ::testing::Values(FadingCase{"TrustedSyncAtTheDistanceLimit", 30, 65, 14, true},
                      FadingCase{"SyncOneShort", 30, 40, 13, false},
                      FadingCase{"FullSyncTooFarFromTheMetrics", 30, 65.5f, 21, false},
                      FadingCase{"NoBasis", -1, 0, 21, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FadingCodewordLimits, NoTrustedSyncKeepsTheMargin)
{
    // A trusted count of 0 refuses even a full sync of 21 at distance 40, though with Normal's
    // count that distance lies within the limit of 65.
    EXPECT_FALSE(fading_codeword_accepts(30, 1000, 40, 21, 0));
}

// The same cases for the locally weighted metrics: their sync count and
// distance limits, at Normal's trusted count.
class LocalCodewordLimits : public ::testing::TestWithParam<FadingCase>
{
};

TEST_P(LocalCodewordLimits, Apply)
{
    const FadingCase& c = GetParam();
    const int trusted = profile(Submode::Normal).trusted_fading_sync;
    EXPECT_EQ(local_codeword_accepts(c.errors, 1000, c.best, c.fading_sync, trusted), c.accepted);
}

// At Normal's trusted count, 11 syncs allow a distance up to 40, and 10 syncs only up to 20. Nine
// syncs are refused even at distance 10, and 40.5 is refused even at 21.
INSTANTIATE_TEST_SUITE_P(
    Syncs, LocalCodewordLimits,
    ::testing::Values(FadingCase{"AtBothLimits", 30, 40, 11, true},
                      FadingCase{"OneShortAtItsCloserLimit", 30, 20, 10, true},
                      FadingCase{"OneShortBeyondItsCloserLimit", 30, 20.5f, 10, false},
                      FadingCase{"NoiseSyncTwoShort", 30, 10, 9, false},
                      FadingCase{"JustTooFarFromTheMetrics", 30, 40.5f, 21, false},
                      FadingCase{"NoBasis", -1, 0, 21, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalCodewordLimits, NoTrustedSyncNoLocalCodeword)
{
    // With no trusted count, no local codeword is accepted.
    EXPECT_FALSE(local_codeword_accepts(30, 1000, 20, 21, 0));
}

// The last round's channel passes want the codeword within 0.03.
TEST(LocalCodewordLimits, LastRoundWantsTheCodewordCloser)
{
    const int trusted = profile(Submode::Normal).trusted_fading_sync;
    // At 11 syncs the last round lowers the limit from 40 to 30, and 30.5 passes again outside it.
    EXPECT_TRUE(local_codeword_accepts(30, 1000, 30, 11, trusted, true));
    EXPECT_FALSE(local_codeword_accepts(30, 1000, 30.5f, 11, trusted, true));
    EXPECT_TRUE(local_codeword_accepts(30, 1000, 30.5f, 11, trusted, false));
}

struct RepeatCase
{
    const char* name;
    Submode submode;
    // Each earlier signal is frequency, time and text, in that order.
    std::vector<DecodedSignal> earlier;
    bool dropped;
};

class NearRepeat : public ::testing::TestWithParam<RepeatCase>
{
};

// A new frame "HELLOHELLO12" at 1000 Hz, 0.6 s.
TEST_P(NearRepeat, Rule)
{
    const RepeatCase& c = GetParam();
    EXPECT_EQ(near_repeat(profile(c.submode), c.earlier, 1000, 0.6f, "HELLOHELLO12"), c.dropped);
}

const std::string kSame = "HELLOHELLO12", kOther = "OTHERFRAME00";

// In Fast, the same text counts as a repeat at 2 Hz and 0.04 s away, but not at 3.5 Hz or 0.06 s,
// and other text never does. Normal turns this around: the same text nearby stands, while other
// text nearby drops the new frame unless an earlier signal with the same text is also near.
INSTANTIATE_TEST_SUITE_P(
    Submodes, NearRepeat,
    ::testing::Values(
        RepeatCase{"SameTextNearIsDropped", Submode::Fast, {{1002, 0.64f, kSame}}, true},
        RepeatCase{"SameTextFarInFrequency", Submode::Fast, {{1003.5f, 0.6f, kSame}}, false},
        RepeatCase{"SameTextFarInTime", Submode::Fast, {{1000, 0.66f, kSame}}, false},
        RepeatCase{"OtherTextNearStands", Submode::Fast, {{1000, 0.6f, kOther}}, false},
        RepeatCase{"NormalSameTextNearStands", Submode::Normal, {{1002, 0.64f, kSame}}, false},
        RepeatCase{"NormalOtherTextNearIsDoubtful", Submode::Normal, {{1001, 0.6f, kOther}}, true},
        RepeatCase{"NormalSameTextEndsTheDoubt",
                   Submode::Normal,
                   {{1001, 0.6f, kOther}, {1000, 0.6f, kSame}},
                   false},
        RepeatCase{"NormalNothingNear", Submode::Normal, {{1100, 0.6f, kOther}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Metrics, NormalisationScalesToUnitSpreadOrZeroes)
{
    Reliabilities m;
    for (int i = 0; i < kBitCount; ++i)
        m[i] = i % 2 ? 3.0f : -1.0f; // mean 1, spread 2
    // Alternating -1 and 3 give mean 1 and spread 2. The expected values divide by the spread and
    // scale without subtracting the mean, so -1 becomes -1.415.
    normalise_metrics(m, 2.83f);
    EXPECT_FLOAT_EQ(m[0], -1.0f / 2 * 2.83f);
    EXPECT_FLOAT_EQ(m[1], 3.0f / 2 * 2.83f);

    m.fill(0);
    normalise_metrics(m, 6);
    for (float v : m)
        EXPECT_EQ(v, 0.0f);
    // All ones have no spread, so the mean square of 1 divides instead, and each value becomes 6.
    m.fill(1); // no spread about the mean: the mean square stands in
    normalise_metrics(m, 6);
    EXPECT_FLOAT_EQ(m[0], 6);
    // A single infinite value zeroes the whole array.
    m[5] = std::numeric_limits<float>::infinity();
    normalise_metrics(m, 6);
    for (float v : m)
        EXPECT_EQ(v, 0.0f);
}

} // namespace
