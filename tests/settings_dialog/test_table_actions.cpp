/*
 * Exercises the context actions of the frequency table and of the station schedule table, each
 * wired to a real QTableView, its model and an entry dialog under a parent widget. Every file
 * chooser, question and entry dialog is answered by a ScriptedPresenter: choose_file, then and
 * press queue answers before an action runs, and shown() lists each dialog and box met, in order,
 * which is how the tests count questions and read their texts. Frequency lists travel through .qrg
 * files written into a temporary folder; the schedule tests watch which actions are visible and
 * the signals the actions emit.
 */
#include "settings_dialog/FrequencyDialog.h"
#include "settings_dialog/FrequencyFile.h"
#include "settings_dialog/FrequencyTableActions.h"
#include "settings_dialog/ScheduleTableActions.h"
#include "settings_dialog/StationDialog.h"

#include "settings/Bands.h"
#include "settings/IARURegions.h"
#include "settings/Modes.h"
#include "settings_dialog/FrequencyLineEdit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Item = FrequencyList_v3::Item;
using Items = FrequencyList_v3::FrequencyItems;

// Three rows differing only in frequency and name, so list equality pins down exactly which rows
// survived each action.
Item const a{7'078'000, Modes::VELOX, IARURegions::ALL, "a"};
Item const b{14'078'000, Modes::VELOX, IARURegions::ALL, "b"};
Item const c{21'078'000, Modes::VELOX, IARURegions::ALL, "c"};

// Answers the next file chooser with `path`, or cancels it when empty.
void choose_file(ScriptedPresenter& presenter, QString path)
{
    // Rejected stands for a cancelled chooser; otherwise the file is selected and the dialog
    // accepted, so result() hands Accepted back to the code that ran the chooser.
    presenter.then([path](QDialog& dialog) {
        if (path.isEmpty())
            return int{QDialog::Rejected};
        auto& chooser = dynamic_cast<QFileDialog&>(dialog);
        chooser.selectFile(path);
        static_cast<QDialog&>(chooser).accept();
        return chooser.result();
    });
}

// Members are built in declaration order, so the folder, list, entry dialog and table all exist
// before actions is given them; table and entry take dialog as parent.
struct FrequenciesPage
{
    QTemporaryDir dir;
    QWidget dialog;
    Bands bands;
    IARURegions regions;
    Modes modes;
    FrequencyList_v3 list{&bands};
    QTableView* table = new QTableView{&dialog};
    FrequencyDialog entry{&regions, &modes, &dialog};
    FrequencyTableActions actions{table, &list, &entry, dir.path(), &dialog};
    ScriptedPresenter presenter;

    explicit FrequenciesPage(Items items)
    {
        list.frequency_list(std::move(items));
        table->setModel(&list);
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    QString file(Items const& items)
    {
        // The counter is bumped first, so files are named 1.qrg, 2.qrg and so on, and each call
        // writes a fresh file.
        auto const path = dir.filePath(QString::number(++files) + ".qrg");
        QFile out{path};
        out.open(QIODevice::WriteOnly);
        FrequencyFile::write(out, items);
        return path;
    }

    void select_cell(int row, int column)
    {
        // Adds one cell to the selection without clearing it; the actions are expected to turn
        // cells into whole rows.
        table->selectionModel()->select(list.index(row, column), QItemSelectionModel::Select);
    }

    int files = 0;
};

TEST(FrequencyTableActions, OffersTheirActionsInMenuOrder)
{
    FrequenciesPage page{{}};
    QStringList texts;
    // The actions are attached to the table in the order a context menu lists them, Delete first
    // with the standard Delete key.
    for (auto* const action : page.table->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"&Delete", "&Insert ...", "&Load ...", "&Save as ...",
                                  "&Merge ...", "&Reset"}));
    EXPECT_EQ(page.table->actions()[0]->shortcut(), QKeySequence{QKeySequence::Delete});
}

TEST(FrequencyTableActions, LoadReplacesTheListOnlyWithConsent)
{
    FrequenciesPage page{{a}};
    auto const empty_file = page.file({});
    auto const two = page.file({b, c});

    // An empty file changes nothing and asks nothing; a cancelled chooser neither.
    choose_file(page.presenter, empty_file);
    page.actions.load_frequencies();
    choose_file(page.presenter, "");
    page.actions.load_frequencies();
    // Two entries, both file choosers: neither the empty file nor the cancel got as far as a
    // question.
    EXPECT_EQ(page.presenter.shown().size(), 2u);
    EXPECT_EQ(page.list.frequency_list(), Items{a});

    choose_file(page.presenter, two);
    page.presenter.press(QMessageBox::No);
    page.actions.load_frequencies();
    EXPECT_EQ(page.list.frequency_list(), Items{a});
    // Entries 2 and 3 are this round's chooser and question; No leaves the list as it was.
    EXPECT_EQ(page.presenter.shown()[3].text, "Replace Working Frequencies");

    choose_file(page.presenter, two);
    page.presenter.press(QMessageBox::Yes);
    page.actions.load_frequencies();
    EXPECT_EQ(page.list.frequency_list(), (Items{b, c}));
    // Entry 0 is the very first chooser, whose title is checked here.
    EXPECT_EQ(page.presenter.shown()[0].title, "Load Working Frequencies");

    // Into an empty list without a question.
    FrequenciesPage empty{{}};
    choose_file(empty.presenter, empty.file({b}));
    empty.actions.load_frequencies();
    EXPECT_EQ(empty.list.frequency_list(), Items{b});
    // Only the chooser: an empty list is replaced without asking.
    EXPECT_EQ(empty.presenter.shown().size(), 1u);
}

TEST(FrequencyTableActions, SaveWritesTheSelectedRowsOnYesAndAllOnNo)
{
    for (auto const answer : {QMessageBox::Yes, QMessageBox::No}) {
        FrequenciesPage page{{a, b, c}};
        // Two cells of one row.
        page.select_cell(1, 0);
        page.select_cell(1, 2);
        auto const path = page.dir.filePath("saved.qrg");
        choose_file(page.presenter, path);
        page.presenter.press(answer);
        page.actions.save_frequencies();
        // Entry 0 is the chooser, entry 1 the question whether to save only the selection.
        EXPECT_EQ(page.presenter.shown()[1].text, "Only Save Selected  Working Frequencies");
        // The cells in columns 0 and 2 of row 1 make one selected row, so Yes writes just b and No
        // writes all three.
        EXPECT_EQ(read_frequencies_file(path, &page.dialog),
                  answer == QMessageBox::Yes ? Items{b} : (Items{a, b, c}));
    }

    FrequenciesPage page{{a}};
    choose_file(page.presenter, page.dir.filePath("no/such/dir.qrg"));
    page.actions.save_frequencies();
    // Nothing is selected, so no question comes: the chooser, then the error box for a file that
    // cannot be opened in a missing folder.
    ASSERT_EQ(page.presenter.shown().size(), 2u);
    EXPECT_EQ(page.presenter.shown()[1].text, "Unable to open frequencies file");
}

TEST(FrequencyTableActions, MergeAddsOnlyNewRowsAndDeleteTakesWholeRows)
{
    FrequenciesPage page{{a}};
    auto const path = page.file({a, b});
    choose_file(page.presenter, path);
    page.actions.merge_frequencies();
    choose_file(page.presenter, path);
    // The first merge adds only b since a is already there; the second merge of the same file adds
    // nothing.
    page.actions.merge_frequencies();
    EXPECT_EQ(page.list.frequency_list(), (Items{a, b}));

    // With nothing selected, delete leaves both rows.
    page.actions.delete_frequencies();
    EXPECT_EQ(page.list.frequency_list().size(), 2);
    page.select_cell(0, 2);
    // A single cell in column 2 is enough to delete the whole of row 0.
    page.actions.delete_frequencies();
    EXPECT_EQ(page.list.frequency_list(), Items{b});
}

TEST(FrequencyTableActions, InsertAddsTheEnteredRowOnceAndResetAsks)
{
    FrequenciesPage page{{a}};
    // The entry dialog is preset to a's frequency, so each accepted insert offers the same row.
    page.entry.findChild<FrequencyLineEdit*>()->frequency(a.frequency);
    auto const accept = [](QDialog&) { return int{QDialog::Accepted}; };
    page.presenter.then([](QDialog&) { return int{QDialog::Rejected}; });
    // Rejected: nothing is added.
    page.actions.insert_frequency();
    EXPECT_EQ(page.list.frequency_list().size(), 1);
    page.presenter.then(accept);
    page.actions.insert_frequency();
    ASSERT_EQ(page.list.frequency_list().size(), 2);
    // The new row becomes the table's current index.
    EXPECT_TRUE(page.table->currentIndex().isValid());
    page.presenter.then(accept);
    page.actions.insert_frequency();
    EXPECT_EQ(page.list.frequency_list().size(), 2);
    // The second identical insert adds nothing and leaves no current index.
    EXPECT_FALSE(page.table->currentIndex().isValid());

    page.presenter.press(QMessageBox::No);
    page.actions.reset_frequencies();
    EXPECT_EQ(page.list.frequency_list().size(), 2);
    page.presenter.press(QMessageBox::Yes);
    page.actions.reset_frequencies();
    // No kept both rows; Yes replaces the list with the default list.
    EXPECT_EQ(page.list.frequency_list(), FrequencyList_v3::default_frequency_list());
}

// All times fall on one fixed UTC day, so stations compare equal to the QDateTime values the
// switch test builds.
StationList::Station station(QString band, Radio::Frequency f, QTime at, QTime until,
                             QString description)
{
    auto const day = [](QTime t) { return QDateTime{QDate{2000, 1, 1}, t, Qt::UTC}; };
    return {band, f, day(at), day(until), description};
}

struct SchedulePage
{
    QWidget dialog;
    Bands bands;
    // The 20m row runs from 23:59 past midnight to 02:00, and the 15m row has an empty
    // description.
    StationList stations{&bands,
                         {station("40m", 7'078'000, {6, 0}, {8, 0}, "dipole"),
                          station("20m", 14'078'000, {23, 59}, {2, 0}, "beam"),
                          station("15m", 21'078'000, {12, 0}, {13, 0}, "")}};
    QCheckBox* auto_switch = new QCheckBox{&dialog};
    QTableView* table = new QTableView{&dialog};
    StationDialog entry{&stations, &bands, &dialog};
    // Held by pointer so the actions are built only after the table has its model and selection
    // settings.
    std::unique_ptr<ScheduleTableActions> actions;

    SchedulePage()
    {
        table->setModel(&stations);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        actions =
            std::make_unique<ScheduleTableActions>(auto_switch, table, &stations, &entry, &dialog);
    }

    void select_row(int row)
    {
        // Select with Rows adds the whole row to what is already selected rather than replacing
        // it.
        table->selectionModel()->select(stations.index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST(ScheduleTableActions, ShowTheRowActionsThatSuitTheSelection)
{
    SchedulePage page;
    QStringList texts;
    for (auto* const action : page.table->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"&Switch to Frequency Now", "&Delete", "&Insert ..."}));
    auto const shown = [&page] {
        return std::pair{page.actions->switch_action()->isVisible(),
                         page.actions->delete_action()->isVisible()};
    };
    EXPECT_EQ(shown(), std::pair(false, false));
    page.select_row(1);
    // One row selected: both actions show.
    EXPECT_EQ(shown(), std::pair(true, true));
    page.select_row(2);
    // Rows 1 and 2 are now selected together, so switching hides while delete stays.
    EXPECT_EQ(shown(), std::pair(false, true));
    page.table->clearSelection();
    EXPECT_EQ(shown(), std::pair(false, false));

    // Deleting the selected rows hides the actions again.
    page.select_row(0);
    page.actions->delete_stations();
    EXPECT_EQ(page.stations.station_list().size(), 2);
    EXPECT_EQ(shown(), std::pair(false, false));
}

TEST(ScheduleTableActions, SwitchNowSendsTheSelectedRow)
{
    SchedulePage page;
    QSignalSpy hops{page.actions.get(), &ScheduleTableActions::manual_band_hop_requested};
    page.actions->hop_to_station();
    // Without a selected row, hopping emits nothing.
    EXPECT_EQ(hops.count(), 0);
    page.select_row(1);
    page.actions->switch_action()->trigger();
    ASSERT_EQ(hops.count(), 1);
    // The signal carries the whole station of row 1, times included.
    auto const sent = hops[0][0].value<StationList::Station>();
    EXPECT_EQ(sent.band, "20m");
    EXPECT_EQ(sent.frequency, 14'078'000u);
    EXPECT_EQ(sent.switch_at, QDateTime(QDate(2000, 1, 1), QTime(23, 59), Qt::UTC));
    EXPECT_EQ(sent.until, QDateTime(QDate(2000, 1, 1), QTime(2, 0), Qt::UTC));
    EXPECT_EQ(sent.description, "beam");
}

TEST(ScheduleTableActions, InsertAddsTheEnteredRowUnlessCancelledOrPresent)
{
    SchedulePage page;
    // This test queues its answers on a presenter of its own, as SchedulePage has none.
    ScriptedPresenter presenter;
    // With this frequency entered, the added row comes out with band "20m", checked below.
    page.entry.findChild<FrequencyLineEdit*>()->frequency(14'078'000);
    presenter.then([](QDialog&) { return int{QDialog::Rejected}; });
    page.actions->insert_station();
    EXPECT_EQ(page.stations.station_list().size(), 3);
    presenter.then([](QDialog&) { return int{QDialog::Accepted}; });
    page.actions->insert_station();
    ASSERT_EQ(page.stations.station_list().size(), 4);
    EXPECT_EQ(page.stations.station_list().last().band, "20m");
    EXPECT_TRUE(page.table->currentIndex().isValid());
    presenter.then([](QDialog&) { return int{QDialog::Accepted}; });
    page.actions->insert_station();
    // Accepting the same entry again adds nothing.
    EXPECT_EQ(page.stations.station_list().size(), 4);
}

TEST(ScheduleTableActions, AClickAnnouncesTheSwitchAndCancellingAnnouncesTheStoredOneAgain)
{
    SchedulePage page;
    QSignalSpy announced{page.actions.get(), &ScheduleTableActions::auto_switch_bands_changed};
    // Loading shows the stored value, ticked, and enables the table without announcing anything.
    page.actions->load(true);
    EXPECT_TRUE(page.auto_switch->isChecked());
    EXPECT_TRUE(page.table->isEnabled());
    EXPECT_EQ(announced.count(), 0);

    // A click unticks the box, disables the table and announces false.
    page.auto_switch->click();
    EXPECT_FALSE(page.table->isEnabled());
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced[0][0], false);

    // Cancelled: the stored switch is shown and announced again.
    page.actions->load(true);
    EXPECT_TRUE(page.auto_switch->isChecked());
    EXPECT_TRUE(page.table->isEnabled());
    // load(true) differs from the false announced last, so true is announced again.
    ASSERT_EQ(announced.count(), 2);
    EXPECT_EQ(announced[1][0], true);

    // Accepted: the store holds what was announced, nothing more to say.
    page.auto_switch->click();
    page.actions->load(false);
    // The click announces false, then load(false) matches it and stays silent, leaving three
    // announcements.
    EXPECT_EQ(announced.count(), 3);
}

} // namespace
