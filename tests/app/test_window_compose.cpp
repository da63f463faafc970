// The main window's compose box: text put in by the program's buttons, menus
// and automatic messages, offscreen.

#include "app/UI_Constructor.h"

#include "settings/MultiSettings.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"
#include "widgets/TransmitTextEdit.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowCompose : public ::testing::Test
{
protected:
    WindowCompose()
    {
        QFile::remove(settingsFile());
        {
            QSettings settings{settingsFile(), QSettings::IniFormat};
            settings.setValue("Configuration/MyCall", "Q1TST");
            settings.setValue("Configuration/MyGrid", "FN42");
        }
        window = std::make_unique<UI_Constructor>("Skyloom 1.0.1", QDir{temporary.path()}, false,
                                                  multi.get());
        box = window->findChild<TransmitTextEdit*>("extFreeTextMsgEdit");
    }
    ~WindowCompose() override
    {
        window->close();
        window.reset();
        multi.reset();
        QFile::remove(settingsFile());
    }

    static QString settingsFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + '/' +
               QCoreApplication::applicationName() + ".ini";
    }

    void add(QString const& text, bool clear = false, bool selectFirstPlaceholder = false)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "addMessageText",
                                              Q_ARG(QString, text), Q_ARG(bool, clear),
                                              Q_ARG(bool, selectFirstPlaceholder)));
    }

    ScriptedPresenter user;
    PinnedClock clock{utcAt(12, 0, 15)};
    QTemporaryDir temporary;
    std::unique_ptr<MultiSettings> multi = std::make_unique<MultiSettings>();
    std::unique_ptr<UI_Constructor> window;
    TransmitTextEdit* box = nullptr;
};

TEST_F(WindowCompose, AddedTextIsSeparatedByOneBlankOnlyWhereNeeded)
{
    ASSERT_TRUE(box);
    struct Case
    {
        char const* before;
        char const* added;
        char const* after;
    };
    for (auto const& c : {Case{"", "CQ CQ CQ", "CQ CQ CQ"}, Case{"HELLO", "WORLD", "HELLO WORLD"},
                          Case{"HELLO ", "WORLD", "HELLO WORLD"}}) {
        box->setPlainText(c.before);
        box->moveCursor(QTextCursor::End);
        add(c.added);
        EXPECT_EQ(box->toPlainText(), c.after) << c.before;
    }
}

TEST_F(WindowCompose, ClearingAndSelectingTheFirstPlaceholder)
{
    ASSERT_TRUE(box);
    box->setPlainText("OLD TEXT");
    add("Q1AAA MSG [MESSAGE] [MORE]", true, true);
    EXPECT_EQ(box->toPlainText(), "Q1AAA MSG [MESSAGE] [MORE]");
    EXPECT_EQ(box->textCursor().selectedText(), "[MESSAGE]");
}

TEST_F(WindowCompose, PrependedTextLeavesTheCursorWhereItWas)
{
    ASSERT_TRUE(box);
    box->setPlainText("HELLO");
    box->moveCursor(QTextCursor::End);
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "prependMessageText",
                                          Q_ARG(QString, "Q1AAA>")));
    EXPECT_EQ(box->toPlainText(), "Q1AAA>HELLO");
    EXPECT_EQ(box->textCursor().position(), box->toPlainText().size());
}

} // namespace
