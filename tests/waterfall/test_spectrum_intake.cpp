/*
 * Tests SpectrumIntake, which turns power spectra into a waterfall line of one decibel value per
 * pixel. add takes a spectrum together with its bin width, an averaging count, bins per pixel and
 * a start frequency. drawNewest hands the current line and its flags to a callback, and the test
 * with an average of one shows that the draw clears the flags. newest captures what that callback
 * receives. ramp builds a spectrum whose values show which bins a pixel read.
 */
#include "waterfall/SpectrumIntake.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// Bin width in hertz; 500 Hz / 0.732421875 = 682.67, and a 500 Hz start reads from bin 683.
constexpr float df = 0.732421875f;

struct Drawn
{
    SpectrumIntake::Line line;
    WF::SinkFlags flags;
};

Drawn newest(SpectrumIntake& intake)
{
    Drawn drawn;
    intake.drawNewest([&drawn](SpectrumIntake::Line const& line, WF::SinkFlags flags) {
        drawn.line = line;
        drawn.flags = flags;
    });
    return drawn;
}

// Bin i holds power i + 1.
std::unique_ptr<SpectrumIntake::Spectrum> ramp()
{
    auto spectrum = std::make_unique<SpectrumIntake::Spectrum>();
    for (std::size_t i = 0; i < spectrum->size(); ++i)
        (*spectrum)[i] = static_cast<float>(i + 1);
    return spectrum;
}

TEST(SpectrumIntake, CountsThePixelsOfALine)
{
    // With the 6827 bins of a spectrum, 4 bins per pixel give 6827 / 4 = 1706.75, so 1706; 1, 2
    // and 3 bins exceed 2048 pixels and are capped, and 0 bins also yields 2048.
    for (auto const& [bins, pixels] :
         {std::pair{1, 2048}, std::pair{2, 2048}, std::pair{3, 2048}, std::pair{4, 1706},
          std::pair{5, 1365}, std::pair{10, 682}, std::pair{1000, 6}, std::pair{0, 2048}})
        EXPECT_EQ(SpectrumIntake::pixelCount(df, bins), pixels) << bins;
    // A bin width of 0 yields the full 2048 pixels, and a huge one yields none.
    EXPECT_EQ(SpectrumIntake::pixelCount(0.f, 2), 2048);
    EXPECT_EQ(SpectrumIntake::pixelCount(1.0e9f, 2), 0);
}

TEST(SpectrumIntake, DrawsZerosWithoutFlagsBeforeAnySpectrum)
{
    SpectrumIntake intake;
    auto const drawn = newest(intake);
    EXPECT_EQ(drawn.flags, WF::SinkFlags{});
    EXPECT_EQ(drawn.line[0], 0.f);
    EXPECT_EQ(drawn.line[2047], 0.f);
}

TEST(SpectrumIntake, CompletesALineEveryTimeWithAnAverageOfOne)
{
    SpectrumIntake intake;
    auto const spectrum = ramp();
    intake.add(*spectrum, df, 1, 2, 500);
    auto const drawn = newest(intake);
    EXPECT_EQ(drawn.flags, WF::Sink::NewSpectrum | WF::Sink::LineComplete);
    // From 500 Hz with 2 bins a pixel, the line reads bins 683 to 4778.
    EXPECT_FLOAT_EQ(drawn.line[0], 10.f * std::log10(2.f * (684.f + 685.f)));
    // Pixel 2047 reads bins 683 + 2 × 2047 = 4777 and 4778, which hold 4778 and 4779; each value
    // is 10·log10 of bins per pixel times the summed powers.
    EXPECT_FLOAT_EQ(drawn.line[2047], 10.f * std::log10(2.f * (4778.f + 4779.f)));
    EXPECT_EQ(newest(intake).flags, WF::SinkFlags{}); // cleared by the draw
}

TEST(SpectrumIntake, AveragesTheChosenNumberOfSpectra)
{
    SpectrumIntake intake;
    auto spectrum = std::make_unique<SpectrumIntake::Spectrum>();
    for (float power : {1.f, 2.f}) {
        spectrum->fill(power);
        intake.add(*spectrum, df, 3, 1, 0);
        // Until the third spectrum arrives, each add reports a new spectrum but no completed line.
        EXPECT_EQ(newest(intake).flags, WF::SinkFlags{WF::Sink::NewSpectrum});
    }
    spectrum->fill(6.f);
    intake.add(*spectrum, df, 3, 1, 0);
    auto const drawn = newest(intake);
    EXPECT_EQ(drawn.flags, WF::Sink::NewSpectrum | WF::Sink::LineComplete);
    EXPECT_FLOAT_EQ(drawn.line[100], 10.f * std::log10(3.f)); // (1 + 2 + 6) / 3
}

TEST(SpectrumIntake, ShowsNothingWhereNoBinsWereReceived)
{
    SpectrumIntake intake;
    auto const spectrum = ramp();
    intake.add(*spectrum, df, 1, 2, 500);
    // Fewer pixels now: the columns past them hold the lowest level, not the
    // previous line.
    intake.add(*spectrum, df, 1, 10, 0);
    auto drawn = newest(intake);
    // At 10 bins per pixel from 0 Hz there are 682 pixels, so pixel 681 is the last one with data.
    EXPECT_TRUE(std::isfinite(drawn.line[681]));
    EXPECT_EQ(drawn.line[682], -INFINITY);
    EXPECT_EQ(drawn.line[2047], -INFINITY);

    // 4 bins a pixel from 500 Hz: pixel 1535 ends at bin 6826, the last one.
    intake.add(*spectrum, df, 1, 4, 500);
    drawn = newest(intake);
    EXPECT_FLOAT_EQ(drawn.line[1535],
                    10.f * std::log10(4.f * (6824.f + 6825.f + 6826.f + 6827.f) / 1.f));
    EXPECT_EQ(drawn.line[1536], -INFINITY);

    // Starts past the spectrum's end or below zero, including INT_MAX and INT_MIN, leave even
    // pixel 0 without bins.
    for (auto const& [start, bins] : {std::pair{5000, 1000}, std::pair{-100, 2},
                                      std::pair{INT_MAX, 1}, std::pair{INT_MIN, 1000}}) {
        intake.add(*spectrum, df, 1, bins, start);
        drawn = newest(intake);
        EXPECT_EQ(drawn.line[0], -INFINITY) << start << ' ' << bins;
    }
}

TEST(SpectrumIntake, ZeroPowerIsTheLowestLevel)
{
    SpectrumIntake intake;
    auto const silence = std::make_unique<SpectrumIntake::Spectrum>();
    intake.add(*silence, df, 1, 2, 500);
    // All-zero power maps to −inf, the same level as pixels that received no bins.
    EXPECT_EQ(newest(intake).line[10], -INFINITY);
}

} // namespace
