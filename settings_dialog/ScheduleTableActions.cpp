/*
 * Wires the schedule page: the constructor adds three actions to the table's context menu and
 * keeps the row-dependent ones hidden until the selection allows them. Selection changes, row
 * removals and model resets all recompute that visibility. The auto-switch checkbox announces user
 * clicks through auto_switch_bands_changed and records them in announced_, which load() compares
 * with the stored state to announce a correction. Row actions read or change the pending
 * StationList and the entry dialog supplies new rows.
 */
#include "settings_dialog/ScheduleTableActions.h"

#include "settings_dialog/StationDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QTableView>
#include <QTimeZone>

namespace {

QString translated(char const* text)
{
    return QCoreApplication::translate("Configuration::impl", text);
}

// A fixed day in UTC so only the time of day varies: "07:30" becomes 2000-01-01 07:30 UTC; text
// not matching "hh:mm" gives an invalid time.
QDateTime on_schedule_day(QString const& hh_mm)
{
    return QDateTime{QDate{2000, 1, 1}, QTime::fromString(hh_mm, QStringLiteral("hh:mm")), Qt::UTC};
}

} // namespace

ScheduleTableActions::ScheduleTableActions(QCheckBox* auto_switch, QTableView* table,
                                           StationList* stations, StationDialog* entry,
                                           QObject* parent)
    : QObject{parent}, auto_switch_{auto_switch}, table_{table}, stations_{stations}, entry_{entry},
      switch_now_{new QAction{translated("&Switch to Frequency Now"), table}},
      delete_{new QAction{translated("&Delete"), table}}
{
    auto* const insert = new QAction{translated("&Insert ..."), table};
    delete_->setShortcut(QKeySequence::Delete);
    // The Delete key fires only while the table or one of its children has the focus.
    delete_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Hidden until a selection makes them apply; selection_changed shows them.
    switch_now_->setVisible(false);
    delete_->setVisible(false);
    // The context menu then lists exactly the table's actions, in the order added.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    table_->addActions({switch_now_, delete_, insert});
    connect(switch_now_, &QAction::triggered, this, &ScheduleTableActions::hop_to_station);
    connect(delete_, &QAction::triggered, this, &ScheduleTableActions::delete_stations);
    connect(insert, &QAction::triggered, this, &ScheduleTableActions::insert_station);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ScheduleTableActions::selection_changed);
    // Rows that come or go change the selection without a selectionChanged.
    connect(stations_, &QAbstractItemModel::rowsRemoved, this,
            &ScheduleTableActions::selection_changed);
    connect(stations_, &QAbstractItemModel::modelReset, this,
            &ScheduleTableActions::selection_changed);

    // clicked fires only on user interaction, not on setChecked, so load() does not re-announce
    // through these connections.
    connect(auto_switch_, &QCheckBox::clicked, table_, &QWidget::setEnabled);
    connect(auto_switch_, &QCheckBox::clicked, this, [this](bool on) {
        announced_ = on;
        emit auto_switch_bands_changed(on);
    });
}

void ScheduleTableActions::load(bool stored)
{
    auto_switch_->setChecked(stored);
    table_->setEnabled(stored);
    // First load: announced_ is empty, so nothing is emitted. Stored true, user clicked off,
    // dialog cancelled: load(true) sees false != true and emits true.
    if (announced_ && *announced_ != stored)
        emit auto_switch_bands_changed(stored);
    announced_ = stored;
}

void ScheduleTableActions::selection_changed()
{
    auto const rows = table_->selectionModel()->selectedRows().size();
    // Delete shows for one or more whole rows; Switch Now only for exactly one.
    delete_->setVisible(rows >= 1);
    switch_now_->setVisible(rows == 1);
}

void ScheduleTableActions::hop_to_station()
{
    auto* const selection = table_->selectionModel();
    if (!selection || !selection->hasSelection())
        return;
    auto const rows = selection->selectedRows();
    if (rows.isEmpty())
        return;
    // Uses the last selected row; with Switch Now visible only for one row, that is normally the
    // only row.
    auto const row = rows.last().row();
    auto const* const model = table_->model();
    auto const cell = [model, row](int column) {
        return model->data(model->index(row, column), Qt::EditRole);
    };
    // Cell 1 is read as an unsigned 64-bit frequency; cells 2 and 3 become times on the fixed
    // schedule day.
    emit manual_band_hop_requested({cell(0).toString(), Radio::Frequency(cell(1).toULongLong()),
                                    on_schedule_day(cell(2).toString()),
                                    on_schedule_day(cell(3).toString()), cell(4).toString()});
}

void ScheduleTableActions::select_whole_rows()
{
    auto* const selection = table_->selectionModel();
    // selectedRows() counts only rows whose every column is selected, so a partly selected row is
    // first widened to the whole row.
    selection->select(selection->selection(),
                      QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
}

void ScheduleTableActions::resize_columns()
{
    // Only columns 0 to 3 are sized; the last column is left as it is.
    for (int column = 0; column < 4; ++column)
        table_->resizeColumnToContents(column);
}

void ScheduleTableActions::delete_stations()
{
    select_whole_rows();
    stations_->removeDisjointRows(table_->selectionModel()->selectedRows());
    resize_columns();
}

void ScheduleTableActions::insert_station()
{
    // A cancelled entry changes nothing.
    if (entry_->run() != QDialog::Accepted)
        return;
    // The new row becomes the current one, wherever the list placed it.
    table_->setCurrentIndex(stations_->add(entry_->item()));
    resize_columns();
}
