#pragma once

#include <QObject>
#include <QString>

class Configuration;

// Stands in for the settings dialog until it is built: the operations of the
// dialog that the main window uses. It never opens: exec() answers Rejected at
// once, so nothing changes and no modal window appears.
class SettingsDialog : public QObject
{
    Q_OBJECT

public:
    explicit SettingsDialog(Configuration& configuration, QObject* parent = nullptr);

    // The page that the next exec() shows first.
    void select_tab(int tab);
    // QDialog::Accepted when the user saved changes, else QDialog::Rejected.
    int exec();
    // True while the dialog is open.
    bool is_active() const;
    // The sound chosen in the open dialog for a notification event; empty when
    // none is.
    QString test_notification_path(QString const& key) const;
};
