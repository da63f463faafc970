/*
 * Tests the spectrum helpers smo and flat1 and the ReceivedAudio sink that measures the shared
 * dec_data minute buffer block by block. The fixture zeroes that global buffer before each test,
 * then writes tones and seeded noise into it and announces blocks of 3096 samples to dataSink, as
 * the detector would. The tests read back the levels, the per-block, averaged and flattened
 * spectra, and the spectrum count.
 */
#include "engine/ReceivedAudio.h"
#include "engine/SpectrumSmoothing.h"
#include "modem/DecodeData.h"

#include <QMutex>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

TEST(SpectrumSmoothing, RunningSumOverTheWindowWithZerosWhereItDoesNotFit)
{
    std::vector<float> const x{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<float> y(x.size(), -1.f);
    // With a width of 2 each sum covers i-1 to i+1, for example y[1] = 1 + 2 + 3 = 6. With a width
    // of 4 it covers i-2 to i+2, so y[2] = 15. Ends where the window would leave the array become
    // 0.
    smo(x, y, 2);
    EXPECT_EQ(y, (std::vector<float>{0, 6, 9, 12, 15, 18, 21, 0}));
    smo(x, y, 4);
    EXPECT_EQ(y, (std::vector<float>{0, 0, 15, 20, 25, 30, 0, 0}));
    smo(x, y, 1);
    EXPECT_EQ(y, x);
}

TEST(SpectrumSmoothing, FlatteningDividesByTheMedianBaseline)
{
    // Alternating 1 and 3: in every window of 40 the value of rank 20 is 3.
    std::vector<float> s(6826);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = i % 2 ? 3.f : 1.f;
    s[500] = 300.f;
    std::vector<float> out(s.size());
    flat1(s, 40, out);
    // The expected divisor is the baseline 3 plus 0.003. The same divisor holds at the 300 spike,
    // so a single outlier does not move the baseline.
    float const divisor = 3.f + 0.003f;
    EXPECT_FLOAT_EQ(out[0], 1.f / divisor);
    EXPECT_FLOAT_EQ(out[1], 3.f / divisor);
    EXPECT_FLOAT_EQ(out[500], 300.f / divisor);
    EXPECT_FLOAT_EQ(out[6825], 3.f / divisor);
}

TEST(SpectrumSmoothing, SilenceFlattensToZerosNotToNaN)
{
    std::vector<float> const silence(6826, 0.f);
    std::vector<float> out(silence.size(), -1.f);
    // The constant added to the baseline keeps a zero baseline from dividing by zero.
    flat1(silence, 600, out);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.f; }));
}

// The receive side of one minute buffer, with the detector's mutex.
class ReceivedAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // dec_data is a global shared by every test, so it is cleared here and write_index is
        // reset.
        std::fill(std::begin(dec_data.samples), std::end(dec_data.samples), 0);
        dec_data.params.write_index = 0;
    }

    void tone(int from, int to, double hz, double amplitude)
    {
        // Adds to what is there, so a tone and noise can be stacked on the same samples.
        for (int i = from; i < to; ++i)
            dec_data.samples[i] += std::int16_t(
                std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / RX_SAMPLE_RATE)));
    }

    void noise(int from, int to, double sigma)
    {
        // The fixed seed makes the noise the same on every run and for every fresh ReceivedAudio.
        std::mt19937 generator(7);
        std::normal_distribution<double> gaussian(0., sigma);
        for (int i = from; i < to; ++i)
            dec_data.samples[i] += std::int16_t(std::lround(gaussian(generator)));
    }

    // Blocks of 3096 samples from k = 3096 on, as the detector announces them.
    void blocks(int count, int smoothing = 1)
    {
        for (int i = 1; i <= count; ++i)
            audio.dataSink(qint64{3096} * i, 0, 15, smoothing);
    }

    QMutex mutex;
    ReceivedAudio audio{dec_data, mutex};
};

TEST_F(ReceivedAudioTest, TheFirstBlockHasNoEarlierSampleToMeasureAndEarlyBlocksAreSkipped)
{
    tone(0, 20000, 1500, 1000);
    EXPECT_TRUE(audio.dataSink(3096, 0, 15, 1));
    EXPECT_EQ(audio.spectrumCount(), 1);
    EXPECT_EQ(audio.rxLevelDb(), 0.f);
    EXPECT_EQ(audio.rxPeakDb(), 0.f);

    // A k below one block is not measured: it returns false and restarts the spectrum count.
    EXPECT_FALSE(audio.dataSink(1500, 0, 15, 1));
    EXPECT_EQ(audio.spectrumCount(), 0);
}

TEST_F(ReceivedAudioTest, LevelsAreMeanPowerAndPeakOfTheNewSamplesInDecibels)
{
    for (int i = 3096; i < 6192; ++i)
        dec_data.samples[i] = std::int16_t(i % 2 ? 1000 : -1000);
    dec_data.samples[4000] = -10000;
    audio.dataSink(3096, 0, 15, 1);
    ASSERT_TRUE(audio.dataSink(6192, 0, 15, 1));
    // There are 3095 samples of power 1e6 and one of 1e8, averaged over 3096. The peak of 10000
    // gives 20·log10(10000) = 80 dB.
    double const meanSquare = (3095. * 1e6 + 1e8) / 3096.;
    EXPECT_NEAR(audio.rxLevelDb(), 10 * std::log10(meanSquare), 1e-3);
    EXPECT_NEAR(audio.rxPeakDb(), 80., 1e-4);

    // Silence reads 0 dB, not minus infinity.
    ASSERT_TRUE(audio.dataSink(9288, 0, 15, 1));
    EXPECT_EQ(audio.rxLevelDb(), 0.f);
    EXPECT_EQ(audio.rxPeakDb(), 0.f);
}

TEST_F(ReceivedAudioTest, ASpectrumCoversTheNewest16384SamplesAndAveragesOverThePeriod)
{
    // 1500 Hz is bin 2048 exactly; amplitude 1000, scaled by 0.1 and 2^-28,
    // gives a power of 2500 there.
    tone(0, 40000, 1500, 1000);
    blocks(6);
    ASSERT_EQ(audio.spectrumCount(), 6);
    auto const& spectrum = audio.blockSpectrum();
    auto const peak = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
    EXPECT_EQ(peak, 2048);
    // The block value is the stated power of 2500 times 1000.
    EXPECT_NEAR(spectrum[2048], 2500. * 1000., 2500. * 1000. * 1e-3);
    EXPECT_EQ(spectrum[ReceivedAudio::binCount - 1], 0.f);
    // Blocks 1 to 5 saw fewer than 16384 samples of the tone.
    EXPECT_LT(audio.averageSpectrum()[2048], spectrum[2048] / 1000.);
    EXPECT_GT(audio.averageSpectrum()[2048], spectrum[2048] / 1000. / 3);
}

TEST_F(ReceivedAudioTest, ANewMinuteClearsWhatIsLeftOfTheOldOneButNotTheNewBlocks)
{
    // Every sample reads 100 at first, so the count of 100s afterwards shows exactly what was
    // cleared.
    std::fill(std::begin(dec_data.samples), std::end(dec_data.samples), std::int16_t(100));
    audio.dataSink(700000, 0, 15, 1);
    // The detector announced 3096, then wrote another block before the
    // announcement was taken.
    dec_data.params.write_index = 6192;
    // k has dropped from 700000 to 3096, so a new minute has begun. Samples from write_index 6192
    // to the end are cleared, while the 6192 already written for the new minute are kept.
    ASSERT_TRUE(audio.dataSink(3096, 0, 15, 1));
    EXPECT_EQ(audio.spectrumCount(), 1);
    EXPECT_EQ(dec_data.samples[6191], 100);
    EXPECT_EQ(dec_data.samples[6192], 0);
    EXPECT_EQ(dec_data.samples[RX_SAMPLE_COUNT - 1], 0);
    EXPECT_EQ(std::count(std::begin(dec_data.samples), std::end(dec_data.samples), 100), 6192);
}

TEST_F(ReceivedAudioTest, EveryTenthSpectrumIsFlattenedAndScaledToFifty)
{
    noise(0, 40000, 300);
    tone(0, 40000, 1500, 200);
    // Before the tenth block the flat spectrum is still all zeros.
    blocks(9);
    EXPECT_TRUE(std::all_of(audio.flatSpectrum().begin(), audio.flatSpectrum().end(),
                            [](float v) { return v == 0.f; }));
    ASSERT_TRUE(audio.dataSink(3096 * 10, 0, 15, 1));
    auto const& flat = audio.flatSpectrum();
    // After flattening, the largest bin is scaled to exactly 50, the floor is 0 and the first 250
    // bins are forced to 0.
    EXPECT_FLOAT_EQ(*std::max_element(flat.begin(), flat.end()), 50.f);
    EXPECT_EQ(*std::min_element(flat.begin(), flat.end()), 0.f);
    EXPECT_TRUE(std::all_of(flat.begin(), flat.begin() + 250, [](float v) { return v == 0.f; }));
    auto const peak = std::max_element(flat.begin(), flat.end()) - flat.begin();
    EXPECT_NEAR(peak, 2048, 1);
}

TEST_F(ReceivedAudioTest, SmoothingSettingsOutsideTheirRangeReadAsTheNearest)
{
    noise(0, 40000, 300);
    tone(0, 40000, 1500, 200);
    auto flatWith = [this](int smoothing) {
        // A fresh sink for each setting keeps one run's averaged state out of the next run.
        ReceivedAudio fresh(dec_data, mutex);
        for (int i = 1; i <= 10; ++i)
            fresh.dataSink(qint64{3096} * i, 0, 15, smoothing);
        return fresh.flatSpectrum();
    };
    auto const widest = flatWith(7);
    auto const narrowest = flatWith(1);
    EXPECT_NE(widest, narrowest);
    // Settings above 7 behave as 7 and settings below 1 behave as 1.
    EXPECT_EQ(flatWith(8), widest);
    EXPECT_EQ(flatWith(1000), widest);
    EXPECT_EQ(flatWith(0), narrowest);
    EXPECT_EQ(flatWith(-5), narrowest);
}

TEST_F(ReceivedAudioTest, SilenceGivesAFlatZeroSpectrum)
{
    // Ten blocks reach the flattening step, so all three spectra are checked on a silent buffer.
    blocks(10);
    for (auto const* spectrum :
         {&audio.blockSpectrum(), &audio.averageSpectrum(), &audio.flatSpectrum()})
        EXPECT_TRUE(
            std::all_of(spectrum->begin(), spectrum->end(), [](float v) { return v == 0.f; }));
}

} // namespace
