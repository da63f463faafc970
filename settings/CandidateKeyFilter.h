#pragma once

#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>

// Offers the keys of a referenced model (say, the bands) minus those that rows
// of a referencing model (say, the band-hop schedule) already use. The key of
// the referencing row being edited stays on offer. Without a referencing model
// every key is offered.
class CandidateKeyFilter final : public QSortFilterProxyModel
{
public:
    CandidateKeyFilter(QAbstractItemModel* referenced_model, int referenced_key_column,
                       QObject* parent = nullptr, int referenced_key_role = Qt::EditRole);
    CandidateKeyFilter(QAbstractItemModel* referenced_model,
                       QAbstractItemModel const* referencing_model, int referenced_key_column,
                       int referencing_key_column, QObject* parent = nullptr,
                       int referenced_key_role = Qt::EditRole,
                       int referencing_key_role = Qt::EditRole);

    // The referencing row being edited; an invalid index keeps the previous one.
    void set_active_key(QModelIndex const& index);

protected:
    bool filterAcceptsRow(int source_row, QModelIndex const& source_parent) const override;

private:
    QAbstractItemModel const* referencing_;
    int referencing_key_column_;
    int referencing_key_role_;
    int referenced_key_column_;
    int referenced_key_role_;
    QPersistentModelIndex active_key_;
};
