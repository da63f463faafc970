#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class Configuration;
class QTableWidget;
class TableOptions;

// What the two activity tables share in their redraws.

// The header texts the form gave the table's columns, by column.
QMap<int, QString> headerLabelsOf(QTableWidget const& table);
// Sets every header text to its full or minimal label.
void applyHeaderLabels(QTableWidget& table, QMap<int, QString> const& labels,
                       TableOptions const& options);
// A time drift in seconds as whole milliseconds (truncated) in the "%1 ms"
// format; empty for a value no clock drifts by (not finite, or beyond a
// million seconds), as a damaged stored record may carry.
QString timeDeltaText(float seconds, TableOptions const& options);
// The table colours of the settings, with a selection that keeps its colour
// when the table loses focus.
void applyTableColours(QTableWidget& table, Configuration const& config);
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
