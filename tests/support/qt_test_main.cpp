// main() for test executables that need a Qt application object.
//
// Tests run headless and must never touch the developer's own settings, so the
// application works in Qt's test locations under a private, temporary HOME.

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// Leaks that are not ours, for builds with LeakSanitizer: Hamlib 4.5's NET
// rigctl back end keeps two blocks from every opening after the first.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libhamlib.so\n";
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
    return RUN_ALL_TESTS();
}
