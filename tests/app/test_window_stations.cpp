// The activity tables' context menus in the main window, offscreen: what the
// call table's menu offers for a station added by hand, and what its station
// actions change.

#include "app/UI_Constructor.h"

#include "settings/MultiSettings.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"
#include "waterfall/WideGraph.h"

#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowStations : public ::testing::Test
{
protected:
    WindowStations()
    {
        QFile::remove(settingsFile());
        QSettings settings{settingsFile(), QSettings::IniFormat};
        settings.setValue("Configuration/MyCall", "Q1TST");
        settings.setValue("Configuration/MyGrid", "FN42");
        window = std::make_unique<UI_Constructor>("Skyloom 1.0.1", QDir{temporary.path()}, false,
                                                  multi.get());
        QCoreApplication::processEvents();
        calls = window->findChild<QTableWidget*>("tableWidgetCalls");
    }
    ~WindowStations() override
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

    ScriptedPresenter user;
    QTemporaryDir temporary;
    std::unique_ptr<MultiSettings> multi = std::make_unique<MultiSettings>();
    std::unique_ptr<UI_Constructor> window;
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

} // namespace
