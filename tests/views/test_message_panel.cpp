/*
 * Tests MessagePanel against a real inbox file in a temporary directory. The fixture writes each
 * record through its own Inbox on that file and builds the panel afterwards, so the panel's first
 * load sees those records. Records stored after that reach the table here only through addMessage
 * or refresh. Cells are read through the panel's column constants. The tests cover filtering by
 * callsign, adding one row in sorted place, the per-type row cap, marking read on selection,
 * deleting under a held write lock, which header sections sort, and the text of the reply signal.
 */
#include "views/MessagePanel.h"

#include "base/Radio.h"
#include "engine/Inbox.h"
#include "engine/Message.h"
#include "tests/engine/RawDatabase.h"
#include "tests/support/QtPrinters.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class MessagePanelTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath("inbox.db3"); }

    // Returns the id that append gives the new record. PATH falls back to the sender when left
    // empty, so a direct message shows just its sender. DIAL is fixed at 7078000, which the
    // Frequency column is checked against.
    int store(QString const& type, QString const& from, QString const& to, QString const& utc,
              QString const& text, QString const& path = {})
    {
        Inbox inbox{this->path()};
        inbox.open();
        return inbox.append(Message{type,
                                    {},
                                    {{"FROM", from},
                                     {"TO", to},
                                     {"UTC", utc},
                                     {"TEXT", text},
                                     {"PATH", path.isEmpty() ? from : path},
                                     {"DIAL", 7078000}}});
    }

    // Opens a fresh Inbox each time, so it reads what is on disk rather than what the panel holds.
    // After a delete the tests expect an empty string here for an id that has no record.
    QString typeOf(int id)
    {
        Inbox inbox{path()};
        inbox.open();
        return inbox.value(id).type();
    }

    QTableWidget* table() const { return panel->findChild<QTableWidget*>("messageTableWidget"); }
    QString cell(int row, int column) const { return table()->item(row, column)->text(); }
    // Linear scan of the Id column text; -1 means the record is not shown, which the tests use to
    // assert that a row is absent.
    int rowOf(int id) const
    {
        for (int row = 0; row < table()->rowCount(); ++row)
            if (cell(row, MessagePanel::Id) == QString::number(id))
                return row;
        return -1;
    }
    // Must run after the stores that the first load should see. Assigning a new panel destroys any
    // earlier one.
    void show()
    {
        panel = std::make_unique<MessagePanel>(path());
        panel->show();
    }

    // Declared before panel, so members are destroyed in reverse order: the panel goes first, and
    // the directory then removes the inbox file.
    QTemporaryDir dir;
    std::unique_ptr<MessagePanel> panel;
};

TEST_F(MessagePanelTest, ListsTheConversationWithOneCallsignOrEveryone)
{
    // Of the four stored records, the DELIVERED one is expected to be left out of every view, so
    // the unfiltered table holds three rows.
    auto const held = store("STORE", "Q9ZZZ", "Q1AAA", "2026-12-12 10:00:00", "HELD FOR YOU");
    auto const unread =
        store("UNREAD", "Q1AAA", "Q9ZZZ", "2026-12-12 11:00:00", "FROM YOU", "Q2RLY>Q1RLY>Q1AAA");
    store("UNREAD", "Q2BBB", "Q9ZZZ", "2026-12-12 12:00:00", "SOMEONE ELSE");
    auto const delivered =
        store("DELIVERED", "Q9ZZZ", "Q1AAA", "2026-12-12 09:00:00", "ALREADY FETCHED");
    show();

    EXPECT_EQ(table()->rowCount(), 3);
    EXPECT_EQ(rowOf(delivered), -1);
    // Newest first.
    EXPECT_EQ(cell(0, MessagePanel::From), "Q2BBB");

    // The "%" call gives the title "All".
    panel->setCall("%");
    EXPECT_EQ(panel->windowTitle(), "Messages: All");

    // With Q1AAA, the expected rows are the message from Q1AAA and the one held for it; the Q2BBB
    // message drops out.
    panel->setCall("Q1AAA");
    EXPECT_EQ(panel->windowTitle(), "Messages: Q1AAA");
    ASSERT_EQ(table()->rowCount(), 2);
    auto const row = rowOf(unread);
    ASSERT_EQ(row, 0);
    // Only the UNREAD row carries the flag mark; the STORE row checked at the end has an empty
    // flag.
    EXPECT_EQ(cell(row, MessagePanel::Flag), "⚑");
    EXPECT_EQ(cell(row, MessagePanel::Date), "Sat Dec 12 11:00:00 2026");
    EXPECT_EQ(cell(row, MessagePanel::Frequency),
              Radio::pretty_frequency_MHz_string(Radio::Frequency{7078000}) + " MHz");
    // The PATH "Q2RLY>Q1RLY>Q1AAA" is read from its end and joined with " via ", so the origin
    // comes first.
    EXPECT_EQ(cell(row, MessagePanel::From), "Q1AAA via Q1RLY via Q2RLY");
    EXPECT_EQ(cell(row, MessagePanel::To), "Q9ZZZ");
    EXPECT_EQ(cell(row, MessagePanel::Text), "FROM YOU");
    EXPECT_EQ(cell(rowOf(held), MessagePanel::Flag), "");
}

// A store adds its one row where the table's order puts it; the rows shown
// are kept as they are, not read again, and the counts are not redone.
TEST_F(MessagePanelTest, AStoredMessageOfTheConversationIsAddedInItsPlace)
{
    store("READ", "Q1AAA", "Q9ZZZ", "2026-12-12 09:00:00", "OLDEST");
    store("READ", "Q1AAA", "Q9ZZZ", "2026-12-12 11:00:00", "NEWEST");
    show();
    // The lower-case call still lists both rows, so the match ignores case.
    panel->setCall("q1aaa");
    ASSERT_EQ(table()->rowCount(), 2);
    auto* const shown = table()->item(0, MessagePanel::Text);
    // Created after the initial load, so it counts only what addMessage emits; the test expects no
    // emissions at all.
    QSignalSpy counts{panel.get(), &MessagePanel::countsUpdated};

    auto const between =
        store("STORE", "Q9ZZZ", "Q1AAA", "2026-12-12 10:00:00", "A MUCH LONGER CALLSIGN", "Q9ZZZ");
    auto const other = store("UNREAD", "Q2BBB", "Q9ZZZ", "2026-12-12 12:00:00", "NOT SHOWN");
    auto const delivered = store("DELIVERED", "Q9ZZZ", "Q1AAA", "2026-12-12 12:00:00", "FETCHED");
    auto const longFrom = store("UNREAD", "Q1AAA", "Q9ZZZ", "2026-12-12 08:00:00", "LONG PATH",
                                "Q7LONGRELAY>Q6LONGRELAY>Q1AAA");
    auto const fromWidth = table()->columnWidth(MessagePanel::From);
    // between is passed twice, other is not in the conversation and delivered has a hidden type.
    // Only two rows should be added: between at 10:00 lands between the 11:00 and 09:00 rows, and
    // longFrom at 08:00 goes last.
    for (int id : {between, other, delivered, longFrom, between})
        panel->addMessage(id);

    ASSERT_EQ(table()->rowCount(), 4);
    EXPECT_EQ(rowOf(between), 1);
    EXPECT_EQ(rowOf(longFrom), 3);
    EXPECT_EQ(cell(3, MessagePanel::Flag), "⚑");
    EXPECT_EQ(rowOf(other), -1);
    EXPECT_EQ(rowOf(delivered), -1);
    // Same item pointer as before the adds, so existing rows were kept rather than rebuilt.
    EXPECT_EQ(table()->item(0, MessagePanel::Text), shown);
    // The From column widens to fit the new "Q1AAA via Q6LONGRELAY via Q7LONGRELAY" text.
    EXPECT_GT(table()->columnWidth(MessagePanel::From), fromWidth);
    EXPECT_EQ(counts.count(), 0);

    // The same rows a reload shows.
    QStringList added;
    for (int row = 0; row < table()->rowCount(); ++row)
        for (int column = MessagePanel::Flag; column < MessagePanel::ColumnCount; ++column)
            added << cell(row, column);
    panel->refresh();
    QStringList reloaded;
    for (int row = 0; row < table()->rowCount(); ++row)
        for (int column = MessagePanel::Flag; column < MessagePanel::ColumnCount; ++column)
            reloaded << cell(row, column);
    EXPECT_EQ(added, reloaded);
}

// However many records are stored while the panel is open, it holds no more
// rows of a type than a reload lists.
TEST_F(MessagePanelTest, StoresAddNoRowsBeyondWhatAReloadLists)
{
    // Opening the Inbox first leaves the inbox_v1 table in place for the raw insert that follows.
    ASSERT_TRUE(Inbox{path()}.open());
    // The recursive CTE inserts conversationLimit - 1 UNREAD rows straight into the table, texts
    // T1, T2 and so on, without going through Inbox::append.
    ASSERT_TRUE(RawDatabase{path()}.exec(
        QString{"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO inbox_v1 (blob) SELECT json_object('type', 'UNREAD', 'value', '', "
                "'params', json_object('FROM', 'Q1AAA', 'TO', 'Q9ZZZ', 'UTC', "
                "'2026-12-12 10:00:00', 'TEXT', 'T' || i)) FROM n;"}
            .arg(Inbox::conversationLimit - 1)));
    show();
    ASSERT_EQ(table()->rowCount(), Inbox::conversationLimit - 1);

    // With a limit N, the N - 1 inserted rows plus last make N UNREAD rows. beyond would be the N
    // + 1st and is expected to be dropped. held is the only STORE record, so it adds a row even at
    // the cap, giving N + 1 rows.
    auto const last = store("UNREAD", "Q1AAA", "Q9ZZZ", "2026-12-12 11:00:00", "LAST");
    auto const beyond = store("UNREAD", "Q1AAA", "Q9ZZZ", "2026-12-12 11:00:00", "BEYOND");
    auto const held = store("STORE", "Q9ZZZ", "Q1AAA", "2026-12-12 11:00:00", "HELD");
    for (int id : {last, beyond, held})
        panel->addMessage(id);
    EXPECT_EQ(table()->rowCount(), Inbox::conversationLimit + 1);
    EXPECT_NE(rowOf(last), -1);
    EXPECT_EQ(rowOf(beyond), -1);
    EXPECT_NE(rowOf(held), -1);
    // The reload is expected to list the same N + 1 rows and to leave out beyond too.
    panel->refresh();
    EXPECT_EQ(table()->rowCount(), Inbox::conversationLimit + 1);
    EXPECT_EQ(rowOf(beyond), -1);
}

TEST_F(MessagePanelTest, SelectingAnUnreadMessageStoresItReadOnce)
{
    auto const id = store("UNREAD", "Q1AAA", "Q9ZZZ", "2026-12-12 11:00:00", "HELLO");
    show();
    QSignalSpy counts{panel.get(), &MessagePanel::countsUpdated};

    // One selection should show the text, clear the flag, store READ and emit countsUpdated once.
    table()->selectRow(0);
    EXPECT_EQ(panel->findChild<QTextEdit*>("messageTextEdit")->toPlainText(), "HELLO");
    EXPECT_EQ(cell(0, MessagePanel::Flag), "");
    EXPECT_EQ(typeOf(id), "READ");
    EXPECT_EQ(counts.count(), 1);

    // Selecting the already-read row again must neither write nor emit.
    table()->clearSelection();
    table()->selectRow(0);
    EXPECT_EQ(typeOf(id), "READ");
    EXPECT_EQ(counts.count(), 1);
}

TEST_F(MessagePanelTest, AMessageWhoseReadMarkCannotBeStoredStaysUnread)
{
    auto const id = store("UNREAD", "Q1AAA", "Q9ZZZ", "2026-12-12 11:00:00", "HELLO");
    show();
    QSignalSpy counts{panel.get(), &MessagePanel::countsUpdated};
    RawDatabase writer{path()};
    // The IMMEDIATE transaction on a second connection takes SQLite's write lock, so the panel's
    // attempt to store READ cannot succeed while it is held.
    ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE;")); // holds the file's write lock

    table()->selectRow(0);
    EXPECT_EQ(panel->findChild<QTextEdit*>("messageTextEdit")->toPlainText(), "HELLO");
    // The text still shows, but the flag stays and no counts are emitted when the write fails.
    EXPECT_EQ(cell(0, MessagePanel::Flag), "⚑");
    EXPECT_EQ(counts.count(), 0);

    writer.exec("ROLLBACK;");
    EXPECT_EQ(typeOf(id), "UNREAD");
}

TEST_F(MessagePanelTest, SelectingTwoRowsShowsNoTextAndMarksNothing)
{
    auto const first = store("UNREAD", "Q1AAA", "Q9ZZZ", "2026-12-12 11:00:00", "ONE");
    auto const second = store("UNREAD", "Q2BBB", "Q9ZZZ", "2026-12-12 12:00:00", "TWO");
    show();
    // With more than one row selected, no text is shown and neither record is marked read.
    table()->selectAll();
    EXPECT_EQ(panel->findChild<QTextEdit*>("messageTextEdit")->toPlainText(), "");
    EXPECT_EQ(typeOf(first), "UNREAD");
    EXPECT_EQ(typeOf(second), "UNREAD");
}

TEST_F(MessagePanelTest, DeletingRemovesTheRowsWhoseRecordsTheStoreDeleted)
{
    QList<int> ids;
    // i runs from 0 to 5, giving 10:00 to 15:00, so row 0 is the 15:00 record.
    for (int i = 0; i < 6; ++i)
        ids << store("READ", "Q1AAA", "Q9ZZZ", QString{"2026-12-12 1%1:00:00"}.arg(i), "TEXT");
    show();
    QSignalSpy counts{panel.get(), &MessagePanel::countsUpdated};
    // Select with Rows adds a whole row to the selection without clearing the rows already
    // selected.
    auto select = [this](int row) {
        table()->selectionModel()->select(table()->model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };

    // A locked file keeps both rows and both records.
    select(1);
    select(4);
    {
        RawDatabase writer{path()};
        ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE;"));
        // Delete is attempted while the write lock is held; afterwards all six rows are expected
        // to remain.
        panel->deleteSelectedMessages();
        writer.exec("ROLLBACK;");
    }
    EXPECT_EQ(table()->rowCount(), 6);

    // The ids are read before deleting, because the rows below shift up once rows go.
    auto const idAt1 = cell(1, MessagePanel::Id).toInt();
    auto const idAt4 = cell(4, MessagePanel::Id).toInt();
    panel->deleteSelectedMessages();
    EXPECT_EQ(table()->rowCount(), 4);
    EXPECT_EQ(rowOf(idAt1), -1);
    EXPECT_EQ(rowOf(idAt4), -1);
    EXPECT_EQ(typeOf(idAt1), "");
    EXPECT_EQ(typeOf(idAt4), "");
    // Across the locked attempt and the successful one, the test expects two countsUpdated
    // emissions.
    EXPECT_EQ(counts.count(), 2);

    table()->clearSelection();
    // An empty selection deletes nothing and emits nothing.
    panel->deleteSelectedMessages();
    EXPECT_EQ(counts.count(), 2);
}

TEST_F(MessagePanelTest, HeaderSortsEveryColumnButTheFlagAndTheText)
{
    store("READ", "Q1AAA", "Q9ZZZ", "2026-12-12 09:00:00", "B");
    // id 1 is at 09:00 with text B; ids 2 to 10 are at 10:00 to 18:00 with text A. A sort by Text
    // would move id 1 behind the nine A rows, so an unchanged order shows that the click was
    // ignored.
    for (int i = 0; i < 9; ++i)
        store("READ", "Q1AAA", "Q9ZZZ", QString{"2026-12-12 1%1:00:00"}.arg(i), "A");
    show(); // ids 1 to 10; id 1 is the oldest
    auto* const header = table()->horizontalHeader();
    // Clicks 5 pixels into the section so the press lands on that section and not on a neighbour's
    // edge.
    auto click = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint{header->sectionViewportPosition(section) + 5, 5});
    };
    auto ids = [&] {
        QStringList column;
        for (int row = 0; row < table()->rowCount(); ++row)
            column << cell(row, MessagePanel::Id);
        return column.join(',');
    };
    EXPECT_EQ(ids(), "10,9,8,7,6,5,4,3,2,1");

    click(MessagePanel::Flag);
    click(MessagePanel::Text);
    EXPECT_EQ(ids(), "10,9,8,7,6,5,4,3,2,1");
    // Clicks on Flag and Text leave the sort indicator on Date.
    EXPECT_EQ(header->sortIndicatorSection(), MessagePanel::Date);

    click(MessagePanel::Date);
    EXPECT_EQ(ids(), "1,2,3,4,5,6,7,8,9,10");
    click(MessagePanel::Date);
    EXPECT_EQ(ids(), "10,9,8,7,6,5,4,3,2,1");

    // Compared as strings, "10" sorts between "1" and "2".
    click(MessagePanel::Id); // as text
    EXPECT_EQ(ids(), "1,10,2,3,4,5,6,7,8,9");
}

TEST_F(MessagePanelTest, ReplyIsAddressedBackAlongThePath)
{
    store("UNREAD", "Q3ORG", "Q9ZZZ", "2026-12-12 11:00:00", "VIA RELAYS", "Q2RLY>Q1RLY>Q3ORG");
    // With an empty sender and an empty path, PATH stays empty.
    store("UNREAD", "", "Q9ZZZ", "2026-12-12 10:00:00", "NO PATH", "");
    show();
    QSignalSpy replies{panel.get(), &MessagePanel::replyMessage};
    auto* const reply = panel->findChild<QPushButton*>("replyPushButton");

    // Row 0 is the 11:00 message, the newest, so the first reply goes to the relayed one.
    table()->setCurrentCell(0, MessagePanel::Id);
    reply->click();
    table()->setCurrentCell(1, MessagePanel::Id);
    reply->click();

    ASSERT_EQ(replies.count(), 2);
    EXPECT_EQ(replies.at(0).at(0).toString(), "Q2RLY>Q1RLY>Q3ORG MSG [MESSAGE]");
    // The empty PATH leaves a leading space before " MSG [MESSAGE]".
    EXPECT_EQ(replies.at(1).at(0).toString(), " MSG [MESSAGE]");
}

} // namespace
