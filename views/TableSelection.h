#pragma once

#include <QVariant>

#include <functional>
#include <optional>

class QTableWidget;

// The selected row of an activity table, named by the user data of its first
// cell, and a redraw that keeps it.

// The user data of the first cell of the selected row, also while that column
// is hidden: the band row's offset, the call row's callsign, group or
// "@ALLCALL". Nothing without a selection.
std::optional<QVariant> selectedRowKey(QTableWidget const& table);
// Rebuilds the table's rows through `rebuild` with its selection model
// silent, so that the selected row that goes with the old rows and comes back
// with the new ones (the same user data in its first cell) is not announced
// as lost and found again. When the row selected afterwards is another, or
// none is, the selection model announces the change once.
void rebuildKeepingSelection(QTableWidget& table, std::function<void()> const& rebuild);
