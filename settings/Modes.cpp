/*
 * Lists the mode choices, All and VELOX, as a one-column Qt list model whose rows follow the enum
 * values, and converts between a mode and its display name. Stream and string conversion go
 * through the shared enum key helpers.
 */
#include "settings/Modes.h"

#include "rig/EnumKeyStream.h"
#include "settings/EnumListData.h"

#include <array>

namespace {

// Indexed by Mode, so entries must stay in enum order; the array size ties the table to the enum's
// count.
constexpr std::array<char const*, Modes::MODES_END_SENTINAL_AND_COUNT> mode_names{"All", "VELOX"};

} // namespace

Modes::Modes(QObject* parent) : QAbstractListModel{parent} {}

char const* Modes::name(Mode mode)
{
    return mode >= ALL && mode < MODES_END_SENTINAL_AND_COUNT ? mode_names[mode] : "";
}

Modes::Mode Modes::value(QString const& name)
{
    for (int mode = 0; mode < MODES_END_SENTINAL_AND_COUNT; ++mode) {
        // The match is exact and case-sensitive: "VELOX" gives VELOX, while "Velox" or an empty
        // string gives ALL.
        if (name == QLatin1String{mode_names[mode]})
            return static_cast<Mode>(mode);
    }
    return ALL;
}

int Modes::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : MODES_END_SENTINAL_AND_COUNT;
}

QVariant Modes::data(QModelIndex const& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return enum_list_data(index.row(), QString::fromLatin1(mode_names[index.row()]), tr("Mode"),
                          role);
}

QVariant Modes::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Mode");
    return QAbstractListModel::headerData(section, orientation, role);
}

QDataStream& operator<<(QDataStream& out, Modes::Mode mode)
{
    return write_enum_key(out, mode);
}

QDataStream& operator>>(QDataStream& in, Modes::Mode& mode)
{
    return read_enum_key(in, mode);
}

QString enum_to_qstring(Modes::Mode mode)
{
    return enum_key_string(mode);
}
