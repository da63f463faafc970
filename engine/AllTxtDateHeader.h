#pragma once

#include <QDate>

// When a line of ALL.TXT needs a date header in front of it: the first line
// written in a session, and the first line of every UTC date that differs from
// the date of the last header. The date of a line is the date of the period it
// belongs to, so a header never names a date its lines do not carry, and a
// period that started before midnight keeps the old date.
class AllTxtDateHeader
{
public:
    // True when a line of `lineDate` must be preceded by a header; the header
    // then counts as written.
    bool headerBefore(QDate const& lineDate);
    // True when a line of `lineDate` would need a header, without writing one.
    bool pending(QDate const& lineDate) const;
    // The file was erased: the next line needs a header whatever its date.
    void forget() { lastHeader_ = QDate(); }

private:
    QDate lastHeader_;
};
