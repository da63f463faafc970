#pragma once

#include <QModelIndexList>
#include <QStringListModel>
#include <QStyledItemDelegate>

class QLineEdit;
class QListView;
class QRegularExpression;

// What a saved message may hold: any run of characters without a control
// character (U+0000 to U+001F). One program-wide expression.
QRegularExpression const& macro_character_rule();

// The saved messages as the settings dialog edits them: rows may be dragged to
// another place between rows, but a drop never lands on a row and so never
// replaces a message.
class RearrangableMacrosModel final : public QStringListModel
{
    Q_OBJECT

public:
    using QStringListModel::QStringListModel;
    ~RearrangableMacrosModel() override = default;

    Qt::ItemFlags flags(QModelIndex const& index) const override;
};

// Edits a saved message in place in a frameless line edit that takes no control
// character.
class MessageItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~MessageItemDelegate() override = default;

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const&,
                          QModelIndex const&) const override;
};

// Removes the rows of the given indexes, bottom up so that the rows still to go
// stay where they are.
void delete_selected_macros(QStringListModel& macros, QModelIndexList rows);

// The saved-messages page: a list of messages, a line edit for a new one, and
// the add and delete operations behind its buttons and the list's action.
class MacroListEditor
{
public:
    MacroListEditor(QListView* view, QLineEdit* entry, QStringListModel* macros);

    // Appends the entry's text upper-cased as a new, current row and clears the
    // entry; an empty entry adds an empty message.
    void add();
    // Upper-cases what was typed into the entry.
    void entry_finished();
    // Removes the selected rows; nothing when none is selected.
    void delete_selected();
    // Removes the selected rows, or the current one when none is selected.
    void delete_selected_or_current();

private:
    QListView* view_;
    QLineEdit* entry_;
    QStringListModel* macros_;
};
