// The activity tables' context menus in the main window, offscreen: what the
// call table's menu offers for a station added by hand or remembered from an
// earlier run, what its station actions change, and the times they take; and
// the selected station across the tables' redraws.

#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "engine/Inbox.h"
#include "logging/LogQSO.h"
#include "tests/support/QtPrinters.h"
#include "waterfall/WideGraph.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class WindowStations : public ::testing::Test, public WindowFixture
{
protected:
    WindowStations()
    {
        pinClock(utcAt(12, 0, 0));
        // Stations heard in an earlier run; 3 names no submode.
        seed({{"CallActivity/Q1BAD", QVariantMap{{"freq", 1600}, {"submode", 3}}},
              {"CallActivity/Q1FST", QVariantMap{{"freq", 1700}, {"submode", 1}}}});
        // An unread message whose sender the call table shows; 5 names no submode.
        dataDir().mkpath(".");
        Inbox inbox{dataDir().filePath("inbox.db3")};
        EXPECT_TRUE(inbox.open());
        inbox.append(Message{"UNREAD",
                             "",
                             {{"UTC", "2026-12-12 11:50:00"},
                              {"TO", "Q1TST"},
                              {"FROM", "Q1INB"},
                              {"OFFSET", 1800},
                              {"SUBMODE", 5},
                              {"CMD", " MSG "},
                              {"TEXT", "HELLO"}}});
        inbox.close();
        build();
        calls = window->findChild<QTableWidget*>("tableWidgetCalls");
    }

    // Types `text` into "Add New Station or Group...".
    void addByHand(QString const& text)
    {
        user.then([text](QDialog& dialog) {
            dynamic_cast<QInputDialog&>(dialog).setTextValue(text);
            return int{QDialog::Accepted};
        });
        for (auto* const action : calls->findChildren<QAction*>())
            if (action->text() == "Add New Station or Group...")
                action->trigger();
    }
    // Selects the call-table row of `callsign`.
    void select(QString const& callsign)
    {
        for (int row = 0; row < calls->rowCount(); ++row)
            if (calls->item(row, 0)->data(Qt::UserRole).toString() == callsign)
                calls->selectRow(row);
        ASSERT_EQ(window->callsignSelected(), callsign);
    }
    // The entries of the call table's menu, opened on the selected row.
    std::map<QString, bool> callMenu()
    {
        for (auto* const old : calls->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            delete old;
        auto const selected = calls->selectedItems();
        EXPECT_FALSE(selected.isEmpty());
        emit calls->customContextMenuRequested(calls->visualItemRect(selected.value(0)).center());
        auto const menus = calls->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(menus.size(), 1);
        std::map<QString, bool> entries;
        for (auto* const action : menus.value(0)->actions())
            if (!action->isSeparator())
                entries[action->text()] = action->isEnabled();
        return entries;
    }

    QTableWidget* calls = nullptr;
};

TEST_F(WindowStations, AStationAddedByHandOffersNoJumpToZeroHertz)
{
    addByHand("  q1hnd ");
    select("Q1HND");
    auto const entries = callMenu();
    for (auto const& [text, enabled] : entries)
        EXPECT_FALSE(text.startsWith("Jump to")) << text.toStdString();
    EXPECT_TRUE(entries.at("Log..."));
    EXPECT_TRUE(entries.at("Store Message..."));
    EXPECT_FALSE(entries.at("Show Message Inbox..."));
    EXPECT_TRUE(entries.at("Remove This Station"));
    EXPECT_TRUE(entries.at("Block This Station"));
    EXPECT_TRUE(entries.at("Directed to Q1HND..."));
    EXPECT_TRUE(entries.at("Relay via Q1HND..."));
    EXPECT_TRUE(entries.at("Saved Messages..."));
}

TEST_F(WindowStations, TheEveryoneGroupCanOnlyBeHidden)
{
    select("@ALLCALL");
    auto const entries = callMenu();
    EXPECT_FALSE(entries.at("Log..."));
    EXPECT_FALSE(entries.at("Store Message..."));
    EXPECT_FALSE(entries.at("Block This Station"));
    EXPECT_TRUE(entries.at("Remove This Group"));
    EXPECT_FALSE(entries.at("Relay via @ALLCALL..."));
}

TEST_F(WindowStations, TheComposeMenuOffersWhatTheBoxAndTheSelectionAllow)
{
    auto* const box = window->findChild<QTextEdit*>("extFreeTextMsgEdit");
    auto menuOf = [box] {
        for (auto* const old : box->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            delete old;
        emit box->customContextMenuRequested(QPoint{5, 5});
        std::map<QString, bool> entries;
        for (auto* const action :
             box->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).value(0)->actions())
            if (!action->isSeparator())
                entries[action->text()] = action->isEnabled();
        return entries;
    };
    auto entries = menuOf();
    EXPECT_FALSE(entries.at("Restore Previous Message"));
    EXPECT_FALSE(entries.at("Directed to ..."));
    EXPECT_FALSE(entries.at("Relay via..."));
    EXPECT_TRUE(entries.at("Clear All Lists"));

    addByHand("Q1HND");
    select("Q1HND");
    box->setPlainText("HELLO");
    entries = menuOf();
    EXPECT_TRUE(entries.at("Directed to Q1HND..."));
    EXPECT_TRUE(entries.at("Relay via..."));

    // Clear empties the box.
    for (auto* const action : box->findChildren<QAction*>())
        if (action->text() == "Clear")
            action->trigger();
    EXPECT_TRUE(box->toPlainText().isEmpty());
}

TEST_F(WindowStations, TypedCallsignsThatAreNoneAreRefused)
{
    addByHand("hello world");
    addByHand("@");
    ASSERT_EQ(user.shown().size(), 4u);
    EXPECT_EQ(user.shown()[1].text, "HELLO WORLD is not a valid callsign or group");
    EXPECT_EQ(user.shown()[3].text, "@ is not a valid group");
}

TEST_F(WindowStations, ADoubleClickOnARowWithoutAnOffsetLeavesTheOffset)
{
    auto* const band = window->findChild<QTableWidget*>("tableWidgetRXAll");
    auto* const waterfall = window->findChild<WideGraph*>();
    ASSERT_NE(waterfall, nullptr);
    auto const before = waterfall->freq();
    band->setRowCount(2);
    band->setColumnCount(std::max(band->columnCount(), 1));
    for (auto const& [row, text] : {std::pair{0, "0 Hz"}, std::pair{1, "1234 Hz"}}) {
        auto* const item = new QTableWidgetItem{text};
        item->setData(Qt::UserRole, text == QString{"0 Hz"} ? 0 : 1234);
        band->setItem(row, 0, item);
    }

    emit band->cellDoubleClicked(0, 0);
    EXPECT_EQ(waterfall->freq(), before);
    emit band->cellDoubleClicked(1, 0);
    EXPECT_EQ(waterfall->freq(), 1234);
}

// A submode number that names none, from the settings file or the inbox,
// leaves the station without a speed entry; a real one offers it.
TEST_F(WindowStations, AStoredSubmodeThatNamesNoneOffersNoSpeedEntry)
{
    struct Case
    {
        char const* call;
        char const* jump;
        bool speedEntry;
    } const cases[] = {
        {"Q1BAD", "Jump to 1600Hz", false},
        {"Q1INB", "Jump to 1800Hz", false},
        {"Q1FST", "Jump to 1700Hz", true},
    };
    // The inbox's senders join the call table when the inbox is shown.
    window->findChild<QAction*>("actionShow_Message_Inbox")->trigger();
    QCoreApplication::processEvents();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.call);
        select(c.call);
        auto const entries = callMenu();
        EXPECT_TRUE(entries.contains(c.jump));
        auto const speed = std::count_if(entries.cbegin(), entries.cend(), [](auto const& entry) {
            return entry.first.endsWith(" speed");
        });
        EXPECT_EQ(speed, c.speedEntry ? 1 : 0);
    }
}

// The time a station was first selected (the log dialog's contact start) and
// the time of a stored message are read from the drift-corrected clock.
TEST_F(WindowStations, SelectionAndStoredMessageTimesIncludeTheDrift)
{
    DriftingDateTimeSingleton::getSingleton()->setDriftInner(3'600'000);
    select("Q1FST");
    clock->set(utcAt(12, 2, 0));
    window->findChild<QPushButton*>("logQSOButton")->click();
    LogQSO* log = nullptr;
    for (auto* const widget : QApplication::topLevelWidgets())
        if (auto* const dialog = qobject_cast<LogQSO*>(widget))
            log = dialog;
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->findChild<QDateTimeEdit*>("start_date_time")->dateTime(), utcAt(13, 0, 0));
    EXPECT_EQ(log->findChild<QDateTimeEdit*>("end_date_time")->dateTime(), utcAt(13, 2, 0));
    log->reject();

    user.then([](QDialog& dialog) {
        dialog.findChild<QTextEdit*>()->setPlainText("SEE YOU");
        return int{QDialog::Accepted};
    });
    callMenu();
    for (auto* const action :
         calls->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).value(0)->actions())
        if (action->text() == "Store Message...")
            action->trigger();
    Inbox inbox{dataDir().filePath("inbox.db3")};
    ASSERT_TRUE(inbox.open());
    auto const stored = inbox.fetchForCall("Q1FST");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.value(0).second.params().value("UTC").toString(), "2026-12-12 13:02:00");
}

// The tables' redraws (here for another sort order) keep the selected station
// without a word: the heartbeats its selection paused stay paused.
TEST_F(WindowStations, ARedrawKeepsTheSelectionQuietly)
{
    // Heartbeats repeat every half hour.
    closeAndDestroy();
    seed("Common/HBInterval", 30);
    build();
    calls = window->findChild<QTableWidget*>("tableWidgetCalls");
    auto* const heartbeat = window->findChild<QPushButton*>("hbMacroButton");
    heartbeat->setChecked(true);
    ASSERT_TRUE(heartbeat->isChecked());
    select("Q1FST");
    ASSERT_FALSE(heartbeat->isChecked());
    QSignalSpy toggled{heartbeat, &QAbstractButton::toggled};

    emit window->findChild<QMenu*>("menuWindow")->aboutToShow();
    for (auto const* const order : {"Frequency offset", "Callsign"})
        for (auto* const action :
             window->findChild<QAction*>("actionSort_Call_Activity")->menu()->actions())
            if (action->text() == order)
                action->trigger();
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_FALSE(heartbeat->isChecked());
    EXPECT_EQ(window->callsignSelected(), "Q1FST");
}

} // namespace
