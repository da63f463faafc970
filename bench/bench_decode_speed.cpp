// Decode time of whole windows on one thread: a Normal window with 0, 1, 20 and
// 50 signals, and one 60-s block carrying 20 signals of each of the five
// submodes in windows of their own. Counters: frames decoded and the process's
// peak resident memory so far.

#include "core/data_frames.h"
#include "decoder/legacy_decode.h"
#include "tests/support/velox_signal.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <random>
#include <string>
#include <vector>

using namespace veloxcore;
using skyloom::test::SignalBlock;

namespace {

constexpr double kSigma = 300;

// Window starts in the 60-s block, in the order Normal, Fast, Turbo, Slow,
// Ultra: Slow 0-30 s, Normal 25-40 s, Fast 40-50 s, Turbo 50-56 s, Ultra
// 56-60 s. The only overlap, Slow's last and Normal's first seconds, is kept
// apart in frequency (Slow's narrow signals sit between Normal's).
constexpr int kWindowStart[5] = {25 * 12000, 40 * 12000, 50 * 12000, 0, 56 * 12000};

double peak_memory_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// n signals of one submode at distinct frequencies spread over 300..4700 Hz (at
// least 88 Hz apart for 50 signals), SNR spread evenly from -15 to +5 dB.
void add_signals(SignalBlock& block, Submode submode, int n, int window_start, double freq_shift,
                 std::mt19937& random)
{
    const SubmodeProfile& p = profile(submode);
    std::uniform_real_distribution<double> dt(-0.5, 0.5);
    const double spacing = 4400.0 / std::max(n, 1);
    for (int i = 0; i < n; ++i) {
        const double snr = n == 1 ? -5.0 : -15.0 + 20.0 * i / (n - 1);
        int consumed = 0;
        const std::string text = protocol::varicode::pack_data_message(
            "SIGNAL " + std::to_string(i) + " " + p.name, &consumed);
        block.add_frame(
            {text, 0, submode, 300 + spacing * i + freq_shift,
             skyloom::test::frame_start(submode, window_start,
                                        submode == Submode::Ultra ? dt(random) / 5 : dt(random)),
             skyloom::test::tone_amplitude(snr, kSigma)});
    }
}

DecodeState state_of(const SignalBlock& block, int submodes)
{
    DecodeState state;
    state.samples = block.samples();
    state.audio_offset_hz = 1500;
    state.submodes = submodes;
    for (const SubmodeProfile& p : submode_profiles()) {
        const int index = Varicode::submodeIndex(p.submode);
        state.start[index] = submodes == 1 ? 0 : kWindowStart[index];
        state.count[index] = p.max_samples;
    }
    return state;
}

void run(benchmark::State& bench, const DecodeState& state)
{
    std::size_t decoded = legacy_decode(state, {}); // builds the decoder objects
    for (auto _ : bench)
        decoded = legacy_decode(state, {});
    bench.counters["decoded"] = double(decoded);
    bench.counters["peak_MB"] = peak_memory_mb();
}

void BM_NormalWindow(benchmark::State& bench)
{
    const int n = int(bench.range(0));
    std::mt19937 random(11);
    SignalBlock block;
    add_signals(block, Submode::Normal, n, 0, 7, random);
    block.add_noise(kSigma, 3);
    run(bench, state_of(block, 1));
}
BENCHMARK(BM_NormalWindow)->Arg(0)->Arg(1)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_AllSubmodes20Each(benchmark::State& bench)
{
    std::mt19937 random(13);
    SignalBlock block;
    for (const SubmodeProfile& p : submode_profiles())
        add_signals(block, p.submode, 20, kWindowStart[Varicode::submodeIndex(p.submode)],
                    p.submode == Submode::Slow ? 110 : 7, random);
    block.add_noise(kSigma, 5);
    run(bench, state_of(block, 31));
}
BENCHMARK(BM_AllSubmodes20Each)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
