// The main window's compose box: text put in by the program's buttons, menus
// and automatic messages, offscreen.

#include "app/UI_Constructor.h"

#include "settings/MultiSettings.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"
#include "widgets/TransmitTextEdit.h"

#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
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
            settings.setValue("Configuration/TransmitDirected", false);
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

    // The Control menu's submenu behind an action, as it is about to show.
    QMenu* controlSubmenu(char const* actionName)
    {
        auto* const control = window->findChild<QMenu*>("menuControl");
        EXPECT_TRUE(QMetaObject::invokeMethod(control, "aboutToShow"));
        return window->findChild<QAction*>(actionName)->menu();
    }

    static QAction* entry(QMenu* menu, QString const& text)
    {
        for (auto* const action : menu->actions())
            if (action->text() == text)
                return action;
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }

    static QStringList checkedEntries(QMenu* menu)
    {
        QStringList checked;
        for (auto* const action : menu->actions())
            if (action->isChecked())
                checked << action->text();
        return checked;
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

TEST_F(WindowCompose, HeartbeatIntervalsFromTheMenuStartAndStopTheLoop)
{
    auto* const hb = window->findChild<QPushButton*>("hbMacroButton");
    auto* menu = controlSubmenu("actionHeartbeat");
    EXPECT_EQ(menu->actions().first()->text(), "On demand / do not repeat");
    entry(menu, "Repeat every 10 minutes")->trigger();
    EXPECT_TRUE(hb->isChecked());
    EXPECT_TRUE(hb->text().contains(" (")) << hb->text().toStdString();

    menu = controlSubmenu("actionHeartbeat");
    EXPECT_EQ(menu->actions().first()->text(), "Stop Heartbeat Timer");
    EXPECT_EQ(checkedEntries(menu), QStringList{"Repeat every 10 minutes"});

    // A custom interval comes from the dialog; a cancelled one changes nothing.
    entry(menu, "Repeat every N minutes (Custom Interval)")->trigger();
    menu = controlSubmenu("actionHeartbeat");
    EXPECT_EQ(checkedEntries(menu), QStringList{"Repeat every 10 minutes"});
    user.then([](QDialog& dialog) {
        dynamic_cast<QInputDialog&>(dialog).setIntValue(7);
        return int{QDialog::Accepted};
    });
    entry(menu, "Repeat every N minutes (Custom Interval)")->trigger();
    EXPECT_TRUE(hb->isChecked());
    menu = controlSubmenu("actionHeartbeat");
    EXPECT_EQ(checkedEntries(menu), QStringList{"Repeat every 7 minutes (Custom Interval)"});
    ASSERT_EQ(user.shown().size(), 2u);
    EXPECT_EQ(user.shown().back().title, "Repeat every N minutes");

    entry(menu, "On demand / do not repeat")->trigger();
    EXPECT_FALSE(hb->isChecked());
    EXPECT_FALSE(hb->text().contains(" (")) << hb->text().toStdString();
}

TEST_F(WindowCompose, SendCqNowStopsTheHeartbeatLoopAndAddsTheCqToTheBox)
{
    auto* const hb = window->findChild<QPushButton*>("hbMacroButton");
    entry(controlSubmenu("actionHeartbeat"), "Repeat every 10 minutes")->trigger();
    ASSERT_TRUE(hb->isChecked());

    box->setPlainText("HELLO");
    box->moveCursor(QTextCursor::End);
    entry(controlSubmenu("actionCQ"), "Send CQ Now")->trigger();
    EXPECT_FALSE(hb->isChecked());
    EXPECT_EQ(box->toPlainText(), "HELLO CQ CQ CQ FN42");
}

} // namespace
