// The built program on a start that cannot go on: its settings file cannot be
// written, and the "Fatal error" box says so. A system shutdown's SIGTERM
// while the box is up dismisses it and ends the program as any end asked for
// from outside does, with status 0 and the lock released.

#include "tests/app/station/StationBench.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

using namespace station;

TEST(Station, EndsOnSigtermWhileTheFatalErrorBoxIsUp)
{
    OperatorHome home;
    // A directory where the settings file belongs.
    ASSERT_TRUE(QDir{}.mkpath(home.settingsFile()));
    Program station{home, "start.log"};
    // Qt's offscreen platform says this when it shows a window: here the box,
    // the only window of a start that failed.
    auto const boxShown = [&] {
        QFile log{home.path("start.log")};
        return log.open(QIODevice::ReadOnly) &&
               log.readAll().contains("This plugin does not support propagateSizeHints()");
    };
    waitUntil([&] { return !station.running() || boxShown(); });
    ASSERT_TRUE(station.running());

    station.terminate(SIGTERM);
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(home.lockFile()));
    QFile log{home.path("start.log")};
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Error: Cannot access"));
}
