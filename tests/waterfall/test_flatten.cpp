#include "waterfall/Flatten.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

constexpr float background = 1000.f;

// A line of 1200 values at the background level with the given values at 0.
std::vector<float> lineWithZerosAt(std::vector<int> const& positions)
{
    std::vector<float> line(1200, background);
    for (auto const i : positions)
        line[static_cast<std::size_t>(i)] = 0.f;
    return line;
}

std::vector<int> range(int first, int last)
{
    std::vector<int> values(static_cast<std::size_t>(last - first + 1));
    std::iota(values.begin(), values.end(), first);
    return values;
}

// Whether the fitted background was the constant level: every value that was
// at that level comes out as 0.
bool fittedAConstant(std::vector<float> const& flattened, std::vector<int> const& zeros)
{
    for (std::size_t i = 0; i < flattened.size(); ++i)
        if (std::find(zeros.begin(), zeros.end(), static_cast<int>(i)) == zeros.end() &&
            std::abs(flattened[i]) > 0.01f)
            return false;
    return true;
}

struct WindowCase
{
    char const* what;
    std::vector<int> zeros;
    bool constant; // the window's 10th percentile stayed at the background
};

class FlattenWindows : public testing::TestWithParam<WindowCase>
{
};

// n = 1200: six windows of up to 200 values around 20.44, 175.74, 444.71,
// 755.29, 1024.26 and 1179.56. The first is data[0 .. 119], whose 10th
// percentile is its 13th smallest value; the last is data[1080 .. 1199]. A
// window's percentile falls to 0 only when 13 of its values do.
TEST_P(FlattenWindows, EachNodeTakesTheTenthPercentileOfItsWindow)
{
    auto const& c = GetParam();
    auto line = lineWithZerosAt(c.zeros);
    Flatten flatten{true};
    flatten(line.data(), line.size());
    EXPECT_EQ(fittedAConstant(line, c.zeros), c.constant) << c.what;
}

std::vector<int> joined(std::vector<int> a, std::vector<int> const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, FlattenWindows,
    testing::Values(WindowCase{"12 low values in the first window", range(0, 11), true},
                    WindowCase{"13, the last at index 119", joined(range(0, 11), {119}), false},
                    WindowCase{"index 120 lies outside the first window",
                               joined(range(0, 11), {120}), true},
                    WindowCase{"13 in the last window, the first at 1080",
                               joined(range(1080, 1091), {1199}), false},
                    WindowCase{"index 1079 lies outside the last window",
                               joined(range(1079, 1090), {1199}), true}));

TEST(Flatten, TakesAConstantLineToZero)
{
    std::vector<float> line(1500, -37.25f);
    Flatten flatten{true};
    flatten(line.data(), line.size());
    for (auto const v : line)
        ASSERT_NEAR(v, 0.f, 1e-3f);
}

// A smooth background under a comb: every fifth column at the background,
// the others 10 dB above it, so that the tenth percentile of a window lies
// near the background (off it by the slope across the one-sided windows at
// the ends). A line of 2048 columns is where the fit's powers span the widest
// range; a fit that misses its nodes leaves the background several dB off.
TEST(Flatten, RemovesASmoothBackgroundAndKeepsASignalAboveIt)
{
    std::vector<float> line(2048);
    for (std::size_t i = 0; i < line.size(); ++i) {
        double const x = static_cast<double>(i) / 2048.0;
        line[i] = static_cast<float>(20.0 + 15.0 * x - 30.0 * x * x + 12.0 * x * x * x) +
                  (i % 5 == 0 ? 0.f : 10.f);
    }
    for (std::size_t i = 1000; i < 1010; ++i)
        line[i] += 25.f;
    Flatten flatten{true};
    flatten(line.data(), line.size());
    for (std::size_t i : {0u, 100u, 700u, 1500u, 1900u, 2045u})
        EXPECT_NEAR(line[i], 0.f, 0.6f) << i;
    EXPECT_NEAR(line[101], 10.f, 0.6f);
    EXPECT_NEAR(line[1005], 25.f, 0.6f);
}

TEST(Flatten, FitsOverTheFiniteValuesAndKeepsTheOthers)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The columns past the received bins hold -inf, as the intake leaves them.
    std::vector<float> line(2048, 7.f);
    std::fill(line.begin() + 1700, line.end(), -inf);
    line[500] = std::nanf("");
    Flatten flatten{true};
    flatten(line.data(), line.size());
    EXPECT_NEAR(line[0], 0.f, 1e-3f);
    EXPECT_NEAR(line[1699], 0.f, 1e-3f);
    EXPECT_TRUE(std::isnan(line[500]));
    EXPECT_EQ(line[1700], -inf);

    // A line of no power leaves no background to fit.
    std::vector<float> silent(2048, -inf);
    flatten(silent.data(), silent.size());
    EXPECT_EQ(silent, std::vector<float>(2048, -inf));
}

TEST(Flatten, LeavesLinesAloneWhenOffEmptyOrTooShort)
{
    struct Case
    {
        bool on;
        std::size_t n;
    };
    for (auto const c : {Case{false, 1200}, Case{true, 0}, Case{true, 1}, Case{true, 11}}) {
        std::vector<float> line(std::max<std::size_t>(c.n, 1));
        for (std::size_t i = 0; i < line.size(); ++i)
            line[i] = static_cast<float>(i * i % 17);
        auto const before = line;
        Flatten flatten{c.on};
        flatten(line.data(), c.n);
        EXPECT_EQ(line, before) << "on " << c.on << ", n " << c.n;
    }
}

TEST(Flatten, SwitchesOnAndOff)
{
    Flatten flatten{false};
    EXPECT_FALSE(flatten.isOn());
    flatten(true);
    flatten(true); // renews the state
    EXPECT_TRUE(flatten.isOn());
    std::vector<float> line(12, 4.f);
    flatten(line.data(), line.size());
    EXPECT_NEAR(line[5], 0.f, 1e-3f);
    flatten(false);
    EXPECT_FALSE(flatten.isOn());
}

} // namespace
