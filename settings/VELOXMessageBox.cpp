/*
 * Builds, runs and reads back the program's modal message boxes. The four public helpers differ
 * only in the icon they pass to show_message. show_message creates a box titled with the
 * application's name and adds the requested standard buttons one by one, choosing the default as
 * it goes. It then fills the informative and detail texts and runs the box through the current
 * DialogPresenter. The answer is the standard button behind the clicked button, and a run result
 * of -1 is reported as Cancel.
 */
#include "settings/VELOXMessageBox.h"

#include "settings/DialogPresenter.h"

#include <QCoreApplication>
#include <QPushButton>

// The title always comes from the application's name; callers supply only the message text.
VELOXMessageBox::VELOXMessageBox(Icon icon, QString const& text, StandardButtons buttons,
                                 QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox{icon, QCoreApplication::applicationName(), text, buttons, parent, flags}
{
}

QMessageBox::StandardButton
VELOXMessageBox::show_message(Icon icon, QWidget* parent, QString const& text,
                              QString const& informative, QString const& detail,
                              StandardButtons buttons, StandardButton default_button)
{
    // The box starts with no buttons so the loop below can add each one itself and inspect its
    // role before choosing a default.
    VELOXMessageBox box{icon, text, NoButton, parent,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint};
    bool has_default = false;
    // Steps through each single-bit flag from Ok up to RestoreDefaults by doubling, so a bit of
    // `buttons` outside that range is never added.
    for (int value = Ok; value <= RestoreDefaults; value <<= 1) {
        auto const standard = static_cast<StandardButton>(value);
        if (!buttons.testFlag(standard))
            continue;
        auto* const button = box.addButton(standard);
        // Once a default is set, later buttons are still added but are no longer candidates.
        if (has_default)
            continue;
        // An explicit default takes effect only if it is among `buttons`. Otherwise the first
        // added button with AcceptRole is chosen. Example: Ok | Cancel with NoButton makes Ok the
        // default, and Ok with a default of Help leaves no default set here.
        if (default_button != NoButton ? standard == default_button
                                       : box.buttonRole(button) == AcceptRole) {
            box.setDefaultButton(button);
            has_default = true;
        }
    }
    box.setInformativeText(informative);
    box.setDetailedText(detail);
    // A run result of -1 is answered as Cancel without consulting the clicked button.
    if (DialogPresenter::current().run(box) == -1)
        return Cancel;
    // Every button was added as a standard one, so the clicked button maps back to its flag.
    return box.standardButton(box.clickedButton());
}

QMessageBox::StandardButton
VELOXMessageBox::information_message(QWidget* parent, QString const& text,
                                     QString const& informative, QString const& detail,
                                     StandardButtons buttons, StandardButton default_button)
{
    return show_message(Information, parent, text, informative, detail, buttons, default_button);
}

QMessageBox::StandardButton VELOXMessageBox::query_message(QWidget* parent, QString const& text,
                                                           QString const& informative,
                                                           QString const& detail,
                                                           StandardButtons buttons,
                                                           StandardButton default_button)
{
    return show_message(Question, parent, text, informative, detail, buttons, default_button);
}

QMessageBox::StandardButton VELOXMessageBox::warning_message(QWidget* parent, QString const& text,
                                                             QString const& informative,
                                                             QString const& detail,
                                                             StandardButtons buttons,
                                                             StandardButton default_button)
{
    return show_message(Warning, parent, text, informative, detail, buttons, default_button);
}

QMessageBox::StandardButton VELOXMessageBox::critical_message(QWidget* parent, QString const& text,
                                                              QString const& informative,
                                                              QString const& detail,
                                                              StandardButtons buttons,
                                                              StandardButton default_button)
{
    return show_message(Critical, parent, text, informative, detail, buttons, default_button);
}
