// The dictionary word checker: red spell-check underlines on the words of a
// text editor that the Tessel dictionary does not hold, and suggestions from
// the real dictionary.

#include "codec/TesselChecker.h"

#include "codec/Tessel.h"

#include "tests/support/QtPrinters.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The words of the editor that carry the spell-check underline, in text order.
QStringList underlinedWords(QTextEdit& editor)
{
    // Collects maximal runs of characters that carry a red spell-check underline. An unmarked
    // character, such as the space between two marked words, closes the current run.
    QStringList words;
    QString current;
    const QString text = editor.toPlainText();
    QTextCursor cursor(editor.document());
    for (int i = 0; i < text.size(); ++i) {
        // QTextCursor::charFormat reports the character before the cursor, so reading character i
        // needs the cursor at i + 1.
        cursor.setPosition(i + 1);
        const QTextCharFormat format = cursor.charFormat();
        const bool marked = format.underlineStyle() == QTextCharFormat::SpellCheckUnderline &&
                            format.underlineColor() == QColor(Qt::red);
        if (marked) {
            current += text.at(i);
        } else if (!current.isEmpty()) {
            words << current;
            current.clear();
        }
    }
    // A run that reaches the end of the text has no unmarked character after it, so it is added
    // here.
    if (!current.isEmpty())
        words << current;
    return words;
}

// One checker case: the editor text and the words expected to be underlined, in text order.
struct CheckCase
{
    const char* text;
    QStringList marked;
};

TEST(TesselChecker, UnderlinesWordsOutsideTheDictionary)
{
    const CheckCase cases[] = {
        {"HELLO WORLD", {}},
        {"XQZWV", {"XQZWV"}},
        {"HELLO XQZWV WORLD", {"XQZWV"}},
        // Short words, numbers and callsigns are never marked.
        {"XQZ QZX 123456 K1ABC W2XYZ/P", {}},
        // Lower case is compared in upper case.
        {"hello xqzwv station weathr", {"xqzwv", "weathr"}},
        // "@" and the group name after it are one word.
        {"@ALLCALL @XQZWVQ", {}},
        // A lone "@" does not take the next word with it.
        {"@ HELLO @ XQZWV", {"XQZWV"}},
        {"XQZWV\nHELLO QZXWV", {"XQZWV", "QZXWV"}},
    };
    // A fresh editor for each case keeps underlines from one case out of the next. An end of -1
    // checks to the end of the text.
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.text);
        QTextEdit editor;
        editor.setPlainText(QString::fromUtf8(c.text));
        TesselChecker::checkRange(editor.document(), 0, -1);
        EXPECT_EQ(underlinedWords(editor), c.marked);
    }
}

TEST(TesselChecker, CorrectingAWordRemovesItsUnderline)
{
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("HELLO WORLF AGAIN"));
    TesselChecker::checkRange(editor.document(), 0, -1);
    EXPECT_EQ(underlinedWords(editor), QStringList{"WORLF"});

    // Position 10 is the F of "WORLF". Selecting it and typing D makes WORLD, and the second check
    // must remove the underline the first one set.
    QTextCursor cursor(editor.document());
    cursor.setPosition(10);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("D"));
    TesselChecker::checkRange(editor.document(), 0, -1);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("HELLO WORLD AGAIN"));
    EXPECT_TRUE(underlinedWords(editor).isEmpty());
}

TEST(TesselChecker, ChecksOnlyTheRangeAndIsOneUndoStep)
{
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("XQZWV HELLO QZXWV"));
    editor.document()->clearUndoRedoStacks();
    // Start 12 is the Q of QZXWV, so only that word is checked. The second call covers XQZWV and
    // leaves the earlier mark in place. After setPlainText's history is cleared, each check adds
    // exactly one undo step.
    TesselChecker::checkRange(editor.document(), 12, -1);
    EXPECT_EQ(underlinedWords(editor), QStringList{"QZXWV"});
    TesselChecker::checkRange(editor.document(), 0, 5);
    EXPECT_EQ(underlinedWords(editor), (QStringList{"XQZWV", "QZXWV"}));
    EXPECT_EQ(editor.document()->availableUndoSteps(), 2);
}

TEST(TesselChecker, RangesBeyondTheTextAreClamped)
{
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("HELLO XQZWV"));
    // A negative start and an end past the text are clamped to the whole text. A start beyond the
    // text, a null document and an empty document must each be handled without failing.
    TesselChecker::checkRange(editor.document(), -7, 1000);
    EXPECT_EQ(underlinedWords(editor), QStringList{"XQZWV"});
    TesselChecker::checkRange(editor.document(), 500, 1000);
    TesselChecker::checkRange(nullptr, 0, -1);

    QTextEdit empty;
    TesselChecker::checkRange(empty.document(), 0, -1);
    EXPECT_TRUE(empty.toPlainText().isEmpty());
}

TEST(TesselChecker, SkipMarkedWordsAreNeverMarked)
{
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("XQZWV QZXWV"));
    QTextCharFormat skip;
    // Characters carrying SkipProperty, here the first five, stay unmarked whatever the word.
    skip.setProperty(TesselChecker::SkipProperty, 1);
    QTextCursor cursor(editor.document());
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(skip);

    TesselChecker::checkRange(editor.document(), 0, -1);
    EXPECT_EQ(underlinedWords(editor), QStringList{"QZXWV"});
}

TEST(TesselChecker, CheckingEmitsNoDocumentSignals)
{
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("XQZWV"));
    int changes = 0;
    // Setting underlines must not raise contentsChanged, and the document's signals must not stay
    // blocked afterwards.
    QObject::connect(editor.document(), &QTextDocument::contentsChanged, [&] { ++changes; });
    TesselChecker::checkRange(editor.document(), 0, -1);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(editor.document()->signalsBlocked());
}

TEST(TesselChecker, SuggestsOneEditAwayMostCommonFirst)
{
    // The candidates test shows the one-edit words of HELLP are HELL, HELP, HELLO, HELLE and
    // HELLS. The expected list is those five with the prefix HELL added again beside its equal, so
    // the result can be one longer than the limit.
    bool found = false;
    // "HELL" is both the longest dictionary prefix and one deletion away.
    EXPECT_EQ(TesselChecker::suggestions(QStringLiteral("HELLP"), 5, &found),
              (QStringList{"HELL", "HELL", "HELP", "HELLO", "HELLE", "HELLS"}));
    EXPECT_TRUE(found);
    EXPECT_EQ(TesselChecker::suggestions(QStringLiteral("RADIP"), 3, nullptr),
              (QStringList{"RADIO", "RADII", "RAD"}));
    // A dictionary word is suggested twice.
    EXPECT_EQ(TesselChecker::suggestions(QStringLiteral("HELLO"), 3, &found),
              (QStringList{"HELL", "HELLO", "HELLO", "CELLO"}));
}

TEST(TesselChecker, LimitAndFound)
{
    bool found = false;
    // A limit of zero or below returns nothing, yet the prefix search still runs and sets found.
    EXPECT_TRUE(TesselChecker::suggestions(QStringLiteral("HELLO"), 0, &found).isEmpty());
    EXPECT_TRUE(found);
    EXPECT_TRUE(TesselChecker::suggestions(QStringLiteral("HELLO"), -3, &found).isEmpty());
    EXPECT_TRUE(found);
    // A single-character prefix is found but not suggested.
    EXPECT_TRUE(TesselChecker::suggestions(QStringLiteral("XQZWV"), 5, &found).isEmpty());
    EXPECT_TRUE(found);
    // Lower-case text finds no prefix, because lookups take the text as it is.
    EXPECT_TRUE(TesselChecker::suggestions(QStringLiteral("hello"), 5, &found).isEmpty());
    EXPECT_FALSE(found);
    // Nothing prefixes an empty word; one addition makes the single letters.
    found = true;
    // The empty word has no prefix, so found is reset to false. The three letters are the first
    // three one-letter additions in result order.
    EXPECT_EQ(TesselChecker::suggestions(QString(), 3, &found), (QStringList{"E", "T", "A"}));
    EXPECT_FALSE(found);
}

TEST(TesselChecker, OneEditMakesAdditionsReplacementsAndDeletions)
{
    // With both flags true, the word gains a letter at either end, has one position replaced, or
    // loses one letter: 26 + 26 + 51 + 2 = 105 distinct strings.
    const QSet<QString> all = oneEdit(QStringLiteral("AB"), true, true);
    // 26 letters in front, 26 behind, 2 x 26 replacements (two of them "AB"
    // itself and duplicates of one another) and 2 deletions.
    EXPECT_TRUE(all.contains(QStringLiteral("ZAB")));
    EXPECT_TRUE(all.contains(QStringLiteral("ABZ")));
    EXPECT_TRUE(all.contains(QStringLiteral("ZB")));
    EXPECT_TRUE(all.contains(QStringLiteral("AB")));
    EXPECT_TRUE(all.contains(QStringLiteral("A")));
    EXPECT_TRUE(all.contains(QStringLiteral("B")));
    EXPECT_FALSE(all.contains(QStringLiteral("AZB"))); // no insertions inside
    EXPECT_EQ(all.size(), 26 + 26 + 2 * 25 + 1 + 2);

    // With both flags false, only the 52 replacements remain, 51 of them distinct. On the empty
    // word, the first flag alone yields the 26 one-letter words.
    const QSet<QString> replacements = oneEdit(QStringLiteral("AB"), false, false);
    EXPECT_EQ(replacements.size(), 2 * 25 + 1);
    EXPECT_EQ(oneEdit(QString(), true, true).size(), 26);
    EXPECT_TRUE(oneEdit(QString(), false, true).isEmpty());
}

TEST(TesselChecker, CandidatesAreDictionaryWordsByIndex)
{
    // Keys are dictionary indexes, checked against Tessel::exists for HELLO, and the values come
    // out in index order.
    const QMultiMap<unsigned int, QString> one = candidates(QStringLiteral("HELLP"), false);
    EXPECT_EQ(one.values(), (QStringList{"HELL", "HELP", "HELLO", "HELLE", "HELLS"}));
    unsigned int index = 0;
    ASSERT_TRUE(Tessel::exists(QStringLiteral("HELLO"), &index));
    EXPECT_EQ(one.key(QStringLiteral("HELLO")), index);

    // Passing true widens the search: CELLO, two replacements away from HELLP, appears, and every
    // one-edit word is still there.
    const QMultiMap<unsigned int, QString> two = candidates(QStringLiteral("HELLP"), true);
    EXPECT_TRUE(two.values().contains(QStringLiteral("CELLO")));
    for (const QString& word : one.values())
        EXPECT_TRUE(two.values().contains(word)) << word.toStdString();
}

TEST(TesselChecker, IsNumeric)
{
    // Only non-empty runs of digits count. A sign or a letter makes the text non-numeric, which is
    // why 123456 was never underlined above.
    EXPECT_TRUE(isNumeric(QStringLiteral("0")));
    EXPECT_TRUE(isNumeric(QStringLiteral("599")));
    EXPECT_FALSE(isNumeric(QString()));
    EXPECT_FALSE(isNumeric(QStringLiteral("-5")));
    EXPECT_FALSE(isNumeric(QStringLiteral("5A")));
}

} // namespace
