#include "decoder/candidate_sync.h"
#include "decoder/coherent_demodulator.h"
#include "decoder/fading_demodulator.h"
#include "tests/support/velox_signal.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <utility>

using namespace veloxcore;

namespace {

// With nothing in the window every correlation is 0: the coarse search keeps
// index 0 rather than the candidate's own, every symbol's tones tie and count
// as tone 0, and the metrics have no spread.
TEST(Demodulation, SilenceGivesIndexZeroTiesToToneZeroAndNoMetrics)
{
    for (Submode submode : {Submode::Normal, Submode::Ultra}) {
        auto sync = std::make_unique<CandidateSync>(profile(submode), submode_tables(submode));
        float freq = 1000, dt = 0.4f;
        CandidateWork work;
        ASSERT_TRUE(sync->demodulate(freq, dt, {}, work));
        EXPECT_EQ(work.start_index, 0);
        EXPECT_EQ(dt, 0.0f);
        // Tone 0 appears once in each of the three Costas blocks.
        EXPECT_EQ(work.hard_sync, 3);
        for (float v : work.metrics_max)
            ASSERT_EQ(v, 0.0f);
        for (float v : work.metrics_log)
            ASSERT_EQ(v, 0.0f);
    }
}

// A synchroniser over the spectrum of a window that holds one frame at `hz`,
// sent `delay_s` late.
std::unique_ptr<CandidateSync> sync_over_one_frame(Submode submode, double hz, double delay_s)
{
    const SubmodeProfile& p = profile(submode);
    skyloom::test::SignalBlock block;
    block.add_frame(
        {"0123456789AB", 1, submode, hz, skyloom::test::frame_start(submode, 0, delay_s), 2000});
    const std::vector<std::int16_t> samples = block.samples();
    auto sync = std::make_unique<CandidateSync>(p, submode_tables(submode));
    sync->load_spectrum({samples.begin(), samples.begin() + p.max_samples});
    return sync;
}

// Deep decoding's synchronisation looks half a search bin either side of a
// candidate, so that a Turbo or Ultra frame midway between two bins is met at
// its own frequency; plain decoding's stops 2.5 Hz from the candidate.
TEST(Demodulation, DeepSyncReachesAFrameHalfASearchBinAway)
{
    for (Submode submode : {Submode::Turbo, Submode::Ultra}) {
        SCOPED_TRACE(profile(submode).name);
        const SubmodeProfile& p = profile(submode);
        const double frame_hz = 1000 + 0.45 * p.bin_hz; // 1000 Hz is a search bin
        auto sync = sync_over_one_frame(submode, frame_hz, 0);
        for (bool deep : {false, true}) {
            float freq = 1000, dt = 0;
            CandidateWork work;
            ASSERT_TRUE(sync->demodulate(freq, dt, {false, deep}, work));
            if (deep)
                EXPECT_NEAR(freq, frame_hz, 0.3);
            else
                EXPECT_EQ(freq, 1002.5f);
        }
    }
}

// An Ultra frame sent 0.1 s late ends 0.2 s beyond the baseband span of plain
// decoding, which loses its last Costas symbols; deep decoding reads the whole
// window and keeps all 21.
TEST(Demodulation, DeepUltraSyncKeepsTheLastCostasBlockOfALateFrame)
{
    const Submode submode = Submode::Ultra;
    const SubmodeProfile& p = profile(submode);
    auto sync = sync_over_one_frame(submode, 1000, 0.1);
    for (bool deep : {false, true}) {
        float freq = 1000, dt = 0.1f;
        CandidateWork work;
        ASSERT_TRUE(sync->demodulate(freq, dt, {false, deep}, work));
        EXPECT_NEAR(dt, p.dt_offset_s + 0.1, 0.003);
        EXPECT_EQ(work.hard_sync, deep ? 21 : 15) << (deep ? "deep" : "plain");
    }
}

// Costas symbols that show their tone four times above the others, data
// symbols whose tones all look alike.
CandidateWork costas_only(Submode submode)
{
    CandidateWork work;
    for (int m = 0; m < kSymbolCount; ++m) {
        for (int t = 0; t < 8; ++t)
            work.symbol_bins[t][m] = 1;
        work.edge_below[m] = work.edge_above[m] = 1;
    }
    const auto& costas = submode_tables(submode).costas;
    for (int b = 0; b < 3; ++b)
        for (int j = 0; j < 7; ++j)
            work.symbol_bins[costas[b][j]][36 * b + j] = 2;
    return work;
}

// The fading demodulator of a submode, over an empty window's spectrum.
class Fading
{
public:
    explicit Fading(Submode submode)
        : sync_(profile(submode), submode_tables(submode)),
          fading_(profile(submode), submode_tables(submode), sync_)
    {
    }

    void demodulate(CandidateWork& work, bool deep = false)
    {
        fading_.demodulate(work, 1000, deep);
    }

    void channel_metrics(const CandidateWork& work, const Reliabilities& beliefs,
                         Reliabilities& out)
    {
        fading_.channel_metrics(work, beliefs, out);
    }

private:
    CandidateSync sync_;
    FadingDemodulator fading_;
};

TEST(FadingDemodulator, EqualScoresGiveZeroMetricsAndAFullSyncCount)
{
    Fading fading(Submode::Fast);
    CandidateWork work = costas_only(Submode::Fast);
    fading.demodulate(work);
    ASSERT_TRUE(work.fading_valid);
    EXPECT_EQ(work.fading_sync, 21);
    // Neighbours carry no more than the noise: no spread.
    EXPECT_EQ(work.neighbour_ratio, 0.0f);
    for (float v : work.metrics_fading)
        ASSERT_EQ(v, 0.0f);
    for (float v : work.tone_table)
        ASSERT_EQ(v, 0.0f);
}

TEST(FadingDemodulator, RunsOncePerCandidate)
{
    Fading fading(Submode::Turbo);
    CandidateWork work = costas_only(Submode::Turbo);
    work.symbol_bins[5][10] = 3; // a data symbol that favours tone 5
    fading.demodulate(work);
    const Reliabilities first = work.metrics_fading;
    EXPECT_GT(first[3 * 3], 0.0f); // data symbol 3 = symbol 10: tone 5 = bits 1 0 1
    EXPECT_LT(first[3 * 3 + 1], 0.0f);
    EXPECT_GT(first[3 * 3 + 2], 0.0f);

    work.symbol_bins[5][10] = 1;
    fading.demodulate(work);
    EXPECT_EQ(work.metrics_fading, first);
    EXPECT_EQ(work.fading_sync, 21);
}

TEST(FadingDemodulator, NoNoiseEstimateLeavesItInvalid)
{
    Fading fading(Submode::Ultra);
    CandidateWork work; // all bins zero
    fading.demodulate(work);
    EXPECT_TRUE(work.fading_done);
    EXPECT_FALSE(work.fading_valid);
    EXPECT_EQ(work.neighbour_ratio, 0.0f);
}

// Every data symbol sends tone 5 (bits 1 0 1) over unit noise, strongly in
// the first half of the frame and faintly in the second, a fade; data symbols
// 14 and 43 show the same tone power in both. Deep decoding's local metrics
// trust the one among strong symbols more than the one in the fade, where the
// whole frame's weights give both the same.
TEST(FadingDemodulator, LocalMetricsWeighASymbolByItsNeighbours)
{
    Fading fading(Submode::Normal);
    CandidateWork work = costas_only(Submode::Normal);
    for (int k = 0; k < 58; ++k)
        work.symbol_bins[5][protocol::data_symbol(k)] = k < 29 ? 3.0f : 1.2f;
    work.symbol_bins[5][protocol::data_symbol(14)] = 2;
    work.symbol_bins[5][protocol::data_symbol(43)] = 2;

    CandidateWork plain = work;
    fading.demodulate(plain);
    EXPECT_EQ(plain.metrics_local, Reliabilities{});
    fading.demodulate(work, true);
    ASSERT_TRUE(work.fading_valid);
    const int sent[3] = {1, 0, 1};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(work.metrics_fading[3 * 14 + b], work.metrics_fading[3 * 43 + b]);
        const float strong = work.metrics_local[3 * 14 + b], faded = work.metrics_local[3 * 43 + b];
        EXPECT_GT(std::abs(strong), 2 * std::abs(faded)) << b;
        for (float v : {strong, faded, work.metrics_local_pair[3 * 14 + b]})
            EXPECT_EQ(v > 0, sent[b] == 1) << b;
    }
}

// Every symbol's sent tone (the Costas tones, tone 5 in the data) carries a
// channel of amplitude 3 whose phase turns slowly, over bins of unit noise.
// In data symbol 14 tone 5 arrives weak but in the channel's phase, and tone 2
// strong but against it. Power alone favours tone 2 there; scored against the
// channel the neighbours show, with beliefs that favour tone 5 everywhere,
// tone 5 wins.
TEST(FadingDemodulator, ChannelMetricsScoreTonesAgainstTheNeighboursPhase)
{
    Fading fading(Submode::Normal);
    CandidateWork work = costas_only(Submode::Normal);
    const auto channel = [](int m) { return std::polar(3.0f, 0.2f * m); };
    const auto& costas = submode_tables(Submode::Normal).costas;
    for (int b = 0; b < 3; ++b)
        for (int j = 0; j < 7; ++j)
            work.symbol_bins[costas[b][j]][36 * b + j] = channel(36 * b + j);
    for (int k = 0; k < 58; ++k)
        work.symbol_bins[5][protocol::data_symbol(k)] = channel(protocol::data_symbol(k));
    const int m = protocol::data_symbol(14);
    work.symbol_bins[5][m] = 0.5f * channel(m);
    work.symbol_bins[2][m] = -1.2f * channel(m);

    fading.demodulate(work, true);
    ASSERT_TRUE(work.fading_valid);
    Reliabilities beliefs, metrics;
    for (int k = 0; k < 58; ++k) {
        beliefs[3 * k] = beliefs[3 * k + 2] = 4;
        beliefs[3 * k + 1] = -4;
    }
    fading.channel_metrics(work, beliefs, metrics);
    const int sent[3] = {1, 0, 1};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(work.metrics_local[3 * 14 + b] > 0, sent[b] == 0) << b;
        EXPECT_EQ(metrics[3 * 14 + b] > 0, sent[b] == 1) << b;
        EXPECT_EQ(metrics[3 * 15 + b] > 0, sent[b] == 1) << b;
    }
}

TEST(GroupMetrics, CoherentGroupsFavourTheSentTones)
{
    Fading fading(Submode::Fast);
    CandidateWork work;
    // Every data symbol sends tone 6 (bits 1 1 0) over a little of everything.
    for (int m = 0; m < kSymbolCount; ++m) {
        for (int t = 0; t < 8; ++t)
            work.symbol_bins[t][m] = 0.1f;
        work.symbol_bins[6][m] = 1;
    }
    for (int g : {2, 3}) {
        Reliabilities out{};
        group_metrics(work, g, 2.83f, out);
        for (int k = 0; k < 58; ++k) {
            EXPECT_GT(out[3 * k], 0.0f) << g << " " << k;
            EXPECT_GT(out[3 * k + 1], 0.0f) << g << " " << k;
            EXPECT_LT(out[3 * k + 2], 0.0f) << g << " " << k;
        }
    }
}

} // namespace

namespace {

// Symbol bins of a frame whose sent tones carry the phasor 2 exp(i (0.7 + omega
// m + theta t)) over unit noise, and whose other tones are empty.
CandidateWork coherent_frame(Submode submode, const std::array<int, 79>& tones, double omega,
                             double theta)
{
    CandidateWork work;
    for (int m = 0; m < kSymbolCount; ++m)
        work.symbol_bins[tones[m]][m] = std::polar(2.0f, float(0.7 + omega * m + theta * tones[m]));
    work.noise_base = 1 / profile(submode).symbol_bin_noise;
    work.scale_factor = 6;
    return work;
}

std::array<int, 79> frame_tones(Submode submode)
{
    std::array<int, 79> tones{};
    for (int m = 0; m < kSymbolCount; ++m)
        tones[m] = (5 * m + m / 3) % 8;
    const auto& costas = submode_tables(submode).costas;
    for (int b = 0; b < 3; ++b)
        for (int j = 0; j < 7; ++j)
            tones[36 * b + j] = costas[b][j];
    return tones;
}

int data_symbol(int k)
{
    return k < 29 ? 7 + k : 14 + k;
}

// The phase model is found from the Costas symbols whatever the frequency error
// left (omega, per symbol, also beyond what the distance of the blocks resolves
// alone) and the timing turn (theta, per tone): every bit comes out right.
TEST(CoherentMetrics, FindTheFramesPhaseAndReadEveryBit)
{
    const Submode submode = Submode::Normal;
    const CoherentDemodulator coherent(profile(submode), submode_tables(submode));
    const std::array<int, 79> tones = frame_tones(submode);
    for (auto [omega, theta] : {std::pair{0.0, 0.0}, {0.05, 0.3}, {-0.4, -0.6}, {1.2, 1.0}}) {
        SCOPED_TRACE(testing::Message() << "omega " << omega << " theta " << theta);
        CandidateWork work = coherent_frame(submode, tones, omega, theta);
        coherent.demodulate(work);
        for (int k = 0; k < 58; ++k)
            for (int b = 0; b < 3; ++b)
                ASSERT_EQ(work.metrics_coherent[3 * k + b] > 0,
                          ((tones[data_symbol(k)] >> (2 - b)) & 1) == 1)
                    << "bit " << 3 * k + b;
    }
}

// Costas symbols that turn one alias of the frequency error faster within each
// block (2 pi / 36 per symbol, which the blocks 36 symbols apart cannot see)
// add up better under that alias than under the frame's own error. Turbo and
// Ultra refine the next best models too and keep the one under which the data
// symbols are likeliest: the frame's own, and every bit comes out right.
TEST(CoherentMetrics, DataSymbolsSettleAnAliasThePilotsFavour)
{
    for (Submode submode : {Submode::Turbo, Submode::Ultra}) {
        SCOPED_TRACE(profile(submode).name);
        const CoherentDemodulator coherent(profile(submode), submode_tables(submode));
        const std::array<int, 79> tones = frame_tones(submode);
        CandidateWork work = coherent_frame(submode, tones, 0.3, 0.2);
        const float alias = float(2 * std::numbers::pi / 36);
        for (int b = 0; b < 3; ++b)
            for (int j = 0; j < 7; ++j)
                work.symbol_bins[tones[36 * b + j]][36 * b + j] *=
                    std::polar(1.0f, alias * float(j - 3));
        coherent.demodulate(work);
        for (int k = 0; k < 58; ++k)
            for (int b = 0; b < 3; ++b)
                ASSERT_EQ(work.metrics_coherent[3 * k + b] > 0,
                          ((tones[data_symbol(k)] >> (2 - b)) & 1) == 1)
                    << "bit " << 3 * k + b;
    }
}

// A tone as strong as the sent one but in the opposite phase is not taken for
// it, where power alone could not tell them apart.
TEST(CoherentMetrics, ToneOutOfPhaseCountsAgainst)
{
    const Submode submode = Submode::Fast;
    const CoherentDemodulator coherent(profile(submode), submode_tables(submode));
    const std::array<int, 79> tones = frame_tones(submode);
    CandidateWork work = coherent_frame(submode, tones, 0.1, 0.2);
    const int m = data_symbol(0);
    const int other = tones[m] ^ 7; // differs in all three bits
    work.symbol_bins[other][m] = -std::polar(2.0f, float(0.7 + 0.1 * m + 0.2 * other));
    coherent.demodulate(work);
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(work.metrics_coherent[b] > 0, ((tones[m] >> (2 - b)) & 1) == 1) << "bit " << b;
}

} // namespace

namespace {

// The log-likelihoods belief propagation works on are over the noise: the sent
// tone's phasor (2 on unit noise, 8 in log-likelihood) leads the empty tones
// by 8 / noise, and each bit carries log((e^(8 / noise) + 3) / 4).
TEST(CoherentMetrics, LogLikelihoodsScaleWithTheNoise)
{
    const Submode submode = Submode::Normal;
    const CoherentDemodulator coherent(profile(submode), submode_tables(submode));
    const std::array<int, 79> tones = frame_tones(submode);
    for (double noise : {1.0, 2.0, 8.0}) {
        SCOPED_TRACE(noise);
        CandidateWork work = coherent_frame(submode, tones, 0.1, 0.2);
        work.noise_base *= float(noise);
        coherent.demodulate(work);
        const double bit = std::log((std::exp(8 / noise) + 3) / 4);
        for (int k = 0; k < 58; ++k) {
            const int sent = tones[data_symbol(k)];
            for (int t = 0; t < 8; ++t)
                ASSERT_NEAR(work.coherent_tones[8 * k + t], t == sent ? 0.0 : -8 / noise, 0.05)
                    << k << " " << t;
            for (int b = 0; b < 3; ++b)
                ASSERT_NEAR(work.metrics_coherent_llr[3 * k + b],
                            ((sent >> (2 - b)) & 1) ? bit : -bit, 0.05)
                    << "bit " << 3 * k + b;
        }
    }
}

} // namespace
