// The program's log lines: the drift-corrected time stamp, the trace file, and
// the end of the program on a fatal message.

#include "app/LogMessageHandling.h"
#include "app/TraceFile.h"

#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace {

// The handler that Qt had before the program's: collects what reaches it.
QStringList received;

void collect(QtMsgType, QMessageLogContext const&, QString const& message)
{
    received << message;
}

struct Logging : ::testing::Test
{
    QtMessageHandler const before = qInstallMessageHandler(collect);
    PinnedClock clock{QDateTime{QDate{2024, 3, 5}, QTime{14, 22, 1, 123}, Qt::UTC}};

    Logging() { received.clear(); }
    ~Logging() override { qInstallMessageHandler(before); }
};

QStringList linesOf(QString const& path)
{
    QFile file{path};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString{file.readAll()}.split('\n', Qt::SkipEmptyParts);
}

// Stands in for the user in a process that is about to end: says which box it
// was shown on standard error, where the death test can see it.
class ReportingPresenter final : public DialogPresenter
{
public:
    ReportingPresenter() { install(this); }
    ~ReportingPresenter() override { install(nullptr); }

    int run(QDialog& dialog) override
    {
        if (auto const* const box = qobject_cast<QMessageBox*>(&dialog)) {
            std::fprintf(stderr, "box: %s: %s\n", qPrintable(box->text()),
                         qPrintable(box->informativeText()));
            std::fflush(stderr);
        }
        return -1;
    }
};

} // namespace

TEST_F(Logging, LinesCarryTheDriftCorrectedTime)
{
    DriftingDateTimeSingleton::getSingleton()->setDrift(1500);
    {
        LogMessageHandling handling;
        qWarning("rig online");
        std::thread{[] { qInfo("from another thread"); }}.join();
    }
    qWarning("after the end");
    EXPECT_EQ(received,
              (QStringList{"24-03-05T14:22:02.623Z: rig online",
                           "24-03-05T14:22:02.623Z: from another thread", "after the end"}));
}

TEST_F(Logging, TraceFileTakesEveryLineWithThePlainTime)
{
    DriftingDateTimeSingleton::getSingleton()->setDrift(1500);
    QTemporaryDir dir;
    auto const path = dir.filePath("trace.txt");
    LogMessageHandling handling;
    int line = 0;
    {
        TraceFile trace{path};
        received.clear();
        line = __LINE__ + 1;
        qWarning("  decoder started \n");
        std::thread{[] { qDebug("from the audio thread"); }}.join();
        qCritical("critical");
        qInfo("information");
    }
    qWarning("console again");

    auto const lines = linesOf(path);
    ASSERT_EQ(lines.size(), 4);
    auto const file = QString{__FILE__};
    EXPECT_EQ(
        lines[0],
        QString{"2024-03-05T14:22:01.123Z(%1:%2)Warning: decoder started"}.arg(file).arg(line));
    QRegularExpression const format{R"(^2024-03-05T14:22:01\.123Z\(.*:\d+\)(\w+): (.*)$)"};
    auto const second = format.match(lines[1]);
    EXPECT_EQ(second.captured(1), "Debug");
    EXPECT_EQ(second.captured(2), "from the audio thread");
    EXPECT_EQ(format.match(lines[2]).captured(1), "Critical");
    EXPECT_EQ(format.match(lines[3]).captured(1), "Critical"); // information is written so
    // Only the file had them; afterwards the console has lines again.
    EXPECT_EQ(received, QStringList{"24-03-05T14:22:02.623Z: console again"});
}

TEST_F(Logging, TraceFileThatCannotBeOpenedIsIgnored)
{
    QTemporaryDir dir;
    LogMessageHandling handling;
    {
        TraceFile trace{dir.path()}; // a directory
        qWarning("still here");
    }
    EXPECT_EQ(received, QStringList{"24-03-05T14:22:01.123Z: still here"});
}

// The process that dies is forked from this one at the statement (the process is
// single-threaded there): it leaves nothing behind, since a fatal message ends it
// without running destructors.
using LoggingDeathTest = Logging;

TEST_F(LoggingDeathTest, FatalMessageShowsTheBoxAndEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            LogMessageHandling handling;
            ReportingPresenter user;
            qFatal("broken");
        },
        ::testing::ExitedWithCode(255), "box: Fatal error: Fatal Qt Error\nError: Fatal Qt Error");
}

TEST_F(LoggingDeathTest, FatalMessageOfAnotherThreadEndsTheProgramWithoutABox)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            LogMessageHandling handling;
            ReportingPresenter user;
            std::thread{[] { qFatal("broken"); }}.join();
        },
        ::testing::ExitedWithCode(255),
        ::testing::AllOf(::testing::HasSubstr("Error: Fatal Qt Error"),
                         ::testing::Not(::testing::HasSubstr("box:"))));
}

TEST_F(LoggingDeathTest, FatalMessageIsTracedBeforeTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    auto const path = dir.filePath("trace.txt");
    EXPECT_EXIT(
        {
            LogMessageHandling handling;
            TraceFile trace{path};
            ReportingPresenter user;
            qFatal("broken");
        },
        ::testing::ExitedWithCode(255), "box: Fatal error: Fatal Qt Error");
    auto const lines = linesOf(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(")Fatal: broken")) << lines[0].toStdString();
}
