/*
 * Narrows the referenced model's rows to keys that no referencing row uses yet. Each row's key is
 * looked up in the referencing key column, and the key of the row being edited passes so that its
 * current value stays selectable. set_active_key names that row and re-runs the filter.
 */
#include "settings/CandidateKeyFilter.h"

// Passes a null referencing model, so filterAcceptsRow lets every row through.
CandidateKeyFilter::CandidateKeyFilter(QAbstractItemModel* referenced_model,
                                       int referenced_key_column, QObject* parent,
                                       int referenced_key_role)
    : CandidateKeyFilter{referenced_model,    nullptr,     referenced_key_column, 0, parent,
                         referenced_key_role, Qt::EditRole}
{
}

CandidateKeyFilter::CandidateKeyFilter(QAbstractItemModel* referenced_model,
                                       QAbstractItemModel const* referencing_model,
                                       int referenced_key_column, int referencing_key_column,
                                       QObject* parent, int referenced_key_role,
                                       int referencing_key_role)
    : QSortFilterProxyModel{parent}, referencing_{referencing_model},
      referencing_key_column_{referencing_key_column}, referencing_key_role_{referencing_key_role},
      referenced_key_column_{referenced_key_column}, referenced_key_role_{referenced_key_role}
{
    setSourceModel(referenced_model);
}

void CandidateKeyFilter::set_active_key(QModelIndex const& index)
{
    if (!referencing_)
        return;
    if (index.isValid())
        active_key_ = index;
    // Re-filters even for an invalid index, so keys used or freed in the referencing model since
    // the last call show up.
    invalidateFilter();
}

bool CandidateKeyFilter::filterAcceptsRow(int source_row, QModelIndex const& source_parent) const
{
    if (!referencing_)
        return true;
    auto const key = sourceModel()
                         ->index(source_row, referenced_key_column_, source_parent)
                         .data(referenced_key_role_);
    if (active_key_.isValid() && active_key_.data(referencing_key_role_) == key)
        return true;
    auto const start = referencing_->index(0, referencing_key_column_);
    // An empty referencing model uses no key, so every key passes.
    if (!start.isValid())
        return true;
    // Accepted only when no referencing row holds the same key; the search stops at the first hit.
    return referencing_->match(start, referencing_key_role_, key, 1, Qt::MatchExactly).isEmpty();
}
