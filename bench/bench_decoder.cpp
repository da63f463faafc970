// Decoder speed: the FFT sizes it runs and whole decodes of synthesised blocks,
// on one thread.

#include "core/data_frames.h"
#include "decoder/legacy_decode.h"
#include "dsp/fft.h"
#include "tests/support/velox_signal.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace veloxcore;

namespace {

// Times an in-place forward complex transform of the argument's length on a constant input.
void BM_ComplexFft(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<fft::cfloat> data(n, fft::cfloat(1, 0));
    fft::forward(n, data.data(), data.data()); // plans outside the timing
    for (auto _ : state) {
        fft::forward(n, data.data(), data.data());
        benchmark::DoNotOptimize(data.data());
    }
}
// Symbol, baseband (3008 = 64 x 47) and subtraction sizes.
BENCHMARK(BM_ComplexFft)->Arg(32)->Arg(3008)->Arg(3200)->Arg(48000)->Arg(180000)->Arg(360000);

// A real transform of n samples yields n/2 + 1 complex bins, e.g. 3840 samples give 1921, which
// sizes the output buffer.
void BM_RealFft(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> in(n, 1.0f);
    std::vector<fft::cfloat> out(n / 2 + 1);
    // The first call runs untimed, like the complex benchmark's, so that any setup for this size
    // is not measured.
    fft::real_forward(n, in.data(), out.data());
    for (auto _ : state) {
        fft::real_forward(n, in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
// Sync spectra and whole-window sizes (360960 = 7680 x 47).
BENCHMARK(BM_RealFft)->Arg(3840)->Arg(7680)->Arg(192000)->Arg(360960);

// Synthesises one block with `signals` frames for each submode whose bit is set in `submodes`; the
// generator seeded with 7 makes every run build the same block.
DecodeState block_with(int signals, int submodes)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> snr(-12, 5), dt(-0.5, 1.0);
    skyloom::test::SignalBlock block;
    const double sigma = 300;
    for (const SubmodeProfile& p : submode_profiles()) {
        // Submodes whose bit is missing from the mask are skipped: mask 1 yields one submode's
        // frames (labelled Normal in the captures) and mask 31 yields frames for all five bits.
        if (!(submodes & Varicode::submodeBit(p.submode)))
            continue;
        // For 20 signals the spacing is 220 Hz, placing frames at 307, 527, … 4487 Hz; one signal
        // sits at 307 Hz.
        const double spacing = 4400.0 / signals;
        for (int i = 0; i < signals; ++i) {
            int consumed = 0;
            const std::string text = protocol::varicode::pack_data_message(
                "SIGNAL " + std::to_string(i) + " " + p.name, &consumed);
            // Each frame gets its own start offset between -0.5 and +1.0 s and an SNR between -12
            // and +5 dB, drawn in that order from the shared generator.
            block.add_frame({text, 3, p.submode, 300 + spacing * i + 7,
                             skyloom::test::frame_start(p.submode, 0, dt(random)),
                             skyloom::test::tone_amplitude(snr(random), sigma)});
        }
    }
    // The noise uses the same sigma as the amplitudes were derived from, so the drawn SNRs hold in
    // the block.
    block.add_noise(sigma, 1);
    DecodeState state;
    state.samples = block.samples();
    state.audio_offset_hz = 1500;
    state.submodes = submodes;
    // Only the sample counts are set; the window starts keep their defaults.
    for (const SubmodeProfile& p : submode_profiles())
        state.count[Varicode::submodeIndex(p.submode)] = p.max_samples;
    return state;
}

void BM_Decode(benchmark::State& state, int signals, int submodes)
{
    const DecodeState block = block_with(signals, submodes);
    // The returned count is taken from the last timed decode and reported as the "decoded"
    // counter.
    std::size_t decoded = legacy_decode(block, {}); // builds the decoder objects
    for (auto _ : state)
        decoded = legacy_decode(block, {});
    state.counters["decoded"] = double(decoded);
}

BENCHMARK_CAPTURE(BM_Decode, Normal_1_signal, 1, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, Normal_20_signals, 20, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, All_submodes_5_signals_each, 5, 31)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
