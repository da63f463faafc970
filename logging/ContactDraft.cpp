/*
 * Keeps the start time and the report sent between openings of the log dialog. A selection time
 * always replaces the kept start, and restart() clears it.
 */
#include "logging/ContactDraft.h"

#include "codec/DecodedText.h"
#include "codec/Varicode.h"

QDateTime ContactDraft::start(QDateTime const& now, QDateTime const& firstSelected)
{
    if (firstSelected.isValid())
        start_ = firstSelected;
    if (!start_.isValid())
        start_ = now;
    return start_;
}

QString ContactDraft::reportSent(std::optional<int> snr)
{
    // No SNR, or one below -49, keeps the last report given.
    if (snr && *snr >= -49)
        reportSent_ = Varicode::formatReportSNR(*snr);
    return reportSent_;
}

void ContactDraft::frameSent(DecodedText const& frame)
{
    // A directed frame: sender, receiver, command and, for a report, its number.
    QStringList const parts = frame.directed();
    if (parts.size() >= 4 && Varicode::isSNRCommand(parts.at(2)) && !parts.at(3).isEmpty())
        reportSent_ = parts.at(3);
}
