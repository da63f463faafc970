#include "logging/ContactDraft.h"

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
    if (snr && *snr >= -49)
        reportSent_ = Varicode::formatReportSNR(*snr);
    return reportSent_;
}
