#pragma once

#include <QModelIndexList>

class QAbstractProxyModel;

// Removes the source rows behind the given proxy indexes, from the highest source
// row down so that earlier removals do not shift later ones, one row at a time
// through the source model. Several indexes on one row remove it once. Stops at
// the first failure; true when every removal succeeded.
bool remove_disjoint_rows(QAbstractProxyModel const& proxy, QModelIndexList const& rows);
