/*
 * Builds and appends the comma-separated line of one contact. line assembles the fields and uses
 * mhz for the dial. append opens the file anew for each contact, writes the line, pushes it down
 * to storage and closes it again, so no handle stays open between contacts.
 */
#include "logging/ContactTextLog.h"

#include "logging/flush_file_buffer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

QString ContactTextLog::mhz(Radio::Frequency dial)
{
    // The dial is given in hertz and written in MHz with six decimals, so every hertz shows:
    // 14074000 becomes "14.074000".
    return QString::number(double(dial) / 1e6, 'f', 6);
}

QString ContactTextLog::line(LoggedContact const& c)
{
    QStringList fields{c.QSO_date_on.toString(QStringLiteral("yyyy-MM-dd")),
                       c.QSO_date_on.toString(QStringLiteral("hh:mm:ss")),
                       c.QSO_date_off.toString(QStringLiteral("yyyy-MM-dd")),
                       c.QSO_date_off.toString(QStringLiteral("hh:mm:ss")),
                       c.call,
                       c.grid,
                       mhz(c.dial_freq),
                       c.mode == QLatin1String("MFSK") ? QStringLiteral("VELOX") : c.mode,
                       c.rpt_sent,
                       c.rpt_received,
                       c.comments,
                       c.name};
    for (auto const& value : c.additionalFields)
        fields << value.toString();
    return fields.join(',');
}

std::optional<ContactTextLog::Failure> ContactTextLog::append(LoggedContact const& contact) const
{
    auto const tr = [](char const* text) { return QCoreApplication::translate("LogQSO", text); };
    QFile file{path_};
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return Failure{tr("Cannot open \"%1\" for append").arg(path_), file.errorString()};
    QTextStream out{&file};
    out << line(contact) << '\n';
    out.flush();
    // The three checks cover the stream's buffer, the QFile's buffer and then flushFileBuffer,
    // whose nonzero result also counts as failure; any of them gives the "Cannot write" failure.
    if (out.status() != QTextStream::Ok || !file.flush() || flushFileBuffer(file) != 0)
        return Failure{tr("Cannot write \"%1\"").arg(path_), file.errorString()};
    return {};
}
