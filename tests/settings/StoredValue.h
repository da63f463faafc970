#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QVariant>

#include <cstdlib>
#include <utility>

// A value of a registered type as a settings file holds it ("@Variant(...)"):
// the type's name and the value's bytes, read with the stream version QSettings
// uses.
inline QVariant read_stored_value(QByteArray const& type_name, QByteArray const& body)
{
    QByteArray stored;
    QDataStream out{&stored, QIODevice::WriteOnly};
    out.setVersion(QDataStream::Qt_4_0);
    out << quint32{127} << type_name; // a user type, named
    stored += body;
    QDataStream in{stored};
    in.setVersion(QDataStream::Qt_4_0);
    QVariant value;
    in >> value;
    return value;
}

// The process's peak address space (VmPeak) in bytes: a reservation shows even
// when none of its pages is touched.
inline qint64 peak_address_space()
{
    QFile status{"/proc/self/status"};
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    QByteArray const prefix = "VmPeak:";
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// For EXPECT_EXIT, which runs it in a child process, whose peak address space
// starts at its present size: runs `run` and ends the child with status 0 when
// the peak rose by less than `limit` bytes, 1 otherwise.
template <typename Run> [[noreturn]] void exit_by_peak_growth(qint64 limit, Run&& run)
{
    qint64 const before = peak_address_space();
    std::forward<Run>(run)();
    std::_Exit(peak_address_space() - before < limit ? 0 : 1);
}
