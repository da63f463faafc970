// main() for test executables that need a Qt application object.
//
// Tests run headless and must never touch the developer's own settings, so the
// application works in Qt's test locations under a private, temporary HOME.

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Leaks that are not ours, for builds with LeakSanitizer: Hamlib's registry of
// its back ends, filled once for the life of the process (what its NET rigctl
// back end keeps at every open after the first is left out where the rig is
// opened), and fontconfig's caches, freed only in the static teardown that
// programs using PulseAudio skip (see the end of main).
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:rig_register\nleak:libfontconfig.so\n";
}

// Present in builds with LeakSanitizer only.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {
bool pulse_audio_used = false;
}

void markPulseAudioUsed()
{
    pulse_audio_used = true;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir home;
    if (!home.isValid())
        return EXIT_FAILURE;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName("skyloom");
    int const result = RUN_ALL_TESTS();
    // Qt Multimedia's PulseAudio backend can abort the process while its
    // statics are torn down at exit (libpulse asserts as its main loop is
    // freed), after every result is in. A program that used PulseAudio ends
    // without that teardown, its leak check made first.
    if (pulse_audio_used) {
        if (__lsan_do_leak_check)
            __lsan_do_leak_check();
        home.remove();
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
