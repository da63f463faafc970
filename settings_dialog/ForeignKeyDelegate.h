#pragma once

#include <QStyledItemDelegate>

#include <memory>

class CandidateKeyFilter;

// A cell editor that picks the cell's value from the keys of another model, in a
// combo box; with a referencing model it hides keys that other rows already use.
class ForeignKeyDelegate final : public QStyledItemDelegate
{
public:
    ForeignKeyDelegate(QAbstractItemModel* referenced_model, int referenced_key_column,
                       QObject* parent = nullptr, int referenced_key_role = Qt::EditRole);
    ForeignKeyDelegate(QAbstractItemModel* referenced_model,
                       QAbstractItemModel const* referencing_model, int referenced_key_column,
                       int referencing_key_column, QObject* parent = nullptr,
                       int referenced_key_role = Qt::EditRole,
                       int referencing_key_role = Qt::EditRole);
    ~ForeignKeyDelegate() override;

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const&,
                          QModelIndex const& index) const override;

private:
    std::unique_ptr<CandidateKeyFilter> candidate_key_filter_;
};
