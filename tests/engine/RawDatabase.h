#pragma once

#include <QString>
#include <QStringList>

#include <sqlite3.h>

// A connection of the test's own to a store's file, to see what the store wrote
// and to write what the store never would.
class RawDatabase
{
public:
    explicit RawDatabase(QString const& path) { sqlite3_open(path.toUtf8().constData(), &db_); }
    ~RawDatabase() { sqlite3_close(db_); }
    RawDatabase(RawDatabase const&) = delete;
    RawDatabase& operator=(RawDatabase const&) = delete;

    bool exec(QString const& sql)
    {
        return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // Every row of the query, its columns joined by "|".
    QStringList rows(QString const& sql)
    {
        QStringList result;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return {"error: " + QString::fromUtf8(sqlite3_errmsg(db_))};
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                columns << QString::fromUtf8(
                    reinterpret_cast<char const*>(sqlite3_column_text(statement, c)));
            result << columns.join('|');
        }
        sqlite3_finalize(statement);
        return result;
    }

    QString value(QString const& sql)
    {
        auto const all = rows(sql);
        return all.isEmpty() ? QString{} : all.first();
    }

private:
    sqlite3* db_ = nullptr;
};
