/*
 * Checks the VELOX::Submode table against the timing rules that tie its values together, for each
 * of the five valid submode numbers. It then spot-checks the cycle arithmetic and the exceptions
 * thrown for any other number.
 */
#include "modem/VeloxSubmode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

namespace S = VELOX::Submode;

struct Row
{
    int number;
    const char* name;
    int period;
    double spacing;
    // Periods in one 60-second buffer, 60 / period, e.g. 4 for the 15 s NORMAL period.
    int periodsPerBuffer;
};

class SubmodeRow : public ::testing::TestWithParam<Row>
{
};

TEST_P(SubmodeRow, HoldsTheTimingInvariants)
{
    const Row r = GetParam();
    const int m = r.number;
    EXPECT_EQ(S::name(m), QString::fromLatin1(r.name));
    EXPECT_EQ(S::period(m), r.period);
    EXPECT_DOUBLE_EQ(S::toneSpacing(m), r.spacing);
    // Together with the spacing check below this fixes the frame length, e.g. NORMAL's 6.25 Hz
    // means 1920 samples per symbol and 79 × 1920 = 151680 for the frame.
    EXPECT_EQ(S::samplesForSymbols(m), 79 * S::samplesForOneSymbol(m));
    EXPECT_EQ(S::samplesPerPeriod(m), S::period(m) * 12000);
    EXPECT_DOUBLE_EQ(S::toneSpacing(m), 12000.0 / S::samplesForOneSymbol(m));
    EXPECT_EQ(S::bandwidth(m), std::lround(8 * S::toneSpacing(m)));
    EXPECT_NEAR(S::dataDuration(m), S::samplesForSymbols(m) / 12000.0, 1e-12);
    EXPECT_NEAR(S::txDuration(m), S::dataDuration(m) + S::startDelayMS(m) / 1000.0, 1e-12);
    EXPECT_EQ(S::samplesNeeded(m), S::samplesForSymbols(m) + 12 * S::startDelayMS(m) + 6000);
    EXPECT_EQ(S::costas(m), m == Varicode::Normal ? 0 : 1);
    EXPECT_LE(S::samplesNeeded(m), S::samplesPerPeriod(m));
    // The last sample of the buffer lies in the last period.
    EXPECT_EQ(S::computeCycleForDecode(m, 719999), r.periodsPerBuffer - 1);
    EXPECT_EQ(S::computeCycleForDecode(m, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(AllSubmodes, SubmodeRow,
                         ::testing::Values(Row{0, "NORMAL", 15, 6.25, 4},
                                           Row{1, "FAST", 10, 10.0, 6},
                                           Row{2, "VELOX 40", 6, 20.0, 10},
                                           Row{4, "SLOW", 30, 3.125, 2},
                                           Row{8, "VELOX 60", 4, 31.25, 15}),
                         [](const auto& info) { return std::to_string(info.param.number); });

TEST(SubmodeTable, CycleArithmetic)
{
    // NORMAL periods are 15 × 12000 = 180000 samples, so index 179999 is the last of cycle 0 and
    // 180000 the first of cycle 1.
    EXPECT_EQ(S::computeCycleForDecode(Varicode::Normal, 179999), 0);
    EXPECT_EQ(S::computeCycleForDecode(Varicode::Normal, 180000), 1);
    EXPECT_EQ(S::computeCycleForDecode(Varicode::Normal, 719999), 3);
    EXPECT_EQ(S::computeAltCycleForDecode(Varicode::Normal, 1000, 2000), 3);
    EXPECT_EQ(S::computeAltCycleForDecode(Varicode::Normal, 200000, 1000), 1);
    // 12.64 equals NORMAL's data duration, 151680 / 12000 seconds.
    EXPECT_DOUBLE_EQ(S::computeRatio(Varicode::Normal, 15.0), (15.0 - 12.64) / 15.0);
}

TEST(SubmodeTable, RefusesNumbersThatAreNotSubmodes)
{
    // Valid numbers are 0, 1, 2, 4 and 8, and these lie between and around them.
    for (int bad : {-1, 3, 5, 6, 7, 9, 16}) {
        SCOPED_TRACE(bad);
        try {
            S::period(bad);
            FAIL() << "no exception";
        } catch (const S::error& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid VELOX submode " + std::to_string(bad));
        }
        // The throw from name() must also be catchable as std::runtime_error.
        EXPECT_THROW(S::name(bad), std::runtime_error);
        EXPECT_THROW(S::bandwidth(bad), S::error);
        EXPECT_THROW(S::computeCycleForDecode(bad, 0), S::error);
    }
}

} // namespace
