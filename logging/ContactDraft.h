#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The start time and the report sent that the log dialog is opened with. The
// start is the moment the station was first selected, else the one chosen at
// an earlier opening for the same contact, else now; it is kept until the
// contact is logged. The report sent is that of the station's SNR when it is
// -49 dB or more, else the report last given, also one left from an earlier
// station.
class ContactDraft
{
public:
    // The contact's start at an opening of the dialog `now`; `firstSelected`
    // is invalid when the station was not selected.
    QDateTime start(QDateTime const& now, QDateTime const& firstSelected);
    // The report sent, for a station heard at `snr` (none: not heard).
    QString reportSent(std::optional<int> snr);
    // The contact was logged: the next one starts afresh.
    void logged() { start_ = {}; }

private:
    QDateTime start_;
    QString reportSent_;
};
