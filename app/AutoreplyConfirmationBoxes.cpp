/*
 * Turns each confirmation request into a question box that does not block, keyed by the request's
 * id, and reports the Yes or No answer back to the confirmation object. An expiry from that object
 * closes the box, and the answer is then reported through the same finished path.
 */
#include "app/AutoreplyConfirmationBoxes.h"

#include "engine/AutoreplyConfirmation.h"
#include "widgets/DialogPresenter.h"
#include "widgets/SelfDestructMessageBox.h"

AutoreplyConfirmationBoxes::AutoreplyConfirmationBoxes(AutoreplyConfirmation& confirmation,
                                                       QWidget* window)
    : QObject{window}, confirmation_{confirmation}, window_{window}
{
    connect(&confirmation_, &AutoreplyConfirmation::confirmationRequested, this,
            &AutoreplyConfirmationBoxes::show);
    connect(&confirmation_, &AutoreplyConfirmation::confirmationExpired, this, [this](int id) {
        // A missing id yields a null QPointer, and so does a box already deleted, so an expiry for
        // an answered or unknown id does nothing.
        if (auto const box = boxes_.value(id))
            box->close();
    });
}

void AutoreplyConfirmationBoxes::show(int id, QString const& message, int timeoutSeconds)
{
    auto* const box = new SelfDestructMessageBox{
        timeoutSeconds,
        tr("Autoreply Confirmation Required"),
        tr("A transmission is queued for autoreply:\n\n%1\n\nWould you like to send this "
           "transmission?")
            .arg(message),
        QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No,
        false,
        window_};
    boxes_.insert(id, box);
    connect(box, &QDialog::finished, this, [this, box, id] {
        boxes_.remove(id);
        box->deleteLater();
        // deleteLater waits for the event loop, so the box is still valid here. A box closed by
        // expiry has no clicked button, so the answer counts as No.
        confirmation_.boxFinished(id,
                                  box->standardButton(box->clickedButton()) == QMessageBox::Yes);
    });
    DialogPresenter::current().show(*box);
}
