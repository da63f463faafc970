/*
 * Wraps one sqlite3_stmt from preparation to finalisation: it is bound, stepped and read in
 * between, and finalised once, by finalize() or by the destructor.
 */
#include "engine/SqliteStatement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3* db, char const* sql)
{
    // Finalising a null handle does nothing, so no check is needed; nulling the pointer makes
    // isPrepared() report the failure.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    finalize();
}

void SqliteStatement::bind(int index, QString const& text)
{
    QByteArray const bytes = text.toUtf8();
    // SQLITE_TRANSIENT has SQLite copy the bytes, which die at return.
    sqlite3_bind_text(statement_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int index, int value)
{
    sqlite3_bind_int(statement_, index, value);
}

bool SqliteStatement::step()
{
    return sqlite3_step(statement_) == SQLITE_ROW;
}

int SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int(statement_, column);
}

QByteArray SqliteStatement::columnBytes(int column) const
{
    auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement_, column));
    // The text is fetched before its length, so the length counts the bytes of that UTF-8 text.
    return QByteArray(text, sqlite3_column_bytes(statement_, column));
}

QString SqliteStatement::columnText(int column) const
{
    return QString::fromUtf8(columnBytes(column));
}

int SqliteStatement::finalize()
{
    int const result = sqlite3_finalize(statement_);
    // A second call, as from the destructor, finalises null and returns 0.
    statement_ = nullptr;
    return result;
}
