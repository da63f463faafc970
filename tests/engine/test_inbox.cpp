/*
 * Tests Inbox, a SQLite store that keeps each Message as compact JSON in inbox_v1, with expression
 * indexes on its type and its params TO and FROM. A second table, inbox_group_recip_v1, records
 * which station has received which group message. The generic queries take LIKE patterns, while
 * the callsign queries match a callsign or group name as itself. A message waits only if it has
 * non-blank text, and group messages count only within two days of the drift-corrected clock. Each
 * test uses a fresh temporary directory and a clock pinned at 2026-12-12 12:00:00 UTC.
 */
#include "engine/Inbox.h"
#include "tests/engine/RawDatabase.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A message from N0CALL to `to`, of type STORE unless told otherwise. An _ID of -1 lets append
// choose the id.
Message stored(QString const& to, QString const& text, QString const& utc = "2026-12-12 11:00:00",
               QString const& type = "STORE")
{
    return Message(type, "",
                   {{"_ID", -1}, {"TO", to}, {"FROM", "N0CALL"}, {"TEXT", text}, {"UTC", utc}});
}

// A message with text HI from `sender` to N0CALL, used for READ and UNREAD rows.
Message from(QString const& type, QString const& sender, QString const& utc)
{
    return Message(type, "",
                   {{"_ID", -1}, {"FROM", sender}, {"TO", "N0CALL"}, {"TEXT", "HI"}, {"UTC", utc}});
}

class InboxTest : public ::testing::Test
{
protected:
    QString path() const { return directory.filePath("inbox.db3"); }

    QTemporaryDir directory;
    // The pinned time is the "now" against which the two-day window for group messages is
    // measured.
    PinnedClock clock{utcAt(12, 0, 0)};
};

TEST_F(InboxTest, FreshOpenCreatesTheSchemaAndAReopenChangesNothing)
{
    Inbox inbox(path());
    ASSERT_TRUE(inbox.open());
    EXPECT_TRUE(inbox.isOpen());

    RawDatabase raw(path());
    EXPECT_EQ(
        raw.rows("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                 "ORDER BY name"),
        (QStringList{"index|idx_inbox_group_recip_v1__callsign", "index|idx_inbox_v1__params_from",
                     "index|idx_inbox_v1__params_to", "index|idx_inbox_v1__type",
                     "table|inbox_group_recip_v1", "table|inbox_v1"}));
    EXPECT_EQ(raw.value("SELECT sql FROM sqlite_master WHERE name = 'idx_inbox_v1__params_to'"),
              "CREATE INDEX idx_inbox_v1__params_to ON  inbox_v1(json_extract(blob, "
              "'$.params.TO'))");
    // Read on the test's own connection, which shows the setting as off there.
    EXPECT_EQ(raw.value("PRAGMA foreign_keys"), "0");
    ASSERT_EQ(inbox.append(stored("K1ABC", "HELLO")), 1);

    // The schema version is recorded so the reopens below can be shown to leave the schema
    // untouched.
    QString const version = raw.value("PRAGMA schema_version");
    {
        // A second connection on the same file sees the row the first one appended.
        Inbox second(path());
        EXPECT_TRUE(second.open());
        EXPECT_EQ(second.count("STORE", "$.params.TO", "%"), 1);
    }
    EXPECT_TRUE(inbox.open()); // again on an open store: stays usable
    inbox.close();
    EXPECT_FALSE(inbox.isOpen());
    EXPECT_TRUE(inbox.open());
    EXPECT_EQ(raw.value("PRAGMA schema_version"), version);
    EXPECT_EQ(raw.value("SELECT count(*) FROM inbox_v1"), "1");
}

TEST_F(InboxTest, RowsHoldCompactJsonAndIdsAreNeverReused)
{
    Inbox inbox(path());
    ASSERT_TRUE(inbox.open());
    Message const first = stored("K1ABC", "ONE");
    EXPECT_EQ(inbox.append(first), 1);
    EXPECT_EQ(inbox.append(stored("K1ABC", "TWO")), 2);

    RawDatabase raw(path());
    // The stored blob is byte for byte the message's own toJson output.
    EXPECT_EQ(raw.value("SELECT blob FROM inbox_v1 WHERE id = 1"),
              QString::fromUtf8(first.toJson()));

    EXPECT_TRUE(inbox.del(2));
    // After id 2 is deleted the next id is 3, so a freed id is not handed out again.
    EXPECT_EQ(inbox.append(stored("K1ABC", "THREE")), 3);
    // Deleting or setting a missing id reports success, and set does not create the row, as
    // group_concat shows.
    EXPECT_TRUE(inbox.del(99)); // no such row: still done
    EXPECT_TRUE(inbox.set(99, stored("K1ABC", "NONE")));
    EXPECT_EQ(raw.value("SELECT group_concat(id) FROM inbox_v1"), "1,3");

    Message changed = first;
    changed.setType("DELIVERED");
    EXPECT_TRUE(inbox.set(1, changed));
    EXPECT_EQ(inbox.value(1).type(), "DELIVERED");
    EXPECT_EQ(inbox.value(1).params().value("TEXT").toString(), "ONE");
    // A missing id yields a message whose type is empty.
    EXPECT_EQ(inbox.value(2).type(), "");                // gone
    EXPECT_EQ(inbox.countUnreadForCallsign("K1ABC"), 1); // DELIVERED is never counted
}

TEST_F(InboxTest, AStoreThatIsNotOpenFailsWithoutTouchingTheFile)
{
    Inbox inbox(path());
    EXPECT_FALSE(inbox.isOpen());
    EXPECT_EQ(inbox.error(), "");
    // Unopened: counts and ids come back as -1, lists come back empty and firstUnreadFrom gives id
    // 0. countUnreadForCallsign alone returns 0 rather than -1.
    EXPECT_EQ(inbox.count("STORE", "$.params.TO", "%"), -1);
    EXPECT_TRUE(inbox.values("STORE", "$.params.TO", "%", 0, 10).isEmpty());
    EXPECT_TRUE(inbox.fetchForCall("%").isEmpty());
    EXPECT_EQ(inbox.value(1).type(), "");
    EXPECT_EQ(inbox.append(stored("K1ABC", "HI")), -1);
    EXPECT_FALSE(inbox.set(1, stored("K1ABC", "HI")));
    EXPECT_FALSE(inbox.del(1));
    EXPECT_EQ(inbox.getLookaheadMessageIdForCallsign("K1ABC", 0), -1);
    EXPECT_EQ(inbox.countUnreadFrom("K1ABC"), -1);
    EXPECT_EQ(inbox.firstUnreadFrom("K1ABC").first, 0);
    EXPECT_TRUE(inbox.getGroupMessageCounts().isEmpty());
    EXPECT_FALSE(inbox.markGroupMsgDeliveredForCallsign(1, "K1ABC"));
    EXPECT_EQ(inbox.getNextGroupMessageIdForCallsign("@GROUP", "K1ABC"), -1);
    EXPECT_EQ(inbox.getLookaheadGroupMessageIdForCallsign("@GROUP", "K1ABC", 1), -1);
    EXPECT_EQ(inbox.countUnreadForCallsign("K1ABC"), 0);
    EXPECT_EQ(inbox.countGroupUnreadForCallsign("@GROUP", "K1ABC"), -1);
    EXPECT_FALSE(QFile::exists(path()));

    // A path in a missing directory cannot be opened.
    Inbox unreachable(directory.filePath("no/such/dir/inbox.db3"));
    EXPECT_FALSE(unreachable.open());
    EXPECT_FALSE(unreachable.isOpen());
}

TEST_F(InboxTest, PatternsMatchLettersInEitherCaseAndCallsignsMatchOnlyThemselves)
{
    Inbox inbox(path());
    ASSERT_TRUE(inbox.open());
    inbox.append(stored("k1abc", "LOWER CASE"));
    inbox.append(stored("@MYXGROUP", "OTHER GROUP"));
    inbox.append(stored("@MY_GROUP", "MY GROUP"));
    inbox.append(from("UNREAD", "K1ABC", "2026-12-12 10:00:00"));
    inbox.append(from("UNREAD", "K1XBC", "2026-12-12 10:00:00"));

    // The generic queries take LIKE patterns.
    EXPECT_EQ(inbox.count("STORE", "$.params.TO", "K1ABC"), 1);
    EXPECT_EQ(inbox.count("STORE", "$.params.TO", "@MY_GROUP"), 2);
    EXPECT_EQ(inbox.count("STORE", "$.params.TO", "@MY%"), 2);
    EXPECT_EQ(inbox.count("STORE", "$.params.TO", "%"), 3);
    EXPECT_EQ(inbox.values("UNREAD", "$.params.FROM", "K1_BC", 0, 10).size(), 2);
    // A path that is not a JSON path makes the query fail, which is reported as -1.
    EXPECT_EQ(inbox.count("STORE", "no path", "%"), -1);

    // Callsigns and group names are themselves.
    EXPECT_EQ(inbox.countUnreadForCallsign("K1ABC"), 1);
    EXPECT_EQ(inbox.getLookaheadMessageIdForCallsign("K1ABC", 0), 1);
    EXPECT_EQ(inbox.countUnreadForCallsign("@MY_GROUP"), 1);
    EXPECT_EQ(inbox.getLookaheadMessageIdForCallsign("@MY_GROUP", 0), 3);
    // W9XYZ has received nothing yet, so the @MY_GROUP message, id 3, is offered to it.
    EXPECT_EQ(inbox.countGroupUnreadForCallsign("@MY_GROUP", "W9XYZ"), 1);
    EXPECT_EQ(inbox.getNextGroupMessageIdForCallsign("@MY_GROUP", "W9XYZ"), 3);
    EXPECT_EQ(inbox.getNextGroupMessageIdForCallsign("@my_group", "W9XYZ"), 3);
    EXPECT_EQ(inbox.getNextGroupMessageIdForCallsign("@MY%", "W9XYZ"), -1);
    EXPECT_EQ(inbox.countUnreadFrom("K1_BC"), 0);
    EXPECT_EQ(inbox.countUnreadFrom("k1abc"), 1);
    // The UNREAD row from K1XBC is id 5.
    EXPECT_EQ(inbox.firstUnreadFrom("K1XBC").first, 5);

    // A conversation is asked for by a LIKE pattern.
    EXPECT_EQ(inbox.fetchForCall("K1ABC").size(), 2);
    EXPECT_EQ(inbox.fetchForCall("K1_BC").size(), 3);
    EXPECT_EQ(inbox.fetchForCall("k1%").size(), 3);
    // Through the "_" wildcard the group pattern takes in both @MYXGROUP and @MY_GROUP.
    EXPECT_EQ(inbox.fetchForCall("@MY_GROUP").size(), 2);
    EXPECT_EQ(inbox.fetchForCall("%").size(), 5);

    // One record read alone exactly when the conversation lists it.
    struct Case
    {
        int id;
        QString pattern;
        bool listed;
    };
    // conversationEntry gives id 0 for a record not in fetchForCall(pattern), and the stored
    // message otherwise; id 6 does not exist.
    for (auto const& [id, pattern, listed] : std::vector<Case>{{1, "K1ABC", true},
                                                               {1, "K1X%", false},
                                                               {3, "@MY_GROUP", true},
                                                               {4, "k1_bc", true},
                                                               {5, "K1ABC", false},
                                                               {5, "%", true},
                                                               {6, "%", false}}) {
        auto const entry = inbox.conversationEntry(id, pattern);
        EXPECT_EQ(entry.first, listed ? id : 0) << id << " " << pattern.toStdString();
        auto const conversation = inbox.fetchForCall(pattern);
        bool const inList = std::any_of(conversation.cbegin(), conversation.cend(),
                                        [id = id](Inbox::Entry const& e) { return e.first == id; });
        EXPECT_EQ(inList, listed) << id << " " << pattern.toStdString();
        if (listed) {
            EXPECT_EQ(entry.second.toJson(), inbox.value(id).toJson());
        }
    }
}

TEST_F(InboxTest, OnlyMessagesWithTextWaitAndRowsWithoutTextHideNone)
{
    Inbox inbox(path());
    ASSERT_TRUE(inbox.open());
    // Odd ids hold two spaces and even ids are empty, so none of the first twelve waits.
    for (int i = 0; i < 12; ++i)
        inbox.append(stored("K1ABC", i % 2 ? "  " : ""));               // ids 1 to 12
    inbox.append(Message("STORE", "", {{"_ID", -1}, {"TO", "K1ABC"}})); // no TEXT at all: 13
    int const waiting = inbox.append(stored("K1ABC", "WAITING"));       // 14
    int const later = inbox.append(stored("K1ABC", " LATER "));         // 15

    // Only ids 14 and 15 wait, so text padded with spaces still counts when it is not blank.
    EXPECT_EQ(inbox.countUnreadForCallsign("K1ABC"), 2);
    EXPECT_EQ(inbox.getLookaheadMessageIdForCallsign("K1ABC", 0), waiting);
    // The lookahead from a given id returns the next waiting message after it.
    EXPECT_EQ(inbox.getLookaheadMessageIdForCallsign("K1ABC", waiting), later);
    inbox.del(waiting);
    // The only waiting message is never its own lookahead.
    EXPECT_EQ(inbox.getLookaheadMessageIdForCallsign("K1ABC", later), -1);

    // Twelve group messages without text are stored ahead of the one that has text, from the same
    // sender at the same time.
    for (int i = 0; i < 12; ++i)
        inbox.append(stored("@GROUP", "", "2026-12-12 11:00:00"));
    int const group = inbox.append(stored("@GROUP", "NEWS", "2026-12-12 11:00:00"));
    // Despite the twelve blank messages before it, the message with text is still found and is the
    // only one counted.
    EXPECT_EQ(inbox.getNextGroupMessageIdForCallsign("@GROUP", "K1ABC"), group);
    EXPECT_EQ(inbox.countGroupUnreadForCallsign("@GROUP", "K1ABC"), 1);
    EXPECT_EQ(inbox.getGroupMessageCounts().value("@GROUP"), 13); // counts ignore the text
}

TEST_F(InboxTest, GroupMessagesAreRecentForTwoDaysOfTheDriftCorrectedClock)
{
    // Now is 2026-12-12 12:00:00; the cutoff is 2026-12-10 12:00:00, exclusive.
    struct Case
    {
        QString utc;
        qint64 driftMs;
        bool recent;
    } const cases[] = {
        {"2026-12-10 12:00:00", 0, false},    {"2026-12-10 12:00:01", 0, true},
        {"2026-12-10 11:59:59", 0, false},    // two days and a second old
        {"2026-12-10 12:00:01", 2000, false}, // the clock runs 2 s ahead
        {"2026-12-10 11:59:59", -2000, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.utc.toStdString() + " drift " + std::to_string(c.driftMs));
        // Each case starts from an empty file, and the drift is set before the store is opened.
        QFile::remove(path());
        DriftingDateTimeSingleton::getSingleton()->setDriftInner(c.driftMs);
        Inbox inbox(path());
        ASSERT_TRUE(inbox.open());
        int const id = inbox.append(stored("@GROUP", "NEWS", c.utc));
        EXPECT_EQ(inbox.getGroupMessageCounts().value("@GROUP"), c.recent ? 1 : 0);
        EXPECT_EQ(inbox.getNextGroupMessageIdForCallsign("@GROUP", "K1ABC"), c.recent ? id : -1);
        EXPECT_EQ(inbox.countGroupUnreadForCallsign("@GROUP", "K1ABC"), c.recent ? 1 : 0);
        // Direct messages have no age limit.
        inbox.append(stored("K1ABC", "OLD", c.utc));
        EXPECT_EQ(inbox.countUnreadForCallsign("K1ABC"), 1);
    }
}

TEST_F(InboxTest, AGroupMessageDeliveredToAStationIsNoLongerOfferedToIt)
{
    Inbox inbox(path());
    ASSERT_TRUE(inbox.open());
    int const first = inbox.append(stored("@GROUP", "ONE"));
    int const second = inbox.append(stored("@GROUP", "TWO"));
    // The lookahead from the first group message gives the second.
    EXPECT_EQ(inbox.getLookaheadGroupMessageIdForCallsign("@GROUP", "K1ABC", first), second);

    EXPECT_TRUE(inbox.markGroupMsgDeliveredForCallsign(first, "K1ABC"));
    // Marking the same delivery twice succeeds and leaves a single row.
    EXPECT_TRUE(inbox.markGroupMsgDeliveredForCallsign(first, "K1ABC"));
    RawDatabase raw(path());
    EXPECT_EQ(raw.rows("SELECT msg_id, callsign FROM inbox_group_recip_v1"),
              QStringList{"1|K1ABC"});

    // K1ABC is now offered only the second message, with nothing after it.
    EXPECT_EQ(inbox.getNextGroupMessageIdForCallsign("@GROUP", "K1ABC"), second);
    EXPECT_EQ(inbox.getLookaheadGroupMessageIdForCallsign("@GROUP", "K1ABC", second), -1);
    EXPECT_EQ(inbox.countGroupUnreadForCallsign("@GROUP", "K1ABC"), 1);
    // W9XYZ is still offered the first message.
    EXPECT_EQ(inbox.getNextGroupMessageIdForCallsign("@GROUP", "W9XYZ"), first);
    // Recipients are compared letter for letter.
    EXPECT_EQ(inbox.getNextGroupMessageIdForCallsign("@GROUP", "k1abc"), first);
    // The group total counts recent messages whatever has been delivered to whom.
    EXPECT_EQ(inbox.getGroupMessageCounts().value("@GROUP"), 2);
}

TEST_F(InboxTest, AConversationListsNewestFirstAndStoredReadUnreadAtEqualTimes)
{
    Inbox inbox(path());
    ASSERT_TRUE(inbox.open());
    int const read = inbox.append(from("READ", "K1ABC", "2026-12-12 10:00:00"));
    int const unread = inbox.append(from("UNREAD", "K1ABC", "2026-12-12 10:00:00"));
    int const held = inbox.append(stored("K1ABC", "FOR YOU", "2026-12-12 10:00:00"));
    int const newest = inbox.append(from("UNREAD", "K1ABC", "2026-12-12 11:30:00"));
    int const oldest = inbox.append(stored("K1ABC", "EARLY", "2026-12-11 09:00:00"));
    inbox.append(from("UNREAD", "W9XYZ", "2026-12-12 11:45:00"));

    QList<int> ids;
    for (auto const& entry : inbox.fetchForCall("K1ABC"))
        ids << entry.first;
    // Newest UTC first; at equal times the stored message comes before READ, then UNREAD. The
    // W9XYZ row is left out.
    EXPECT_EQ(ids, (QList<int>{newest, held, read, unread, oldest}));
    // The two UNREAD rows from K1ABC count, and the first one is the earlier, at 10:00.
    EXPECT_EQ(inbox.countUnreadFrom("K1ABC"), 2);
    EXPECT_EQ(inbox.firstUnreadFrom("K1ABC").first, unread);
}

TEST_F(InboxTest, ARowThatIsNotAJsonObjectHidesNoOtherMessage)
{
    {
        Inbox inbox(path());
        ASSERT_TRUE(inbox.open());
        inbox.append(stored("K1ABC", "BEFORE"));
    }
    {
        // What another tool could leave: rows SQLite cannot read as JSON, which
        // it only accepts once the expression indexes are gone, and JSON that
        // is no object.
        RawDatabase raw(path());
        ASSERT_TRUE(raw.exec("DROP INDEX idx_inbox_v1__type; DROP INDEX idx_inbox_v1__params_from;"
                             "DROP INDEX idx_inbox_v1__params_to;"));
        // These two rows take ids 2 and 3.
        ASSERT_TRUE(raw.exec("INSERT INTO inbox_v1 (blob) VALUES ('{not json'), ('[1, 2]')"));
    }
    Inbox inbox(path());
    ASSERT_TRUE(inbox.open());
    int const after = inbox.append(stored("K1ABC", "AFTER"));
    // The rows that are not objects used up ids 2 and 3, so the next append gets 4.
    EXPECT_EQ(after, 4);
    int const group = inbox.append(stored("@GROUP", "NEWS"));

    // BEFORE, AFTER and NEWS are counted, and the rows that are not objects are passed over rather
    // than failing the query.
    EXPECT_EQ(inbox.count("STORE", "$.params.TO", "%"), 3);
    EXPECT_EQ(inbox.values("STORE", "$.params.TO", "K1ABC", 0, 10).size(), 2);
    EXPECT_EQ(inbox.fetchForCall("%").size(), 3);
    // Rows that are not JSON objects read back as messages with an empty type.
    EXPECT_EQ(inbox.value(2).type(), "");
    EXPECT_EQ(inbox.value(3).type(), "");
    EXPECT_EQ(inbox.countUnreadForCallsign("K1ABC"), 2);
    // The lookahead from 1 steps over ids 2 and 3 to the next real message.
    EXPECT_EQ(inbox.getLookaheadMessageIdForCallsign("K1ABC", 1), after);
    EXPECT_EQ(inbox.getGroupMessageCounts().value("@GROUP"), 1);
    EXPECT_EQ(inbox.getNextGroupMessageIdForCallsign("@GROUP", "K1ABC"), group);
    EXPECT_EQ(inbox.countGroupUnreadForCallsign("@GROUP", "K1ABC"), 1);
}

} // namespace
