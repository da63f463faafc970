/*
 * Provides a base for single-row entry dialogs: subclasses make their field widgets, pass them to
 * set_fields once to get a form with OK and Cancel, and run() shows the dialog through the dialog
 * presenter and returns its result.
 */
#include "settings_dialog/RowEntryDialog.h"

#include "widgets/DialogPresenter.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

RowEntryDialog::RowEntryDialog(QString const& title, QWidget* parent) : QDialog{parent}
{
    // With application name "App" and title "Add", the title reads "App - Add".
    setWindowTitle(QCoreApplication::applicationName() + " - " + title);
}

int RowEntryDialog::run()
{
    return DialogPresenter::current().run(*this);
}

void RowEntryDialog::set_fields(std::initializer_list<std::pair<QString, QWidget*>> fields)
{
    // The form has no parent yet; adding it to the vertical layout below gives it one.
    auto* const form = new QFormLayout;
    for (auto const& [label, field] : fields)
        form->addRow(label, field);

    auto* const buttons = new QDialogButtonBox{QDialogButtonBox::Ok | QDialogButtonBox::Cancel};
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The vertical layout is installed on the dialog itself and holds the form above the buttons.
    auto* const layout = new QVBoxLayout{this};
    layout->addLayout(form);
    layout->addWidget(buttons);
}
