// The demonstration mode, offscreen: under a rig name containing "dummy" the
// window fills itself with sample data half a second after it was built.

#include "app/UI_Constructor.h"

#include "engine/Inbox.h"
#include "settings/MultiSettings.h"
#include "tests/support/ScriptedPresenter.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowDemonstration : public ::testing::Test
{
protected:
    WindowDemonstration()
    {
        QCoreApplication::setApplicationName("skyloom - dummy");
        QDir{dataDir()}.removeRecursively();
        QFile::remove(settingsFile());
        QSettings settings{settingsFile(), QSettings::IniFormat};
        settings.setValue("Configuration/MyCall", "Q1TST");
        settings.setValue("Configuration/MyGrid", "FN42");
    }
    ~WindowDemonstration() override
    {
        if (window)
            window->close();
        window.reset();
        multi.reset();
        QFile::remove(settingsFile());
        QDir{dataDir()}.removeRecursively();
        QCoreApplication::setApplicationName(name);
    }

    static QString settingsFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + '/' +
               QCoreApplication::applicationName() + ".ini";
    }
    static QString dataDir()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    }

    QString const name = QCoreApplication::applicationName();
    ScriptedPresenter user;
    QTemporaryDir temporary;
    std::unique_ptr<MultiSettings> multi;
    std::unique_ptr<UI_Constructor> window;
};

TEST_F(WindowDemonstration, SampleDataFillsTheViewsAndTheInboxAndTheScratchInboxStaysEmpty)
{
    multi = std::make_unique<MultiSettings>();
    window = std::make_unique<UI_Constructor>("Skyloom 1.0.1", QDir{temporary.path()}, false,
                                              multi.get());
    auto* const pane = window->findChild<QTextEdit*>("textEditRX");
    waitUntil([pane] { return pane->toPlainText().contains("WORLD"); });

    auto const text = pane->toPlainText();
    EXPECT_TRUE(text.contains("Q9MMM: Q9AAA SNR -05"));
    // Twice in one second at 780 Hz, once two minutes later: shown twice.
    EXPECT_EQ(text.count("Q9AAA: Q9NNN ACK -12"), 2);

    Inbox scratch{QDir{dataDir()}.filePath("test.db3")};
    ASSERT_TRUE(scratch.open());
    EXPECT_EQ(scratch.count("test", "$", "%"), 0);
    Inbox inbox{QDir{dataDir()}.filePath("inbox.db3")};
    ASSERT_TRUE(inbox.open());
    EXPECT_EQ(inbox.countUnreadFrom("Q9HHH"), 1);

    // The group messages went through the command processing: both are held
    // for the group.
    waitUntil([&inbox] { return inbox.count("STORE", "$.params.TO", "@GROUP42") == 2; });
}

} // namespace
