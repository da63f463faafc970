#pragma once

#include "settings/FrequencyList.h"
#include "settings_dialog/RowEntryDialog.h"

class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class FrequencyLineEdit;

// "Add Frequency": one working-frequency row from a region, a mode, a frequency
// in MHz and a description.
class FrequencyDialog final : public RowEntryDialog
{
    Q_OBJECT

public:
    FrequencyDialog(QAbstractItemModel* regions, QAbstractItemModel* modes, QWidget* parent);

    // The row the fields describe; the description trimmed.
    FrequencyList_v3::Item item() const;

private:
    QComboBox* region_;
    QComboBox* mode_;
    FrequencyLineEdit* frequency_;
    QLineEdit* description_;
};
