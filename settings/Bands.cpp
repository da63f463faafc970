/*
 * Serves a fixed table of amateur bands, each with a name and inclusive lower and upper limits in
 * hertz. It is a read-only three-column table model with a name, a lower and an upper column.
 * Lookups go from a frequency to a band name and from a name to its limits. The iterator walks the
 * band names in table order.
 */
#include "settings/Bands.h"

#include <QCoreApplication>

#include <array>

namespace {

// The limits are inclusive at both ends.
struct Band
{
    char const* name;
    Radio::Frequency lower;
    Radio::Frequency upper;
};

// Rows rise in frequency and no two ranges overlap, so a frequency falls in at most one band.
constexpr std::array<Band, 30> bands{{
    {"2190m", 136000, 137000},
    {"630m", 472000, 479000},
    {"560m", 501000, 504000},
    {"160m", 1800000, 2000000},
    {"80m", 3500000, 4000000},
    {"60m", 5060000, 5450000},
    {"40m", 7000000, 7300000},
    {"30m", 10000000, 10150000},
    {"20m", 14000000, 14350000},
    {"17m", 18068000, 18168000},
    {"15m", 21000000, 21450000},
    {"12m", 24890000, 24990000},
    {"10m", 28000000, 29700000},
    {"6m", 50000000, 54000000},
    {"4m", 70000000, 71000000},
    {"2m", 144000000, 148000000},
    {"1.25m", 222000000, 225000000},
    {"70cm", 420000000, 450000000},
    {"33cm", 902000000, 928000000},
    {"23cm", 1240000000, 1300000000},
    {"13cm", 2300000000, 2450000000},
    {"9cm", 3300000000, 3500000000},
    {"6cm", 5650000000, 5925000000},
    {"3cm", 10000000000, 10500000000},
    {"1.25cm", 24000000000, 24250000000},
    {"6mm", 47000000000, 47200000000},
    {"4mm", 75500000000, 81000000000},
    {"2.5mm", 119980000000, 120020000000},
    {"2mm", 142000000000, 149000000000},
    {"1mm", 241000000000, 250000000000},
}};

constexpr int band_count = static_cast<int>(bands.size());

// column_count follows the last column and so equals the number of columns, 3.
enum Column { name_column, lower_column, upper_column, column_count };

// Translates in the "Bands" context, shared by every text in this model.
QString translate(char const* text)
{
    return QCoreApplication::translate("Bands", text);
}

} // namespace

// row_ indexes the band table; the end iterator's row is band_count and has no band to read.
QString Bands::const_iterator::operator*() const
{
    return QString::fromLatin1(bands[row_].name);
}

Bands::Bands(QObject* parent) : QAbstractTableModel{parent} {}

// Checks the bands in row order. For example, 14074000 gives "20m", 14350000 still gives "20m",
// and 14400000, between 20m and 17m, gives an empty string.
QString Bands::find(Radio::Frequency f) const
{
    for (auto const& band : bands) {
        if (band.lower <= f && f <= band.upper)
            return QString::fromLatin1(band.name);
    }
    return {};
}

// Exact, case-sensitive comparison: "20m" gives its row, "20M" gives -1.
int Bands::find(QString const& name) const
{
    for (int row = 0; row < band_count; ++row) {
        if (name == QLatin1String{bands[row].name})
            return row;
    }
    return -1;
}

// Either pointer may be null. On an unknown name, false is returned and neither is written.
bool Bands::findFreq(QString const& name, Radio::Frequency* lower, Radio::Frequency* upper) const
{
    auto const row = find(name);
    if (row < 0)
        return false;
    if (lower)
        *lower = bands[row].lower;
    if (upper)
        *upper = bands[row].upper;
    return true;
}

QString const& Bands::oob()
{
    // Built once, on the first call, in the language then in use.
    static QString const text = translate("OOB");
    return text;
}

Bands::const_iterator Bands::begin() const
{
    return const_iterator{0};
}

Bands::const_iterator Bands::end() const
{
    return const_iterator{band_count};
}

int Bands::rowCount(QModelIndex const& parent) const
{
    // A flat table: only the invalid root has rows or columns.
    return parent.isValid() ? 0 : band_count;
}

int Bands::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : column_count;
}

QVariant Bands::data(QModelIndex const& index, int role) const
{
    if (!index.isValid())
        return role == Qt::DisplayRole ? QVariant{oob()} : QVariant{};
    if (index.row() >= band_count)
        return {};

    auto const& band = bands[index.row()];
    switch (index.column()) {
    case name_column:
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::AccessibleTextRole:
            return QString::fromLatin1(band.name);
        case Qt::UserRole: // sorting by name orders the bands by frequency
            return QVariant::fromValue<qulonglong>(band.lower);
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return translate("Band name");
        case Qt::TextAlignmentRole:
            return Qt::Alignment{Qt::AlignCenter}.toInt();
        }
        break;
    case lower_column:
    case upper_column:
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::UserRole:
        case Qt::AccessibleTextRole:
            // Both limits are given as qulonglong for every value role, sorting included.
            return QVariant::fromValue<qulonglong>(index.column() == lower_column ? band.lower
                                                                                  : band.upper);
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return index.column() == lower_column ? translate("Lower frequency limit")
                                                  : translate("Upper frequency limit");
        case Qt::TextAlignmentRole:
            return (Qt::AlignRight | Qt::AlignVCenter).toInt();
        }
        break;
    }
    return {};
}

QVariant Bands::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other orientations and roles are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case name_column:
        return translate("Band");
    case lower_column:
        return translate("Lower Limit");
    case upper_column:
        return translate("Upper Limit");
    }
    return {};
}

Qt::ItemFlags Bands::flags(QModelIndex const& index) const
{
    // Every index, the invalid root included, adds ItemIsDropEnabled to the base flags.
    return QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
}
