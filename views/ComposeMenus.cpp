/*
 * Fills the compose area's popup menus with actions whose triggered handlers go back to the window
 * through Hooks. Settings come from Configuration at build time: spell checking, the saved-message
 * model, callsign aging and whether directed text is sent at once. calls_ refers to a map held
 * elsewhere and is read only when the relay menu is built. Actions that are not owned by a menu
 * belong to whoever takes them from buildRelayAction.
 */
#include "views/ComposeMenus.h"

#include "base/DriftingDateTime.h"
#include "codec/TesselChecker.h"
#include "settings/Configuration.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QTextEdit>

#include <utility>

ComposeMenus::ComposeMenus(Configuration& configuration, QMap<QString, CallDetail> const& calls,
                           Hooks hooks, QObject* parent)
    : QObject{parent}, configuration_{configuration}, calls_{calls}, hooks_{std::move(hooks)}
{
}

void ComposeMenus::buildSuggestionsMenu(QMenu* menu, QTextEdit* edit, QPoint point) const
{
    // Nothing is added when spell checking is off, so no separator appears either.
    if (!configuration_.stored().spellcheck())
        return;
    // Only a word the spell check marked as not in the dictionary (the wavy
    // spell-check underline).
    auto cursor = edit->cursorForPosition(point);
    auto const style = cursor.charFormat().underlineStyle();
    if (style != QTextCharFormat::SpellCheckUnderline && style != QTextCharFormat::WaveUnderline)
        return;
    // Moving to the start of the word and then to its end with the anchor kept selects the whole
    // word under the point.
    cursor.movePosition(QTextCursor::StartOfWord);
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    auto const word = cursor.selectedText().toUpper().trimmed();
    if (word.isEmpty())
        return;

    bool found = false;
    // At most five suggestions are asked for. A word with no suggestions and no match adds
    // nothing; a word that was found gets a disabled "No Suggestions" entry.
    auto const suggestions = TesselChecker::suggestions(word, 5, &found);
    if (suggestions.isEmpty() && !found)
        return;
    for (auto const& suggestion : suggestions)
        connect(menu->addAction(suggestion), &QAction::triggered, edit, [edit, point, suggestion] {
            // The word is found again at trigger time, and the chosen suggestion replaces the word
            // under the point.
            auto replaced = edit->cursorForPosition(point);
            replaced.select(QTextCursor::WordUnderCursor);
            replaced.insertText(suggestion);
        });
    if (suggestions.isEmpty())
        menu->addAction(tr("No Suggestions"))->setEnabled(false);
    menu->addSeparator();
}

void ComposeMenus::insertAndSend(QString const& text) const
{
    hooks_.insert(text);
    // Text is always inserted; it is sent only when directed texts go out at once.
    if (configuration_.stored().transmit_directed())
        hooks_.send();
}

void ComposeMenus::checkSpelling(QTextEdit* edit) const
{
    if (configuration_.stored().spellcheck())
        TesselChecker::checkRange(edit->document(), 0, -1);
}

void ComposeMenus::buildSavedMessagesMenu(QMenu* menu) const
{
    // The labels show the macros filled with the values at build time; the handler fills them
    // again when an entry is chosen.
    auto const values = hooks_.macroValues();
    for (auto const& message : configuration_.macros()->stringList())
        connect(menu->addAction(ComposeMacros::replaceMacros(message, values, false)),
                &QAction::triggered, this, [this, message] {
                    // The values of the moment the message is chosen.
                    insertAndSend(
                        ComposeMacros::replaceMacros(message, hooks_.macroValues(), true));
                });
    menu->addSeparator();
    connect(menu->addAction(tr("&Edit Saved Messages")), &QAction::triggered, this,
            [this] { hooks_.editSavedMessages(); });
    auto* const save = menu->addAction(tr("&Save Current Message"));
    // Enabled only if the compose text was non-empty when the menu was built.
    save->setEnabled(!hooks_.composeText().isEmpty());
    connect(save, &QAction::triggered, this, [this] {
        auto* const model = configuration_.macros();
        // The message is appended as the model's last row, then the configuration and the window's
        // settings are written, in that order.
        int const row = model->rowCount();
        model->insertRow(row);
        model->setData(model->index(row), hooks_.composeText(), Qt::EditRole);
        configuration_.write_settings();
        hooks_.writeSettings();
    });
}

void ComposeMenus::buildRelayMenu(QMenu* menu) const
{
    int const aging = configuration_.stored().callsign_aging();
    auto const now = driftedCurrentDateTimeUtc();
    for (auto const& record : calls_) {
        // Aging 0 keeps every station. Whole minutes are compared after integer division: with
        // aging 10, a station heard 599 s ago gives 9 and is listed; one heard 600 s ago gives 10
        // and is left out.
        if (aging != 0 && record.utcTimestamp.secsTo(now) / 60 >= aging)
            continue;
        auto* const action = buildRelayAction(record.call);
        // Parented to the menu, so clearing or deleting the menu deletes the action.
        action->setParent(menu);
        menu->addAction(action);
    }
}

QAction* ComposeMenus::buildRelayAction(QString const& callsign) const
{
    // Created without a parent; the caller must give it one or delete it.
    auto* const action = new QAction{callsign};
    connect(action, &QAction::triggered, this,
            [this, callsign] { hooks_.prependText(QStringLiteral("%1>").arg(callsign)); });
    return action;
}

void ComposeMenus::buildEditMenu(QMenu* menu, QTextEdit* edit)
{
    auto* const cut = menu->addAction(tr("Cu&t"));
    cut->setEnabled(edit->textCursor().hasSelection() && !edit->isReadOnly());
    // copyAvailable keeps Cut in step with the selection while the menu is open; a read-only edit
    // never enables it.
    connect(edit, &QTextEdit::copyAvailable, cut,
            [cut, edit](bool available) { cut->setEnabled(available && !edit->isReadOnly()); });
    // Copies first, then removes the selection, so the text reaches the clipboard before it leaves
    // the edit.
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

void ComposeMenus::popupButtonMenu(QPushButton* button, std::function<void(QMenu*)> const& fill)
{
    // One menu per button, owned by it and filled anew on every press.
    auto* menu = button->findChild<QMenu*>(QString{}, Qt::FindDirectChildrenOnly);
    if (!menu)
        menu = new QMenu{button};
    menu->clear();
    fill(menu);
    // Shown just below the button's lower left corner.
    menu->popup(button->mapToGlobal(QPoint{0, button->height()}));
}
