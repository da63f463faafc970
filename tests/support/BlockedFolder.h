#pragma once

// A folder swapped for a plain file of its name, which no write gets past, as
// root neither; the folder comes back when this goes.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <utility>

class BlockedFolder
{
public:
    explicit BlockedFolder(QString path) : path_{std::move(path)}
    {
        QDir{}.rename(path_, path_ + ".kept");
        QFile blocker{path_};
        blocker.open(QIODevice::WriteOnly);
    }
    ~BlockedFolder()
    {
        QFile::remove(path_);
        QDir{}.rename(path_ + ".kept", path_);
    }
    BlockedFolder(BlockedFolder const&) = delete;
    BlockedFolder& operator=(BlockedFolder const&) = delete;

    // `key` of the INI file `name` as it is in the folder put aside.
    QVariant kept(QString const& name, QString const& key) const
    {
        return QSettings{path_ + ".kept/" + name, QSettings::IniFormat}.value(key);
    }

private:
    QString path_;
};
