/*
 * Keeps the band-hop schedule as a table model and serves it through a sorting proxy. The inner
 * impl holds the Station rows, gives each cell's value per role and checks every edit: a band must
 * be one that Bands knows, a new frequency may move its row to another band, and a time must
 * parse. Drags carry cell texts as descriptions, and drops either fill descriptions downward or
 * add one empty row for each new band among dropped working frequencies. StationList forwards list
 * operations to impl and maps its indexes, and the stream operators store and restore a station's
 * fields in one fixed order.
 */
#include "settings/StationList.h"

#include "settings/Bands.h"
#include "settings/DisjointRows.h"
#include "settings/FrequencyList.h"
#include "settings/ItemTableModel.h"

#include "base/DriftingDateTime.h"
#include "base/ListStreamReader.h"

#include <QDebug>
#include <QIODevice>
#include <QMimeData>
#include <QTime>

#include <algorithm>

namespace {

// The column order of the table, which the columns array below follows; column_count sizes the
// table.
enum Column {
    band_column,
    frequency_column,
    switch_at_column,
    until_column,
    description_column,
    column_count
};

// The schedule keeps only a time of day, on one fixed date.
QDateTime schedule_time(QTime const& time)
{
    // With one date for every time, two times set through the editor compare equal exactly when
    // their times of day do.
    return QDateTime{QDate{2000, 1, 1}, time, Qt::UTC};
}

using Table = ItemTableModel<StationList::Station, column_count>;

constexpr Qt::Alignment centred{Qt::AlignCenter};

// Each entry gives a column's heading, a longer text and its alignment, in Column order; the texts
// are marked for translation under the "StationList" context.
Table::Columns const columns{{
    {QT_TRANSLATE_NOOP("StationList", "Band"), QT_TRANSLATE_NOOP("StationList", "Band name"),
     centred},
    {QT_TRANSLATE_NOOP("StationList", "Freq. (MHz)"), QT_TRANSLATE_NOOP("StationList", "Frequency"),
     Qt::AlignRight | Qt::AlignVCenter},
    {QT_TRANSLATE_NOOP("StationList", "Switch at (UTC)"),
     QT_TRANSLATE_NOOP("StationList", "Switch at this time"), centred},
    {QT_TRANSLATE_NOOP("StationList", "Until (UTC)"),
     QT_TRANSLATE_NOOP("StationList",
                       "Switch until this time\nFrequency will not return at end time.\n"
                       "Enter a new line to return to original or other frequency."),
     centred},
    {QT_TRANSLATE_NOOP("StationList", "Description"),
     QT_TRANSLATE_NOOP("StationList", "Antenna description"), Qt::AlignLeft | Qt::AlignVCenter},
}};

} // namespace

// All five fields count, the full date and time of both times included.
bool StationList::Station::operator==(Station const& other) const
{
    return band == other.band && description == other.description && frequency == other.frequency &&
           switch_at == other.switch_at && until == other.until;
}

class StationList::impl final : public Table
{
public:
    impl(Bands const* bands, Stations stations, QObject* parent)
        : Table{"StationList", columns, std::move(stations), parent}, bands_{bands}
    {
    }

    bool setData(QModelIndex const&, QVariant const& value, int role) override;
    Qt::ItemFlags flags(QModelIndex const&) const override;
    QStringList mimeTypes() const override
    {
        // The descriptions format comes from this model's own drags, and the other format comes
        // from the working frequency list.
        return {descriptions_mime_type, FrequencyList_v3::mime_type};
    }
    QMimeData* mimeData(QModelIndexList const&) const override;
    bool dropMimeData(QMimeData const*, Qt::DropAction, int row, int column,
                      QModelIndex const& parent) override;
    Qt::DropActions supportedDropActions() const override
    {
        // Copy and move drops are handled the same way by dropMimeData.
        return Qt::CopyAction | Qt::MoveAction;
    }

private:
    QVariant value(Station const& station, int column, int role) const override;
    bool set_time(QModelIndex const& index, QString text);
    bool set_frequency(QModelIndex const& index, QVariant const& value);
    void drop_descriptions(QByteArray const& encoded, QModelIndex const& first);
    void drop_frequencies(QByteArray const& encoded);

    Bands const* bands_;
};

// The proxy sorts on Qt::UserRole, so that role sets each column's order. The times are
// zero-padded "hh:mm" text, so text order is time order: "09:30" sorts before "14:00".
QVariant StationList::impl::value(Station const& station, int column, int role) const
{
    bool const shown =
        role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole;
    switch (column) {
    case band_column:
        if (shown)
            return station.band;
        if (role == Qt::UserRole) { // sorting by band orders by frequency
            // An unknown band (row -1) gives a null value rather than reading row -1 of Bands.
            auto const row = bands_->find(station.band);
            return row < 0 ? QVariant{} : bands_->index(row, 0).data(Qt::UserRole);
        }
        break;
    case frequency_column:
        // Only the display text carries the unit; the edit and sort roles give the bare number, so
        // the editor and the sort both work on the value.
        if (role == Qt::DisplayRole)
            return Radio::pretty_frequency_MHz_string(station.frequency) + " MHz";
        if (shown || role == Qt::UserRole)
            return QVariant::fromValue<qulonglong>(station.frequency);
        break;
    case switch_at_column:
    case until_column:
        if (shown || role == Qt::UserRole)
            return (column == switch_at_column ? station.switch_at : station.until)
                .time()
                .toString("hh:mm");
        break;
    case description_column:
        if (shown || role == Qt::UserRole)
            return station.description;
        break;
    }
    return {};
}

// Only edits of cells inside the table are taken. The frequency and time branches emit their own
// change signals, while the band and description branches fall through to the shared one below.
bool StationList::impl::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (role != Qt::EditRole || !inside(index))
        return false;
    auto& station = items_[index.row()];
    switch (index.column()) {
    case band_column: {
        auto const row = bands_->find(value.toString());
        if (row < 0)
            return false;
        // The name stored is the one Bands holds, not the text as typed.
        station.band = bands_->index(row, 0).data().toString();
        break;
    }
    case frequency_column:
        return set_frequency(index, value);
    case switch_at_column:
    case until_column:
        return set_time(index, value.toString());
    case description_column:
        station.description = value.toString();
        break;
    default:
        return false;
    }
    emit dataChanged(index, index, {Qt::EditRole});
    return true;
}

// A frequency of 0 stands for the row's band: its lower limit is used. A new
// frequency moves the row to the band that holds it.
bool StationList::impl::set_frequency(QModelIndex const& index, QVariant const& value)
{
    if (!value.canConvert<qulonglong>())
        return false;
    auto& station = items_[index.row()];
    Radio::Frequency frequency = value.value<qulonglong>();
    // If the band is not found, the frequency stays as it came back from findFreq.
    if (frequency == 0)
        bands_->findFreq(station.band, &frequency, nullptr);
    // An unchanged value returns false and emits nothing.
    if (frequency == station.frequency)
        return false;
    station.frequency = frequency;
    emit dataChanged(index, index, {Qt::EditRole});

    auto const band = bands_->find(frequency);
    // When the frequency crosses into another band, the band cell changes too and gets its own
    // signal.
    if (band != station.band) {
        station.band = band;
        auto const band_index = index.siblingAtColumn(band_column);
        emit dataChanged(band_index, band_index, {Qt::EditRole});
    }
    return true;
}

// Takes "hh:mm" or "hh:mm:ss"; a short form such as "9:30" gets its leading zero.
// Text that is no time of day is refused, so the cell keeps its time rather than
// silently becoming midnight.
bool StationList::impl::set_time(QModelIndex const& index, QString text)
{
    // A short form such as "9:30" has 4 characters and becomes "09:30". Text with no colon, such
    // as "930", becomes "00930", which does not parse and so is refused.
    if (text.size() <= 4)
        text = text.rightJustified(5, '0');
    auto const time = QTime::fromString(text, Qt::TextDate);
    if (!time.isValid())
        return false;

    auto& station = items_[index.row()];
    (index.column() == switch_at_column ? station.switch_at : station.until) = schedule_time(time);
    // The signal spans both time columns, which sit next to each other.
    emit dataChanged(index.siblingAtColumn(switch_at_column), index.siblingAtColumn(until_column),
                     {Qt::EditRole});
    return true;
}

Qt::ItemFlags StationList::impl::flags(QModelIndex const& index) const
{
    // Drops are enabled even on an invalid index, so a drop between rows or below the last row
    // still reaches dropMimeData.
    auto result = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    if (!inside(index))
        return result;
    switch (index.column()) {
    case band_column:
        return result | Qt::ItemIsDragEnabled;
    case description_column:
        return result | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    default:
        return result | Qt::ItemIsEditable;
    }
}

// Each cell's display text is written as a QString, whatever its column. A dragged band cell
// therefore arrives as a description.
QMimeData* StationList::impl::mimeData(QModelIndexList const& indexes) const
{
    QByteArray encoded;
    QDataStream stream{&encoded, QIODevice::WriteOnly};
    for (auto const& index : indexes) {
        if (inside(index))
            stream << data(index, Qt::DisplayRole).toString();
    }
    auto* const mime = new QMimeData;
    mime->setData(descriptions_mime_type, encoded);
    return mime;
}

bool StationList::impl::dropMimeData(QMimeData const* data, Qt::DropAction action, int, int,
                                     QModelIndex const& parent)
{
    // Qt treats an ignored drop as handled.
    if (action == Qt::IgnoreAction)
        return true;
    if (!data)
        return false;
    // Descriptions are taken only when they land on a description cell, and this check comes
    // before the frequency format. Descriptions dropped anywhere else return false.
    if (inside(parent) && parent.column() == description_column &&
        data->hasFormat(descriptions_mime_type)) {
        drop_descriptions(data->data(descriptions_mime_type), parent);
        return true;
    }
    if (data->hasFormat(FrequencyList_v3::mime_type)) {
        drop_frequencies(data->data(FrequencyList_v3::mime_type));
        return true;
    }
    return false;
}

// Fills the descriptions of the target row and the rows below it; texts beyond
// the last row are dropped.
void StationList::impl::drop_descriptions(QByteArray const& encoded, QModelIndex const& first)
{
    QDataStream stream{encoded};
    // Dropped on row 3 of a five-row table, three texts fill rows 3 and 4, and the third text is
    // read but not used. A stream error stops the loop.
    for (int row = first.row(); !stream.atEnd(); ++row) {
        QString description;
        stream >> description;
        if (stream.status() != QDataStream::Ok)
            break;
        if (row < items_.size())
            setData(index(row, description_column), description, Qt::EditRole);
    }
}

// A dropped working frequency contributes its band only, once per band; the
// frequency itself is left for the user to type.
void StationList::impl::drop_frequencies(QByteArray const& encoded)
{
    QDataStream stream{encoded};
    while (!stream.atEnd()) {
        FrequencyList_v3::Item item;
        stream >> item;
        if (stream.status() != QDataStream::Ok)
            break;
        auto const band = bands_->find(item.frequency);
        // The check runs again after each add, so two dropped frequencies in the same band add a
        // single row.
        auto const has_band = std::any_of(items_.cbegin(), items_.cend(),
                                          [&band](Station const& s) { return s.band == band; });
        if (!has_band)
            add({band, 0, driftedCurrentDateTimeUtc(), driftedCurrentDateTimeUtc(), QString{}});
    }
}

StationList::StationList(Bands const* bands, QObject* parent) : StationList{bands, {}, parent} {}

StationList::StationList(Bands const* bands, Stations stations, QObject* parent)
    : QSortFilterProxyModel{parent}, m_{new impl{bands, std::move(stations), this}}
{
    setSourceModel(m_);
    // Sorting uses the UserRole values that impl::value gives.
    setSortRole(Qt::UserRole);
}

StationList::~StationList() = default;

StationList::Stations StationList::station_list(Stations stations)
{
    return m_->replace_items(std::move(stations));
}

StationList::Stations const& StationList::station_list() const
{
    return m_->items();
}

QModelIndex StationList::add(Station station)
{
    // The source index is mapped through the proxy, so a sorted view gets the row where it
    // actually appears.
    return mapFromSource(m_->add(station));
}

bool StationList::remove(Station station)
{
    return m_->remove(station);
}

bool StationList::removeDisjointRows(QModelIndexList rows)
{
    return remove_disjoint_rows(*this, rows);
}

// The field order here must match operator>>.
QDataStream& operator<<(QDataStream& out, StationList::Station const& station)
{
    return out << station.band << station.frequency << station.switch_at << station.until
               << station.description;
}

// Times come back as UTC with the wall-clock values they were written with, so a
// schedule stored under another time zone keeps its hours.
QDataStream& operator>>(QDataStream& in, StationList::Station& station)
{
    in >> station.band >> station.frequency >> station.switch_at >> station.until >>
        station.description;
    station.switch_at.setTimeSpec(Qt::UTC);
    station.until.setTimeSpec(Qt::UTC);
    return in;
}

QDataStream& operator>>(QDataStream& in, StationList::Stations& stations)
{
    return read_list(in, stations);
}

QDebug operator<<(QDebug debug, StationList::Station const& station)
{
    // The saver restores the stream's spacing on return, so nospace does not carry over into the
    // caller's later output.
    QDebugStateSaver saver{debug};
    debug.nospace() << "Station(" << station.band << ", " << station.frequency << ", "
                    << station.switch_at << ", " << station.until << ", " << station.description
                    << ')';
    return debug;
}
