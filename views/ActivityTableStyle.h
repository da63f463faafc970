#pragma once

#include <QMap>
#include <QString>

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
