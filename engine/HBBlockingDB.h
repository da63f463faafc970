#pragma once

#include <QDateTime>
#include <QString>

struct sqlite3;

// The heartbeat-seen store "hb_blocking.db3": per callsign (exact letters), the
// UTC time of the heartbeat that opened its current rate-limit window, in whole
// seconds. Opened for one use on the GUI thread; failures are reported only by
// the return values, and operations on a store that is not open fail without
// touching the file.
class HBBlockingDB
{
public:
    explicit HBBlockingDB(QString path);
    ~HBBlockingDB();
    HBBlockingDB(HBBlockingDB const&) = delete;
    HBBlockingDB& operator=(HBBlockingDB const&) = delete;

    // Opens (and creates) the file and its table; on failure the connection is
    // closed again. On a store that is open already, true without a second connection.
    bool open();
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // SQLite's last error text; while closed, why the last open() failed (a
    // null text when it did not).
    QString error() const;

    // Stores `time` (taken as UTC, milliseconds dropped) for the callsign.
    bool upsertTimestamp(QString const& callsign, QDateTime const& time);
    // The stored time as UTC; invalid when there is no row, the stored text is
    // not "yyyy-MM-dd HH:mm:ss", or the store is not open.
    QDateTime getTimestamp(QString const& callsign);
    // True when the delete completed, also when there was no row.
    bool deleteTimestamp(QString const& callsign);

private:
    QString path_;
    sqlite3* db_ = nullptr;
    QString openError_;
};
