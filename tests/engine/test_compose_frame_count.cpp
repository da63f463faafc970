// The background frame count of the compose text: counts run on threads of
// their own and may finish in any order; the newest request's count wins.

#include "engine/ComposeFrameCount.h"

#include "codec/VaricodeLogging.h"

#include "tests/engine/StationConfiguration.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Holds the first counting thread that logs its frames until released, so a
// test can make an older count finish after a newer one.
class HoldFirstCount
{
public:
    HoldFirstCount()
    {
        self() = this;
        QLoggingCategory::setFilterRules("varicode.velox.debug=true");
        previous_ = qInstallMessageHandler(handle);
    }
    ~HoldFirstCount()
    {
        release();
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules({});
        self() = nullptr;
    }

    bool holding() const { return holding_; }
    void release() { gate_.release(); }

private:
    static HoldFirstCount*& self()
    {
        static HoldFirstCount* current = nullptr;
        return current;
    }
    static void handle(QtMsgType, QMessageLogContext const&, QString const& message)
    {
        auto* const hold = self();
        if (hold && message.startsWith("frames:") &&
            QThread::currentThread() != QCoreApplication::instance()->thread() &&
            !hold->taken_.exchange(true)) {
            hold->holding_ = true;
            hold->gate_.acquire();
        }
    }

    QtMessageHandler previous_ = nullptr;
    QSemaphore gate_;
    std::atomic<bool> taken_{false};
    std::atomic<bool> holding_{false};
};

TEST(ComposeFrameCount, CountsTheTextAndNotesChanges)
{
    StationConfiguration config;
    ComposeFrameCount count{config.context()};
    count.noteComposeText("HELLO");
    EXPECT_TRUE(count.composeTextChanged());
    count.noteComposeText("HELLO");
    EXPECT_FALSE(count.composeTextChanged());

    QString received;
    QObject::connect(&count, &ComposeFrameCount::counted,
                     [&](QString const& text, int) { received = text; });
    count.count("HELLO WORLD THIS IS A TEST", "", 0);
    waitUntil([&] { return !received.isEmpty(); });
    EXPECT_EQ(received, "W9XYZ: HELLO WORLD THIS IS A TEST");
    EXPECT_EQ(count.composeFrameCount(), 2);
    EXPECT_EQ(count.composeText(), "HELLO WORLD THIS IS A TEST");
    EXPECT_FALSE(count.composeTextChanged());
}

// Its lines are the main window's, and its debug lines appear only when logging
// rules ask for them.
TEST(ComposeFrameCount, LogsToTheMainWindowCategoryQuietlyUnlessAsked)
{
    StationConfiguration config;
    ComposeFrameCount count{config.context()};
    {
        LoggedMessages quiet{"mainwindow.velox"};
        count.count("HELLO", "", 0);
        EXPECT_TRUE(quiet.all.isEmpty()) << quiet.all.join('\n').toStdString();
    }
    LoggedMessages debug{"mainwindow.velox", true};
    count.count("HELLO", "", 0);
    EXPECT_EQ(debug.all, QStringList{"refreshing text display..."});
    waitUntil([&] { return count.findChildren<QThread*>().isEmpty(); });
}

TEST(ComposeFrameCount, AnOlderCountFinishingLastIsDropped)
{
    StationConfiguration config;
    HoldFirstCount hold;
    // The hold needs the codec's debug lines, which QT_LOGGING_RULES may
    // switch off for the whole run.
    if (!varicode_velox().isDebugEnabled())
        GTEST_SKIP() << "the codec's debug lines are switched off";
    ComposeFrameCount count{config.context()};
    QList<int> applied;
    QObject::connect(&count, &ComposeFrameCount::counted,
                     [&](QString const&, int frames) { applied << frames; });

    count.count("HELLO WORLD THIS IS A LONGER TEST OF THE FRAMES", "", 0);
    waitUntil([&] { return hold.holding(); });
    count.count("HELLO", "", 0);
    waitUntil([&] { return !applied.isEmpty(); });
    ASSERT_EQ(applied, QList<int>{1});

    hold.release();
    waitUntil([&] { return count.findChildren<QThread*>().isEmpty(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(applied, QList<int>{1});
    EXPECT_EQ(count.composeFrameCount(), 1);
    EXPECT_EQ(count.composeText(), "HELLO");
}

} // namespace
