/*
 * Builds the band-activity table. orderBandActivity gives the order of offsets. composeBandRow
 * decides which frames of an offset are shown and joins them. appendRow writes the six cells of
 * each row and picks its background. display clears and refills the table inside
 * rebuildKeepingSelection. It reads the selected offset first, so that its row ignores aging, and
 * restores the scroll position afterwards. The activity is only read; labels come from
 * TableOptions and colours and fonts from the configuration.
 */
#include "views/BandActivityTable.h"

#include "base/DriftingDateTime.h"
#include "codec/Varicode.h"
#include "engine/AgeText.h"
#include "engine/ApplicationContext.h"
#include "engine/ReceivedActivity.h"
#include "modem/VeloxSubmode.h"
#include "settings/Configuration.h"
#include "views/ActivityOrder.h"
#include "views/ActivityTableStyle.h"
#include "views/Addressing.h"
#include "views/TableOptions.h"
#include "views/TableSelection.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>

#include <QSet>

#include <optional>
#include <utility>

namespace {

bool isHeartbeat(QString const& text)
{
    // The tokens must stand between blanks, so a word such as "HBX" does not count.
    return text.contains(QLatin1String(" @HB ")) || text.contains(QLatin1String(" HEARTBEAT "));
}

constexpr int alignRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int alignCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int alignLeft = Qt::AlignLeft | Qt::AlignVCenter;

QTableWidgetItem* item(QString const& text, int alignment)
{
    // The table takes ownership once the item is passed to setItem.
    auto* const cell = new QTableWidgetItem{text};
    cell->setData(Qt::TextAlignmentRole, alignment);
    return cell;
}

} // namespace

BandActivityRow composeBandRow(QList<ActivityDetail> frames, bool selected, int agingMinutes,
                               QDateTime const& now, bool showHeartbeats, QString const& eot)
{
    // `frames` is a copy, so the shouldDisplay flags set here never reach the stored activity.
    for (int i = 0; i < frames.size(); ++i) {
        auto& frame = frames[i];
        bool shown =
            selected || agingMinutes == 0 || frame.utcTimestamp.secsTo(now) / 60 < agingMinutes;
        if (!showHeartbeats) {
            // This reads the flag already decided for the previous frame in this same pass.
            bool const previousShown = i > 0 && frames[i - 1].shouldDisplay;
            if (isHeartbeat(frame.text)) {
                shown = false;
                // A frame ending in ": " is the sender's part of the heartbeat.
                if (previousShown && frames[i - 1].text.endsWith(QLatin1String(": ")))
                    frames[i - 1].shouldDisplay = false;
            } else if (!previousShown && frame.text.contains(QLatin1String(" MSG ID "))) {
                shown = false;
            }
        }
        // An empty frame is never shown, even in a selected row.
        frame.shouldDisplay = shown && !frame.text.isEmpty();
    }

    BandActivityRow row;
    QStringList parts;
    for (auto const& frame : std::as_const(frames)) {
        if (!frame.shouldDisplay)
            continue;
        QString part = frame.isLowConfidence ? QStringLiteral("[%1]").arg(frame.text) : frame.text;
        // For example, "HELLO  " as a last frame with eot "X" becomes "HELLO X ".
        if (frame.bits & Varicode::LastFrame)
            part = QStringLiteral("%1 %2 ").arg(Varicode::rstrip(part), eot);
        parts.append(part);
        // The newest shown frame supplies the row's values, which is not always the offset's last
        // frame.
        row.newest = frame;
    }
    if (!parts.isEmpty())
        row.newestPart = parts.last();
    // Parts are joined without a separator because each frame carries its own spacing. The final
    // rstrip drops the blank after a closing eot.
    row.text = Varicode::rstrip(parts.join(QString{}));
    return row;
}

SpeedText speedText(int submode)
{
    QString name;
    try {
        name = VELOX::Submode::name(submode);
    } catch (VELOX::Submode::error const&) {
        // A stored or demonstration record may carry any number.
        return {};
    }
    if (name == QLatin1String("VELOX 40") || name == QLatin1String("VELOX 60"))
        return {name + " wpm", name + " wpm", name};
    // Other submodes show their first letter, so "NORMAL" shows as "N".
    return {name.left(1), name, name};
}

BandActivityTable::BandActivityTable(QTableWidget& table, ReceivedActivity const& activity,
                                     TableOptions const& options, ApplicationContext const& context)
    : table_(table), activity_(activity), options_(options), context_(context),
      directedOffset_([](int, bool*) { return false; }), headerLabels_(headerLabelsOf(table))
{
}

void BandActivityTable::setDirectedOffsetQuery(std::function<bool(int, bool*)> query)
{
    directedOffset_ = std::move(query);
}

int BandActivityTable::selectedOffset() const
{
    auto const offset = selectedRowKey(table_);
    // The key is the user data of the row's first cell.
    return offset ? offset->toInt() : -1;
}

int BandActivityTable::rowOfOffset(int offset) const
{
    // A linear scan over the offset stored in each row's first cell.
    for (int row = 0; row < table_.rowCount(); ++row)
        if (auto const* cell = table_.item(row, 0);
            cell && cell->data(Qt::UserRole).toInt() == offset)
            return row;
    return -1;
}

void BandActivityTable::display()
{
    auto const& config = context_.configuration();
    QDateTime const now = driftedCurrentDateTimeUtc();
    applyHeaderLabels(table_, headerLabels_, options_);
    table_.setFont(config.stored().table_font());

    // Read before the rebuild clears the rows, so the selected offset is still known.
    int const selected = selectedOffset();
    table_.setUpdatesEnabled(false);
    // The position is saved now because emptying the table resets the scroll bar.
    int const scroll = table_.verticalScrollBar()->value();
    int const aging = config.stored().activity_aging();
    QString const eot = config.stored().eot();
    auto const sort = options_.getSortByReverse("bandActivity", "offset");
    rebuildKeepingSelection(table_, [&] {
        table_.setRowCount(0);
        for (int const offset : orderBandActivity(activity_.bandActivity, sort)) {
            auto const& frames = activity_.bandActivity[offset];
            if (frames.isEmpty())
                continue;
            auto const row =
                composeBandRow(frames, offset == selected, aging, now, showHeartbeats_, eot);
            // An offset whose frames are all hidden gets no row.
            if (!row.text.isEmpty())
                appendRow(offset, row, offset == selected);
        }
    });

    applyTableColours(table_, config);
    // The font is also set on every item so that each cell draws with the configured table font.
    for (int row = 0; row < table_.rowCount(); ++row)
        for (int column = 0; column < table_.columnCount(); ++column)
            if (auto* const cell = table_.item(row, column))
                cell->setData(Qt::FontRole, config.stored().table_font());

    table_.horizontalHeader()->setVisible(options_.showColumn("band", "labels", true));
    // The keys follow columns 0 to 4. The message column 5 is neither hidden nor resized here.
    QStringList const keys{"offset", "timestamp", "snr", "tdrift", "submode"};
    for (int column = 0; column < keys.size(); ++column)
        table_.setColumnHidden(
            column,
            !options_.showColumn("band", keys[column], TableOptions::shownByDefault(keys[column])));
    for (int column = 0; column < keys.size(); ++column)
        table_.resizeColumnToContents(column);

    table_.verticalScrollBar()->setValue(scroll);
    table_.setUpdatesEnabled(true);
}

void BandActivityTable::appendRow(int offset, BandActivityRow const& row, bool selected)
{
    auto const& config = context_.configuration();
    auto const& newest = row.newest;
    int const r = table_.rowCount();
    table_.insertRow(r);

    // The offset cell's text goes through columnLabel, so it follows the full or minimal labels.
    // The raw offset is kept as user data for lookups.
    auto* const offsetCell = item(options_.columnLabel("%1 Hz").arg(offset), alignRight);
    offsetCell->setData(Qt::UserRole, offset);
    table_.setItem(r, 0, offsetCell);

    auto* const age = item(formatAge(newest.utcTimestamp), alignCentre);
    age->setToolTip(newest.utcTimestamp.toString(Qt::TextDate));
    table_.setItem(r, 1, age);

    auto const snr = Varicode::formatSNR(newest.snr);
    table_.setItem(
        r, 2, item(snr.isEmpty() ? QString{} : options_.columnLabel("%1 dB").arg(snr), alignRight));

    auto* const drift = item(timeDeltaText(newest.tdrift, options_), alignRight);
    // The raw drift in seconds is kept beside the formatted text.
    drift->setData(Qt::UserRole, newest.tdrift);
    table_.setItem(r, 3, drift);

    auto const speed = speedText(newest.submode);
    auto* const speedCell = item(speed.text, alignCentre);
    speedCell->setToolTip(speed.tooltip);
    speedCell->setData(Qt::UserRole, speed.name);
    table_.setItem(r, 4, speedCell);

    QString tooltip = QStringLiteral("<qt/>%1").arg(row.text.toHtmlEscaped());
    // A blank line follows every eot in the tooltip, and trailing breaks are then stripped.
    tooltip.replace(config.stored().eot(), config.stored().eot() + "<br/><br/>");
    tooltip.remove(QRegularExpression{"([<]br[/][>])+$"});
    auto* const message = new QTableWidgetItem{row.text};
    message->setToolTip(tooltip);
    // The view elides on the left: a text too long for the column is aligned
    // right so that its newest part stays in sight.
    QFontMetrics const metrics{message->font()};
    // The fit is measured against column 5's width at the moment the row is added.
    bool const fits =
        metrics.elidedText(row.text, Qt::ElideLeft, table_.columnWidth(5)) == row.text;
    message->setData(Qt::TextAlignmentRole, fits ? alignLeft : alignRight);
    table_.setItem(r, 5, message);

    if (selected)
        for (int column = 0; column < table_.columnCount(); ++column)
            table_.item(r, column)->setSelected(true);

    std::optional<QColor> background;
    bool allCall = false;
    bool const directed = directedOffset_(offset, &allCall);
    // The own callsign is looked for only in the newest shown part. Earlier directed traffic comes
    // from the offset query.
    if ((directed && !allCall) || isMyCallIncluded(row.newestPart, config.stored().my_callsign()))
        background = config.stored().color_MyCall();
    // The row is split into words on colons, '>' and blanks.
    auto const split = row.text.split(QRegularExpression{"[:> ]"}, Qt::SkipEmptyParts);
    QSet<QString> const words{split.begin(), split.end()};
    // Later matches override earlier ones. The precedence is primary highlight words, then
    // secondary, then CQ, then the own call. For example, a row with both CQ and the own call gets
    // the CQ colour.
    if (words.contains("CQ"))
        background = config.stored().color_CQ();
    if (words.intersects(config.secondary_highlight_words()))
        background = config.stored().color_secondary_highlight();
    if (words.intersects(config.primary_highlight_words()))
        background = config.stored().color_primary_highlight();
    if (background)
        for (int column = 0; column < table_.columnCount(); ++column)
            table_.item(r, column)->setBackground(*background);
}
