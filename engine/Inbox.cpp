/*
 * Implements Inbox over one SQLite connection. open() creates the tables and tries the indexes;
 * each query then prepares a SqliteStatement from one of the fixed SQL texts below, binds its
 * parameters by position, and reads rows until step() returns false, and finalize() decides
 * between the result and the failure value. Callsigns and group names pass through literal()
 * before they are bound to a LIKE. Blobs decode through Message::fromJson, and a row that does not
 * decode is skipped. The waiting-message lookups filter on the message text in C++, and the group
 * lookups add the two-day cutoff and the per-callsign delivery table.
 */
#include "engine/Inbox.h"

#include "base/DriftingDateTime.h"
#include "engine/SqliteStatement.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

namespace {

// inbox_v1 holds one JSON blob per row, and inbox_group_recip_v1 holds one row per group message
// and callsign that received it. AUTOINCREMENT keeps deleted ids from being handed out again,
// which append() promises.
char const* const tables =
    "CREATE TABLE IF NOT EXISTS inbox_v1 (  id INTEGER PRIMARY KEY AUTOINCREMENT,   blob TEXT);"
    "CREATE TABLE IF NOT EXISTS inbox_group_recip_v1 (  id INTEGER PRIMARY KEY AUTOINCREMENT,   "
    "msg_id INTEGER,   callsign VARCHAR(255),   FOREIGN KEY(msg_id) REFERENCES inbox_v1(id) ON "
    "DELETE CASCADE);";

// The indexes only speed up the queries. SQLite cannot build an expression index
// over a row that is not JSON, so a file with such a row (written by another
// tool, with its indexes dropped) would otherwise never open again.
char const* const indexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_inbox_v1__type ON  inbox_v1(json_extract(blob, '$.type'));",
    "CREATE INDEX IF NOT EXISTS idx_inbox_v1__params_from ON  inbox_v1(json_extract(blob, "
    "'$.params.FROM'));",
    "CREATE INDEX IF NOT EXISTS idx_inbox_v1__params_to ON  inbox_v1(json_extract(blob, "
    "'$.params.TO'));",
    "CREATE INDEX IF NOT EXISTS idx_inbox_group_recip_v1__callsign ON  "
    "inbox_group_recip_v1(callsign);",
};

// Every condition on the JSON starts with json_valid(blob): json_extract fails
// the whole statement on a row that is not JSON, and one such row must not hide
// every message. LIKE escapes with a backslash, so callsigns and group names
// are matched as themselves (see literal()).
char const* const count_sql =
    "SELECT COUNT(*) FROM inbox_v1 WHERE json_valid(blob) AND json_extract(blob, '$.type') = ? "
    "AND json_extract(blob, ?) LIKE ? ESCAPE '\\';";
// LIMIT comes before OFFSET here, matching parameters 4 and 5 as values() binds them.
char const* const values_sql =
    "SELECT id, blob FROM inbox_v1 WHERE json_valid(blob) AND json_extract(blob, '$.type') = ? "
    "AND json_extract(blob, ?) LIKE ? ESCAPE '\\' ORDER BY id ASC LIMIT ? OFFSET ?;";
// The same pattern is bound twice: once against "TO" for held messages, and once against "FROM"
// for read and unread ones, as fetchForCall() selects them.
char const* const conversation_entry_sql =
    "SELECT id, blob FROM inbox_v1 WHERE id = ? AND json_valid(blob) AND "
    "((json_extract(blob, '$.type') = 'STORE' AND json_extract(blob, '$.params.TO') LIKE ? "
    "ESCAPE '\\') OR (json_extract(blob, '$.type') IN ('READ', 'UNREAD') AND "
    "json_extract(blob, '$.params.FROM') LIKE ? ESCAPE '\\'));";
char const* const value_sql = "SELECT blob FROM inbox_v1 WHERE id = ? LIMIT 1;";
char const* const append_sql = "INSERT INTO inbox_v1 (blob) VALUES (?);";
char const* const set_sql = "UPDATE inbox_v1 SET blob = ? WHERE id = ?;";
char const* const del_sql = "DELETE FROM inbox_v1 WHERE id = ?;";

// The waiting-message walks read every candidate row rather than the first ten:
// messages without text must not hide a waiting one behind them.
char const* const lookahead_sql =
    "SELECT inbox_v1.id, inbox_v1.blob FROM inbox_v1 WHERE inbox_v1.id != ? AND "
    "json_valid(blob) AND json_extract(blob, '$.type') = 'STORE' AND json_extract(blob, "
    "'$.params.TO') LIKE ? ESCAPE '\\' ORDER BY inbox_v1.id ASC;";
// Has no ORDER BY because only the number of rows with text matters.
char const* const count_waiting_sql =
    "SELECT inbox_v1.id, inbox_v1.blob FROM inbox_v1 WHERE json_valid(blob) AND "
    "json_extract(blob, '$.type') = 'STORE' AND json_extract(blob, '$.params.TO') LIKE ? "
    "ESCAPE '\\';";

// The group name is matched against '@%' directly, the only LIKE not built by literal(). "UTC" is
// compared as text, which orders like time because the stored format runs from year down to second
// with zero padding.
char const* const group_counts_sql =
    "SELECT count(id) as msg_count, json_extract(blob, '$.params.TO') as group_name FROM "
    "inbox_v1 WHERE json_valid(blob) AND json_extract(blob, '$.type') = 'STORE' AND group_name "
    "LIKE '@%' AND json_extract(blob, '$.params.UTC') > ? GROUP BY group_name";
// The LEFT JOIN finds a delivery row only for the bound callsign, and "id IS NULL" keeps the
// messages that have none. The parameters are the callsign (compared exactly), the group pattern,
// the cutoff, and the id to exclude.
char const* const next_group_sql =
    "SELECT inbox_v1.id, inbox_v1.blob FROM inbox_v1 LEFT JOIN inbox_group_recip_v1 ON "
    "(inbox_group_recip_v1.msg_id=inbox_v1.id AND inbox_group_recip_v1.callsign = ?) WHERE "
    "json_valid(blob) AND json_extract(blob, '$.type') = 'STORE' AND json_extract(blob, "
    "'$.params.TO') LIKE ? ESCAPE '\\' AND json_extract(blob, '$.params.UTC') > ? AND "
    "inbox_group_recip_v1.id IS NULL AND inbox_v1.id != ? ORDER BY inbox_v1.id ASC;";
// Checked before the insert so that a repeated delivery adds no second row.
char const* const delivered_count_sql = "SELECT count(id) as msg_count FROM inbox_group_recip_v1 "
                                        "WHERE msg_id = ? AND callsign = ? LIMIT 1;";
char const* const delivered_insert_sql =
    "INSERT INTO inbox_group_recip_v1 (msg_id, callsign) VALUES (?,?);";

// A LIKE pattern that matches exactly `text`, ASCII letters in either case.
QString literal(QString text)
{
    // The backslash must be escaped first, or the backslashes added for "%" and "_" would be
    // doubled. For example, "A_B%" becomes "A\_B\%".
    text.replace('\\', QLatin1String("\\\\"));
    text.replace('%', QLatin1String("\\%"));
    text.replace('_', QLatin1String("\\_"));
    return text;
}

// fromJson reports a bad blob by throwing std::system_error, and turning that into nullopt lets
// the loops skip the row and go on.
std::optional<Message> decode(QByteArray const& blob)
{
    try {
        return Message::fromJson(blob);
    } catch (std::system_error const&) {
        return std::nullopt;
    }
}

// A blob that does not decode counts as having no text.
bool hasText(QByteArray const& blob)
{
    auto const message = decode(blob);
    return message && !message->params().value("TEXT").toString().trimmed().isEmpty();
}

// Group messages younger than two days on the drift-corrected clock, as the
// "UTC" texts compare.
QString groupCutoff()
{
    // Formatted like the stored "UTC" so that the SQL text comparison against it orders like time.
    return driftedCurrentDateTimeUtc().addDays(-2).toString("yyyy-MM-dd HH:mm:ss");
}

// The id of the first row (id, blob) with text; -1 when none.
int firstWaiting(SqliteStatement& statement)
{
    // step() returns false both at the end and on an error, and nothing is finalized here, so an
    // error reads as "none" and gives -1.
    while (statement.step()) {
        if (hasText(statement.columnBytes(1)))
            return statement.columnInt(0);
    }
    return -1;
}

// Rows (id, blob) with text; `failure` when the statement fails.
int countWaiting(SqliteStatement& statement, int failure)
{
    // Unlike firstWaiting(), finalize() is checked, so a failure part-way gives `failure` rather
    // than a partial count.
    int waiting = 0;
    while (statement.step()) {
        if (hasText(statement.columnBytes(1)))
            ++waiting;
    }
    return statement.finalize() == SQLITE_OK ? waiting : failure;
}

} // namespace

QString Inbox::groupMessageCutoff()
{
    return groupCutoff();
}

QString Inbox::literalPattern(QString text)
{
    return literal(std::move(text));
}

Inbox::Inbox(QString path) : path_(std::move(path)) {}

Inbox::~Inbox()
{
    close();
}

bool Inbox::open()
{
    if (db_)
        return true;
    // sqlite3_open can hand back a connection even when it fails, so the message is read from db_
    // before close() releases it.
    if (sqlite3_open(QFile::encodeName(path_).constData(), &db_) != SQLITE_OK ||
        sqlite3_exec(db_, tables, nullptr, nullptr, nullptr) != SQLITE_OK) {
        openFailure_ = QString::fromLocal8Bit(sqlite3_errmsg(db_));
        close();
        return false;
    }
    openFailure_.clear();
    // An index that fails to build is ignored, as the comment on `indexes` explains.
    for (char const* index : indexes)
        sqlite3_exec(db_, index, nullptr, nullptr, nullptr);
    return true;
}

void Inbox::close()
{
    // sqlite3_close accepts a null handle, so the destructor and the failure path in open() may
    // call this on a closed store.
    sqlite3_close(db_);
    db_ = nullptr;
}

QString Inbox::error() const
{
    return db_ ? QString::fromLocal8Bit(sqlite3_errmsg(db_)) : openFailure_;
}

int Inbox::count(QString const& type, QString const& path, QString const& pattern)
{
    if (!db_)
        return -1;
    SqliteStatement statement(db_, count_sql);
    if (!statement.isPrepared())
        return -1;
    statement.bind(1, type);
    statement.bind(2, path);
    statement.bind(3, pattern);
    // COUNT(*) yields one row. If step() fails, the provisional 0 is replaced by -1 because
    // finalize() then reports the error.
    int const rows = statement.step() ? statement.columnInt(0) : 0;
    return statement.finalize() == SQLITE_OK ? rows : -1;
}

QList<Inbox::Entry> Inbox::values(QString const& type, QString const& path, QString const& pattern,
                                  int offset, int limit)
{
    if (!db_)
        return {};
    SqliteStatement statement(db_, values_sql);
    if (!statement.isPrepared())
        return {};
    statement.bind(1, type);
    statement.bind(2, path);
    statement.bind(3, pattern);
    statement.bind(4, limit);
    statement.bind(5, offset);
    QList<Entry> entries;
    while (statement.step()) {
        if (auto message = decode(statement.columnBytes(1)))
            entries.append({statement.columnInt(0), *message});
    }
    // A failure part-way discards the rows already read.
    return statement.finalize() == SQLITE_OK ? entries : QList<Entry>{};
}

QList<Inbox::Entry> Inbox::fetchForCall(QString const& pattern)
{
    // Each type contributes at most conversationLimit rows, the lowest ids, before the three lists
    // are merged. stable_sort keeps that merged order among messages with equal "UTC" texts.
    auto entries = values("STORE", "$.params.TO", pattern, 0, conversationLimit);
    entries += values("READ", "$.params.FROM", pattern, 0, conversationLimit);
    entries += values("UNREAD", "$.params.FROM", pattern, 0, conversationLimit);
    // Newest first by the "UTC" text; a message without one sorts last.
    std::stable_sort(entries.begin(), entries.end(), [](Entry const& a, Entry const& b) {
        return a.second.params().value("UTC").toString() >
               b.second.params().value("UTC").toString();
    });
    return entries;
}

Inbox::Entry Inbox::conversationEntry(int id, QString const& pattern)
{
    // Row ids start at 1, so id 0 marks "no entry".
    if (!db_)
        return {0, Message{}};
    SqliteStatement statement(db_, conversation_entry_sql);
    if (!statement.isPrepared())
        return {0, Message{}};
    statement.bind(1, id);
    statement.bind(2, pattern);
    statement.bind(3, pattern);
    // No row comes back when the id does not exist or its record is not part of this conversation.
    if (!statement.step())
        return {0, Message{}};
    auto message = decode(statement.columnBytes(1));
    return message ? Entry{statement.columnInt(0), *message} : Entry{0, Message{}};
}

Message Inbox::value(int id)
{
    if (!db_)
        return {};
    SqliteStatement statement(db_, value_sql);
    if (!statement.isPrepared())
        return {};
    statement.bind(1, id);
    if (!statement.step())
        return {};
    // Column 0 here, because value_sql selects only the blob.
    return decode(statement.columnBytes(0)).value_or(Message{});
}

int Inbox::append(Message const& message)
{
    if (!db_)
        return -1;
    SqliteStatement statement(db_, append_sql);
    // -2 tells a failed prepare apart from a store that is not open (-1).
    if (!statement.isPrepared())
        return -2;
    statement.bind(1, QString::fromUtf8(message.toJson()));
    // The result of step() is not checked, because finalize() reports whether the insert failed.
    statement.step();
    if (statement.finalize() != SQLITE_OK)
        return -1;
    // The 64-bit row id is narrowed to int.
    return int(sqlite3_last_insert_rowid(db_));
}

bool Inbox::set(int id, Message const& message)
{
    if (!db_)
        return false;
    SqliteStatement statement(db_, set_sql);
    if (!statement.isPrepared())
        return false;
    statement.bind(1, QString::fromUtf8(message.toJson()));
    statement.bind(2, id);
    statement.step();
    return statement.finalize() == SQLITE_OK;
}

bool Inbox::del(int id)
{
    if (!db_)
        return false;
    SqliteStatement statement(db_, del_sql);
    if (!statement.isPrepared())
        return false;
    statement.bind(1, id);
    statement.step();
    return statement.finalize() == SQLITE_OK;
}

int Inbox::getLookaheadMessageIdForCallsign(QString const& callsign, int id)
{
    if (!db_)
        return -1;
    SqliteStatement statement(db_, lookahead_sql);
    if (!statement.isPrepared())
        return -1;
    statement.bind(1, id);
    // Both the callsign and the excluded id are bound; each candidate row after that is decoded in
    // firstWaiting().
    statement.bind(2, literal(callsign));
    return firstWaiting(statement);
}

int Inbox::countUnreadForCallsign(QString const& callsign)
{
    if (!db_)
        return 0;
    SqliteStatement statement(db_, count_waiting_sql);
    if (!statement.isPrepared())
        return 0;
    statement.bind(1, literal(callsign));
    return countWaiting(statement, 0);
}

int Inbox::countUnreadFrom(QString const& callsign)
{
    return count("UNREAD", "$.params.FROM", literal(callsign));
}

Inbox::Entry Inbox::firstUnreadFrom(QString const& callsign)
{
    auto const entries = values("UNREAD", "$.params.FROM", literal(callsign), 0, 1);
    return entries.isEmpty() ? Entry{0, Message{}} : entries.first();
}

QMap<QString, int> Inbox::getGroupMessageCounts()
{
    QMap<QString, int> counts;
    if (!db_)
        return counts;
    SqliteStatement statement(db_, group_counts_sql);
    if (!statement.isPrepared())
        return counts;
    statement.bind(1, groupCutoff());
    // The statement's columns are (count, group name), so the name is column 1 and the count
    // column 0.
    while (statement.step())
        counts.insert(QString::fromLocal8Bit(statement.columnBytes(1)), statement.columnInt(0));
    return counts;
}

bool Inbox::markGroupMsgDeliveredForCallsign(int id, QString const& callsign)
{
    if (!db_)
        return false;
    {
        // The inner scope ends the count statement before the insert statement is prepared.
        SqliteStatement recorded(db_, delivered_count_sql);
        if (!recorded.isPrepared())
            return false;
        recorded.bind(1, id);
        recorded.bind(2, callsign);
        // A delivery that is already recorded returns true without inserting.
        if (recorded.step() && recorded.columnInt(0) > 0)
            return true;
    }
    SqliteStatement statement(db_, delivered_insert_sql);
    if (!statement.isPrepared())
        return false;
    statement.bind(1, id);
    statement.bind(2, callsign);
    statement.step();
    return statement.finalize() == SQLITE_OK;
}

int Inbox::getNextGroupMessageIdForCallsign(QString const& group, QString const& callsign)
{
    // Row ids start at 1, so 0 excludes nothing.
    return getLookaheadGroupMessageIdForCallsign(group, callsign, 0);
}

int Inbox::getLookaheadGroupMessageIdForCallsign(QString const& group, QString const& callsign,
                                                 int id)
{
    if (!db_)
        return -1;
    SqliteStatement statement(db_, next_group_sql);
    if (!statement.isPrepared())
        return -1;
    statement.bind(1, callsign);
    statement.bind(2, literal(group));
    statement.bind(3, groupCutoff());
    statement.bind(4, id);
    return firstWaiting(statement);
}

int Inbox::countGroupUnreadForCallsign(QString const& group, QString const& callsign)
{
    if (!db_)
        return -1;
    // The same query as the group lookahead with 0 as the excluded id, but every row with text is
    // counted instead of stopping at the first.
    SqliteStatement statement(db_, next_group_sql);
    if (!statement.isPrepared())
        return 0;
    statement.bind(1, callsign);
    statement.bind(2, literal(group));
    statement.bind(3, groupCutoff());
    statement.bind(4, 0);
    return countWaiting(statement, 0);
}
