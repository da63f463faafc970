/*
 * Maps an item role to the display name, edit value, tool tip or centred alignment of one
 * enumeration entry; other roles give an invalid variant.
 */
#include "settings/EnumListData.h"

QVariant enum_list_data(int value, QString const& display_name, QString const& tool_tip, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return display_name;
    case Qt::EditRole:
        return value;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return tool_tip;
    case Qt::TextAlignmentRole:
        return Qt::Alignment{Qt::AlignCenter}.toInt();
    }
    return {};
}
