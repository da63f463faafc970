// The compose area's buttons and menus: the reply, SNR, info and status
// buttons, the directed-query and saved-message menus under their buttons, the
// deselect button, and the menu builders that the context menus of the compose
// box, the received text and the activity tables reuse. They all only put text
// into the compose box; sending follows the ordinary path.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "codec/TesselChecker.h"
#include "engine/MacroButtons.h"
#include "ui_UI_Constructor.h"

#include <QAction>
#include <QMenu>
#include <QStringListModel>
#include <QTextEdit>

void UI_Constructor::insertAndSend(QString const& text)
{
    addMessageText(text, false, false);
    if (m_config.transmit_directed())
        toggleTx(true);
}

void UI_Constructor::on_replyMacroButton_clicked()
{
    if (auto const text = MacroButtons::replyText(callsignSelected(), m_config, buildMacroValues()))
        insertAndSend(*text);
}

void UI_Constructor::on_snrMacroButton_clicked()
{
    auto const selected = callsignSelected();
    auto const heard = m_callActivity.calls.constFind(selected);
    auto const text =
        MacroButtons::snrText(selected, heard != m_callActivity.calls.cend() ? &*heard : nullptr,
                              m_config, driftedCurrentDateTimeUtc());
    if (text)
        insertAndSend(*text);
}

void UI_Constructor::on_infoMacroButton_clicked()
{
    if (auto const text = MacroButtons::infoText(m_config, buildMacroValues()))
        insertAndSend(*text);
}

void UI_Constructor::on_statusMacroButton_clicked()
{
    if (auto const text = MacroButtons::statusText(m_config, buildMacroValues()))
        insertAndSend(*text);
}

void UI_Constructor::popupButtonMenu(QPushButton* button, std::function<void(QMenu*)> const& fill)
{
    // One menu per button, owned by it and filled anew on every press.
    auto* menu = button->findChild<QMenu*>(QString{}, Qt::FindDirectChildrenOnly);
    if (!menu)
        menu = new QMenu{button};
    menu->clear();
    fill(menu);
    menu->popup(button->mapToGlobal(QPoint{0, button->height()}));
}

void UI_Constructor::on_queryButton_pressed()
{
    popupButtonMenu(ui->queryButton,
                    [this](QMenu* menu) { buildQueryMenu(menu, callsignSelected()); });
}

void UI_Constructor::on_macrosMacroButton_pressed()
{
    popupButtonMenu(ui->macrosMacroButton, [this](QMenu* menu) { buildSavedMessagesMenu(menu); });
}

void UI_Constructor::on_deselectButton_pressed()
{
    clearCallsignSelected();
}

void UI_Constructor::buildSuggestionsMenu(QMenu* menu, QTextEdit* edit, QPoint point)
{
    if (!m_config.spellcheck())
        return;
    // Only a word the spell check marked as not in the dictionary (the wavy
    // spell-check underline).
    auto cursor = edit->cursorForPosition(point);
    auto const style = cursor.charFormat().underlineStyle();
    if (style != QTextCharFormat::SpellCheckUnderline && style != QTextCharFormat::WaveUnderline)
        return;
    cursor.movePosition(QTextCursor::StartOfWord);
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    auto const word = cursor.selectedText().toUpper().trimmed();
    if (word.isEmpty())
        return;

    bool found = false;
    auto const suggestions = TesselChecker::suggestions(word, 5, &found);
    if (suggestions.isEmpty() && !found)
        return;
    for (auto const& suggestion : suggestions)
        connect(menu->addAction(suggestion), &QAction::triggered, edit, [edit, point, suggestion] {
            auto replaced = edit->cursorForPosition(point);
            replaced.select(QTextCursor::WordUnderCursor);
            replaced.insertText(suggestion);
        });
    if (suggestions.isEmpty())
        menu->addAction(tr("No Suggestions"))->setEnabled(false);
    menu->addSeparator();
}

void UI_Constructor::buildSavedMessagesMenu(QMenu* menu)
{
    auto const values = buildMacroValues();
    for (auto const& message : m_config.macros()->stringList())
        connect(menu->addAction(ComposeMacros::replaceMacros(message, values, false)),
                &QAction::triggered, this, [this, message] {
                    // The values of the moment the message is chosen.
                    insertAndSend(ComposeMacros::replaceMacros(message, buildMacroValues(), true));
                });
    menu->addSeparator();
    connect(menu->addAction(tr("&Edit Saved Messages")), &QAction::triggered, this,
            [this] { openSettings(5); });
    auto* const save = menu->addAction(tr("&Save Current Message"));
    save->setEnabled(!ui->extFreeTextMsgEdit->toPlainText().isEmpty());
    connect(save, &QAction::triggered, this, [this] {
        auto* const model = m_config.macros();
        int const row = model->rowCount();
        model->insertRow(row);
        model->setData(model->index(row), ui->extFreeTextMsgEdit->toPlainText(), Qt::EditRole);
        m_config.write_settings();
        writeSettings();
    });
}

void UI_Constructor::buildRelayMenu(QMenu* menu)
{
    int const aging = m_config.callsign_aging();
    auto const now = driftedCurrentDateTimeUtc();
    for (auto const& record : std::as_const(m_callActivity.calls)) {
        if (aging != 0 && record.utcTimestamp.secsTo(now) / 60 >= aging)
            continue;
        auto* const action = buildRelayAction(record.call);
        action->setParent(menu);
        menu->addAction(action);
    }
}

QAction* UI_Constructor::buildRelayAction(QString const& callsign)
{
    auto* const action = new QAction{callsign};
    connect(action, &QAction::triggered, this,
            [this, callsign] { prependMessageText(QStringLiteral("%1>").arg(callsign)); });
    return action;
}

void UI_Constructor::buildEditMenu(QMenu* menu, QTextEdit* edit)
{
    auto* const cut = menu->addAction(tr("Cu&t"));
    cut->setEnabled(edit->textCursor().hasSelection() && !edit->isReadOnly());
    connect(edit, &QTextEdit::copyAvailable, cut,
            [cut, edit](bool available) { cut->setEnabled(available && !edit->isReadOnly()); });
    connect(cut, &QAction::triggered, edit, [edit] {
        edit->copy();
        edit->textCursor().removeSelectedText();
    });

    auto* const copy = menu->addAction(tr("&Copy"));
    copy->setEnabled(edit->textCursor().hasSelection());
    connect(edit, &QTextEdit::copyAvailable, copy, &QAction::setEnabled);
    connect(copy, &QAction::triggered, edit, &QTextEdit::copy);

    auto* const paste = menu->addAction(tr("&Paste"));
    paste->setEnabled(edit->canPaste());
    connect(paste, &QAction::triggered, edit, &QTextEdit::paste);
}
