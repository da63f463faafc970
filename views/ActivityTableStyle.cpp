/*
 * Helpers shared by both activity tables' redraws: header texts read once from the form and
 * relabelled through TableOptions, drift formatting, and the colour styling applied from the
 * settings.
 */
#include "views/ActivityTableStyle.h"

#include "settings/Configuration.h"
#include "views/TableOptions.h"

#include <QPalette>
#include <QTableWidget>

#include <cmath>

QMap<int, QString> headerLabelsOf(QTableWidget const& table)
{
    QMap<int, QString> labels;
    // Columns without a header item are left out, so applyHeaderLabels never creates one.
    for (int column = 0; column < table.columnCount(); ++column)
        if (auto const* header = table.horizontalHeaderItem(column))
            labels.insert(column, header->text());
    return labels;
}

void applyHeaderLabels(QTableWidget& table, QMap<int, QString> const& labels,
                       TableOptions const& options)
{
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        if (auto* const header = table.horizontalHeaderItem(it.key()))
            header->setText(options.columnLabel(it.value()));
}

QString timeDeltaText(float seconds, TableOptions const& options)
{
    // For example, 0.0129 s becomes 12.9 ms and shows as "12 ms", and -0.0019 s shows as "-1 ms".
    float const ms = seconds * 1000.f;
    // The limit of 1e9 ms also keeps the conversion to int within its range.
    if (!std::isfinite(ms) || std::fabs(ms) > 1e9f)
        return {};
    return options.columnLabel("%1 ms").arg(int(ms));
}

void applyTableColours(QTableWidget& table, Configuration const& config)
{
    auto const background = config.stored().color_table_background().name();
    auto const highlight = config.stored().color_table_highlight().name();
    auto const foreground = config.stored().color_table_foreground().name();
    // The style sheet sets the colours the items draw with. The palette below carries the same
    // highlight for the parts that read it.
    table.setStyleSheet(
        QStringLiteral("QTableWidget { background:%1; selection-background-color:%2; "
                       "alternate-background-color:%1; color:%3; } "
                       "QTableWidget::item:selected { background-color: %2; "
                       "color: %3; }")
            .arg(background, highlight, foreground));
    auto palette = table.palette();
    palette.setBrush(QPalette::Highlight, config.stored().color_table_highlight());
    palette.setBrush(QPalette::HighlightedText, config.stored().color_table_foreground());
    // The inactive group takes the active highlight just set.
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight).color());
    table.setPalette(palette);
}
