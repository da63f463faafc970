#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class DecodedText;

// The start time and the report sent that the log dialog is opened with. The
// start is the moment the station was first selected, else the one chosen at
// an earlier opening for the same contact, else now; it is kept until the
// contact is logged or a transmission starts. The report sent is that of the
// station's SNR when it is -49 dB or more, else the report last given: the one
// the last frame that carried a report put on the air, or the one offered at
// an earlier opening, also for an earlier station.
class ContactDraft
{
public:
    // The contact's start at an opening of the dialog `now`; `firstSelected`
    // is invalid when the station was not selected.
    QDateTime start(QDateTime const& now, QDateTime const& firstSelected);
    // The report sent, for a station heard at `snr` (none: not heard).
    QString reportSent(std::optional<int> snr);
    // A frame of the station's own went on the air: one that carries a report
    // to a station (an SNR reply or a heartbeat acknowledgement) makes that
    // report the one given last.
    void frameSent(DecodedText const& frame);
    // The contact was logged or a transmission started: the next opening
    // chooses the start afresh.
    void restart() { start_ = {}; }

private:
    QDateTime start_;
    QString reportSent_;
};
