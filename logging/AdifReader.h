#pragma once

// Reads the tagged ".adi" form of ADIF as other programs and older versions of
// this one write it. A field is "<NAME:LENGTH>" or "<NAME:LENGTH:TYPE>" followed
// by LENGTH characters of value; "<EOH>" ends the header and "<EOR>" a record.
// Tag names are matched in any letter case, and text between tags (line ends,
// blanks, comments) is passed over. The declared length decides where a value
// ends, so a value may hold "<", ">" or even "<eor>", but a value never runs
// into the next record. A length too large (a hand-edited or foreign file) has
// reached past its record where a "<EOR>" begins inside the value and only
// blanks and line ends stand between it and a field tag, or where the value,
// taken whole, would run past a field tag after that "<EOR>" or end where no
// value can (a value ends, blanks and line ends aside, before a field tag, a
// "<EOR>", a "<EOH>" or the end of the input). The value and its record then
// end at that "<EOR>", and whatever stands between it and the next field tag is
// text between records (a comment line, another program's notes). So one wrong
// length spoils at most its own record, unless it happens to end where a value
// can: right before the next record's first tag when text stands between.
//
// Tolerated: a byte-order mark, CR LF or no line ends at all, a header with or
// without leading text, no header, no "<EOH>" at all (everything is records),
// text after the last record, a last record without "<EOR>", and a value cut
// short by the end of the input. A field without a usable length reads as empty.
// Each such irregularity is counted as a problem with a short description.
//
// Reading costs time and memory in proportion to the input and nothing more:
// declared lengths are never allocated, only cut from the input.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class AdifReader
{
public:
    struct Field
    {
        QString name; // as written
        QString value;
    };

    struct Record
    {
        QList<Field> fields; // in file order

        // The value of the first field named name, letter case ignored; empty
        // when there is none.
        QString value(QStringView name) const;
    };

    struct Result
    {
        QList<Record> records; // records with at least one field
        qsizetype problemCount = 0;
        QStringList problems; // the first few, described
    };

    // The input as bytes: UTF-8 with or without a byte-order mark. Bytes that are
    // not UTF-8 become U+FFFD, one for each byte, so declared lengths still fit.
    static Result read(QByteArray const& bytes);

    static Result read(QStringView text);

    // How many problems a result describes; the rest are only counted.
    static constexpr qsizetype describedProblems = 10;
};
