/*
 * Backs the reply dialog. Every change to the text box goes through messageText, which upper-cases
 * the text and drops everything but line feeds and printable ASCII. The box is rewritten only when
 * that changed something, and the caret is kept near where it was. An Enter key filter on the box
 * accepts the dialog unless Shift is held.
 */
#include "views/MessageReplyDialog.h"

#include "widgets/EventFilter.h"

#include "ui_MessageReplyDialog.h"

#include <QTextCursor>

namespace {

// Upper case; only line feeds and the printable ASCII range survive.
QString messageText(QString const& text)
{
    QString kept;
    kept.reserve(text.size());
    // Upper-casing runs before the range check, so lower-case letters come through as capitals
    // instead of being dropped; e.g. "ab\tc" gives "ABC", the tab being outside the kept range.
    for (auto const ch : text.toUpper())
        if (ch == QChar{'\n'} || (ch >= QChar{' '} && ch <= QChar{'~'}))
            kept.append(ch);
    return kept;
}

} // namespace

MessageReplyDialog::MessageReplyDialog(QWidget* parent)
    : QDialog{parent}, ui{new Ui::MessageReplyDialog}
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Shift+Return returns false, so the key goes on to the edit as a new line; plain Return
    // accepts and returns true, so no line is added.
    ui->textEdit->installEventFilter(new EventFilter::EnterKeyPress{this, [this](QKeyEvent* event) {
                                                                        if (event->modifiers() &
                                                                            Qt::ShiftModifier)
                                                                            return false;
                                                                        accept();
                                                                        return true;
                                                                    }});
}

MessageReplyDialog::~MessageReplyDialog() = default;

void MessageReplyDialog::setLabel(QString const& text)
{
    ui->label->setText(text);
}

void MessageReplyDialog::setTextValue(QString const& text)
{
    ui->textEdit->setPlainText(text);
}

QString MessageReplyDialog::textValue() const
{
    return ui->textEdit->toPlainText();
}

void MessageReplyDialog::on_textEdit_textChanged()
{
    auto const text = ui->textEdit->toPlainText();
    auto const kept = messageText(text);
    // This early return ends the second call that the setPlainText below sets off by raising
    // textChanged again.
    if (kept == text)
        return;
    auto const position = ui->textEdit->textCursor().position();
    ui->textEdit->setPlainText(kept);
    auto cursor = ui->textEdit->textCursor();
    // The caret is clamped to the shorter text; e.g. a caret at 6 in "AB\tCDE" gives kept "ABCDE"
    // of size 5, so the caret lands at 5, the end.
    cursor.setPosition(std::min<int>(position, kept.size()));
    ui->textEdit->setTextCursor(cursor);
}
