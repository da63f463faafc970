#pragma once

#include <QStringList>

class QDialog;

// Every modal dialog and message box of the program is run through one
// presenter, so that tests can replace the user with a recorder that answers
// from a script instead of blocking on a modal event loop.
class DialogPresenter
{
public:
    // While one is alive the program carries out what another program asked
    // of it: nobody at the station waits for the outcome, so no box may hold
    // that work up. A message box that only tells something (one button) is
    // shown without waiting for it (VELOXMessageBox does so), and what the
    // warnings and errors among them said is kept for the one who asked.
    // Scopes nest; a box is kept by the innermost. GUI thread only.
    class Unattended
    {
    public:
        Unattended();
        ~Unattended();
        Unattended(Unattended const&) = delete;
        Unattended& operator=(Unattended const&) = delete;

        // A warning or error box shown in this scope said `text`.
        void tell(QString const& text) { told_ << text; }
        // What the warning and error boxes shown in this scope said, in turn.
        QStringList const& told() const { return told_; }

    private:
        Unattended* outer_;
        QStringList told_;
    };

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

    // The innermost Unattended scope alive, or null while the operator is
    // the one who waits for what the program does.
    static Unattended* unattended();
};
