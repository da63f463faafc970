#include "views/TableSelection.h"

#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTableWidget>

std::optional<QVariant> selectedRowKey(QTableWidget const& table)
{
    // The first visible selected item would be another cell of the row while
    // the first column is hidden.
    auto const selected = table.selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    auto const* const first = table.item(selected.first().row(), 0);
    return first ? first->data(Qt::UserRole) : QVariant{};
}

void rebuildKeepingSelection(QTableWidget& table, std::function<void()> const& rebuild)
{
    auto* const selection = table.selectionModel();
    auto const before = selectedRowKey(table);
    {
        QSignalBlocker const quiet{selection};
        rebuild();
    }
    // The rows the old selection stood in are gone: only what is selected now
    // can be named.
    if (selectedRowKey(table) != before)
        emit selection->selectionChanged(selection->selection(), QItemSelection{});
}
