#pragma once

#include <QString>
#include <QVariant>

// The cell data shared by the one-column models that list the values of an
// enumeration (IARU regions, modes): the display name, the value as the edit
// role, and a common tool tip.
QVariant enum_list_data(int value, QString const& display_name, QString const& tool_tip, int role);
