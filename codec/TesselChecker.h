#pragma once

// Helps the operator stay inside the Tessel dictionary, whose words cost far
// fewer bits on the air than spelt-out text: underlines the words of the
// transmit editor that are neither dictionary words nor callsigns, and proposes
// dictionary words one edit away, most common first.

#include <QMultiMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextFormat>

class QTextDocument;

class TesselChecker : public QObject
{
    Q_OBJECT

public:
    // A word whose character format carries this property with the value 1 is
    // left alone by checkRange.
    static constexpr int SkipProperty = QTextFormat::UserProperty + 10;

    explicit TesselChecker(QObject* parent = nullptr);

    // Marks the words between start and end (-1: the end of the document) as
    // one undo step, without emitting document signals.
    static void checkRange(QTextDocument* document, int start, int end);

    // Dictionary words at one edit from word (and word itself when it is one),
    // in order of dictionary index, for the first limit indices. found (may be
    // null) tells whether any dictionary entry is a prefix of word.
    static QStringList suggestions(const QString& word, int limit, bool* found);
};

// The texts one edit away from word over the letters A to Z: a letter added in
// front or behind (additions), one letter replaced, or one character removed
// (deletions). Insertions inside the word are not made.
QSet<QString> oneEdit(const QString& word, bool additions, bool deletions);

// The dictionary words among the edits of word, keyed by dictionary index; with
// twoEdits also those one replacement further.
QMultiMap<unsigned int, QString> candidates(const QString& word, bool twoEdits);

// True when text is one or more decimal digits and nothing else.
bool isNumeric(const QString& text);
