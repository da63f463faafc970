#pragma once

// The settings dialog as the store sees it. The dialog lives in a layer above
// the store and installs itself with Configuration::set_editor, so that the
// store's dialog-facing operations reach it without the store knowing the form.
class SettingsEditor
{
public:
    // The results of exec, QDialog's values.
    static constexpr int rejected = 0;
    static constexpr int accepted = 1;

    // Runs the dialog modally: accepted when the user saved changes.
    virtual int exec() = 0;
    // The page that the dialog shows (0 general, 1 radio, 5 saved messages).
    virtual void select_tab(int index) = 0;
    // True while the dialog is on screen.
    virtual bool is_active() const = 0;

protected:
    ~SettingsEditor() = default;
};
