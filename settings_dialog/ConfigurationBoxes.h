#pragma once

#include "settings/ConfigurationPresenter.h"

#include <QPointer>

class QMessageBox;
class QWidget;

// Answers the settings store's reports with the program's message boxes,
// through the dialog presenter: over the settings dialog while that is on
// screen, otherwise over the main window.
class ConfigurationBoxes final : public ConfigurationPresenter
{
public:
    explicit ConfigurationBoxes(QWidget* window);
    ~ConfigurationBoxes();
    ConfigurationBoxes(ConfigurationBoxes const&) = delete;
    ConfigurationBoxes& operator=(ConfigurationBoxes const&) = delete;

    // The settings dialog, once it exists.
    void set_dialog(QWidget* dialog);

    void data_directory_failed(QString const& failure, QString const& path) override;
    void group_refused(QString const& reason) override;
    void rig_failed(QString const& reason) override;
    void settings_not_saved(QString const& failure) override;

private:
    QWidget* parent() const;

    QWidget* const window_;
    QPointer<QWidget> dialog_;
    QPointer<QMessageBox> settings_not_saved_box_;
};
