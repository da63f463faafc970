#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QSettings;

// Owns the program's one settings file and keeps several named configurations
// in it, one of them active. The active configuration's keys sit at the top
// level, where every part of the program reads and writes them through
// settings(); the others are stored in sub-groups of "MultiSettings". A change
// of the active configuration asks for the main window to be closed
// (window_close_requested); once the window is gone, exit() rearranges the file
// and tells the caller to build a new window.
//
// Names are kept as menus show them, where "&&" stands for "&". The operations
// on the configurations below are what the configurations menu of the main
// window offers; each of them does nothing while no window is open (none yet,
// or the one asked to close for a change), except clone.
class MultiSettings : public QObject
{
    Q_OBJECT

public:
    // Selects the stored configuration named config_name, when there is one.
    // Throws std::runtime_error when the file cannot be made or written.
    explicit MultiSettings(QString const& config_name = QString{});
    ~MultiSettings() override;

    QSettings* settings();

    // A new main window is open and its configurations menu works on these;
    // the first window after a change hears the active configuration's name.
    void window_opened();

    // How the program's default font is put back when the active configuration
    // returns to its defaults (reset, or replaced by one without keys); this
    // happens in exit(), before the next window reads its settings.
    void set_default_font_restorer(std::function<void(QFont const&)> restore);

    // Applies a pending change of configuration; true when the program is to
    // end, false when a new main window is needed.
    bool exit();

    QString configuration_name() const;
    // The active configuration's name as the file records it, and the names of
    // the stored ones.
    QString active_name() const;
    QStringList stored_names() const;

    // Copies a configuration into a new stored one, "<name> - Copy" or the first
    // of "<name> - Copy(2)", "<name> - Copy(3)"... that is free; its name.
    QString clone_configuration(QString const& name);
    // Overwrites `target` with the values of `source`; the active one is
    // replaced through a new window.
    void clone_into_configuration(QString const& target, QString const& source);
    // Puts a configuration back to its defaults; the active one through a new window.
    void reset_configuration(QString const& name);
    // False, and nothing changes, when `new_name` is blank once trimmed or
    // already names a configuration; otherwise the configuration has the
    // trimmed name.
    bool rename_configuration(QString const& old_name, QString const& new_name);
    // Deletes a stored configuration; false for the active one.
    bool delete_configuration(QString const& name);

    // Values shared by every configuration.
    QVariant common_value(QString const& key, QVariant const& default_value = QVariant{}) const;
    void set_common_value(QString const& key, QVariant const& value);
    void remove_common_value(QString const& key);

    Q_SLOT void select_configuration(QString const& name);

    Q_SIGNAL void configurationNameChanged(QString const& name);
    // A change of configuration needs the main window closed.
    Q_SIGNAL void window_close_requested();

private:
    class impl;
    std::unique_ptr<impl> m_;
};
