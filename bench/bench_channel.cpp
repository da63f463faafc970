// Decode time per codeword of the frame code's two decoders, at a few noise levels.
//
// The argument is the noise standard deviation in hundredths, for antipodal symbols of
// amplitude 1 (Eb/N0 = 1 / sigma^2 at rate 1/2: 0.60 is 4.4 dB, 1.00 is 0 dB). Each benchmark
// cycles through a fixed, seeded set of received frames; the "decoded" counter is the share of them
// decoded to the codeword that was sent.

#include "core/osd.h"
#include "core/tone_encoder.h"

#include "channel_signal.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace veloxcore::decoder;

namespace {

// One transmitted codeword paired with the reliabilities the channel produced for it, so that a
// decoder's output can be checked against what was sent.
struct Reception
{
    Codeword sent;
    Reliabilities received;
};

// Builds the whole frame set before any timing starts, so that channel simulation and encoding
// stay out of the measurement.
std::vector<Reception> receptions(const benchmark::State& state)
{
    constexpr int kFrames = 64;
    // The channel is constructed from the constant 1234 and sigma = argument / 100, so argument 75
    // gives sigma 0.75 and every decoder sees the same frames at a given noise level.
    channel_signal::NoisyChannel channel(1234, static_cast<float>(state.range(0)) / 100.0f);
    std::vector<Reception> frames;
    for (int n = 0; n < kFrames; ++n) {
        const Codeword sent = channel_signal::encode(channel.random_frame());
        frames.push_back({sent, channel.transmit(sent)});
    }
    return frames;
}

// Shared by the decoder benchmarks: each iteration decodes one frame and counts it when the result
// equals the sent codeword exactly.
template <typename Decode> void run(benchmark::State& state, Decode decode)
{
    const std::vector<Reception> frames = receptions(state);
    std::size_t n = 0;
    std::int64_t decoded = 0;
    for (auto _ : state) {
        // The modulo cycles through the 64 frames, so the 65th iteration decodes frame 0 again;
        // the share of correct decodes converges only over whole cycles.
        const Reception& frame = frames[n++ % frames.size()];
        Codeword codeword;
        decode(frame.received, codeword);
        benchmark::DoNotOptimize(codeword);
        // The comparison adds 1 for an exact match and 0 otherwise.
        decoded += codeword == frame.sent;
    }
    // kAvgIterations divides the count by the number of iterations, so the counter reads as a
    // share: 48 matches in 64 iterations shows 0.75.
    state.counters["decoded"] =
        benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kAvgIterations);
}

void BM_BeliefPropagation(benchmark::State& state)
{
    run(state, [](const Reliabilities& received, Codeword& codeword) {
        MessageBits message;
        // Only the codeword is compared; the decoded message bits are discarded.
        belief_propagation(received, message, codeword, 60, EarlyStop::Stalled, nullptr);
    });
}

void BM_OrderedStatisticsPlain(benchmark::State& state)
{
    run(state, [](const Reliabilities& received, Codeword& codeword) {
        MessageBits message;
        float best;
        // Passes false and no second-best output, unlike the extended variant below, which passes
        // true and a pointer for the second value.
        ordered_statistics_decode(received, message, codeword, 2, &best, false, nullptr, nullptr);
    });
}

void BM_OrderedStatisticsExtended(benchmark::State& state)
{
    run(state, [](const Reliabilities& received, Codeword& codeword) {
        MessageBits message;
        float best;
        float second;
        ordered_statistics_decode(received, message, codeword, 2, &best, true, &second, nullptr);
    });
}

void BM_OrderedStatisticsRefined(benchmark::State& state)
{
    run(state, [](const Reliabilities& received, Codeword& codeword) {
        MessageBits message;
        Reliabilities refined;
        float best;
        float second;
        // The refined reliabilities are computed inside the timed region, so this variant's time
        // includes refine_reliabilities as well as the decode; the raw reliabilities are still
        // passed as the first argument.
        refine_reliabilities(received, 3, 0.6f, refined, nullptr);
        ordered_statistics_decode(received, message, codeword, 2, &best, true, &second, &refined);
    });
}

void BM_LegacyEncode(benchmark::State& state)
{
    // Independent of noise: it times tone generation for one fixed 12-character message with the
    // modified Costas array, so it is registered without noise levels.
    const auto& costas = veloxcore::protocol::costas(veloxcore::protocol::CostasType::MODIFIED);
    veloxcore::Tones tones;
    for (auto _ : state) {
        veloxcore::legacy_encode(3, costas, "0123456789AB", tones);
        benchmark::DoNotOptimize(tones);
    }
}

void noise_levels(benchmark::internal::Benchmark* bench)
{
    // These four arguments give sigma 0.60, 0.75, 0.90 and 1.05; ArgName labels each run in the
    // output, e.g. "sigma%:60".
    bench->ArgName("sigma%")->Arg(60)->Arg(75)->Arg(90)->Arg(105);
}

} // namespace

BENCHMARK(BM_BeliefPropagation)->Apply(noise_levels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderedStatisticsPlain)->Apply(noise_levels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderedStatisticsExtended)->Apply(noise_levels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderedStatisticsRefined)->Apply(noise_levels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegacyEncode)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
