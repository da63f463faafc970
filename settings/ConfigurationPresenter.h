#pragma once

class QString;

// What the settings store has to tell the operator. The store shows nothing
// itself: the layer above answers each report, with a box over the settings
// dialog while that is on screen, otherwise over the main window. Each report
// but the last waits for the operator, as the store does.
class ConfigurationPresenter
{
public:
    // A data directory could not be made: `failure` says which, `path` where.
    // The store's start fails once this returns.
    virtual void data_directory_failed(QString const& failure, QString const& path) = 0;
    // Joining a group was refused for `reason`.
    virtual void group_refused(QString const& reason) = 0;
    // The rig failed for `reason` while the settings dialog is on screen.
    virtual void rig_failed(QString const& reason) = 0;
    // The settings file did not take the settings (`failure` says why). This
    // one does not wait, and takes the place of an earlier one still shown.
    virtual void settings_not_saved(QString const& failure) = 0;

protected:
    ~ConfigurationPresenter() = default;
};
