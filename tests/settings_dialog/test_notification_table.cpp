/*
 * These tests check NotificationTable, which fills a four-column QTableWidget with one row per
 * event key under a master checkbox and reads the rows back as NotificationSounds.
 * NotificationsPage builds the widgets under one parent, loads sounds for three keys, and records
 * in played each non-empty path returned while test_requested is handled. Column 1 holds each
 * row's enable checkbox and column 3 its Select, Test and Clear buttons; the helpers find these by
 * event key through event_keys order.
 */
#include "settings_dialog/NotificationTable.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct NotificationsPage
{
    QWidget dialog;
    // Both widgets are created with dialog as their parent, so the dialog widget deletes them.
    // dialog is declared first, so it exists when they are made.
    QCheckBox* on = new QCheckBox{&dialog};
    QTableWidget* table = new QTableWidget{0, 4, &dialog};
    NotificationTable rows{on, table, &dialog};
    QStringList played;

    NotificationsPage()
    {
        on->setChecked(true);
        // "other" is not an event key and gets no row. Events left out, such as hb, read back as
        // off with no path.
        rows.load({{"cq", {true, "/sounds/cq.wav"}},
                   {"inbox", {false, "/sounds/inbox.wav"}},
                   {"other", {true, "/sounds/other.wav"}}});
        // What the main window does with a test request.
        QObject::connect(&rows, &NotificationTable::test_requested, &dialog,
                         [this](QString const& key) {
                             auto const path = rows.test_notification_path(key);
                             // An empty path means nothing would play, so it is not recorded.
                             if (!path.isEmpty())
                                 played << path;
                         });
    }

    QPushButton* button(QString const& key, int which)
    {
        // Rows follow event_keys order, so a key's index in that list is its row.
        auto const row = NotificationTable::event_keys().indexOf(key);
        // which picks the button: 0 is Select, 1 is Test and 2 is Clear, matching the caption
        // order checked below.
        return table->cellWidget(row, 3)->findChildren<QPushButton*>()[which];
    }
    QCheckBox* box(QString const& key)
    {
        auto const row = NotificationTable::event_keys().indexOf(key);
        return table->cellWidget(row, 1)->findChild<QCheckBox*>("enabledCheckbox");
    }
};

TEST(NotificationTable, BuildsOneRowPerEventAndReadsThemBack)
{
    NotificationsPage page;
    ASSERT_EQ(page.table->rowCount(), 7);
    EXPECT_EQ(NotificationTable::event_keys(),
              (QStringList{"cq", "hb", "ack", "directed", "inbox", "call_new", "call_old"}));
    EXPECT_EQ(page.table->item(0, 0)->text(), "CQ Message Received");
    EXPECT_EQ(page.table->item(6, 0)->text(), "Worked Callsign Heard");
    // Column 0 carries the event key in Qt::UserRole.
    EXPECT_EQ(page.table->item(6, 0)->data(Qt::UserRole), "call_old");
    QStringList captions;
    for (auto* const button : page.table->cellWidget(0, 3)->findChildren<QPushButton*>())
        captions << button->text();
    EXPECT_EQ(captions, (QStringList{"Select", "Test", "Clear"}));

    auto const sounds = page.rows.sounds();
    EXPECT_EQ(sounds.size(), 7);
    EXPECT_EQ(sounds["cq"], (NotificationSounds::Sound{true, "/sounds/cq.wav"}));
    EXPECT_EQ(sounds["inbox"], (NotificationSounds::Sound{false, "/sounds/inbox.wav"}));
    EXPECT_EQ(sounds["hb"], (NotificationSounds::Sound{false, ""}));

    // Unticking the master checkbox disables the whole table.
    page.on->setChecked(false);
    EXPECT_FALSE(page.table->isEnabled());
}

TEST(NotificationTable, AnAlertThatIsOffStaysSilentButItsTestButtonPlaysIt)
{
    NotificationsPage page;
    EXPECT_EQ(page.rows.test_notification_path("cq"), "/sounds/cq.wav");
    // The event is off: its alerts stay silent while the dialog is open ...
    EXPECT_EQ(page.rows.test_notification_path("inbox"), "");
    // ... but pressing its Test button plays its sound.
    emit page.button("inbox", 1)->pressed();
    EXPECT_EQ(page.played, QStringList{"/sounds/inbox.wav"});
    // Once the test press is handled, the off alert is silent again.
    EXPECT_EQ(page.rows.test_notification_path("inbox"), "");

    EXPECT_EQ(page.rows.test_notification_path("unknown"), "");
    // With the master switch off, every key returns an empty path. Test on cq then records
    // nothing, so played still holds only the inbox path.
    page.on->setChecked(false);
    for (auto const& key : NotificationTable::event_keys())
        EXPECT_EQ(page.rows.test_notification_path(key), "") << key.toStdString();
    emit page.button("cq", 1)->pressed();
    EXPECT_EQ(page.played.size(), 1);
}

TEST(NotificationTable, ClearEmptiesAndUnticksARowAndSelectTakesTheChosenFile)
{
    NotificationsPage page;
    // Clear unticks cq and empties its path, so the Test press that follows records nothing.
    emit page.button("cq", 2)->pressed();
    EXPECT_FALSE(page.box("cq")->isChecked());
    EXPECT_EQ(page.rows.sounds()["cq"], (NotificationSounds::Sound{false, ""}));
    emit page.button("cq", 1)->pressed();
    EXPECT_TRUE(page.played.isEmpty());

    QTemporaryDir dir;
    auto const wav = dir.filePath("beep.wav");
    QFile{wav}.open(QIODevice::WriteOnly);
    ScriptedPresenter presenter;
    // The answers are used in order: the first Select is cancelled and leaves hb empty, and the
    // second selects beep.wav and accepts.
    presenter.then([](QDialog&) { return int{QDialog::Rejected}; });
    presenter.then([&wav](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        files.selectFile(wav);
        static_cast<QDialog&>(files).accept();
        return files.result();
    });
    emit page.button("hb", 0)->pressed();
    EXPECT_EQ(page.rows.sounds()["hb"].path, "");
    emit page.button("hb", 0)->pressed();
    // Choosing a file sets the path but leaves the row unticked.
    EXPECT_EQ(page.rows.sounds()["hb"], (NotificationSounds::Sound{false, wav}));
    ASSERT_EQ(presenter.shown().size(), 2u);
    EXPECT_EQ(presenter.shown()[0].title, "Audio Notification");
    // The file dialog is given the page's dialog widget as its parent.
    EXPECT_EQ(presenter.shown()[0].parent, &page.dialog);
}

} // namespace
