#pragma once

class QDialog;

// Every modal dialog and message box of the program is run through one
// presenter, so that tests can replace the user with a recorder that answers
// from a script instead of blocking on a modal event loop.
class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;

    // Runs the dialog modally and returns its result, as QDialog::exec does.
    virtual int run(QDialog& dialog) = 0;

    // Shows the dialog without waiting for it, as QDialog::show does; the
    // caller reacts to its finished signal.
    virtual void show(QDialog& dialog);

    // The presenter in use; the default one shows the dialog to the user.
    static DialogPresenter& current();

    // Installs a replacement, or the default one again when given null. The
    // caller keeps ownership.
    static void install(DialogPresenter* presenter);
};
