#include "settings_dialog/SettingsDialog.h"

#include <QDialog>

SettingsDialog::SettingsDialog(Configuration&, QObject* parent) : QObject{parent} {}

void SettingsDialog::select_tab(int) {}

int SettingsDialog::exec()
{
    return QDialog::Rejected;
}

bool SettingsDialog::is_active() const
{
    return false;
}

QString SettingsDialog::test_notification_path(QString const&) const
{
    return {};
}
