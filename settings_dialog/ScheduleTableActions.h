#pragma once

#include "settings/StationList.h"

#include <QObject>

#include <optional>

class QAction;
class QCheckBox;
class QTableView;
class StationDialog;

// The band-hop schedule on the frequencies page: the switch that turns
// automatic band hopping on and off, and the table's row actions "&Switch to
// Frequency Now" (one row selected), "&Delete" (rows selected; the Delete key
// while the table has the focus) and "&Insert ...". Delete and insert change only
// the list the table shows (the dialog's pending copy).
class ScheduleTableActions final : public QObject
{
    Q_OBJECT

public:
    ScheduleTableActions(QCheckBox* auto_switch, QTableView* table, StationList* stations,
                         StationDialog* entry, QObject* parent);

    // Shows the stored switch state, with the table enabled to match. The switch
    // is announced at once when the user clicks it; when the state announced
    // since the last load differs from the stored one (the dialog was cancelled
    // after a click), the stored state is announced again, so that band hopping
    // follows the stored switch.
    void load(bool stored);

    void hop_to_station();
    void delete_stations();
    void insert_station();

    QAction* switch_action() const { return switch_now_; }
    QAction* delete_action() const { return delete_; }

    Q_SIGNAL void auto_switch_bands_changed(bool on);
    Q_SIGNAL void manual_band_hop_requested(StationList::Station station);

private:
    void selection_changed();
    void select_whole_rows();
    void resize_columns();

    QCheckBox* auto_switch_;
    QTableView* table_;
    StationList* stations_;
    StationDialog* entry_;
    QAction* switch_now_;
    QAction* delete_;
    std::optional<bool> announced_;
};
