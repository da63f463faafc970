/*
 * Underlines, with a red spell-check wave, the words of a text document that are at least four
 * characters long, not all digits, not dictionary entries and not valid callsigns. It also offers
 * dictionary words one edit away as replacements. checkRange walks the words one at a time and
 * sets or clears the underline through a single cursor. A word whose format carries SkipProperty
 * is left unmarked. suggestions joins the longest dictionary prefix of a word with the dictionary
 * words among oneEdit's texts (collected by candidates), ordered by dictionary index. All of these
 * keep no state between calls.
 */
#include "TesselChecker.h"

#include "codec/Tessel.h"
#include "codec/Varicode.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(tessel_checker_velox, "tessel_checker.velox", QtWarningMsg)

namespace {

const QString& editAlphabet()
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return letters;
}

QTextCharFormat errorFormat()
{
    QTextCharFormat format;
    format.setFontUnderline(true);
    format.setUnderlineColor(Qt::red);
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    return format;
}

// Whether the format at the cursor, or any format range of the block layout
// that covers the cursor, carries property with value. Only user properties
// are looked up.
bool cursorHasProperty(const QTextCursor& cursor, int property, int value)
{
    // Properties below UserProperty are refused at once, so only the checker's own markers, such
    // as SkipProperty, can ever match.
    if (property < QTextFormat::UserProperty)
        return false;
    if (cursor.charFormat().intProperty(property) == value)
        return true;

    const QTextBlock block = cursor.block();
    if (!block.isValid() || !block.layout())
        return false;
    const int position = cursor.position() - block.position();
    const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
    // With the selection ending at position, a range counts when start < position <= start +
    // length, so it must cover the word's last character. For example, a range with start 2 and
    // length 3 covers characters 2 to 4: it matches at position 5 but not at position 2.
    return std::any_of(ranges.cbegin(), ranges.cend(), [&](const QTextLayout::FormatRange& range) {
        return range.start < position && range.start + range.length >= position &&
               range.format.intProperty(property) == value;
    });
}

bool needsMark(const QString& word)
{
    return word.size() >= 4 && !isNumeric(word) && !Tessel::exists(word, nullptr) &&
           !Varicode::isValidCallsign(word, nullptr);
}

} // namespace

TesselChecker::TesselChecker(QObject* parent) : QObject(parent) {}

void TesselChecker::checkRange(QTextDocument* document, int start, int end)
{
    if (!document)
        return;
    // Moving to End gives the document's last position, and both bounds are held to it.
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    const int documentEnd = cursor.position();
    // A range beyond the text would keep the cursor waiting at the end forever.
    end = end < 0 ? documentEnd : std::min(end, documentEnd);
    start = std::clamp(start, 0, documentEnd);

    // The previous blocked state is saved and put back afterwards, so a caller that had already
    // blocked signals keeps them blocked.
    const bool wasBlocked = document->blockSignals(true);
    cursor.setPosition(start);
    cursor.beginEditBlock();
    while (cursor.position() < end) {
        const int before = cursor.position();
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        // "@" and the group name right after it are one word; a lone "@" must
        // not take the next word with it.
        if (cursor.selectedText() == QLatin1String("@") &&
            !document->characterAt(cursor.position()).isSpace()) {
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        }

        // The word is upper-cased before the dictionary and callsign tests, because the text is
        // sent in capitals.
        if (!cursorHasProperty(cursor, SkipProperty, 1) &&
            needsMark(cursor.selectedText().toUpper())) {
            cursor.mergeCharFormat(errorFormat());
        } else {
            // Only the underline style and colour are reset, to those of an empty format. Every
            // other property of the word's format, including SkipProperty, is kept.
            QTextCharFormat format = cursor.charFormat();
            const QTextCharFormat plain;
            format.setUnderlineStyle(plain.underlineStyle());
            format.setUnderlineColor(plain.underlineColor());
            cursor.setCharFormat(format);
        }

        // The guard stops the loop when a move makes no progress, as at the last position, where
        // it would otherwise spin forever.
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor);
        if (cursor.position() <= before)
            break;
    }
    cursor.endEditBlock();
    document->blockSignals(wasBlocked);
}

QStringList TesselChecker::suggestions(const QString& word, int limit, bool* found)
{
    bool prefixFound = false;
    const unsigned int index = Tessel::lookup(word, &prefixFound);
    if (found)
        *found = prefixFound;

    QMultiMap<unsigned int, QString> words;
    // A one-character prefix entry is not offered.
    if (prefixFound && Tessel::map[index].length > 1)
        words.insert(index, QString::fromLatin1(Tessel::map[index].word));
    // QMultiMap keeps every pair, so words that share a dictionary index all stay.
    words.unite(candidates(word, false));

    QStringList result;
    const QList<unsigned int> indices = words.uniqueKeys();
    // limit counts distinct indices, not words. With indices 5, 9 and 12 and a limit of 2, every
    // word of indices 5 and 9 is returned and index 12 is dropped.
    for (qsizetype i = 0; i < std::min<qsizetype>(limit, indices.size()); ++i)
        result << words.values(indices.at(i));
    return result;
}

QSet<QString> oneEdit(const QString& word, bool additions, bool deletions)
{
    QSet<QString> edits;
    // A replacement with the same letter reproduces word itself, so a non-empty word is always
    // among its own edits. For "AB" there are up to 52 additions, 52 replacements and 2 deletions
    // before the set drops duplicates.
    for (const QChar letter : editAlphabet()) {
        if (additions) {
            edits.insert(letter + word);
            edits.insert(word + letter);
        }
        for (int i = 0; i < word.size(); ++i) {
            QString replaced = word;
            replaced[i] = letter;
            edits.insert(replaced);
        }
    }
    if (deletions) {
        for (int i = 0; i < word.size(); ++i)
            edits.insert(QString(word).remove(i, 1));
    }
    return edits;
}

QMultiMap<unsigned int, QString> candidates(const QString& word, bool twoEdits)
{
    const QSet<QString> one = oneEdit(word, true, true);
    QSet<QString> collected = one;
    if (twoEdits) {
        // The second round makes only replacements, so each two-edit text is as long as the
        // one-edit text it came from.
        for (const QString& edit : one)
            collected.unite(oneEdit(edit, false, false));
    }

    QMultiMap<unsigned int, QString> words;
    for (const QString& text : collected) {
        unsigned int index = 0;
        // Only texts that are whole entries are kept, each under its own dictionary index.
        if (Tessel::exists(text, &index))
            words.insert(index, text);
    }
    return words;
}

bool isNumeric(const QString& text)
{
    // The pattern is compiled once, on first use. An empty text does not match and so is not
    // numeric.
    static const QRegularExpression digits(QStringLiteral(R"(^\d+$)"));
    return digits.match(text).hasMatch();
}
