#pragma once

#include "settings/StationList.h"
#include "settings_dialog/RowEntryDialog.h"

class Bands;
class CandidateKeyFilter;
class FrequencyLineEdit;
class QAbstractItemModel;
class QLineEdit;
class QTimeEdit;

// "Add Schedule": one band-hop schedule row from a frequency, the UTC times of
// day to switch at and until, and a description. The band follows from the
// frequency.
class StationDialog final : public RowEntryDialog
{
    Q_OBJECT

public:
    StationDialog(StationList const* stations, Bands* bands, QWidget* parent);

    // Filters the bands again and runs the dialog through the dialog presenter;
    // the dialog's result.
    int run() override;

    // The row the fields describe; the times on 1 January 2000, UTC, and the
    // description as typed.
    StationList::Station item() const;

private:
    CandidateKeyFilter* band_filter_;
    Bands* bands_;
    FrequencyLineEdit* frequency_;
    QTimeEdit* switch_at_;
    QTimeEdit* until_;
    QLineEdit* description_;
};
