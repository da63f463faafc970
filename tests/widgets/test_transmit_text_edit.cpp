// The compose box on an offscreen widget: what it lets through to the source
// text, how it guards the part already sent, and that undo and redo keep the
// display and the source text in step.

#include "widgets/TransmitTextEdit.h"

#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// The editor keeps the display normalised to the source; every test checks it.
void expectInStep(TransmitTextEdit const& edit)
{
    EXPECT_EQ(TransmitTextEdit::normalizeText(edit.QTextEdit::toPlainText()), edit.toPlainText());
    EXPECT_EQ(edit.sentText(), edit.toPlainText().left(edit.charsSent()));
}

void pressStandardKey(QWidget* widget, QKeySequence::StandardKey key)
{
    auto const combination = QKeySequence{key}[0];
    QTest::keyClick(widget, combination.key(), combination.keyboardModifiers());
}

// Types characters that have no key of their own, as an input method does.
void typeText(QWidget* widget, QString const& text)
{
    QKeyEvent press{QEvent::KeyPress, 0, Qt::NoModifier, text};
    QApplication::sendEvent(widget, &press);
}

void setCursor(TransmitTextEdit& edit, int anchor, int position)
{
    auto cursor = edit.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

struct ComposeBox : ::testing::Test
{
    TransmitTextEdit edit;

    ComposeBox()
    {
        edit.resize(400, 120);
        edit.show();
        edit.setFocus();
    }

    // A text of which the first `sent` characters have gone out, caret at the end.
    void sending(QString const& text, int sent)
    {
        edit.setPlainText(text);
        edit.setCharsSent(sent);
        edit.moveCursor(QTextCursor::End);
    }
};

} // namespace

TEST(TransmitTextNormalisation, KeepsWhatTheCodecCanSend)
{
    ASSERT_TRUE(Varicode::extendedChars().contains(QChar(0x00C9))); // É
    ASSERT_FALSE(Varicode::extendedChars().contains(QLatin1Char('\t')));
    struct Case
    {
        QString typed;
        QString kept;
    } const cases[] = {
        {"cq cq de k1abc", "CQ CQ DE K1ABC"},
        {"a\tb", "AB"},                                                   // tab is not sendable
        {"line\nfeed", "LINE\nFEED"},                                     // line feed is
        {QString::fromUtf8("caf\u00e9"), QString::fromUtf8("CAF\u00c9")}, // upper-cased, then kept
        {QString::fromUtf8("stra\u00dfe"), "STRASSE"},                    // full case mapping
        {QString::fromUtf8("5\u20ac\u00b5"), "5"}, // beyond Latin-1, or upper-cased beyond it
        {QString{QChar(16)} + QChar(26) + QChar(127) + QChar(1),
         QString{QChar(16)} + QChar(26) + QChar(127)},
        {"~{}|", "~{}|"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(TransmitTextEdit::normalizeText(c.typed), c.kept) << c.typed.toStdString();
}

TEST_F(ComposeBox, TypedLowerCaseStaysOnScreenAndIsSentUpperCase)
{
    QTest::keyClicks(&edit, "hello");
    EXPECT_EQ(edit.QTextEdit::toPlainText(), "hello");
    EXPECT_EQ(edit.toPlainText(), "HELLO");
    EXPECT_TRUE(edit.textChanged());
    // Shown in capitals all the same.
    EXPECT_EQ(edit.document()->begin().begin().fragment().charFormat().fontCapitalization(),
              QFont::AllUppercase);
    expectInStep(edit);
}

TEST_F(ComposeBox, UnsendableCharactersLeaveTheDisplay)
{
    QTest::keyClicks(&edit, "ab");
    typeText(&edit, QString::fromUtf8("\u20ac"));   // typed alone
    EXPECT_EQ(edit.QTextEdit::toPlainText(), "AB"); // rewritten, now in capitals

    // A paste with a tab, caret three characters from the end.
    edit.setPlainText("HELLO WORLD");
    setCursor(edit, 8, 8);
    edit.insertPlainText("\tX\nY");
    EXPECT_EQ(edit.QTextEdit::toPlainText(), "HELLO WOX\nYRLD");
    EXPECT_EQ(edit.toPlainText(), "HELLO WOX\nYRLD");
    EXPECT_EQ(edit.textCursor().position(), edit.QTextEdit::toPlainText().size() - 3);
    expectInStep(edit);
}

TEST_F(ComposeBox, SentPartCannotBeEdited)
{
    struct Case
    {
        char const* name;
        int anchor;
        int position;
        std::function<void(QWidget*)> key;
        QString text;     // source text afterwards
        int caretOrStart; // selection start afterwards
    };
    auto type = [](char c) { return [c](QWidget* w) { QTest::keyClick(w, c); }; };
    auto backspace = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); };
    Case const cases[] = {
        {"typing at the end of the sent part", 5, 5, type('x'), "HELLOX WORLD", 6},
        {"backspace there", 5, 5, backspace, "HELLO WORLD", 5},
        {"backspace over a selection behind it", 5, 8, backspace, "HELLORLD", 5},
        {"backspace behind it", 7, 7, backspace, "HELLO ORLD", 6},
        {"delete at the end of the sent part", 5, 5,
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Delete); }, "HELLOWORLD", 5},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        sending("HELLO WORLD", 5);
        setCursor(edit, c.anchor, c.position);
        c.key(&edit);
        EXPECT_EQ(edit.toPlainText(), c.text);
        EXPECT_EQ(edit.textCursor().selectionStart(), c.caretOrStart);
        EXPECT_EQ(edit.charsSent(), 5);
        expectInStep(edit);
    }
}

TEST_F(ComposeBox, CaretAndSelectionAreMovedOutOfTheSentPart)
{
    sending("HELLO WORLD", 5);
    setCursor(edit, 2, 2);
    EXPECT_EQ(edit.textCursor().position(), 5);
    setCursor(edit, 2, 9);
    EXPECT_EQ(edit.textCursor().selectionStart(), 5);
    EXPECT_EQ(edit.textCursor().selectionEnd(), 9);

    // Nothing sent, nothing guarded.
    sending("HELLO WORLD", 0);
    setCursor(edit, 2, 2);
    EXPECT_EQ(edit.textCursor().position(), 2);
}

TEST_F(ComposeBox, WordDeletionThatReachesIntoTheSentPartIsSwallowed)
{
    // "HEL" sent; the word before the blank began inside it.
    sending("HELLO WORLD", 3);
    setCursor(edit, 6, 6);
    pressStandardKey(&edit, QKeySequence::DeleteStartOfWord);
    EXPECT_EQ(edit.toPlainText(), "HELLO WORLD");

    // The last word lies wholly behind the sent part.
    setCursor(edit, 11, 11);
    pressStandardKey(&edit, QKeySequence::DeleteStartOfWord);
    EXPECT_EQ(edit.toPlainText(), "HELLO ");
    expectInStep(edit);
}

TEST_F(ComposeBox, SentCountStaysWithinTheText)
{
    edit.setPlainText("ABCDEFGHIJKLMNOPQRST");
    edit.setCharsSent(100);
    EXPECT_EQ(edit.charsSent(), 20);
    EXPECT_EQ(edit.sentText(), "ABCDEFGHIJKLMNOPQRST");
    edit.setCharsSent(-3);
    EXPECT_EQ(edit.charsSent(), 0);
    EXPECT_EQ(edit.sentText(), "");
}

TEST_F(ComposeBox, SentPartIsStruckThroughAndOnlyIt)
{
    sending("HELLO WORLD", 5);
    auto formatAt = [&](int position) {
        QTextCursor cursor{edit.document()};
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    };
    EXPECT_TRUE(formatAt(0).fontStrikeOut());
    EXPECT_TRUE(formatAt(4).fontStrikeOut());
    EXPECT_FALSE(formatAt(5).fontStrikeOut());
    edit.setCharsSent(2);
    EXPECT_FALSE(formatAt(4).fontStrikeOut());
}

TEST_F(ComposeBox, UndoAndRedoKeepTheSourceAndTheDisplayInStep)
{
    edit.setPlainText("HELLO WORLD");
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, " de k1abc");
    ASSERT_EQ(edit.toPlainText(), "HELLO WORLD DE K1ABC");
    edit.setCharsSent(20);

    // Every undo takes back one edit, down to the empty text.
    QStringList seen{edit.toPlainText()};
    while (!seen.back().isEmpty()) {
        pressStandardKey(&edit, QKeySequence::Undo);
        ASSERT_LT(edit.toPlainText().size(), seen.back().size());
        seen << edit.toPlainText();
        expectInStep(edit);
        EXPECT_LE(edit.charsSent(), edit.toPlainText().size());
        EXPECT_TRUE(edit.textChanged());
    }
    EXPECT_EQ(seen.at(seen.size() - 2), "HELLO WORLD");
    pressStandardKey(&edit, QKeySequence::Undo);
    EXPECT_EQ(edit.toPlainText(), "");

    // Redo walks the same states forwards; the sent count does not grow back.
    for (int i = seen.size() - 2; i >= 0; --i) {
        pressStandardKey(&edit, QKeySequence::Redo);
        EXPECT_EQ(edit.toPlainText(), seen.at(i));
        expectInStep(edit);
    }
    EXPECT_EQ(edit.charsSent(), 0);
}

TEST_F(ComposeBox, ReplacingTheUnsentTextKeepsTheSentPartAndTheCaret)
{
    sending("HELLO WORLD", 6);
    setCursor(edit, 9, 9); // two from the end
    edit.clearTextChanged();
    edit.replaceUnsentText("there\tfriend", true);
    EXPECT_EQ(edit.toPlainText(), "HELLO THEREFRIEND");
    EXPECT_EQ(edit.textCursor().position(), edit.toPlainText().size() - 2);
    EXPECT_EQ(edit.charsSent(), 6);
    EXPECT_TRUE(edit.textChanged());
    expectInStep(edit);
}

TEST_F(ComposeBox, ClearStartsOverEvenWhenEmpty)
{
    sending("HELLO", 3);
    edit.clear();
    EXPECT_EQ(edit.toPlainText(), "");
    EXPECT_EQ(edit.charsSent(), 0);
    pressStandardKey(&edit, QKeySequence::Undo); // one step back
    EXPECT_EQ(edit.toPlainText(), "HELLO");
    expectInStep(edit);
    edit.clear();

    edit.clearTextChanged();
    edit.clear();
    EXPECT_EQ(edit.charsSent(), 0);
    EXPECT_TRUE(edit.textChanged());
    expectInStep(edit);
}

TEST_F(ComposeBox, SettingTheSameTextAgainStillStartsOver)
{
    sending("HELLO", 3);
    edit.clearTextChanged();
    edit.setPlainText("hello");
    EXPECT_EQ(edit.charsSent(), 0);
    EXPECT_TRUE(edit.textChanged());
    EXPECT_EQ(edit.toPlainText(), "HELLO");
    expectInStep(edit);
}

// A box filled again and again (an API client setting its text, a long day of
// typing) keeps a history of at most undoLimit steps, the latest of them: it
// would otherwise hold every text it ever had.
TEST_F(ComposeBox, TheUndoHistoryKeepsItsLatestStepsUpToItsLimit)
{
    int const filled = 3 * TransmitTextEdit::undoLimit;
    for (int i = 1; i <= filled; ++i)
        edit.setPlainText(QString{"MESSAGE %1"}.arg(i));
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), QString{"MESSAGE %1"}.arg(filled - 1));
    int steps = 1;
    for (QString before; before != edit.toPlainText() && steps <= filled; ++steps) {
        before = edit.toPlainText();
        edit.undo();
    }
    EXPECT_LE(steps, TransmitTextEdit::undoLimit + 1);
    expectInStep(edit);
}
