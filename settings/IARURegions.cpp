/*
 * Lists the four IARU region choices, All and Regions 1 to 3, as a one-column Qt list model whose
 * rows follow the enum values, and converts between a region and its display name. Stream and
 * string conversion go through the shared enum key helpers.
 */
#include "settings/IARURegions.h"

#include "rig/EnumKeyStream.h"
#include "settings/EnumListData.h"

#include <array>

namespace {

// Indexed by Region, so these names must stay in enum order.
constexpr std::array<char const*, IARURegions::SENTINAL> region_names{"All", "Region 1", "Region 2",
                                                                      "Region 3"};

} // namespace

IARURegions::IARURegions(QObject* parent) : QAbstractListModel{parent} {}

char const* IARURegions::name(Region region)
{
    // Out-of-range values, such as SENTINAL or a cast integer, give an empty string rather than
    // reading past the array.
    return region >= ALL && region < SENTINAL ? region_names[region] : "";
}

IARURegions::Region IARURegions::value(QString const& name)
{
    for (int region = 0; region < SENTINAL; ++region) {
        // The match is exact and case-sensitive: "Region 2" gives R2, while "region 2" falls
        // through to ALL.
        if (name == QLatin1String{region_names[region]})
            return static_cast<Region>(region);
    }
    return ALL;
}

int IARURegions::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : SENTINAL;
}

QVariant IARURegions::data(QModelIndex const& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // checkIndex above keeps the row within 0 to 3, so the array lookup stays in range.
    return enum_list_data(index.row(), QString::fromLatin1(region_names[index.row()]),
                          tr("IARU Region"), role);
}

QVariant IARURegions::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("IARU Region");
    return QAbstractListModel::headerData(section, orientation, role);
}

QDataStream& operator<<(QDataStream& out, IARURegions::Region region)
{
    return write_enum_key(out, region);
}

QDataStream& operator>>(QDataStream& in, IARURegions::Region& region)
{
    return read_enum_key(in, region);
}

QString enum_to_qstring(IARURegions::Region region)
{
    return enum_key_string(region);
}
