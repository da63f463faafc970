#pragma once

#include "logging/ContactFanOut.h"

#include <QString>

#include <optional>

// The text log of contacts "skyloom.log": one comma-separated line per logged
// contact, with no header and nothing quoted, so a comma inside a value shifts
// the later columns (the ADIF log is the exact record).
class ContactTextLog
{
public:
    // Failure of an append: what went wrong, for the operator, and the
    // system's reason.
    struct Failure
    {
        QString text;
        QString reason;
    };

    explicit ContactTextLog(QString path) : path_(std::move(path)) {}

    // start date, start time, end date, end time, call, grid, MHz, mode,
    // reports sent and received, comments, name, then the extra fields'
    // values in order of their names.
    static QString line(LoggedContact const& contact);
    // The dial in MHz with six decimals, as both logs write it.
    static QString mhz(Radio::Frequency dial);

    // Opens, appends the line, flushes it to storage and closes; a line that
    // did not reach the file is reported, never passed over.
    std::optional<Failure> append(LoggedContact const& contact) const;

    QString const& path() const { return path_; }

private:
    QString path_;
};
