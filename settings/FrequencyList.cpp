/*
 * Keeps the working frequencies in impl, an item table that is the source model of
 * FrequencyList_v3, a sort and filter proxy that creates and owns it as a child. The region and
 * mode filter lives in impl, and filterAcceptsRow reads it. Sorting uses the user role: value()
 * gives names for region and mode, and a number for frequency. Public rows are proxy rows, and
 * item_at turns them into stored items. Stream operators read and write three generations of item;
 * whole stored lists are read through read_list.
 */
#include "settings/FrequencyList.h"

#include "base/ListStreamReader.h"
#include "settings/Bands.h"
#include "settings/DisjointRows.h"
#include "settings/ItemTableModel.h"

#include <QDebug>
#include <QIODevice>
#include <QMimeData>

#include <cstdlib>
#include <limits>

namespace {

// The order here must match the entries of `columns` below; column_count sizes the table.
enum Column {
    region_column,
    mode_column,
    frequency_column,
    frequency_mhz_column,
    description_column,
    column_count
};

// Built once at startup: one VELOX entry per frequency, valid in all regions, with no description.
FrequencyList_v3::FrequencyItems const default_items = [] {
    FrequencyList_v3::FrequencyItems items;
    for (Radio::Frequency f : {1843500, 3578000, 5363000, 7078000, 10130000, 14078000, 18104000,
                               21078000, 24922000, 28078000, 50318000, 144178000})
        items.append({f, Modes::VELOX, IARURegions::ALL, QString{}});
    return items;
}();

using Table = ItemTableModel<FrequencyList_v3::Item, column_count>;

constexpr Qt::Alignment centred{Qt::AlignCenter};
constexpr Qt::Alignment right{Qt::AlignRight | Qt::AlignVCenter};
constexpr Qt::Alignment left{Qt::AlignLeft | Qt::AlignVCenter};

// One entry per Column, in enum order; QT_TRANSLATE_NOOP only marks the strings for translation in
// the FrequencyList_v3 context.
Table::Columns const columns{{
    {QT_TRANSLATE_NOOP("FrequencyList_v3", "IARU Region"),
     QT_TRANSLATE_NOOP("FrequencyList_v3", "IARU Region"), centred},
    {QT_TRANSLATE_NOOP("FrequencyList_v3", "Mode"), QT_TRANSLATE_NOOP("FrequencyList_v3", "Mode"),
     centred},
    {QT_TRANSLATE_NOOP("FrequencyList_v3", "Frequency"),
     QT_TRANSLATE_NOOP("FrequencyList_v3", "Frequency"), right},
    {QT_TRANSLATE_NOOP("FrequencyList_v3", "Frequency (MHz)"),
     QT_TRANSLATE_NOOP("FrequencyList_v3", "Frequency (MHz)"), right},
    {QT_TRANSLATE_NOOP("FrequencyList_v3", "Description"),
     QT_TRANSLATE_NOOP("FrequencyList_v3", "Description"), left},
}};

} // namespace

// The source model beneath the proxy; it also holds the band lookup and the filter state that the
// proxy reads.
class FrequencyList_v3::impl final : public Table
{
public:
    impl(Bands const* bands, QObject* parent)
        : Table{"FrequencyList_v3", columns, {}, parent}, bands_{bands}
    {
    }

    bool setData(QModelIndex const&, QVariant const& value, int role) override;
    Qt::ItemFlags flags(QModelIndex const&) const override;
    QStringList mimeTypes() const override { return {mime_type}; }
    QMimeData* mimeData(QModelIndexList const&) const override;

    // Dereferenced without a check by frequency_label and the band queries, so it must be non-null
    // and outlive the list.
    Bands const* bands_;
    // ALL in either filter accepts every item on that axis.
    IARURegions::Region region_filter_{IARURegions::ALL};
    Modes::Mode mode_filter_{Modes::ALL};

private:
    QVariant value(Item const& item, int column, int role) const override;

    // A frequency outside every band is labelled "OOB", giving "<MHz string> MHz (OOB)".
    QString frequency_label(Radio::Frequency f) const
    {
        auto band = bands_->find(f);
        if (band.isEmpty())
            band = QStringLiteral("OOB");
        return Radio::pretty_frequency_MHz_string(f) + " MHz (" + band + ")";
    }
};

// Both frequency columns display the band label. The edit role gives a raw number in
// frequency_column and an MHz string in frequency_mhz_column. The user role is the sort role, so
// frequencies sort numerically and names sort as text. frequency_mhz_column has no user role data.
QVariant FrequencyList_v3::impl::value(Item const& item, int column, int role) const
{
    bool const shown =
        role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole;
    switch (column) {
    case region_column:
        if (shown || role == Qt::UserRole)
            return QString::fromLatin1(IARURegions::name(item.region));
        break;
    case mode_column:
        if (shown || role == Qt::UserRole)
            return QString::fromLatin1(Modes::name(item.mode));
        break;
    case frequency_column:
        if (role == Qt::DisplayRole)
            return frequency_label(item.frequency);
        if (shown || role == Qt::UserRole)
            return QVariant::fromValue<qulonglong>(item.frequency);
        break;
    case frequency_mhz_column:
        if (role == Qt::DisplayRole)
            return frequency_label(item.frequency);
        if (shown)
            return Radio::frequency_MHz_string(item.frequency);
        break;
    case description_column:
        if (shown || role == Qt::UserRole)
            return item.description;
        break;
    }
    return {};
}

// Only edit-role writes to a row that exists are taken. A value equal to the current one returns
// false and emits nothing.
bool FrequencyList_v3::impl::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (role != Qt::EditRole || !inside(index))
        return false;
    auto& item = items_[index.row()];
    QList<int> const roles{Qt::EditRole};
    switch (index.column()) {
    case region_column: {
        // Region and mode arrive as names and are converted back to enum values.
        auto const region = IARURegions::value(value.toString());
        if (region == item.region)
            return false;
        item.region = region;
        break;
    }
    case mode_column: {
        auto const mode = Modes::value(value.toString());
        if (mode == item.mode)
            return false;
        item.mode = mode;
        break;
    }
    case frequency_column: {
        if (!value.canConvert<qulonglong>())
            return false;
        auto const frequency = value.value<qulonglong>();
        if (frequency == item.frequency)
            return false;
        item.frequency = frequency;
        // The MHz column is derived from the frequency, so both cells are announced as changed;
        // hence the early return.
        emit dataChanged(index, index.siblingAtColumn(frequency_mhz_column), roles);
        return true;
    }
    case description_column: {
        auto const description = value.toString();
        if (description == item.description)
            return false;
        item.description = description;
        break;
    }
    // frequency_mhz_column is read-only; flags() leaves it non-editable too.
    default:
        return false;
    }
    emit dataChanged(index, index, roles);
    return true;
}

Qt::ItemFlags FrequencyList_v3::impl::flags(QModelIndex const& index) const
{
    // Drops are enabled even for an invalid index, so a drop below the last row is accepted; only
    // real cells outside the MHz column can be edited or dragged.
    auto result = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    if (inside(index) && index.column() != frequency_mhz_column)
        result |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    return result;
}

QMimeData* FrequencyList_v3::impl::mimeData(QModelIndexList const& indexes) const
{
    QByteArray encoded;
    QDataStream stream{&encoded, QIODevice::WriteOnly};
    for (auto const& index : indexes) {
        // Only frequency_column indexes are written, so a dragged row that has one index per
        // column is serialized once, with all four v3 fields.
        if (inside(index) && index.column() == frequency_column)
            stream << items_.at(index.row());
    }
    // The caller takes ownership of the returned object, as QAbstractItemModel::mimeData requires.
    auto* const mime = new QMimeData;
    mime->setData(mime_type, encoded);
    return mime;
}

FrequencyList_v3::Item const& FrequencyList_v3::const_iterator::operator*() const
{
    // Goes through item_at, so iteration follows the filtered, sorted proxy order.
    return list_->item_at(row_);
}

FrequencyList_v3::Item const* FrequencyList_v3::const_iterator::operator->() const
{
    return &list_->item_at(row_);
}

FrequencyList_v3::FrequencyList_v3(Bands const* bands, QObject* parent)
    : QSortFilterProxyModel{parent}, m_{new impl{bands, this}}
{
    setSourceModel(m_);
    // Sorting asks value() for Qt::UserRole data.
    setSortRole(Qt::UserRole);
}

FrequencyList_v3::~FrequencyList_v3() = default;

FrequencyList_v3::FrequencyItems FrequencyList_v3::frequency_list(FrequencyItems items)
{
    return m_->replace_items(std::move(items));
}

FrequencyList_v3::FrequencyItems const& FrequencyList_v3::frequency_list() const
{
    return m_->items();
}

FrequencyList_v3::FrequencyItems FrequencyList_v3::frequency_list(QModelIndexList const& rows) const
{
    FrequencyItems items;
    for (auto const& index : rows) {
        // An index that does not map to a source row gives -1 and is skipped; several columns of
        // one row each add the item again.
        auto const source_row = mapToSource(index).row();
        if (source_row >= 0)
            items.append(m_->items().at(source_row));
    }
    return items;
}

void FrequencyList_v3::frequency_list_merge(FrequencyItems const& items)
{
    m_->append_new(items);
}

QModelIndex FrequencyList_v3::add(Item item)
{
    return mapFromSource(m_->add(item));
}

bool FrequencyList_v3::remove(Item item)
{
    return m_->remove(item);
}

bool FrequencyList_v3::removeDisjointRows(QModelIndexList rows)
{
    return remove_disjoint_rows(*this, rows);
}

// Only visible rows are scanned. A strict < keeps the earlier row on a tie: for f 14076000, rows
// at 14074000 and 14078000 are both 2000 away, so the first one seen wins.
int FrequencyList_v3::best_working_frequency(Radio::Frequency f) const
{
    auto const band = m_->bands_->find(f);
    // A frequency outside every band has no best row.
    if (band.isEmpty())
        return -1;
    int best_row = -1;
    auto best_distance = std::numeric_limits<qint64>::max();
    for (int row = 0; row < rowCount(); ++row) {
        auto const& item = item_at(row);
        if (m_->bands_->find(item.frequency) != band)
            continue;
        auto const distance = std::llabs(static_cast<qint64>(f - item.frequency));
        if (distance < best_distance) {
            best_distance = distance;
            best_row = row;
        }
    }
    return best_row;
}

// The first row in the filtered, sorted order whose frequency lies in the band.
int FrequencyList_v3::best_working_frequency(QString const& band) const
{
    if (band.isEmpty())
        return -1;
    for (int row = 0; row < rowCount(); ++row) {
        if (m_->bands_->find(item_at(row).frequency) == band)
            return row;
    }
    return -1;
}

// A linear scan over visible rows; it returns end() when no row has exactly this frequency.
FrequencyList_v3::const_iterator FrequencyList_v3::find(Radio::Frequency f) const
{
    auto it = begin();
    while (it != end() && it->frequency != f)
        ++it;
    return it;
}

FrequencyList_v3::const_iterator FrequencyList_v3::begin() const
{
    return {this, 0};
}

FrequencyList_v3::const_iterator FrequencyList_v3::end() const
{
    // Uses the proxy row count, so the range covers only the rows the filter accepts.
    return {this, rowCount()};
}

// An out-of-band frequency contributes the empty string that Bands::find returns for it.
QSet<QString> FrequencyList_v3::filtered_bands() const
{
    QSet<QString> result;
    for (auto const& item : *this)
        result.insert(m_->bands_->find(item.frequency));
    return result;
}

// Reads every stored item, not just the visible rows.
QSet<QString> FrequencyList_v3::all_bands(IARURegions::Region region, Modes::Mode mode) const
{
    QSet<QString> result;
    for (auto const& item : m_->items()) {
        if (region == IARURegions::ALL || mode == Modes::ALL || item.region == region ||
            item.mode == mode)
            result.insert(m_->bands_->find(item.frequency));
    }
    return result;
}

void FrequencyList_v3::filter(IARURegions::Region region, Modes::Mode mode)
{
    // An unchanged filter skips invalidateFilter, which would run filterAcceptsRow again on every
    // row.
    if (region == m_->region_filter_ && mode == m_->mode_filter_)
        return;
    m_->region_filter_ = region;
    m_->mode_filter_ = mode;
    invalidateFilter();
}

FrequencyList_v3::FrequencyItems const& FrequencyList_v3::default_frequency_list()
{
    return default_items;
}

void FrequencyList_v3::reset_to_defaults()
{
    // The previous list that replace_items returns is dropped.
    m_->replace_items(default_items);
}

// An item tagged ALL matches any filter value. With a filter on one region, items of that region
// or of ALL pass; mode follows the same rule.
bool FrequencyList_v3::filterAcceptsRow(int source_row, QModelIndex const&) const
{
    auto const& item = m_->items().at(source_row);
    auto const region = m_->region_filter_;
    if (region != IARURegions::ALL && item.region != IARURegions::ALL && item.region != region)
        return false;
    auto const mode = m_->mode_filter_;
    return mode == Modes::ALL || item.mode == mode || item.mode == Modes::ALL;
}

// proxy_row must lie within rowCount(); column 0 is enough to find the source row.
FrequencyList_v3::Item const& FrequencyList_v3::item_at(int proxy_row) const
{
    return m_->items().at(mapToSource(index(proxy_row, 0)).row());
}

// The field order is the stored format of each generation: v2 appends region and v3 appends
// description. Reordering the fields would break reading settings already on disk.
QDataStream& operator<<(QDataStream& out, FrequencyList::Item const& item)
{
    return out << item.frequency << item.mode;
}

QDataStream& operator>>(QDataStream& in, FrequencyList::Item& item)
{
    return in >> item.frequency >> item.mode;
}

QDataStream& operator<<(QDataStream& out, FrequencyList_v2::Item const& item)
{
    return out << item.frequency << item.mode << item.region;
}

QDataStream& operator>>(QDataStream& in, FrequencyList_v2::Item& item)
{
    return in >> item.frequency >> item.mode >> item.region;
}

QDataStream& operator<<(QDataStream& out, FrequencyList_v3::Item const& item)
{
    return out << item.frequency << item.mode << item.region << item.description;
}

QDataStream& operator>>(QDataStream& in, FrequencyList_v3::Item& item)
{
    return in >> item.frequency >> item.mode >> item.region >> item.description;
}

QDataStream& operator>>(QDataStream& in, FrequencyList_v2::FrequencyItems& items)
{
    return read_list(in, items);
}

QDataStream& operator>>(QDataStream& in, FrequencyList_v3::FrequencyItems& items)
{
    return read_list(in, items);
}

// Prints frequency, region and mode but not the description; QDebugStateSaver restores the
// stream's spacing on return.
QDebug operator<<(QDebug debug, FrequencyList_v3::Item const& item)
{
    QDebugStateSaver saver{debug};
    debug.nospace() << "FrequencyItem(" << item.frequency << ", " << item.region << ", "
                    << item.mode << ')';
    return debug;
}
