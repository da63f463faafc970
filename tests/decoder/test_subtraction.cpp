#include "channel_signal.h"
#include "decoder/frame_snr.h"
#include "decoder/submode_decoder.h"
#include "decoder/subtraction.h"
#include "tests/support/velox_signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

using namespace veloxcore;

namespace {

const char kText[] = "0123456789AB";

Tones tones_of(Submode submode)
{
    Tones tones{};
    legacy_encode(1, submode_tables(submode).costas, kText, tones);
    return tones;
}

// The baseband of an Ultra frame that starts at sample 0, continuous in phase,
// `offset` tone widths above its nominal frequency, whose sent tones hold
// `power` in their symbol bins, in complex white noise of `noise` in each
// symbol bin.
std::vector<cfloat> ultra_baseband(const Tones& tones, double offset, double power, double noise)
{
    const SubmodeProfile& p = profile(Submode::Ultra);
    const int s = p.baseband_samples_per_symbol;
    // A symbol transform sums s samples and scales by 1/1000.
    const double amplitude = std::sqrt(power) * 1000 / s;
    const double noise_sigma = std::sqrt(noise / 2) * 1000 / std::sqrt(double(s));
    std::vector<cfloat> baseband(p.baseband_size);
    std::mt19937 g(9);
    std::normal_distribution<double> gauss(0, 1);
    double phase = 0;
    for (int m = 0; m < kSymbolCount; ++m) {
        for (int n = 0; n < s; ++n) {
            baseband[m * s + n] = cfloat(std::polar(amplitude, phase));
            phase += 2 * std::numbers::pi * (tones[m] + offset) / s;
        }
    }
    for (cfloat& v : baseband)
        v += cfloat(float(noise_sigma * gauss(g)), float(noise_sigma * gauss(g)));
    return baseband;
}

class UltraSubtraction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        decoder = std::make_unique<SubmodeDecoder>(Submode::Ultra);
        std::mt19937 g(5);
        std::normal_distribution<float> noise(0, 300);
        for (float& v : SubmodeDecoderTestAccess::samples(*decoder))
            v = noise(g);
        before = SubmodeDecoderTestAccess::samples(*decoder);
    }

    // Index of the first and one past the last changed sample.
    std::pair<int, int> changed_range() const
    {
        int first = -1, last = -1;
        for (int i = 0; i < int(before.size()); ++i) {
            if (SubmodeDecoderTestAccess::samples(*decoder)[i] != before[i]) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        return {first, last + 1};
    }

    std::unique_ptr<SubmodeDecoder> decoder;
    std::vector<float> before;
};

struct AlignmentCase
{
    const char* name;
    float start_time;
    int first, end; // changed samples; first -1 when none
};

class SubtractionAlignment : public UltraSubtraction,
                             public ::testing::WithParamInterface<AlignmentCase>
{
};

TEST_P(SubtractionAlignment, ChangesOnlyTheSamplesUnderTheFrame)
{
    const AlignmentCase& c = GetParam();
    FrameSubtraction subtraction(profile(Submode::Ultra));
    subtraction.subtract(SubmodeDecoderTestAccess::samples(*decoder), tones_of(Submode::Ultra),
                         1000, c.start_time);
    const auto [first, end] = changed_range();
    EXPECT_EQ(first, c.first);
    if (c.first >= 0) {
        // The last reference samples may leave a sample unchanged by chance,
        // never one past the overlap.
        EXPECT_LE(end, c.end);
        EXPECT_GT(end, c.end - 5);
    }
}

// Ultra: 79 x 384 = 30336 reference samples, 48000 in the window.
INSTANTIATE_TEST_SUITE_P(
    Ultra, SubtractionAlignment,
    ::testing::Values(AlignmentCase{"AtTheStart", 0, 0, 30336},
                      AlignmentCase{"TinyNegativeTruncatesToZero", -0.00005f, 0, 30336},
                      AlignmentCase{"BeganBeforeTheWindow", -0.1f, 0, 30336 - 1200},
                      AlignmentCase{"RunsPastTheEnd", 3.0f, 36000, 48000},
                      AlignmentCase{"WhollyAfterTheWindow", 4.1f, -1, 0},
                      AlignmentCase{"EndedBeforeTheWindow", -2.6f, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

double energy(const std::vector<float>& x)
{
    double e = 0;
    for (float v : x)
        e += double(v) * v;
    return e;
}

class SubtractionRemovesTheFrame : public ::testing::TestWithParam<Submode>
{
};

TEST_P(SubtractionRemovesTheFrame, LeavingTheNoiseBehind)
{
    const Submode submode = GetParam();
    const SubmodeProfile& p = profile(submode);
    auto decoder = std::make_unique<SubmodeDecoder>(submode);
    const double start = 0.75;

    skyloom::test::SignalBlock noise_only, with_frame;
    noise_only.add_noise(200, 9);
    with_frame.add_noise(200, 9);
    with_frame.add_frame({kText, 1, submode, 1234.5, start, 1500});

    ASSERT_TRUE(decoder->load_window(noise_only.samples(), 0, p.max_samples));
    const double noise_energy = energy(SubmodeDecoderTestAccess::samples(*decoder));
    ASSERT_TRUE(decoder->load_window(with_frame.samples(), 0, p.max_samples));
    const double frame_energy = energy(SubmodeDecoderTestAccess::samples(*decoder)) - noise_energy;
    ASSERT_GT(frame_energy, 5 * noise_energy);

    FrameSubtraction subtraction(p);
    subtraction.subtract(SubmodeDecoderTestAccess::samples(*decoder), tones_of(submode), 1234.5f,
                         float(start));
    EXPECT_LT(energy(SubmodeDecoderTestAccess::samples(*decoder)) - noise_energy,
              0.05 * frame_energy);
}

INSTANTIATE_TEST_SUITE_P(AllSubmodes, SubtractionRemovesTheFrame,
                         ::testing::Values(Submode::Normal, Submode::Fast, Submode::Turbo,
                                           Submode::Slow, Submode::Ultra),
                         [](const auto& info) { return std::string(profile(info.param).name); });

TEST_F(UltraSubtraction, AcceptWithoutSubtractStillEncodesAndReports)
{
    const CandidateWork work;
    const MessageBits message = channel_signal::frame_message(kText, 1);

    std::vector<int> kinds;
    const DecodeEventHandler record = [&](const DecodeEvent& e) {
        kinds.push_back(int(e.index()));
    };
    float snr = 0;
    const DecodedFrame frame =
        decoder->accept_frame(true, 1000, 0.1f, 3.0f, record, message, false, work, snr);
    EXPECT_EQ(frame.type, 1);
    EXPECT_EQ(frame.text, kText);
    EXPECT_EQ(SubmodeDecoderTestAccess::samples(*decoder), before);
    EXPECT_EQ(kinds, std::vector<int>{2}); // the decoded-signal SyncState only

    decoder->accept_frame(false, 1000, 0.1f, 3.0f, record, message, true, work, snr);
    EXPECT_NE(SubmodeDecoderTestAccess::samples(*decoder), before);
    EXPECT_EQ(kinds.size(), 1u);
}

TEST(FrameSnr, IsTheSentTonesOverTheNoiseInTheReferenceBandwidth)
{
    // Noise of 1 in each symbol bin, and a signal 100 times that in the sent
    // tones' bins: 20 dB in a 31.25 Hz symbol bin is 1 dB in 2500 Hz.
    const SubmodeProfile& p = profile(Submode::Ultra);
    FrameSnr snr(p);
    const Tones tones = tones_of(Submode::Ultra);
    EXPECT_NEAR(snr.measure(ultra_baseband(tones, 0, 100, 1), tones, 0, 1 / p.symbol_bin_noise),
                20 + 10 * std::log10(31.25 / 2500), 1.0);
}

// A strong frame whose frequency synchronisation left off by a tenth of a tone
// spreads into every tone bin, far more than the noise there (about 2.7 times
// at 30 dB in a symbol bin), and read about 5 dB low. With the baseline lifted
// by neighbouring frames, the frame's own bins are the noise reference, and
// the SNR is still that of the noise alone (within the noise measurement's
// scatter).
TEST(FrameSnr, StrongFrameOffInFrequencyMeasuresTheNoiseNotItsOwnSpread)
{
    const double per_bin_snr_db = 30;
    const SubmodeProfile& p = profile(Submode::Ultra);
    FrameSnr snr(p);
    const Tones tones = tones_of(Submode::Ultra);
    EXPECT_NEAR(snr.measure(ultra_baseband(tones, 0.1, std::pow(10, per_bin_snr_db / 10), 1), tones,
                            0, 30 / p.symbol_bin_noise),
                per_bin_snr_db + 10 * std::log10(31.25 / 2500), 1.0);
}

TEST(FrameSnr, IsFlooredAtMinusSixty)
{
    const SubmodeProfile& p = profile(Submode::Ultra);
    FrameSnr snr(p);
    const std::vector<cfloat> silence(p.baseband_size);
    EXPECT_EQ(snr.measure(silence, tones_of(Submode::Ultra), 0, 1), -60.0f);
}

} // namespace
