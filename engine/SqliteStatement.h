#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement on an open SQLite connection, finalised at the latest
// when it goes out of scope. Text is bound as UTF-8 and copied by SQLite, so the
// caller's strings need not outlive the binding.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, char const* sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement const&) = delete;
    SqliteStatement& operator=(SqliteStatement const&) = delete;

    // False when the statement could not be prepared; nothing else may then be called.
    bool isPrepared() const { return statement_ != nullptr; }

    // Parameters count from 1.
    void bind(int index, QString const& text);
    void bind(int index, int value);

    // Steps once: true while a row is ready. Any other result (done, busy, an
    // error) is false, and finalize() reports an error.
    bool step();

    int columnInt(int column) const;
    // The column's text with its byte length, as stored.
    QByteArray columnBytes(int column) const;
    QString columnText(int column) const;

    // SQLite's result of finalising: 0 when every step went well. Later calls return 0.
    int finalize();

private:
    sqlite3_stmt* statement_ = nullptr;
};
