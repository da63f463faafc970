/*
 * Keeps one row per callsign in an SQLite table, with the time stored as "yyyy-MM-dd HH:mm:ss"
 * text. Each operation prepares its statement on the open connection through SqliteStatement,
 * binds the callsign as parameter 1 and reports success only by its return value. open() keeps why
 * it failed, so error() can still tell after the connection has been closed.
 */
#include "engine/HBBlockingDB.h"

#include "engine/SqliteStatement.h"

#include <QFile>

#include <sqlite3.h>

#include <utility>

namespace {

char const* const schema = "CREATE TABLE IF NOT EXISTS hb_seen_v1 (  callsign VARCHAR(255) PRIMARY "
                           "KEY,   last_seen TEXT);";
char const* const upsert_sql =
    "INSERT INTO hb_seen_v1 (callsign, last_seen) VALUES (?, ?) ON CONFLICT(callsign) DO UPDATE "
    "SET last_seen = excluded.last_seen;";
char const* const get_sql = "SELECT last_seen FROM hb_seen_v1 WHERE callsign = ? LIMIT 1;";
char const* const delete_sql = "DELETE FROM hb_seen_v1 WHERE callsign = ?;";

QString const time_format = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The stored wall-clock fields labelled UTC, not shifted. Parsed apart from any
// local time zone, whose daylight-saving gaps would lose some of them.
QDateTime parseUtc(QString const& text)
{
    // The length of 19 and the space at position 10 reject any other shape, such as an ISO "T"
    // separator, before any parsing.
    if (text.size() != time_format.size() || text[10] != ' ')
        return {};
    QDate const date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime const time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    // The fields are labelled UTC as they stand, so the result matches what upsertTimestamp()
    // wrote.
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

HBBlockingDB::HBBlockingDB(QString path) : path_(std::move(path)) {}

HBBlockingDB::~HBBlockingDB()
{
    close();
}

bool HBBlockingDB::open()
{
    if (db_)
        return true;
    openError_.clear();
    // sqlite3_open can hand back a connection even when it fails, and a failing schema leaves one
    // open; both paths close it.
    if (sqlite3_open(QFile::encodeName(path_).constData(), &db_) != SQLITE_OK ||
        sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Kept past closing, for the caller's log line.
        openError_ = error();
        close();
        return false;
    }
    return true;
}

void HBBlockingDB::close()
{
    // sqlite3_close accepts a null handle, so closing twice, or after a failed open, does nothing.
    sqlite3_close(db_);
    db_ = nullptr;
}

QString HBBlockingDB::error() const
{
    return db_ ? QString::fromLocal8Bit(sqlite3_errmsg(db_)) : openError_;
}

bool HBBlockingDB::upsertTimestamp(QString const& callsign, QDateTime const& time)
{
    if (!db_)
        return false;
    SqliteStatement statement(db_, upsert_sql);
    if (!statement.isPrepared())
        return false;
    statement.bind(1, callsign);
    // The format has whole seconds, which drops the milliseconds.
    statement.bind(2, time.toUTC().toString(time_format));
    statement.step();
    // Success is judged by the result of finalize(), not by that of step().
    return statement.finalize() == SQLITE_OK;
}

QDateTime HBBlockingDB::getTimestamp(QString const& callsign)
{
    if (!db_)
        return {};
    SqliteStatement statement(db_, get_sql);
    if (!statement.isPrepared())
        return {};
    statement.bind(1, callsign);
    // No row gives an invalid time, which callers take as "never seen".
    if (!statement.step())
        return {};
    return parseUtc(statement.columnText(0));
}

bool HBBlockingDB::deleteTimestamp(QString const& callsign)
{
    if (!db_)
        return false;
    SqliteStatement statement(db_, delete_sql);
    if (!statement.isPrepared())
        return false;
    statement.bind(1, callsign);
    statement.step();
    return statement.finalize() == SQLITE_OK;
}
