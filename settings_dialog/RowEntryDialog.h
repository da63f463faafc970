#pragma once

#include <QDialog>
#include <QString>

#include <initializer_list>
#include <utility>

// A small dialog that enters one row of a settings table: labelled fields above
// OK and Cancel, run through the dialog presenter. The fields keep what was
// typed between runs.
class RowEntryDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs the dialog through the dialog presenter; the dialog's result.
    virtual int run();

protected:
    // The window title is the application's name followed by `title`.
    RowEntryDialog(QString const& title, QWidget* parent);

    // Lays out the fields, each beside its label, in the order given, with the
    // buttons below them. Called once, after the fields are made, so that they
    // come before the buttons in the focus chain.
    void set_fields(std::initializer_list<std::pair<QString, QWidget*>> fields);
};
