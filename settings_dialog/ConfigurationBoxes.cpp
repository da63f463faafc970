/*
 * Turns the settings store's failure reports into message boxes. Three reports use blocking
 * critical boxes with only Ok. The unsaved-settings warning is shown without blocking, deletes
 * itself on close and replaces any earlier one, so at most one is up.
 */
#include "settings_dialog/ConfigurationBoxes.h"

#include "widgets/DialogPresenter.h"
#include "widgets/VELOXMessageBox.h"

#include <QCoreApplication>

namespace {

QString tr(char const* text)
{
    return QCoreApplication::translate("ConfigurationBoxes", text);
}

// The button pressed is ignored; the box only informs.
void critical(QWidget* parent, QString const& text, QString const& informative = QString{})
{
    VELOXMessageBox::critical_message(parent, text, informative, QString{}, VELOXMessageBox::Ok,
                                      VELOXMessageBox::NoButton);
}

} // namespace

ConfigurationBoxes::ConfigurationBoxes(QWidget* window) : window_{window} {}

ConfigurationBoxes::~ConfigurationBoxes()
{
    // The QPointer is null once the box has closed and deleted itself, so only a box still on
    // screen is deleted.
    delete settings_not_saved_box_;
}

void ConfigurationBoxes::set_dialog(QWidget* dialog)
{
    dialog_ = dialog;
}

QWidget* ConfigurationBoxes::parent() const
{
    // A destroyed dialog leaves dialog_ null and a hidden one is skipped; both cases fall back to
    // the main window.
    return dialog_ && dialog_->isVisible() ? dialog_.data() : window_;
}

void ConfigurationBoxes::data_directory_failed(QString const& failure, QString const& path)
{
    // Always over the main window, since this report does not go through parent().
    critical(window_, failure, tr("path: \"%1\"").arg(path));
}

void ConfigurationBoxes::group_refused(QString const& reason)
{
    critical(parent(), reason);
}

void ConfigurationBoxes::rig_failed(QString const& reason)
{
    critical(parent(), tr("Rig failure"), reason);
}

void ConfigurationBoxes::settings_not_saved(QString const& failure)
{
    auto* const box = new VELOXMessageBox{
        QMessageBox::Warning, tr("The settings could not be saved"), QMessageBox::Ok, parent()};
    box->setInformativeText(
        tr("%1. Changed settings apply until the program ends; they are saved as soon as the "
           "file can be written again.")
            .arg(failure));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The previous warning, if still open, gives way to the new one.
    delete settings_not_saved_box_;
    settings_not_saved_box_ = box;
    DialogPresenter::current().show(*box);
}
