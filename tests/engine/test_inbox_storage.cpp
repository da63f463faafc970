/*
 * Exercises InboxStorage against a real database file in a temporary directory. Messages are
 * written with addCommandToMyInbox or addCommandToStorage and then read back in three ways:
 * through a separately opened Inbox, through the raw table inbox_v1, or through the storage's own
 * queries for waiting, group and unread messages. The fixture pins the clock at 12:00 and records
 * each id that messageAdded reports, so a test can check that a stored message was announced once
 * and a failed one not at all.
 */
#include "engine/Inbox.h"
#include "engine/InboxStorage.h"
#include "tests/engine/RawDatabase.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a heard directed command with fixed radio values; only from, to, text and time vary, so
// an expected FREQ can be worked from dial 7078000 plus offset 1250.
CommandDetail command(QString const& from, QString const& to, QString const& text,
                      QDateTime const& utc = utcAt(11, 0, 0))
{
    CommandDetail d;
    d.from = from;
    d.to = to;
    d.cmd = " MSG ";
    d.text = text;
    d.utc = utc;
    d.dial = 7078000;
    d.offset = 1250;
    d.snr = -12;
    d.tdrift = 0.25f;
    d.submode = 1;
    return d;
}

class InboxStorageTest : public ::testing::Test
{
protected:
    InboxStorageTest()
    {
        // Collects ids in the order they are emitted, so a test can compare the whole list with
        // the ids it expects.
        QObject::connect(&storage, &InboxStorage::messageAdded, [this](int id) { added << id; });
    }

    QString path() const { return directory.filePath("inbox.db3"); }
    QStringList json(int id)
    {
        // Reads the raw JSON blob of one row, bypassing Inbox, so tests can see how numbers were
        // written and rewrite them.
        return RawDatabase(path()).rows(QString{"SELECT blob FROM inbox_v1 WHERE id = %1"}.arg(id));
    }

    PinnedClock clock{utcAt(12, 0, 0)};
    QTemporaryDir directory;
    StationConfiguration station; // own callsign W9XYZ
    // Declared after directory and station because its initializer calls path(), which reads
    // directory, and station.context(); members are initialized in declaration order.
    InboxStorage storage{station.context(), path()};
    QList<int> added;
};

TEST_F(InboxStorageTest, ARelayedMessageIsStoredWithTheRouteBackToItsOriginator)
{
    auto d = command("Q2RLY", "W9XYZ", "HELLO *DE* Q3ORG VIA Q1RLY");
    // The route starts with the sender and then lists the callsigns named after the markers, last
    // one first: here Q1RLY, named after VIA, precedes Q3ORG, named after *DE*.
    auto const route = InboxStorage::parseRelayPathCallsigns(d.from, d.text);
    EXPECT_EQ(route, (QStringList{"Q2RLY", "Q1RLY", "Q3ORG"}));
    // The caller, not addCommandToMyInbox, joins the route with '>' into relayPath, which is
    // stored as the PATH param.
    d.relayPath = route.join('>');
    int const id = storage.addCommandToMyInbox(d);
    ASSERT_GT(id, 0);
    EXPECT_EQ(added, QList<int>{id});
    Inbox inbox(path());
    ASSERT_TRUE(inbox.open());
    auto const message = inbox.value(id);
    EXPECT_EQ(message.type(), "UNREAD");
    EXPECT_EQ(message.params().value("PATH").toString(), "Q2RLY>Q1RLY>Q3ORG");
    EXPECT_EQ(message.params().value("FROM").toString(), "Q2RLY");
    EXPECT_EQ(message.params().value("UTC").toString(), "2026-12-12 11:00:00");
    // FREQ is dial plus offset: 7078000 + 1250 = 7079250.
    EXPECT_EQ(message.params().value("FREQ").toInt(), 7079250);
    EXPECT_EQ(message.params().value("CMD").toString(), " MSG ");
    EXPECT_FALSE(message.params().contains("GRID"));
    EXPECT_FALSE(message.params().contains("EXTRA"));
    // The sender is counted as the message is stored, with no refreshInboxCounts call.
    EXPECT_EQ(storage.inboxCounts().value("Q2RLY"), 1);
}

TEST_F(InboxStorageTest, RelayPathsFollowTheMarkersLastOneFirst)
{
    struct Case
    {
        QString sender;
        QString text;
        QStringList path;
    } const cases[] = {
        {"Q2RLY", "HELLO *DE* Q3ORG VIA Q1RLY", {"Q2RLY", "Q1RLY", "Q3ORG"}},
        {"Q2RLY", "HELLO *DE* Q3ORG *DE* Q1RLY", {"Q2RLY", "Q1RLY", "Q3ORG"}},
        {"Q2RLY", "HELLO THERE", {"Q2RLY"}},
        {"Q2RLY", "HI *DE* VE/Q3ORG/P", {"Q2RLY", "VE/Q3ORG/P"}},
        {"Q2RLY", "*DE* Q3ORG", {"Q2RLY"}}, // the marker needs a blank before it
        {"Q2RLY", "HI DE Q3ORG", {"Q2RLY"}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(InboxStorage::parseRelayPathCallsigns(c.sender, c.text), c.path)
            << c.text.toStdString();
}

TEST_F(InboxStorageTest, WaitingMessagesAreFoundForTheCallsignOrItsBaseAndDeliveredOnce)
{
    // Addressed to Q1AAA/P itself but with empty text; the expectations below pass it over,
    // returning forBase for Q1AAA/P and counting only two unread for Q1AAA.
    storage.addCommandToStorage("STORE", command("K1ABC", "Q1AAA/P", ""));
    int const forBase = storage.addCommandToStorage("STORE", command("K1ABC", "Q1AAA", "ONE"));
    int const second = storage.addCommandToStorage("STORE", command("K1ABC", "Q1AAA", "TWO"));
    // A portable callsign also finds messages held for its base Q1AAA.
    EXPECT_EQ(storage.getNextMessageIdForCallsign("Q1AAA/P"), forBase);
    EXPECT_EQ(storage.getLookaheadMessageIdForCallsign("Q1AAA/P", forBase), second);
    EXPECT_EQ(storage.countUnreadForCallsign("Q1AAA"), 2);
    EXPECT_TRUE(storage.hasMessageHistory("Q1AAA"));
    EXPECT_FALSE(storage.hasMessageHistory("Q9ZZZ"));

    Inbox inbox(path());
    ASSERT_TRUE(inbox.open());
    EXPECT_TRUE(storage.markMsgDelivered(forBase, inbox.value(forBase)));
    EXPECT_EQ(inbox.value(forBase).type(), "DELIVERED");
    // Once delivered, forBase is no longer offered, so the next waiting message is second.
    EXPECT_EQ(storage.getNextMessageIdForCallsign("Q1AAA"), second);
    EXPECT_EQ(storage.countUnreadForCallsign("Q1AAA"), 1);

    // Only the ten oldest held messages are looked at.
    for (int i = 0; i < 10; ++i)
        storage.addCommandToStorage("STORE", command("K1ABC", "Q5EEE", ""));
    // The eleventh message is the only one with text, but it falls outside the ten oldest.
    storage.addCommandToStorage("STORE", command("K1ABC", "Q5EEE", "LATE"));
    // The ten oldest all have empty text, so nothing is offered and -1 means none.
    EXPECT_EQ(storage.getNextMessageIdForCallsign("Q5EEE"), -1);
    // The unread count is not limited to the ten oldest, so it does find LATE.
    EXPECT_EQ(storage.countUnreadForCallsign("Q5EEE"), 1);
}

TEST_F(InboxStorageTest, GroupMessagesAreOfferedPerStationForTwoDays)
{
    for (int i = 0; i < 3; ++i)
        storage.addCommandToStorage("STORE",
                                    command("K1ABC", "@NEWS", "Y", utcAt(12, 0, 0).addDays(-1)));
    // Three days old, outside the two-day window, so it is neither offered nor counted: the count
    // below is 3, not 4.
    storage.addCommandToStorage("STORE",
                                command("K1ABC", "@NEWS", "OLD", utcAt(12, 0, 0).addDays(-3)));
    int const first = storage.getNextGroupMessageIdForCallsign("@NEWS", "Q1AAA/P");
    ASSERT_NE(first, -1);
    EXPECT_EQ(storage.countGroupUnreadForCallsign("@NEWS", "Q1AAA"), 3);
    // Delivery is recorded for Q1AAA alone; the message is still offered to other stations.
    EXPECT_TRUE(storage.markGroupMsgDeliveredForCallsign(first, "Q1AAA"));
    EXPECT_EQ(storage.countGroupUnreadForCallsign("@NEWS", "Q1AAA"), 2);
    EXPECT_EQ(storage.getNextGroupMessageIdForCallsign("@NEWS", "Q2BBB"), first);
    // The lookahead falls back to the base callsign.
    EXPECT_NE(storage.getLookaheadGroupMessageIdForCallsign("@NEWS", "Q1AAA/P", first), -1);

    // Counted as they are stored, as a recount counts them.
    EXPECT_EQ(storage.inboxCounts().value("@NEWS"), 3);
    storage.refreshInboxCounts();
    EXPECT_EQ(storage.inboxCounts().value("@NEWS"), 3);
}

TEST_F(InboxStorageTest, RecountingCountsUnreadMessagesToThisStationPerSender)
{
    storage.addCommandToMyInbox(command("Q1AAA", "W9XYZ", "ONE", utcAt(10, 0, 0)));
    storage.addCommandToMyInbox(command("Q1AAA", "W9XYZ", "TWO", utcAt(10, 30, 0)));
    // Addressed to Q7OTH rather than W9XYZ: the message is stored but left out of the recount.
    storage.addCommandToMyInbox(command("Q2BBB", "Q7OTH", "NOT MINE"));
    auto const senders = storage.refreshInboxCounts();
    EXPECT_EQ(storage.inboxCounts(), (QMap<QString, int>{{"Q1AAA", 2}}));
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders[0].call, "Q1AAA");
    EXPECT_EQ(senders[0].dial, 7078000u);
    EXPECT_EQ(senders[0].freq, 1250);
    EXPECT_EQ(senders[0].snr, -12);
    // The sender's entry carries the time of its 10:00 message, the older of the two, together
    // with the dial, offset and SNR it was heard with.
    EXPECT_EQ(senders[0].utcTimestamp, utcAt(10, 0, 0));
    EXPECT_EQ(senders[0].utcTimestamp.timeSpec(), Qt::UTC);
}

// A dial past 2^31 Hz (13 cm and up) comes back whole; one that an earlier
// version stored wrapped to a negative number comes back unknown, as 0.
TEST_F(InboxStorageTest, TheSendersDialComesBackAsItWasHeard)
{
    auto heard = command("Q1AAA", "W9XYZ", "ONE");
    // Above 2^31 - 1 = 2147483647, so it does not fit a signed 32-bit integer.
    heard.dial = 2'300'000'000;
    int const high = storage.addCommandToMyInbox(heard);
    heard.from = "Q2BBB";
    int const wrapped = storage.addCommandToMyInbox(heard);
    ASSERT_EQ(json(high).size(), 1);
    // The blob holds the dial as a whole JSON number, and FREQ as 2300000000 + 1250.
    EXPECT_TRUE(json(high).first().contains(R"("DIAL":2300000000)"))
        << json(high).first().toStdString();
    EXPECT_TRUE(json(high).first().contains(R"("FREQ":2300001250)"))
        << json(high).first().toStdString();
    // -1994967296 is 2300000000 - 2^32, the value the dial takes when it is kept in a signed
    // 32-bit integer.
    ASSERT_TRUE(RawDatabase(path()).exec(QString{
        R"(UPDATE inbox_v1 SET blob = replace(blob, '"DIAL":2300000000', '"DIAL":-1994967296') WHERE id = %1)"}
                                             .arg(wrapped)));

    QMap<QString, Radio::Frequency> dials;
    for (auto const& sender : storage.refreshInboxCounts())
        dials[sender.call] = sender.dial;
    EXPECT_EQ(dials, (QMap<QString, Radio::Frequency>{{"Q1AAA", 2'300'000'000}, {"Q2BBB", 0}}));
}

TEST_F(InboxStorageTest, AMessageThatWasNotStoredIsNeitherCountedNorAnnounced)
{
    ASSERT_TRUE(Inbox(path()).open());
    // Inbox is opened first so that inbox_v1 exists for the trigger to attach to; the trigger then
    // aborts every insert.
    RawDatabase(path()).exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON inbox_v1 BEGIN SELECT RAISE(ABORT, 'full'); END;");
    // A failed insert returns a negative id and raises neither the signal nor the sender's count.
    EXPECT_LT(storage.addCommandToMyInbox(command("Q1AAA", "W9XYZ", "LOST")), 0);
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(storage.inboxCounts().value("Q1AAA"), 0);

    // The directory does not exist, so the database cannot be opened; each call then reports its
    // empty result: -1, 0 or false.
    InboxStorage unreachable{station.context(), directory.filePath("no/such/dir/inbox.db3")};
    EXPECT_EQ(unreachable.addCommandToMyInbox(command("Q1AAA", "W9XYZ", "LOST")), -1);
    EXPECT_EQ(unreachable.inboxCounts().value("Q1AAA"), 0);
    EXPECT_EQ(unreachable.getNextMessageIdForCallsign("Q1AAA"), -1);
    EXPECT_EQ(unreachable.countUnreadForCallsign("Q1AAA"), 0);
    EXPECT_FALSE(unreachable.markGroupMsgDeliveredForCallsign(1, "Q1AAA"));
}

} // namespace
