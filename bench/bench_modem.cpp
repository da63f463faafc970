// The audio thread must keep up with 48,000 samples a second in each direction;
// these measure one second of audio through the detector and the modulator.

#include "base/DriftingDateTime.h"
#include "modem/DecodeData.h"
#include "modem/Detector.h"
#include "modem/Modulator.h"
#include "modem/VeloxEncode.h"
#include "modem/VeloxSubmode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

void DetectorOneSecond(benchmark::State& state)
{
    // A pinned clock keeps every write inside one minute of the buffer.
    DriftingDateTimeSingleton::setTimeSource([] { return qint64{1'765'512'000'000}; });
    std::vector<std::int16_t> audio(48000);
    for (std::size_t n = 0; n < audio.size(); ++n)
        audio[n] = std::int16_t(10000 * std::sin(2 * std::numbers::pi * 1500 * double(n) / 48000));
    Detector detector(RX_SAMPLE_RATE, RX_BUFFER_SECONDS);
    detector.initialize(QIODevice::WriteOnly, AudioDevice::Mono);
    for (auto _ : state) {
        if (dec_data.params.write_index > RX_SAMPLE_COUNT - 2 * RX_SAMPLE_RATE)
            detector.resetBufferPosition();
        detector.write(reinterpret_cast<const char*>(audio.data()), qint64(audio.size() * 2));
        benchmark::DoNotOptimize(dec_data.samples[dec_data.params.write_index - 1]);
    }
    state.SetItemsProcessed(state.iterations() * qint64(audio.size()));
    DriftingDateTimeSingleton::setTimeSource({});
}
BENCHMARK(DetectorOneSecond)->Unit(benchmark::kMillisecond);

void ModulatorOneSecond(benchmark::State& state)
{
    for (int i = 0; i < VELOX_SYMBOL_COUNT; ++i)
        itone[i] = i % 8;
    std::vector<std::int16_t> audio(48000);
    Modulator modulator;
    modulator.tune(true); // a carrier that never ends
    modulator.start(1500, Varicode::Normal, 0, driftedCurrentMSecsSinceEpoch(), nullptr,
                    AudioDevice::Mono);
    for (auto _ : state) {
        modulator.read(reinterpret_cast<char*>(audio.data()), qint64(audio.size() * 2));
        benchmark::DoNotOptimize(audio.data());
    }
    state.SetItemsProcessed(state.iterations() * qint64(audio.size()));
}
BENCHMARK(ModulatorOneSecond)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
