/*
 * Supplies the saved-message editing pieces: a shared character rule, a model that only accepts
 * drops between rows, an in-place editor held to that rule, and a page controller whose add and
 * delete operations act on the model through the list view's current and selected rows.
 */
#include "settings_dialog/MacroListEditing.h"

#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>

QRegularExpression const& macro_character_rule()
{
    // The star also accepts empty text, so a validator using this rule rejects only a typed
    // control character.
    static QRegularExpression const rule{QStringLiteral("[^\\x00-\\x1F]*")};
    return rule;
}

Qt::ItemFlags RearrangableMacrosModel::flags(QModelIndex const& index) const
{
    auto flags = QStringListModel::flags(index);
    // Only real rows lose drop acceptance; the invalid root index keeps it, which is what a drop
    // between rows targets.
    if (index.isValid())
        flags &= ~Qt::ItemIsDropEnabled;
    return flags;
}

QWidget* MessageItemDelegate::createEditor(QWidget* parent, QStyleOptionViewItem const&,
                                           QModelIndex const&) const
{
    auto* const editor = new QLineEdit{parent};
    editor->setFrame(false);
    editor->setValidator(new QRegularExpressionValidator{macro_character_rule(), editor});
    return editor;
}

void delete_selected_macros(QStringListModel& macros, QModelIndexList rows)
{
    // Sorted highest row first: for rows 1 and 3, removing 3 first leaves row 1 where it was,
    // whereas removing 1 first would shift 3 to 2.
    std::sort(rows.begin(), rows.end(),
              [](QModelIndex const& a, QModelIndex const& b) { return a.row() > b.row(); });
    for (auto const& index : rows)
        macros.removeRow(index.row());
}

MacroListEditor::MacroListEditor(QListView* view, QLineEdit* entry, QStringListModel* macros)
    : view_{view}, entry_{entry}, macros_{macros}
{
}

void MacroListEditor::add()
{
    auto const row = macros_->rowCount();
    // When the model refuses the row, nothing changes and the entry keeps its text.
    if (!macros_->insertRow(row))
        return;
    auto const index = macros_->index(row);
    view_->setCurrentIndex(index);
    macros_->setData(index, entry_->text().toUpper());
    entry_->clear();
}

void MacroListEditor::entry_finished()
{
    entry_->setText(entry_->text().toUpper());
}

void MacroListEditor::delete_selected()
{
    // The view may have no selection model when no model is set, hence the null check.
    auto* const selection = view_->selectionModel();
    if (selection && selection->hasSelection())
        delete_selected_macros(*macros_, selection->selectedRows());
}

void MacroListEditor::delete_selected_or_current()
{
    auto* const selection = view_->selectionModel();
    if (selection && selection->hasSelection())
        delete_selected_macros(*macros_, selection->selectedRows());
    else if (view_->currentIndex().isValid())
        macros_->removeRow(view_->currentIndex().row());
}
