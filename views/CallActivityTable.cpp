/*
 * Rebuilds the call-activity QTableWidget from the CallActivity store, the settings and the
 * window's callbacks. display() reads the scroll position and the selected call, then, inside
 * rebuildKeepingSelection, empties the table and appends the "@ALLCALL" and group rows through
 * createGroupCallsignTableRows and one row per station key through appendStation, in the order
 * orderCallActivity gives. finish() then sets colours, fonts, header visibility and which columns
 * are hidden. A flag passed by reference through those three calls decides whether marker column 0
 * is shown. appendStation can write a locator found in the contact log back into activity_.calls,
 * so a redraw can change the store it reads.
 */
#include "views/CallActivityTable.h"

#include "base/DriftingDateTime.h"
#include "base/Radio.h"
#include "codec/Varicode.h"
#include "engine/AgeText.h"
#include "engine/ApplicationContext.h"
#include "settings/Configuration.h"
#include "views/ActivityOrder.h"
#include "views/ActivityTableStyle.h"
#include "views/BandActivityTable.h"
#include "views/CallActivity.h"
#include "views/Geodesic.h"
#include "views/TableOptions.h"
#include "views/TableSelection.h"

#include <QDate>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Horizontal and vertical flags are combined into plain ints because they are stored as
// Qt::TextAlignmentRole data.
constexpr int alignRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int alignCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int alignLeft = Qt::AlignLeft | Qt::AlignVCenter;

// A station that called CQ less than this many seconds ago is calling CQ.
constexpr qint64 cqSeconds = 300;

// The pseudo-call of the row that addresses everyone; its row gets no detail tooltip.
QString const allCall = QStringLiteral("@ALLCALL");
// Column 0 mark for waiting messages; finish() compares each row's marker text with it to choose
// the bold font.
QString const messageMark = QStringLiteral("⚑");

// The column keys of columns 1 to 12.
QStringList const columnKeys{"callsign", "timestamp", "snr",     "offset", "tdrift",  "submode",
                             "grid",     "distance",  "azimuth", "log",    "logName", "logComment"};

// Allocates a new cell; it belongs to the table once passed to setItem. Without `alignment` the
// role is left unset and the default alignment applies.
QTableWidgetItem* item(QString const& text, std::optional<int> alignment = std::nullopt)
{
    auto* const cell = new QTableWidgetItem{text};
    if (alignment)
        cell->setData(Qt::TextAlignmentRole, *alignment);
    return cell;
}

// A locator of five or more characters, after trimming, is cut to its first four: " FN31pr" shows
// as "FN31", while "FN3" or "FN31" stay as they are. The full trimmed locator goes into the
// tooltip.
QString shownGrid(QString const& grid)
{
    auto const trimmed = grid.trimmed();
    return trimmed.size() >= 5 ? trimmed.left(4) : trimmed;
}

} // namespace

// The four references are kept, not copied, so the table, store, options and context must outlive
// this object. The form's header texts are read once here and reapplied on every display().
CallActivityTable::CallActivityTable(QTableWidget& table, CallActivity& activity,
                                     TableOptions const& options, ApplicationContext const& context)
    : table_(table), activity_(activity), options_(options), context_(context),
      headerLabels_(headerLabelsOf(table))
{
}

void CallActivityTable::setLogLookup(LogLookup lookup)
{
    log_ = std::move(lookup);
}

void CallActivityTable::setCallDetailText(std::function<QString(QString const&)> text)
{
    callDetailText_ = std::move(text);
}

QString CallActivityTable::selectedCall() const
{
    // No selected row gives an empty string rather than an invalid value.
    auto const call = selectedRowKey(table_);
    return call ? call->toString() : QString{};
}

// Linear scan of column 1's user data; rows lacking a column 1 item are skipped and the first
// match wins. Group and "@ALLCALL" rows match too, since appendRow stores their names in the same
// role.
int CallActivityTable::rowOfCall(QString const& call) const
{
    for (int row = 0; row < table_.rowCount(); ++row)
        if (auto const* cell = table_.item(row, 1);
            cell && cell->data(Qt::UserRole).toString() == call)
            return row;
    return -1;
}

void CallActivityTable::setInboxCounts(std::function<QMap<QString, int>()> counts)
{
    inboxCounts_ = std::move(counts);
}

void CallActivityTable::display()
{
    // The call whose row the new rows select, as it stands when the redraw
    // starts.
    QString const selectedCall = selectedCall_;
    // Fetched once, so every row of this redraw sees the same counts; with no callback every count
    // reads as 0.
    auto const inboxCounts = inboxCounts_ ? inboxCounts_() : QMap<QString, int>{};
    auto const& config = context_.configuration();
    applyHeaderLabels(table_, headerLabels_, options_);
    table_.setFont(config.stored().table_font());

    // Read before the rows are removed, since emptying the table shrinks the scroll range; it is
    // set back after finish() so the view stays where the user left it.
    int const scroll = table_.verticalScrollBar()->value();
    // Painting stays off while rows are inserted one by one and is turned back on only after
    // finish().
    table_.setUpdatesEnabled(false);
    // Header 8 is the distance column; its label follows the miles setting.
    if (auto* const header = table_.horizontalHeaderItem(8))
        header->setText(config.stored().miles() ? "mi" : "km");

    // Stays false unless a group with messages or a station with any mark is appended; finish()
    // then hides column 0.
    bool showMarkerColumn = false;
    rebuildKeepingSelection(table_, [&] {
        table_.setRowCount(0);
        createGroupCallsignTableRows(selectedCall, inboxCounts, showMarkerColumn);
        auto const order = orderCallActivity(activity_.calls,
                                             options_.getSortByReverse("callActivity", "callsign"),
                                             config.my_grid(), inboxCounts);
        for (auto const& key : order)
            appendStation(key, selectedCall, inboxCounts, showMarkerColumn);
    });
    finish(showMarkerColumn);
    table_.verticalScrollBar()->setValue(scroll);
    table_.setUpdatesEnabled(true);
}

// The header count covers stations with a non-blank callsign that have not aged out, whatever
// their selection, messages or blocking. A station that aged out but is selected is still given a
// row by appendStation yet is not counted, so three rows can sit under "Callsigns (2)".
void CallActivityTable::createGroupCallsignTableRows(QString const& selectedCall,
                                                     QMap<QString, int> const& inboxCounts,
                                                     bool& showMarkerColumn)
{
    auto const& config = context_.configuration();
    // The drift-corrected clock, the same one appendStation uses for its aging and CQ checks.
    QDateTime const now = driftedCurrentDateTimeUtc();
    int const aging = config.stored().callsign_aging();
    auto const count =
        std::count_if(activity_.calls.cbegin(), activity_.calls.cend(), [&](auto const& station) {
            return !station.call.trimmed().isEmpty() &&
                   !isCallAged(station.utcTimestamp, now, aging);
        });
    if (auto* const header = table_.horizontalHeaderItem(1))
        header->setText(count > 0 ? options_.columnLabel("Callsigns (%1)").arg(count)
                                  : options_.columnLabel("Callsigns"));

    // Both cells carry the name as user data, so rowOfCall and the selection find group rows like
    // station rows. The label spans from column 1 to the last column, hiding the station columns
    // for these rows.
    auto const appendRow = [&](QString const& name, QString const& mark, QString const& tooltip) {
        int const row = table_.rowCount();
        table_.insertRow(row);
        auto* const marker = item(mark, alignCentre);
        marker->setToolTip(tooltip);
        marker->setData(Qt::UserRole, name);
        table_.setItem(row, 0, marker);
        auto* const label = item(name);
        label->setData(Qt::UserRole, name);
        if (name != allCall && callDetailText_)
            label->setToolTip(callDetailText_(name));
        table_.setItem(row, 1, label);
        table_.setSpan(row, 1, 1, table_.columnCount() - 1);
        if (selectedCall == name) {
            marker->setSelected(true);
            label->setSelected(true);
        }
    };

    // "@ALLCALL" comes first unless the settings avoid it; the groups follow, sorted so their
    // order does not depend on the set they come from.
    if (!config.stored().avoid_allcall())
        appendRow(allCall, {}, {});
    auto groups = config.my_groups().values();
    std::sort(groups.begin(), groups.end());
    for (auto const& group : groups) {
        // QMap::value yields 0 for a group with no entry, so such a group gets no mark.
        bool const messages = inboxCounts.value(group) > 0;
        if (messages)
            showMarkerColumn = true;
        appendRow(group, messages ? messageMark : QString{},
                  messages ? QObject::tr("Message Available") : QString{});
    }
}

void CallActivityTable::appendStation(QString const& key, QString const& selectedCall,
                                      QMap<QString, int> const& inboxCounts, bool& showMarkerColumn)
{
    auto const& config = context_.configuration();
    QDateTime const now = driftedCurrentDateTimeUtc();
    // A blank key or a record with a blank callsign gives no row.
    if (key.trimmed().isEmpty())
        return;
    auto const station = activity_.calls.value(key);
    auto const& call = station.call;
    if (call.trimmed().isEmpty())
        return;

    bool const selected = key == selectedCall;
    bool const messages = inboxCounts.value(call) > 0;
    // A CQ counts while less than 300 seconds old: a CQ at 12:00:00 still counts at 12:04:59 (299
    // s) and no longer at 12:05:00 (300 s).
    bool const callingCQ =
        station.cqTimestamp.isValid() && station.cqTimestamp.secsTo(now) < cqSeconds;
    // The selected station and one with waiting messages are shown even after aging out; any other
    // aged station is skipped.
    if (!selected && !messages &&
        isCallAged(station.utcTimestamp, now, config.stored().callsign_aging()))
        return;
    auto const blocklist = config.rx_callsign_blocklist();
    // Both the exact callsign and its base callsign, as Radio::base_callsign gives it, are checked
    // against the blocklist.
    bool const blocked = blocklist.contains(call) || blocklist.contains(Radio::base_callsign(call));

    int const row = table_.rowCount();
    table_.insertRow(row);

    // At most one mark per row, by priority: blocked, then messages, then an acknowledgement, then
    // a recent CQ, then a relay path. A station matching none gets an empty marker.
    QString mark, markTip;
    if (blocked) {
        mark = QStringLiteral("✕");
        markTip = QObject::tr("Blocked Station");
    } else if (messages) {
        mark = messageMark;
        markTip = QObject::tr("Message Available");
    } else if (station.ackTimestamp.isValid()) {
        mark = QStringLiteral("★");
        markTip = QObject::tr("Hearing Your Station (%1)").arg(formatAge(station.ackTimestamp));
    } else if (callingCQ) {
        mark = QStringLiteral("☎");
        markTip = QObject::tr("Calling CQ (%1)").arg(formatAge(station.cqTimestamp));
    } else if (!station.through.isEmpty()) {
        mark = QStringLiteral("⚟");
        markTip = QObject::tr("Heard Through Relay (%1)").arg(station.through);
    }
    auto* const marker = item(mark, alignCentre);
    marker->setToolTip(markTip);
    marker->setData(Qt::UserRole, call);
    if (blocked)
        marker->setForeground(Qt::red);
    table_.setItem(row, 0, marker);
    if (!mark.isEmpty())
        showMarkerColumn = true;

    auto* const callCell = item(call);
    callCell->setData(Qt::UserRole, call);
    if (callDetailText_)
        callCell->setToolTip(callDetailText_(call));
    table_.setItem(row, 1, callCell);

    auto* const age = item(formatAge(station.utcTimestamp), alignCentre);
    age->setToolTip(station.utcTimestamp.toString(Qt::TextDate));
    table_.setItem(row, 2, age);

    // An empty SNR text leaves the cell empty instead of showing a bare unit.
    auto const snr = Varicode::formatSNR(station.snr);
    table_.setItem(
        row, 3,
        item(snr.isEmpty() ? QString{} : options_.columnLabel("%1 dB").arg(snr), alignRight));

    auto* const offset = item(options_.columnLabel("%1 Hz").arg(station.freq), alignRight);
    // The numeric offset is stored beside its formatted text.
    offset->setData(Qt::UserRole, station.freq);
    table_.setItem(row, 4, offset);

    table_.setItem(row, 5, item(timeDeltaText(station.tdrift, options_), alignRight));

    auto const speed = speedText(station.submode);
    auto* const speedCell = item(speed.text, alignCentre);
    speedCell->setToolTip(speed.tooltip);
    speedCell->setData(Qt::UserRole, speed.name);
    table_.setItem(row, 6, speedCell);

    auto* const gridCell = item(shownGrid(station.grid));
    gridCell->setToolTip(station.grid.trimmed());
    table_.setItem(row, 7, gridCell);

    // With the header labels hidden, the distance and azimuth cells carry their own units.
    bool const units = !options_.showColumn("call", "labels", true);
    // Writes columns 8 and 9 from the own locator to `grid`. A second call replaces the cells of
    // the first, and QTableWidget::setItem deletes the replaced items. The compass tooltip is set
    // only for a valid azimuth.
    auto const fillDistance = [&](QString const& grid) {
        auto const vector = Geodesic::vector(config.my_grid(), grid);
        table_.setItem(row, 8,
                       item(vector.distance.toString(config.stored().miles(), units), alignRight));
        auto* const azimuth = item(vector.azimuth.toString(units), alignRight);
        if (vector.azimuth.isValid())
            azimuth->setToolTip(vector.azimuth.compass().toString());
        table_.setItem(row, 9, azimuth);
    };
    fillDistance(station.grid);

    auto* const worked =
        item(log_.workedBefore && log_.workedBefore(call) ? QStringLiteral("✓") : QString{},
             alignCentre);
    table_.setItem(row, 10, worked);

    QString loggedGrid, date, name, comment;
    // The log is asked only when something it returns would be shown: a missing locator with the
    // grid column visible, or any visible log column.
    bool const consultLog =
        (gridCell->text().isEmpty() && options_.showColumn("call", "grid", true)) ||
        options_.showColumn("call", "log", true) || options_.showColumn("call", "logName", true) ||
        options_.showColumn("call", "logComment", true);
    if (consultLog && log_.details)
        log_.details(call, loggedGrid, date, name, comment);
    // A locator from the log fills only an empty grid cell, redoes distance and azimuth, and is
    // stored trimmed in the station's record, found by callsign, so later redraws have it without
    // the log.
    if (gridCell->text().isEmpty() && !loggedGrid.isEmpty()) {
        gridCell->setText(shownGrid(loggedGrid));
        gridCell->setToolTip(loggedGrid.trimmed());
        fillDistance(loggedGrid);
        if (auto const known = activity_.calls.find(call); known != activity_.calls.end())
            known->grid = loggedGrid.trimmed();
    }
    if (!date.isEmpty())
        worked->setToolTip(QObject::tr("Last Logged: %1")
                               .arg(QDate::fromString(date, "yyyyMMdd").toString(Qt::TextDate)));
    auto* const nameCell = item(name, alignLeft);
    nameCell->setToolTip(name);
    table_.setItem(row, 11, nameCell);
    auto* const commentCell = item(comment, alignLeft);
    commentCell->setToolTip(comment);
    table_.setItem(row, 12, commentCell);

    // By now columns 0 to 12 all hold items, so each can be selected.
    if (selected)
        for (int column = 0; column < table_.columnCount(); ++column)
            table_.item(row, column)->setSelected(true);

    // Later assignments win: a primary highlight word overrides a secondary one, which overrides
    // the CQ colour. The highlight lists are matched against the map key.
    std::optional<QColor> background;
    if (callingCQ)
        background = config.stored().color_CQ();
    if (config.secondary_highlight_words().contains(key))
        background = config.stored().color_secondary_highlight();
    if (config.primary_highlight_words().contains(key))
        background = config.stored().color_primary_highlight();
    if (background)
        for (int column = 0; column < table_.columnCount(); ++column)
            table_.item(row, column)->setBackground(*background);
}

void CallActivityTable::finish(bool showMarkerColumn)
{
    auto const& config = context_.configuration();
    applyTableColours(table_, config);
    auto bold = config.stored().table_font();
    bold.setWeight(QFont::Bold);
    // A row is bold only when its marker is the message mark; a blocked station with messages
    // shows the blocked mark and keeps the normal font.
    for (int row = 0; row < table_.rowCount(); ++row) {
        auto const* marker = table_.item(row, 0);
        auto const& font =
            marker && marker->text() == messageMark ? bold : config.stored().table_font();
        for (int column = 0; column < table_.columnCount(); ++column)
            if (auto* const cell = table_.item(row, column))
                cell->setFont(font);
    }
    table_.horizontalHeader()->setVisible(options_.showColumn("call", "labels", true));
    // Column 0 is hidden unless a group or station row set a mark during this redraw.
    table_.setColumnHidden(0, !showMarkerColumn);
    // Columns 1 to 12 follow the options, each falling back to TableOptions::shownByDefault for
    // its key.
    for (int column = 1; column <= columnKeys.size(); ++column) {
        auto const& key = columnKeys[column - 1];
        table_.setColumnHidden(
            column, !options_.showColumn("call", key, TableOptions::shownByDefault(key)));
    }
    // Columns 0 to 11 are fitted to their contents; column 12, the log comment, keeps its width.
    for (int column = 0; column <= 11; ++column)
        table_.resizeColumnToContents(column);
}
