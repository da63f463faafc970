#pragma once

#include <QObject>
#include <QString>

class MultiSettings;
class QActionGroup;
class QMainWindow;
class QMenu;

// The configurations menu of a main window over the named configurations: a
// sub-menu for each, the active one checked, each filled as it opens with what
// can be done to it (switch to, clone, clone into, reset, rename, delete). It
// asks for names and confirmations through the dialog presenter, closes the
// window when a change needs a new one, and puts the program's default font
// back when the active configuration returns to its defaults. It lives as long
// as the window.
class ConfigurationsMenu final : public QObject
{
    Q_OBJECT

public:
    ConfigurationsMenu(MultiSettings& settings, QMainWindow* window, QMenu* menu);

private:
    QMenu* add_sub_menu(QString const& name);
    void fill_sub_menu(QMenu* sub_menu);
    void clone_into(QString const& target_name);
    void reset(QString const& name);
    void rename(QMenu* sub_menu);
    void remove(QMenu* sub_menu);
    bool confirmed(QString const& text, QString const& informative);

    MultiSettings& settings_;
    QMainWindow* const window_;
    QMenu* const menu_;
    QActionGroup* const group_;
};
