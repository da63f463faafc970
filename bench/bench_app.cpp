// The main window from construction to shown, on a fresh configuration in Qt's
// test locations, without sound card or rig. The program must be on screen
// well within two seconds of its start.

#include "app/UI_Constructor.h"
#include "settings/MultiSettings.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void MainWindowToShown(benchmark::State& state)
{
    QTemporaryDir temporary;
    for (auto _ : state) {
        auto settings = std::make_unique<MultiSettings>();
        auto window = std::make_unique<UI_Constructor>("Skyloom 1.0.1", QDir{temporary.path()},
                                                       false, settings.get());
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            state.SkipWithError("the window was not shown");
        state.PauseTiming();
        window->close();
        window.reset();
        settings.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(MainWindowToShown)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application{argc, argv};
    QApplication::setApplicationName("skyloom bench");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
