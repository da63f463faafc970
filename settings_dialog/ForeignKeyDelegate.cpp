/*
 * Provides a combo-box editor whose choices come from a CandidateKeyFilter the delegate owns,
 * built over the referenced model and, with the second constructor, over the referencing model and
 * its key column as well. A single filter serves every editor the delegate creates; it is set to
 * the edited cell before each combo takes it as its model.
 */
#include "settings_dialog/ForeignKeyDelegate.h"

#include "settings/CandidateKeyFilter.h"

#include <QComboBox>

ForeignKeyDelegate::ForeignKeyDelegate(QAbstractItemModel* referenced_model,
                                       int referenced_key_column, QObject* parent,
                                       int referenced_key_role)
    : QStyledItemDelegate{parent}, candidate_key_filter_{std::make_unique<CandidateKeyFilter>(
                                       referenced_model, referenced_key_column, nullptr,
                                       referenced_key_role)}
{
}

ForeignKeyDelegate::ForeignKeyDelegate(QAbstractItemModel* referenced_model,
                                       QAbstractItemModel const* referencing_model,
                                       int referenced_key_column, int referencing_key_column,
                                       QObject* parent, int referenced_key_role,
                                       int referencing_key_role)
    : QStyledItemDelegate{parent}, candidate_key_filter_{std::make_unique<CandidateKeyFilter>(
                                       referenced_model, referencing_model, referenced_key_column,
                                       referencing_key_column, nullptr, referenced_key_role,
                                       referencing_key_role)}
{
}

// Defined here, where CandidateKeyFilter is a complete type, as the unique_ptr needs to delete it.
ForeignKeyDelegate::~ForeignKeyDelegate() = default;

QWidget* ForeignKeyDelegate::createEditor(QWidget* parent, QStyleOptionViewItem const&,
                                          QModelIndex const& index) const
{
    auto* const editor = new QComboBox{parent};
    editor->setFrame(false);
    // The filter is pointed at this cell before the combo takes it as its model; since all editors
    // share the filter, opening another editor points it at that editor's cell instead.
    candidate_key_filter_->set_active_key(index);
    editor->setModel(candidate_key_filter_.get());
    return editor;
}
