#pragma once

#include "settings/FrequencyList.h"

#include <QDialog>

class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class FrequencyLineEdit;

// "Add Frequency": one working-frequency row from a region, a mode, a frequency
// in MHz and a description. The fields keep what was typed between runs.
class FrequencyDialog final : public QDialog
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
