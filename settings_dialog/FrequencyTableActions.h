#pragma once

#include <QObject>
#include <QString>

class FrequencyDialog;
class FrequencyList_v3;
class QTableView;
class QWidget;

// The context-menu operations of the working-frequency table: delete, insert,
// load, save, merge and reset. They change only the list the table shows (the
// dialog's pending copy) and, for save, the file. File choosers and questions
// run through the dialog presenter.
class FrequencyTableActions final : public QObject
{
    Q_OBJECT

public:
    // Adds the actions "&Delete" (Delete key while the table has the focus),
    // "&Insert ...", "&Load ...", "&Save as ...", "&Merge ..." and "&Reset" to
    // the table's context menu. File choosers start in `data_dir`.
    FrequencyTableActions(QTableView* table, FrequencyList_v3* list, FrequencyDialog* entry,
                          QString data_dir, QWidget* dialog);

    void delete_frequencies();
    void insert_frequency();
    void load_frequencies();
    void save_frequencies();
    void merge_frequencies();
    void reset_frequencies();

private:
    void select_whole_rows();

    QTableView* table_;
    FrequencyList_v3* list_;
    FrequencyDialog* entry_;
    QString data_dir_;
    QWidget* dialog_;
};
