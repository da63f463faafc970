#pragma once

#include "engine/Message.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

struct sqlite3;

// The message store "inbox.db3": messages received for this station ("UNREAD",
// "READ"), messages held for another station or a group until it fetches them
// ("STORE"; "DELIVERED" once fetched), and which stations have received each
// group message. Each row is a Message as compact JSON.
//
// A thin layer over SQLite for the GUI thread. Most users open a store for one
// use and let it close; every operation on a store that is not open returns its
// failure value without touching the file, and failures are reported only by
// those values. No busy timeout: an operation that meets another connection's
// lock fails at once.
//
// Callsigns and group names are matched as themselves, ignoring the case of
// ASCII letters ("%" and "_" in them are plain characters). Only count(),
// values() and fetchForCall() take LIKE patterns. A row that is not a JSON object is skipped by
// every query, and a stored message counts as waiting only when its "TEXT",
// trimmed, is not empty.
class Inbox
{
public:
    using Entry = QPair<int, Message>; // row id, message

    explicit Inbox(QString path);
    ~Inbox();
    Inbox(Inbox const&) = delete;
    Inbox& operator=(Inbox const&) = delete;

    // Opens (and creates) the file and its tables. True when open; on a store
    // that is open already, true without a second connection.
    bool open();
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // SQLite's last error text; while closed, why the last open failed (empty
    // when none did).
    QString error() const;

    // A LIKE pattern for count() and values() that matches exactly `text`.
    static QString literalPattern(QString text);

    // Rows of `type` whose JSON member at `path` (such as "$.params.TO") is LIKE
    // `pattern`; "%" matches every row. -1 on failure.
    int count(QString const& type, QString const& path, QString const& pattern);
    // The same rows in ascending id, paged; empty on failure.
    QList<Entry> values(QString const& type, QString const& path, QString const& pattern,
                        int offset, int limit);
    // The records of each type a conversation lists at most: the oldest ones.
    static constexpr int conversationLimit = 1000;
    // The conversation with the callsigns LIKE `pattern` (a callsign: with that
    // station; "%": with everyone), newest "UTC" first: messages held for them,
    // then read and unread ones from them; up to conversationLimit of each.
    QList<Entry> fetchForCall(QString const& pattern);
    // The record `id` when fetchForCall(pattern) would list it, read alone;
    // (0, empty Message) otherwise.
    Entry conversationEntry(int id, QString const& pattern);
    // The message under `id`; an empty Message when there is none or it does not decode.
    Message value(int id);

    // The new row id; ids are never reused. -1 when not open or the insert
    // failed, -2 when the statement could not be prepared.
    int append(Message const& message);
    // True when the statement completed, also when no row has that id.
    bool set(int id, Message const& message);
    bool del(int id);

    // A waiting message held for `callsign` other than `id`; -1 when none.
    int getLookaheadMessageIdForCallsign(QString const& callsign, int id);
    // Messages held for `callsign` with text; 0 when none or on failure.
    int countUnreadForCallsign(QString const& callsign);
    // "UNREAD" messages from `callsign`; -1 on failure.
    int countUnreadFrom(QString const& callsign);
    // The oldest "UNREAD" message from `callsign`; (0, empty Message) when none.
    Entry firstUnreadFrom(QString const& callsign);

    // Group messages are offered for two days after their "UTC" (drift-corrected
    // clock); older ones stay in the file but are neither counted nor offered.
    //
    // The "UTC" text a group message must be later than to be offered now.
    static QString groupMessageCutoff();
    // Recent stored messages per group name ("@..."), with text or not.
    QMap<QString, int> getGroupMessageCounts();
    // Records that `callsign` (exact letters) has received group message `id`;
    // true also when that was recorded before.
    bool markGroupMsgDeliveredForCallsign(int id, QString const& callsign);
    // The oldest recent message with text to `group` not yet delivered to
    // `callsign`, other than `id` for the lookahead; -1 when none.
    int getNextGroupMessageIdForCallsign(QString const& group, QString const& callsign);
    int getLookaheadGroupMessageIdForCallsign(QString const& group, QString const& callsign,
                                              int id);
    // How many of those there are: 0 when none or on failure, -1 when not open.
    int countGroupUnreadForCallsign(QString const& group, QString const& callsign);

private:
    QString path_;
    sqlite3* db_ = nullptr;
    QString openFailure_;
};
