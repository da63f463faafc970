/*
 * Deletes the source rows behind a set of proxy indexes for the list models; the matching header
 * states its contract.
 */
#include "settings/DisjointRows.h"

#include <QAbstractProxyModel>

#include <algorithm>
#include <functional>
#include <vector>

bool remove_disjoint_rows(QAbstractProxyModel const& proxy, QModelIndexList const& rows)
{
    auto* const source = proxy.sourceModel();
    // Without a source model there is nothing to remove, so only an empty request counts as done.
    if (!source)
        return rows.isEmpty();

    std::vector<int> source_rows;
    source_rows.reserve(rows.size());
    for (auto const& index : rows)
        source_rows.push_back(proxy.mapToSource(index).row());
    // Sorting descending puts equal rows next to each other, so unique can drop them: indexes
    // mapping to source rows 2, 5, 2 become 5, 2.
    std::sort(source_rows.begin(), source_rows.end(), std::greater<>{});
    source_rows.erase(std::unique(source_rows.begin(), source_rows.end()), source_rows.end());

    return std::all_of(source_rows.begin(), source_rows.end(),
                       [source](int row) { return source->removeRows(row, 1); });
}
