/*
 * Appends plain-text log lines to files in one fixed folder. Every public writer first asks the
 * enabled switch, then funnels its lines into append, which opens the file in append mode for that
 * call alone and turns a failed open or write into the operator's text. appendReceived works with
 * the shared AllTxtDateHeader: it asks whether a header is due, writes header and line in one
 * append, and marks the header written only after that append succeeded. eraseAllTxt removes
 * ALL.TXT and makes the header forget its state.
 */
#include "logging/TextLogs.h"

#include "base/DriftingDateTime.h"
#include "codec/Varicode.h"
#include "engine/AllTxtDateHeader.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTextStream>

namespace {
QString const allTxt = QStringLiteral("ALL.TXT");
QString const directedTxt = QStringLiteral("DIRECTED.TXT");
QString const stampFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
} // namespace

TextLogs::TextLogs(QDir directory, std::function<bool()> enabled)
    : directory_(std::move(directory)), enabled_(std::move(enabled))
{
}

QString TextLogs::path(QString const& fileName) const
{
    return directory_.absoluteFilePath(fileName);
}

QString TextLogs::allTxtMHz(Radio::Frequency dial)
{
    // Division in double and the 'g' format drop trailing zeros, so 7074000 Hz gives 7.074 and
    // 10136500 Hz gives 10.1365.
    return QString::number(double(dial) / 1e6, 'g', 12);
}

QString TextLogs::dateLine(Radio::Frequency dial)
{
    // Stamped with the drifted UTC clock, the same time source as the directed lines, so both logs
    // agree with each other.
    return driftedCurrentDateTimeUtc().toString(stampFormat) + "  " + allTxtMHz(dial) +
           " MHz  VELOX";
}

TextLogs::Failure TextLogs::append(QString const& fileName, QStringList const& lines) const
{
    QFile file{path(fileName)};
    // Append puts every write at the end of the file, and Text converts line endings where the
    // platform needs it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return QCoreApplication::translate("UI_Constructor", "Cannot open \"%1\" for append: %2")
            .arg(file.fileName(), file.errorString());
    QTextStream out{&file};
    for (auto const& line : lines)
        out << line << Qt::endl;
    if (out.status() != QTextStream::Ok)
        return QCoreApplication::translate("UI_Constructor", "Cannot write \"%1\": %2")
            .arg(file.fileName(), file.errorString());
    return {};
}

TextLogs::Failure TextLogs::appendReceived(QString const& line, QDate const& periodDate,
                                           Radio::Frequency dial, AllTxtDateHeader& header) const
{
    if (!enabled_())
        return {};
    // Asked before writing, so that header and line land in the same append.
    bool const headerDue = header.pending(periodDate);
    auto failure =
        append(allTxt, headerDue ? QStringList{dateLine(dial), line} : QStringList{line});
    // Marked only after success, which leaves a header from a failed append due for the next line.
    if (!failure && headerDue)
        header.headerBefore(periodDate);
    return failure;
}

TextLogs::Failure TextLogs::appendTransmit(QString const& fileName, QString const& message,
                                           Radio::Frequency dial,
                                           QDateTime const& periodStart) const
{
    if (!enabled_())
        return {};
    return append(fileName, {periodStart.toString(stampFormat) + "  Transmitting " +
                             allTxtMHz(dial) + " MHz  VELOX:  " + message});
}

TextLogs::Failure TextLogs::appendFrequency(QString const& fileName, Radio::Frequency dial) const
{
    if (!enabled_())
        return {};
    return append(fileName, {dateLine(dial)});
}

TextLogs::Failure TextLogs::appendDirected(QString const& text, int snr, int offset,
                                           Radio::Frequency dial) const
{
    if (!enabled_())
        return {};
    // The dial here comes from Radio::frequency_MHz_string with the current locale, not from
    // allTxtMHz, so its format can differ from ALL.TXT's.
    QStringList const fields{driftedCurrentDateTimeUtc().toString(stampFormat),
                             Radio::frequency_MHz_string(dial, QLocale()), QString::number(offset),
                             Varicode::formatSNR(snr), text};
    return append(directedTxt, {fields.join('\t')});
}

void TextLogs::eraseAllTxt(AllTxtDateHeader& header) const
{
    // The result of remove is ignored; the header forgets its state in every case.
    QFile::remove(path(allTxt));
    header.forget();
}
