#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QMainWindow;
class QMenu;
class QSettings;

// Owns the program's one settings file and keeps several named configurations
// in it, one of them active. The active configuration's keys sit at the top
// level, where every part of the program reads and writes them through
// settings(); the others are stored in sub-groups of "MultiSettings". A change
// of the active configuration closes the main window; once the window is gone,
// exit() rearranges the file and tells the caller to build a new window.
class MultiSettings : public QObject
{
    Q_OBJECT

public:
    // Selects the stored configuration named config_name, when there is one.
    // Throws std::runtime_error when the file cannot be made or written.
    explicit MultiSettings(QString const& config_name = QString{});
    ~MultiSettings() override;

    QSettings* settings();

    // Fills the configurations menu of a new main window.
    void create_menu_actions(QMainWindow* window, QMenu* menu);

    // Applies a pending change of configuration; true when the program is to
    // end, false when a new main window is needed.
    bool exit();

    QString configuration_name() const;

    // Values shared by every configuration.
    QVariant common_value(QString const& key, QVariant const& default_value = QVariant{}) const;
    void set_common_value(QString const& key, QVariant const& value);
    void remove_common_value(QString const& key);

    Q_SLOT void select_configuration(QString const& name);

    Q_SIGNAL void configurationNameChanged(QString const& name);

private:
    class impl;
    std::unique_ptr<impl> m_;
};
