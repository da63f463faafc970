// The waterfall redraws its whole history on every resize, palette, gain and
// zero change, and draws one line on every tick of its timer (up to 100 a
// second). These measure both at the largest plot the panel allows, 2048 x 800
// pixels, with a full history.

#include "waterfall/CPlotter.h"
#include "waterfall/Flatten.h"
#include "waterfall/Palette.h"
#include "waterfall/SpectrumIntake.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int plotWidth = 2048;
constexpr int waterfallRows = 800;

// Deterministic for a given seed. A sine term (10 to 30) whose frequency depends on seed % 7 is
// added to a hashed term from 0 to 9.6, giving values from 10 to about 39.6.
CPlotter::Line noiseLine(int seed)
{
    CPlotter::Line line;
    for (std::size_t x = 0; x < line.size(); ++x)
        line[x] = 20.f + 10.f * std::sin(0.013f * static_cast<float>(x * (seed % 7 + 1))) +
                  static_cast<float>((x * 2654435761u + static_cast<unsigned>(seed)) % 97) / 10.f;
    return line;
}

// A plotter of the largest size with its history full.
std::unique_ptr<CPlotter> fullPlotter(int percent2D)
{
    auto plot = std::make_unique<CPlotter>();
    plot->resize(plotWidth, waterfallRows);
    plot->resize();
    plot->setColors(WF::Palette{":/Palettes/Default.pal"}.interpolate());
    plot->setPercent2D(percent2D);
    // One distinct line per row, with no flags, so the history holds 800 different rows before any
    // measurement.
    for (int k = 0; k < waterfallRows; ++k)
        plot->drawData(noiseLine(k), {});
    return plot;
}

void ReplotFullHistory(benchmark::State& state)
{
    auto plot = fullPlotter(0);
    for (auto _ : state)
        plot->replot();
    // Items are pixels per redraw, so the reported rate reads as pixels per second.
    state.SetItemsProcessed(state.iterations() * plotWidth * waterfallRows);
}
BENCHMARK(ReplotFullHistory)->Unit(benchmark::kMillisecond);

// For comparison: the same pixels drawn one drawPoint call each.
void ReplotByDrawPoint(benchmark::State& state)
{
    auto const colours = WF::Palette{":/Palettes/Default.pal"}.interpolate();
    QPixmap layer{plotWidth, waterfallRows};
    std::vector<CPlotter::Line> history;
    for (int k = 0; k < waterfallRows; ++k)
        history.push_back(noiseLine(k));
    for (auto _ : state) {
        // The fill comes before the painter opens, because Qt refuses to fill a pixmap that is
        // being painted on. The painter closes at the end of each iteration.
        layer.fill(Qt::black);
        QPainter painter{&layer};
        for (int k = 0; k < waterfallRows; ++k)
            for (int x = 0; x < plotWidth; ++x) {
                // Maps a value to a palette index. For example 20 gives 73 and 39.6 gives 144, and
                // the result is clamped to 0..254.
                auto const index = std::clamp(static_cast<int>(history[k][x] * 3.651484f), 0, 254);
                painter.setPen(colours[index]);
                painter.drawPoint(x, k);
            }
    }
    state.SetItemsProcessed(state.iterations() * plotWidth * waterfallRows);
}
// Each iteration makes 2048 × 800 = 1,638,400 drawPoint calls, so the run is fixed at three
// iterations.
BENCHMARK(ReplotByDrawPoint)->Unit(benchmark::kMillisecond)->Iterations(3);

void DrawOneLine(benchmark::State& state)
{
    // The argument is the percentage passed to setPercent2D: 0 and 30.
    auto plot = fullPlotter(static_cast<int>(state.range(0)));
    plot->setFlatten(true);
    auto const line = noiseLine(3);
    for (auto _ : state)
        plot->drawData(line, WF::Sink::NewSpectrum | WF::Sink::LineComplete);
}
BENCHMARK(DrawOneLine)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

void FlattenOneLine(benchmark::State& state)
{
    Flatten flatten{true};
    auto const source = noiseLine(5);
    for (auto _ : state) {
        // flatten receives a writable pointer, so every iteration works on a fresh copy of the
        // same source.
        auto line = source;
        flatten(line.data(), line.size());
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(FlattenOneLine)->Unit(benchmark::kMicrosecond);

void IntakeOneSpectrum(benchmark::State& state)
{
    SpectrumIntake intake;
    auto spectrum = std::make_unique<SpectrumIntake::Spectrum>();
    // Fills the spectrum with repeating values from 1 to 13.
    for (std::size_t i = 0; i < spectrum->size(); ++i)
        (*spectrum)[i] = 1.f + static_cast<float>(i % 13);
    for (auto _ : state)
        intake.add(*spectrum, 0.732421875f, 1, 2, 500);
}
BENCHMARK(IntakeOneSpectrum)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Chooses the offscreen platform so the benchmarks run without a display, unless the caller
    // already set one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // CPlotter is a widget, so a QApplication must exist before any plotter is built.
    QApplication app{argc, argv};
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
