/*
 * Tests MessageReplyDialog's input filter and its key handling. Pasted or typed text is expected
 * to come out upper case, to lose anything outside printable ASCII, and to have CR LF turned into
 * a single LF, with the cursor left after the kept text. Return and Enter accept the dialog, while
 * Shift+Return adds a line.
 */
#include "views/MessageReplyDialog.h"

#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

QTextEdit* textBox(MessageReplyDialog& dialog)
{
    return dialog.findChild<QTextEdit*>("textEdit");
}

TEST(MessageReplyDialog, KeepsOnlyUpperCasePrintableAsciiAndLineFeeds)
{
    struct Case
    {
        char const* name;
        QString pasted;
        QString kept;
    };
    // A tab is dropped rather than kept as a space, "\r\n" becomes one "\n", and both é and € are
    // removed.
    Case const cases[] = {
        {"lower case", "hello, world", "HELLO, WORLD"},
        {"tab", "xy\tz", "XYZ"},
        {"accented letter", QString::fromUtf8("caf\u00e9 ok"), "CAF OK"},
        {"above ascii", QString::fromUtf8("a\u00b5b~\u20ac"), "AB~"},
        {"line breaks", "one\r\ntwo", "ONE\nTWO"},
    };
    for (auto const& c : cases) {
        MessageReplyDialog dialog;
        textBox(dialog)->insertPlainText(c.pasted);
        EXPECT_EQ(dialog.textValue(), c.kept) << c.name;
        // The cursor is expected at the end of the filtered text, so dropped characters do not
        // leave it past the end or short of it.
        EXPECT_EQ(textBox(dialog)->textCursor().position(), c.kept.size()) << c.name;
    }
}

TEST(MessageReplyDialog, TypedTextKeepsTheCursorAtTheEnd)
{
    MessageReplyDialog dialog;
    dialog.show();
    QTest::keyClicks(textBox(dialog), "hello, world");
    EXPECT_EQ(dialog.textValue(), "HELLO, WORLD");
    EXPECT_EQ(textBox(dialog)->textCursor().position(), 12);
}

TEST(MessageReplyDialog, ReturnAcceptsAndShiftReturnStartsANewLine)
{
    MessageReplyDialog dialog;
    dialog.show();
    dialog.setTextValue("ONE");
    textBox(dialog)->moveCursor(QTextCursor::End);
    QTest::keyClick(textBox(dialog), Qt::Key_Return, Qt::ShiftModifier);
    // A dialog that has not finished reports Rejected, so this shows that Shift+Return did not
    // accept it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    QTest::keyClicks(textBox(dialog), "two");
    QTest::keyClick(textBox(dialog), Qt::Key_Enter);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.textValue(), "ONE\nTWO");

    MessageReplyDialog empty;
    empty.show();
    // Return accepts even when there is no text.
    QTest::keyClick(textBox(empty), Qt::Key_Return);
    EXPECT_EQ(empty.result(), QDialog::Accepted);
    EXPECT_EQ(empty.textValue(), "");
}

} // namespace
