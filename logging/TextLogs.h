#pragma once

#include "base/Radio.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QString>

#include <functional>
#include <optional>

class AllTxtDateHeader;

// The plain-text logs beside the ADIF log: "ALL.TXT" (received frames,
// transmissions, dial changes) and "DIRECTED.TXT" (received directed commands).
// Every line opens the file, appends, flushes and closes it again, so another
// program may read the logs between any two lines. While the switch says no,
// nothing is written and no file is created.
//
// A writer returns the operator's text of a failed open ("Cannot open ... for
// append: <reason>") or write ("Cannot write ...: <reason>"), or nothing when
// the line reached the file; a line that could not be written is lost, and a
// date header that was due stays due.
class TextLogs
{
public:
    using Failure = std::optional<QString>;

    TextLogs(QDir directory, std::function<bool()> enabled);

    // A received-frame line; the date header goes first when the shared rule
    // says a line of `periodDate` needs one.
    Failure appendReceived(QString const& line, QDate const& periodDate, Radio::Frequency dial,
                           AllTxtDateHeader& header) const;
    // "<period start>  Transmitting <MHz> MHz  VELOX:  <message>", stamped with
    // the start of the period that the frame is on the air in.
    Failure appendTransmit(QString const& fileName, QString const& message, Radio::Frequency dial,
                           QDateTime const& periodStart) const;
    // "<now>  <MHz> MHz  VELOX" for a new dial frequency.
    Failure appendFrequency(QString const& fileName, Radio::Frequency dial) const;
    // One tab-separated line of "DIRECTED.TXT": time, dial, offset, SNR, text.
    Failure appendDirected(QString const& text, int snr, int offset, Radio::Frequency dial) const;

    // Removes "ALL.TXT" (a missing file is no error) and makes the date header
    // due again for the next received line.
    void eraseAllTxt(AllTxtDateHeader& header) const;

    QString path(QString const& fileName) const;
    // The dial in MHz as ALL.TXT writes it: up to 12 significant digits, no
    // trailing zeros (14078000 Hz is 14.078).
    static QString allTxtMHz(Radio::Frequency dial);

private:
    Failure append(QString const& fileName, QStringList const& lines) const;
    static QString dateLine(Radio::Frequency dial);

    QDir directory_;
    std::function<bool()> enabled_;
};
