/*
 * Adds the working-frequency table's context-menu actions and carries them out on its
 * FrequencyList_v3: delete, insert, load, save, merge and reset. File choosers are run through
 * DialogPresenter, and questions and warnings go through message boxes. Loading replaces the list
 * only after a non-empty read and, when the list already has rows, a confirmation; merging passes
 * on whatever the read gave. Saving writes either every row or, when the user agrees, only the
 * selected rows.
 */
#include "settings_dialog/FrequencyTableActions.h"

#include "settings/FrequencyList.h"
#include "settings_dialog/FrequencyDialog.h"
#include "settings_dialog/FrequencyFile.h"
#include "widgets/DialogPresenter.h"
#include "widgets/VELOXMessageBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QTableView>

namespace {

QString translated(char const* text)
{
    return QCoreApplication::translate("Configuration::impl", text);
}

QString const file_filter = QStringLiteral("Frequency files (*.qrg);;All files (*.*)");

// The file the user names, or an empty text when the chooser is cancelled.
QString ask_file(QWidget* parent, QString const& title, QString const& dir,
                 QFileDialog::AcceptMode mode)
{
    QFileDialog chooser{
        parent, title, dir,
        QCoreApplication::translate("Configuration::impl", file_filter.toUtf8().constData())};
    chooser.setAcceptMode(mode);
    // Opening requires an existing file; saving also allows a new name.
    chooser.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    // Any result other than Accepted gives empty text, which every caller treats as cancel.
    if (DialogPresenter::current().run(chooser) != QDialog::Accepted)
        return {};
    // value(0) gives empty text when no file is selected.
    return chooser.selectedFiles().value(0);
}

bool confirmed(QWidget* parent, char const* text, char const* informative)
{
    // Only Yes counts; any other answer, or closing the box, counts as no.
    return VELOXMessageBox::query_message(parent, translated(text), translated(informative)) ==
           VELOXMessageBox::Yes;
}

} // namespace

FrequencyTableActions::FrequencyTableActions(QTableView* table, FrequencyList_v3* list,
                                             FrequencyDialog* entry, QString data_dir,
                                             QWidget* dialog)
    : QObject{dialog}, table_{table}, list_{list}, entry_{entry}, data_dir_{std::move(data_dir)},
      dialog_{dialog}
{
    // Right-clicking shows the table's own actions, in the order they are added below.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each action is parented to the table and added to it, and its trigger calls the given member
    // function.
    auto const add = [this](char const* text, void (FrequencyTableActions::*work)()) {
        auto* const action = new QAction{translated(text), table_};
        table_->addAction(action);
        connect(action, &QAction::triggered, this, work);
        return action;
    };
    auto* const remove = add("&Delete", &FrequencyTableActions::delete_frequencies);
    remove->setShortcut(QKeySequence::Delete);
    // The Delete key fires only while focus is in the table or one of its children.
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    add("&Insert ...", &FrequencyTableActions::insert_frequency);
    add("&Load ...", &FrequencyTableActions::load_frequencies);
    add("&Save as ...", &FrequencyTableActions::save_frequencies);
    add("&Merge ...", &FrequencyTableActions::merge_frequencies);
    add("&Reset", &FrequencyTableActions::reset_frequencies);
}

void FrequencyTableActions::select_whole_rows()
{
    auto* const selection = table_->selectionModel();
    // Widens the selection to whole rows, since selectedRows lists only rows with every column
    // selected.
    selection->select(selection->selection(),
                      QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
}

void FrequencyTableActions::delete_frequencies()
{
    select_whole_rows();
    list_->removeDisjointRows(table_->selectionModel()->selectedRows());
    // Column 1 is fitted to its contents after each change.
    table_->resizeColumnToContents(1);
}

void FrequencyTableActions::insert_frequency()
{
    // The one entry dialog is reused on every call; cancelling it changes nothing.
    if (entry_->run() != QDialog::Accepted)
        return;
    // The new row becomes the current one.
    table_->setCurrentIndex(list_->add(entry_->item()));
    table_->resizeColumnToContents(1);
}

void FrequencyTableActions::load_frequencies()
{
    auto const path = ask_file(dialog_, translated("Load Working Frequencies"), data_dir_,
                               QFileDialog::AcceptOpen);
    if (path.isEmpty())
        return;
    auto items = read_frequencies_file(path, dialog_);
    // Failed reads have already shown their warning and give an empty list; an empty file gives
    // one too, so loading never empties the list.
    if (items.isEmpty())
        return;
    // There is no question when the list is empty.
    if (!list_->frequency_list().isEmpty() &&
        !confirmed(dialog_, "Replace Working Frequencies",
                   "Are you sure you want to discard your current working frequencies and "
                   "replace them with the loaded ones?"))
        return;
    list_->frequency_list(std::move(items));
}

void FrequencyTableActions::save_frequencies()
{
    auto const path = ask_file(dialog_, translated("Save Working Frequencies"), data_dir_,
                               QFileDialog::AcceptSave);
    if (path.isEmpty())
        return;
    QFile file{path};
    // The file is opened and truncated before the selection question; either answer then writes
    // it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        VELOXMessageBox::warning_message(dialog_, translated("Unable to open frequencies file"));
        return;
    }
    auto items = list_->frequency_list();
    // The question comes up only when something is selected; No saves every row.
    if (table_->selectionModel()->hasSelection() &&
        confirmed(dialog_, "Only Save Selected  Working Frequencies",
                  "Are you sure you want to save only the working frequencies that are "
                  "currently selected? Click No to save all.")) {
        select_whole_rows();
        items = list_->frequency_list(table_->selectionModel()->selectedRows());
    }
    FrequencyFile::write(file, items);
}

void FrequencyTableActions::merge_frequencies()
{
    auto const path = ask_file(dialog_, translated("Merge Working Frequencies"), data_dir_,
                               QFileDialog::AcceptOpen);
    if (path.isEmpty())
        return;
    // A failed read has already shown its warning and hands an empty list to the merge.
    list_->frequency_list_merge(read_frequencies_file(path, dialog_));
}

void FrequencyTableActions::reset_frequencies()
{
    // Only a Yes answer resets the list to its defaults.
    if (confirmed(dialog_, "Reset Working Frequencies",
                  "Are you sure you want to discard your current working frequencies and replace "
                  "them with default ones?"))
        list_->reset_to_defaults();
}
