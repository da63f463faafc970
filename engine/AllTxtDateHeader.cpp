/*
 * Decides date headers by comparing each line's date with the last header's date; an invalid date
 * never gets a header.
 */
#include "engine/AllTxtDateHeader.h"

bool AllTxtDateHeader::headerBefore(QDate const& lineDate)
{
    if (!pending(lineDate))
        return false;
    lastHeader_ = lineDate;
    return true;
}

bool AllTxtDateHeader::pending(QDate const& lineDate) const
{
    return lineDate.isValid() && lineDate != lastHeader_;
}
