// The main window's compose box: text put in by the program's buttons, menus
// and automatic messages, offscreen.

#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "codec/TesselChecker.h"
#include "engine/CallDetail.h"
#include "tests/support/QtPrinters.h"
#include "views/ComposeMenus.h"
#include "widgets/TransmitTextEdit.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class WindowCompose : public ::testing::Test, public WindowFixture
{
protected:
    // Pins the clock at 12:00:15 so call ages and heartbeat periods are fixed, and seeds the
    // settings the expectations rely on. MyInfo and the first macro hold <CALL>, which is empty
    // while no station is selected. A CallsignAging of 30 minutes decides which stations the relay
    // menu offers.
    WindowCompose()
    {
        pinClock(utcAt(12, 0, 15));
        seed({{"Configuration/TransmitDirected", false},
              {"Configuration/MyInfo", "RIG <MYGRID4> <CALL>"},
              {"Configuration/CallsignAging", 30},
              {"Configuration/Macros", QStringList{"<CALL> 73", "TNX <MYGRID4>"}}});
        build();
        // Every test works on this compose box, found by its object name.
        box = window->findChild<TransmitTextEdit*>("extFreeTextMsgEdit");
    }

    // Asserts that the driver accepted the text. clear empties the box first;
    // selectFirstPlaceholder selects the first bracketed placeholder, as the placeholder test
    // shows.
    void add(QString const& text, bool clear = false, bool selectFirstPlaceholder = false)
    {
        ASSERT_TRUE(drive().addMessageText(text, clear, selectFirstPlaceholder));
    }

    // The Control menu's submenu behind an action, as it is about to show.
    QMenu* controlSubmenu(char const* actionName)
    {
        auto* const control = window->findChild<QMenu*>("menuControl");
        // Firing aboutToShow by hand makes the window rebuild the submenu, so check marks and
        // first entries show the current heartbeat state. Callers fetch the submenu again after
        // each change instead of keeping an old pointer.
        EXPECT_TRUE(QMetaObject::invokeMethod(control, "aboutToShow"));
        return window->findChild<QAction*>(actionName)->menu();
    }

    static QAction* entry(QMenu* menu, QString const& text)
    {
        for (auto* const action : menu->actions())
            if (action->text() == text)
                return action;
        // Records a non-fatal failure that names the missing caption, then returns null.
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
    // A blank is put in only when the box is not empty and does not already end in one: "" stays
    // bare, "HELLO" gains one blank, "HELLO " gains none.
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
    ASSERT_TRUE(drive().prependMessageText("Q1AAA>"));
    EXPECT_EQ(box->toPlainText(), "Q1AAA>HELLO");
    // "Q1AAA>" adds 6 characters before "HELLO", so the cursor moves from 5 to 11, still at the
    // end.
    EXPECT_EQ(box->textCursor().position(), box->toPlainText().size());
}

TEST_F(WindowCompose, HeartbeatIntervalsFromTheMenuStartAndStopTheLoop)
{
    auto* const hb = window->findChild<QPushButton*>("hbMacroButton");
    auto* menu = controlSubmenu("actionHeartbeat");
    // While no loop runs, the first entry is the one-shot choice; once a loop runs, it becomes the
    // stop entry.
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
    // Two dialogs were shown: the cancelled custom interval and the accepted one of 7.
    ASSERT_EQ(user.shown().size(), 2u);
    EXPECT_EQ(user.shown().back().title, "Repeat every N minutes");

    entry(menu, "On demand / do not repeat")->trigger();
    EXPECT_FALSE(hb->isChecked());
    EXPECT_FALSE(hb->text().contains(" (")) << hb->text().toStdString();
}

// The loop keeps to the periods of the submode the window runs in, the
// restored one too when it equals the model's first (Normal, 15 s periods).
TEST_F(WindowCompose, TheHeartbeatLoopKeepsToTheSubmodesPeriods)
{
    auto* const hb = window->findChild<QPushButton*>("hbMacroButton");
    entry(controlSubmenu("actionHeartbeat"), "Repeat every 10 minutes")->trigger();
    // Ten minutes in the Normal submode shows 600 seconds.
    EXPECT_EQ(hb->text(), "HB (600)");
    entry(controlSubmenu("actionHeartbeat"), "On demand / do not repeat")->trigger();

    window->findChild<QAction*>("actionModeVELOXSlow")->trigger();
    entry(controlSubmenu("actionHeartbeat"), "Repeat every 10 minutes")->trigger();
    // The same ten minutes in the slow submode shows 615, not 600, so the interval follows that
    // submode's periods.
    EXPECT_EQ(hb->text(), "HB (615)");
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
    // The CQ is added after one blank and ends with the station's grid, which the seeded MyInfo
    // also uses.
    EXPECT_EQ(box->toPlainText(), "HELLO CQ CQ CQ FN42");
}

TEST_F(WindowCompose, MacroButtons)
{
    // Reply and SNR need a selected station; info and status go without.
    for (auto const macro : {&WindowDriver::replyMacro, &WindowDriver::snrMacro})
        ASSERT_TRUE((drive().*macro)());
    EXPECT_EQ(box->toPlainText(), "");
    ASSERT_TRUE(drive().infoMacro());
    // <CALL> has no value, so it leaves the trailing blank after FN42.
    EXPECT_EQ(box->toPlainText(), "INFO RIG FN42 ");
    box->clear();
    ASSERT_TRUE(drive().statusMacro());
    // Only the start is checked; the rest of the status text is not fixed by the test.
    EXPECT_TRUE(box->toPlainText().startsWith("STATUS IDLE 0M VERSION SKYLOOM"))
        << box->toPlainText().toStdString();
}

TEST_F(WindowCompose, SavedMessagesMenu)
{
    auto* const button = window->findChild<QPushButton*>("macrosMacroButton");
    ASSERT_TRUE(drive().savedMessagesMenu());
    auto* menu = button->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    menu->close();
    QStringList captions;
    for (auto* const action : menu->actions())
        if (!action->isSeparator())
            captions << action->text();
    EXPECT_EQ(captions, (QStringList{"<CALL> 73", "TNX FN42", "&Edit Saved Messages",
                                     "&Save Current Message"}));
    // Saving is offered only while the box holds text, and the box is empty here.
    EXPECT_FALSE(entry(menu, "&Save Current Message")->isEnabled());

    // Chosen, the message loses what no value stands for.
    entry(menu, "<CALL> 73")->trigger();
    EXPECT_EQ(box->toPlainText(), " 73");

    ASSERT_TRUE(drive().savedMessagesMenu());
    menu = button->findChild<QMenu*>();
    menu->close();
    auto* const save = entry(menu, "&Save Current Message");
    ASSERT_TRUE(save->isEnabled());
    save->trigger();
    ASSERT_TRUE(drive().savedMessagesMenu());
    menu = button->findChild<QMenu*>();
    menu->close();
    // The saved message is stored as the box showed it, placeholder already gone, so its caption
    // is " 73".
    EXPECT_TRUE(entry(menu, " 73"));
}

TEST_F(WindowCompose, RelayMenuOffersRecentStationsAndPrefixesTheText)
{
    auto const heard = [](char const* call, QDateTime const& when) {
        CallDetail record;
        record.call = call;
        record.utcTimestamp = when;
        return record;
    };
    auto const now = utcAt(12, 0, 15);
    // Q1AAA was heard 1 minute before the pinned time and Q2BBB 31 minutes before. Only Q1AAA
    // falls within the 30-minute aging, so the menu holds one entry.
    window->logCallActivity(heard("Q1AAA", now.addSecs(-60)), false);
    window->logCallActivity(heard("Q2BBB", now.addSecs(-31 * 60)), false);
    QMenu menu;
    window->findChild<ComposeMenus*>()->buildRelayMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().first()->text(), "Q1AAA");

    box->setPlainText("HELLO");
    box->moveCursor(QTextCursor::End);
    menu.actions().first()->trigger();
    EXPECT_EQ(box->toPlainText(), "Q1AAA>HELLO");
}

TEST_F(WindowCompose, EditMenuFollowsTheSelection)
{
    box->setPlainText("HELLO");
    QMenu menu;
    // The edit menu is built from the box alone, with no window. Its actions keep following the
    // box's selection after the menu is built.
    ComposeMenus::buildEditMenu(&menu, box);
    auto* const cut = entry(&menu, "Cu&t");
    auto* const copy = entry(&menu, "&Copy");
    EXPECT_FALSE(cut->isEnabled());
    EXPECT_FALSE(copy->isEnabled());
    box->selectAll();
    EXPECT_TRUE(cut->isEnabled());
    EXPECT_TRUE(copy->isEnabled());

    // A read-only box can still copy a selection but cannot cut one.
    box->setReadOnly(true);
    box->moveCursor(QTextCursor::End);
    box->selectAll();
    EXPECT_FALSE(cut->isEnabled());
    EXPECT_TRUE(copy->isEnabled());
}

TEST_F(WindowCompose, AMessageBeingSentKeepsOtherTextOutAndCanBeRestored)
{
    auto* const send = window->findChild<QPushButton*>("startTxButton");
    window->findChild<QPushButton*>("monitorTxButton")->setChecked(true);
    box->setPlainText("HELLO WORLD THIS IS A TEST");
    send->setChecked(true);
    // The box shows the text as it will be received, its first frame sent.
    auto const sent = box->sentText();
    // The text to be sent carries the station's callsign as a prefix, while the operator typed
    // only the message.
    ASSERT_TRUE(sent.startsWith("Q1TST: ")) << sent.toStdString();
    auto const shown = box->toPlainText();
    EXPECT_EQ(shown, "Q1TST: HELLO WORLD THIS IS A TEST");

    add("CQ CQ CQ", true);
    ASSERT_TRUE(drive().prependMessageText("Q1AAA>"));
    // While a message is being sent, neither added nor prepended text changes what the box shows.
    EXPECT_EQ(box->toPlainText(), shown);

    // Stopped: the box empties; the text sent so far comes back without its
    // trailing blank.
    send->setChecked(false);
    EXPECT_EQ(box->toPlainText(), "");
    ASSERT_TRUE(drive().restoreMessage());
    EXPECT_EQ(box->toPlainText(), sent.trimmed());
}

TEST_F(WindowCompose, AStuckKeyIsRefused)
{
    auto* const send = window->findChild<QPushButton*>("startTxButton");
    window->findChild<QPushButton*>("monitorTxButton")->setChecked(true);
    // The repeats are separated by blanks and are still refused as a stuck key.
    box->setPlainText("E E E E E E");
    // Scripts the OK for the refusal box, so sending does not block on it.
    user.press(QMessageBox::Ok);
    send->setChecked(true);
    ASSERT_FALSE(user.shown().empty());
    EXPECT_EQ(user.shown().back().text, "Message Not Sent");
    EXPECT_EQ(box->sentText(), "");
    EXPECT_FALSE(send->isChecked());
}

TEST_F(WindowCompose, SpellingSuggestionsReplaceTheMarkedWord)
{
    window->show();
    box->setPlainText("HELLO WROLD");
    // Marks misspelt words across the whole document, so the suggestions menu has a marked word to
    // work on.
    TesselChecker::checkRange(box->document(), 0, -1);
    auto cursor = box->textCursor();
    // Position 8 lies inside "WROLD", which starts at 6. The menu is asked about the on-screen
    // point of that position.
    cursor.setPosition(8);
    auto const point = box->cursorRect(cursor).center();

    QMenu menu;
    window->findChild<ComposeMenus*>()->buildSuggestionsMenu(&menu, box, point);
    ASSERT_FALSE(menu.actions().isEmpty());
    auto* const suggestion = menu.actions().first();
    ASSERT_FALSE(suggestion->isSeparator());
    auto const word = suggestion->text();
    suggestion->trigger();
    // The suggestion replaces the whole marked word and leaves "HELLO " untouched.
    EXPECT_EQ(box->toPlainText(), "HELLO " + word);

    // A word of the dictionary is not marked and gets no suggestions.
    QMenu none;
    // First asked at the cursor, now at the end of the corrected text, then inside "HELLO" at
    // position 2. Neither point is on a marked word.
    window->findChild<ComposeMenus*>()->buildSuggestionsMenu(
        &none, box, box->cursorRect(box->textCursor()).center());
    cursor.setPosition(2);
    window->findChild<ComposeMenus*>()->buildSuggestionsMenu(&none, box,
                                                             box->cursorRect(cursor).center());
    EXPECT_TRUE(none.actions().isEmpty());
}

} // namespace
