#include "settings/StationList.h"

#include "settings/Bands.h"
#include "settings/DisjointRows.h"
#include "settings/FrequencyList.h"

#include "base/DriftingDateTime.h"
#include "base/ListStreamReader.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDebug>
#include <QIODevice>
#include <QMimeData>
#include <QTime>

#include <algorithm>

namespace {

enum Column {
    band_column,
    frequency_column,
    switch_at_column,
    until_column,
    description_column,
    column_count
};

QString translate(char const* text)
{
    return QCoreApplication::translate("StationList", text);
}

// The schedule keeps only a time of day, on one fixed date.
QDateTime schedule_time(QTime const& time)
{
    return QDateTime{QDate{2000, 1, 1}, time, Qt::UTC};
}

} // namespace

bool StationList::Station::operator==(Station const& other) const
{
    return band == other.band && description == other.description && frequency == other.frequency &&
           switch_at == other.switch_at && until == other.until;
}

class StationList::impl final : public QAbstractTableModel
{
public:
    impl(Bands const* bands, Stations stations, QObject* parent)
        : QAbstractTableModel{parent}, bands_{bands}, stations_{std::move(stations)}
    {
    }

    Stations station_list(Stations stations)
    {
        beginResetModel();
        std::swap(stations_, stations);
        endResetModel();
        return stations;
    }

    QModelIndex add(Station const& station)
    {
        if (stations_.contains(station))
            return {};
        auto const row = stations_.size();
        beginInsertRows(QModelIndex{}, row, row);
        stations_.append(station);
        endInsertRows();
        return index(row, 0);
    }

    int rowCount(QModelIndex const& parent = QModelIndex{}) const override
    {
        return parent.isValid() ? 0 : stations_.size();
    }

    int columnCount(QModelIndex const& parent = QModelIndex{}) const override
    {
        return parent.isValid() ? 0 : column_count;
    }

    QVariant data(QModelIndex const&, int role) const override;
    bool setData(QModelIndex const&, QVariant const& value, int role) override;
    QVariant headerData(int section, Qt::Orientation, int role) const override;
    Qt::ItemFlags flags(QModelIndex const&) const override;
    bool insertRows(int row, int count, QModelIndex const& parent = QModelIndex{}) override;
    bool removeRows(int row, int count, QModelIndex const& parent = QModelIndex{}) override;
    QStringList mimeTypes() const override
    {
        return {descriptions_mime_type, FrequencyList_v3::mime_type};
    }
    QMimeData* mimeData(QModelIndexList const&) const override;
    bool dropMimeData(QMimeData const*, Qt::DropAction, int row, int column,
                      QModelIndex const& parent) override;
    Qt::DropActions supportedDropActions() const override
    {
        return Qt::CopyAction | Qt::MoveAction;
    }

    Bands const* bands_;
    Stations stations_;

private:
    bool inside(QModelIndex const& index) const
    {
        return checkIndex(index,
                          CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid);
    }

    bool set_time(QModelIndex const& index, QString text);
    bool set_frequency(QModelIndex const& index, QVariant const& value);
    void drop_descriptions(QByteArray const& encoded, QModelIndex const& first);
    void drop_frequencies(QByteArray const& encoded);
};

QVariant StationList::impl::data(QModelIndex const& index, int role) const
{
    if (!inside(index))
        return {};
    auto const& station = stations_.at(index.row());
    switch (index.column()) {
    case band_column:
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::AccessibleTextRole:
            return station.band;
        case Qt::UserRole: { // sorting by band orders by frequency
            auto const row = bands_->find(station.band);
            return row < 0 ? QVariant{} : bands_->index(row, 0).data(Qt::UserRole);
        }
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return translate("Band name");
        case Qt::TextAlignmentRole:
            return Qt::Alignment{Qt::AlignCenter}.toInt();
        }
        break;
    case frequency_column:
        switch (role) {
        case Qt::DisplayRole:
            return Radio::pretty_frequency_MHz_string(station.frequency) + " MHz";
        case Qt::EditRole:
        case Qt::AccessibleTextRole:
        case Qt::UserRole:
            return QVariant::fromValue<qulonglong>(station.frequency);
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return translate("Frequency");
        case Qt::TextAlignmentRole:
            return (Qt::AlignRight | Qt::AlignVCenter).toInt();
        }
        break;
    case switch_at_column:
    case until_column: {
        auto const& time = index.column() == switch_at_column ? station.switch_at : station.until;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::AccessibleTextRole:
        case Qt::UserRole:
            return time.time().toString("hh:mm");
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return index.column() == switch_at_column
                       ? translate("Switch at this time")
                       : translate(
                             "Switch until this time\nFrequency will not return at end time.\n"
                             "Enter a new line to return to original or other frequency.");
        case Qt::TextAlignmentRole:
            return Qt::Alignment{Qt::AlignCenter}.toInt();
        }
        break;
    }
    case description_column:
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::AccessibleTextRole:
        case Qt::UserRole:
            return station.description;
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return translate("Antenna description");
        case Qt::TextAlignmentRole:
            return (Qt::AlignLeft | Qt::AlignVCenter).toInt();
        }
        break;
    }
    return {};
}

bool StationList::impl::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (role != Qt::EditRole || !inside(index))
        return false;
    auto& station = stations_[index.row()];
    switch (index.column()) {
    case band_column: {
        auto const row = bands_->find(value.toString());
        if (row < 0)
            return false;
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
    auto& station = stations_[index.row()];
    Radio::Frequency frequency = value.value<qulonglong>();
    if (frequency == 0)
        bands_->findFreq(station.band, &frequency, nullptr);
    if (frequency == station.frequency)
        return false;
    station.frequency = frequency;
    emit dataChanged(index, index, {Qt::EditRole});

    auto const band = bands_->find(frequency);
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
    if (text.size() <= 4)
        text = text.rightJustified(5, '0');
    auto const time = QTime::fromString(text, Qt::TextDate);
    if (!time.isValid())
        return false;

    auto& station = stations_[index.row()];
    (index.column() == switch_at_column ? station.switch_at : station.until) = schedule_time(time);
    emit dataChanged(index.siblingAtColumn(switch_at_column), index.siblingAtColumn(until_column),
                     {Qt::EditRole});
    return true;
}

QVariant StationList::impl::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case band_column:
        return translate("Band");
    case frequency_column:
        return translate("Freq. (MHz)");
    case switch_at_column:
        return translate("Switch at (UTC)");
    case until_column:
        return translate("Until (UTC)");
    case description_column:
        return translate("Description");
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StationList::impl::flags(QModelIndex const& index) const
{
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

bool StationList::impl::insertRows(int row, int count, QModelIndex const& parent)
{
    if (count <= 0 || parent.isValid() || row < 0 || row > stations_.size())
        return false;
    beginInsertRows(parent, row, row + count - 1);
    stations_.insert(row, count, Station{});
    endInsertRows();
    return true;
}

bool StationList::impl::removeRows(int row, int count, QModelIndex const& parent)
{
    if (count <= 0 || parent.isValid() || row < 0 || row + count > stations_.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    stations_.remove(row, count);
    endRemoveRows();
    return true;
}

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
    if (action == Qt::IgnoreAction)
        return true;
    if (!data)
        return false;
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
    for (int row = first.row(); !stream.atEnd(); ++row) {
        QString description;
        stream >> description;
        if (stream.status() != QDataStream::Ok)
            break;
        if (row < stations_.size())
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
        auto const has_band = std::any_of(stations_.cbegin(), stations_.cend(),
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
    setSortRole(Qt::UserRole);
}

StationList::~StationList() = default;

StationList::Stations StationList::station_list(Stations stations)
{
    return m_->station_list(std::move(stations));
}

StationList::Stations const& StationList::station_list() const
{
    return m_->stations_;
}

QModelIndex StationList::add(Station station)
{
    return mapFromSource(m_->add(station));
}

bool StationList::remove(Station station)
{
    auto const row = m_->stations_.indexOf(station);
    return row >= 0 && m_->removeRows(row, 1);
}

bool StationList::removeDisjointRows(QModelIndexList rows)
{
    return remove_disjoint_rows(*this, rows);
}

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
    QDebugStateSaver saver{debug};
    debug.nospace() << "Station(" << station.band << ", " << station.frequency << ", "
                    << station.switch_at << ", " << station.until << ", " << station.description
                    << ')';
    return debug;
}
