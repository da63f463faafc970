/*
 * Keeps the operator's column and sort choices for the activity tables in two variant maps, and
 * builds the context menus that change them. Column choices are stored under the table key joined
 * to the column key, and sort choices under a table's sort key. A missing entry falls back to the
 * caller's default. Each menu action writes through setShowColumn or setSortBy, which emit
 * changed(). Menus read the maps when they are built, so their check marks reflect the choices at
 * that moment. Short header labels come from a fixed table only while the shared
 * "all"/"minimal_labels" choice is on.
 */
#include "views/TableOptions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

// Short forms cover both header texts and cell formats with a %1 placeholder. The lookup is exact,
// so a format must be passed to columnLabel before its argument is filled in; "Callsigns (5)"
// would pass through unchanged.
TableOptions::TableOptions(QObject* parent)
    : QObject(parent), columnLabels_{{"Callsigns", "Call"}, {"Callsigns (%1)", "Call(%1)"},
                                     {"Offset", "Off"},     {"SNR", "SN"},
                                     {"Time Delta", "TD"},  {"Speed", "Sp"},
                                     {"Distance", "Dist"},  {"Azimuth", "Az"},
                                     {"%1 ms", "%1"},       {"%1 dB", "%1"},
                                     {"%1 Hz", "%1"}}
{
}

bool TableOptions::showColumn(QString const& tableKey, QString const& columnKey,
                              bool defaultValue) const
{
    // Keys are joined with no separator: table "band" and column "tdrift" give "bandtdrift". A
    // stored value is read through QVariant::toBool.
    auto const found = showColumns_.constFind(tableKey + columnKey);
    return found == showColumns_.cend() ? defaultValue : found->toBool();
}

void TableOptions::setShowColumn(QString const& tableKey, QString const& columnKey, bool value)
{
    // Emits even when the value is unchanged, so every call makes listeners redraw.
    showColumns_.insert(tableKey + columnKey, value);
    emit changed();
}

bool TableOptions::shownByDefault(QString const& columnKey)
{
    // "minimal_labels" is listed, so short labels start off; "labels" is not, so headers show
    // until the operator hides them.
    static QStringList const hidden{"submode",  "tdrift",  "grid",
                                    "distance", "azimuth", "minimal_labels"};
    return !hidden.contains(columnKey);
}

QString TableOptions::getSortBy(QString const& key, QString const& defaultValue) const
{
    auto const found = sortBy_.constFind(key);
    return found == sortBy_.cend() ? defaultValue : found->toString();
}

SortByReverse TableOptions::getSortByReverse(QString const& key, QString const& defaultValue) const
{
    // Only one leading minus is stripped: "-snr" gives by "snr" with reverse true, and "snr" gives
    // reverse false.
    auto const value = getSortBy(key, defaultValue);
    if (value.startsWith('-'))
        return {value.mid(1), true};
    return {value, false};
}

void TableOptions::setSortBy(QString const& key, QString const& value)
{
    sortBy_.insert(key, value);
    emit changed();
}

QString TableOptions::columnLabel(QString const& label) const
{
    // Read under table key "all" with false as the default, which matches
    // shownByDefault("minimal_labels").
    if (!showColumn("all", "minimal_labels", false))
        return label;
    return columnLabels_.value(label, label);
}

void TableOptions::buildShowColumnsMenu(QMenu* menu, QString const& tableKey)
{
    // These entries are common to both tables; the call table adds a callsign column before them
    // and location and log columns after.
    Entries entries{{tr("Frequency Offset"), "offset"},
                    {tr("Last heard timestamp"), "timestamp"},
                    {tr("SNR"), "snr"},
                    {tr("Time Delta"), "tdrift"},
                    {tr("Mode Speed"), "submode"}};
    if (tableKey == QLatin1String("call")) {
        entries.prepend({tr("Callsign"), "callsign"});
        entries.append({{tr("Grid Locator"), "grid"},
                        {tr("Distance"), "distance"},
                        {tr("Azimuth"), "azimuth"},
                        {tr("Worked Before"), "log"},
                        {tr("Logged Name"), "logName"},
                        {tr("Logged Comment"), "logComment"}});
    }
    // Prepending these two last puts "Show Column Labels" at index 0 and "Minimal Column Labels"
    // at index 1, which the loop's index checks rely on.
    entries.prepend({tr("Minimal Column Labels"), "minimal_labels"});
    entries.prepend({tr("Show Column Labels"), "labels"});

    for (int i = 0; i < entries.size(); ++i) {
        auto const& [label, columnKey] = entries[i];
        // Minimal labels are one choice for both tables.
        QString const entryTable = i == 1 ? QStringLiteral("all") : tableKey;
        auto* const action = menu->addAction(label);
        action->setCheckable(true);
        action->setChecked(showColumn(entryTable, columnKey, shownByDefault(columnKey)));
        // The lambda copies the resolved table key and the column key, because `entries` is a
        // local that ends with this call.
        connect(action, &QAction::triggered, this,
                [this, entryTable, columnKey = columnKey](bool checked) {
                    setShowColumn(entryTable, columnKey, checked);
                });
        // The separator follows the minimal-labels entry and sets the two label choices apart from
        // the column choices.
        if (i == 1)
            menu->addSeparator();
    }
}

void TableOptions::buildSortByMenu(QMenu* menu, QString const& key, QString const& defaultValue,
                                   Entries const& entries)
{
    auto const current = getSortBy(key, defaultValue);
    // The group is parented to the menu and goes with it. Being exclusive, checking one entry
    // unchecks the others. When no key equals the current value, no entry starts checked.
    auto* const group = new QActionGroup{menu};
    group->setExclusive(true);
    for (auto const& [label, sortKey] : entries) {
        auto* const action = menu->addAction(label);
        action->setCheckable(true);
        action->setChecked(sortKey == current);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, action, key, sortKey = sortKey] {
            // In an exclusive group, triggering the checked entry leaves it checked. Re-choosing
            // the current sort therefore stores it again and emits changed().
            if (action->isChecked())
                setSortBy(key, sortKey);
        });
    }
}

void TableOptions::buildBandActivitySortByMenu(QMenu* menu)
{
    // The band table sorts by offset until the operator chooses; the minus-prefixed keys are split
    // by getSortByReverse.
    buildSortByMenu(menu, "bandActivity", "offset",
                    {{tr("Frequency offset"), "offset"},
                     {tr("Last heard timestamp (oldest first)"), "timestamp"},
                     {tr("Last heard timestamp (recent first)"), "-timestamp"},
                     {tr("SNR (weakest first)"), "snr"},
                     {tr("SNR (strongest first)"), "-snr"},
                     {tr("Mode Speed (slowest first)"), "submode"},
                     {tr("Mode Speed (fastest first)"), "-submode"}});
}

void TableOptions::buildCallActivitySortByMenu(QMenu* menu)
{
    // The call table sorts by callsign until the operator chooses.
    buildSortByMenu(menu, "callActivity", "callsign",
                    {{tr("Callsign"), "callsign"},
                     {tr("Callsigns Replied (recent first)"), "ackTimestamp"},
                     {tr("Frequency offset"), "offset"},
                     {tr("Distance (closest first)"), "distance"},
                     {tr("Distance (farthest first)"), "-distance"},
                     {tr("Azimuth"), "azimuth"},
                     {tr("Last heard timestamp (oldest first)"), "timestamp"},
                     {tr("Last heard timestamp (recent first)"), "-timestamp"},
                     {tr("SNR (weakest first)"), "snr"},
                     {tr("SNR (strongest first)"), "-snr"},
                     {tr("Mode Speed (slowest first)"), "submode"},
                     {tr("Mode Speed (fastest first)"), "-submode"}});
}
