/*
 * Writes palette files into a temporary folder that QTemporaryDir removes along with the object,
 * and generates matching text and colour lists, so that the colours a file should read as can be
 * computed. Tests write a file from lines(n) and compare what is read with colours(n).
 */
#pragma once

// Palette files for the tests, written into a temporary folder.

#include <QColor>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// gtest uses this overload to print a QColor in failure messages as a hex string with alpha.
inline void PrintTo(QColor const& colour, std::ostream* os)
{
    *os << colour.name(QColor::HexArgb).toStdString();
}

class PaletteFiles
{
public:
    // A file of exactly these bytes.
    QString write(QString const& name, QByteArray const& contents)
    {
        // If the file can't be opened the test fails, but the path is still returned.
        auto const path = m_dir.filePath(name);
        QFile file{path};
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    QString path(QString const& name) const { return m_dir.filePath(name); }

    // n distinct colours, one line each.
    static QByteArray lines(int n)
    {
        // Line i reads red i mod 256, green 255 minus that, blue i / 256; for i = 257 that gives
        // "1;254;1". The pair (i mod 256, i / 256) differs for every i, so the colours are
        // distinct.
        QByteArray text;
        for (int i = 0; i < n; ++i)
            text += QByteArray::number(i % 256) + ';' + QByteArray::number(255 - i % 256) + ';' +
                    QByteArray::number(i / 256) + '\n';
        return text;
    }

    static QList<QColor> colours(int n)
    {
        QList<QColor> list;
        // Builds the same colours that lines(n) writes, in the same order.
        for (int i = 0; i < n; ++i)
            list.append(QColor{i % 256, 255 - i % 256, i / 256});
        return list;
    }

private:
    QTemporaryDir m_dir;
};
