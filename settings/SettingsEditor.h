#pragma once

class QWidget;

// The settings dialog as the store sees it. The dialog lives in a layer above
// the store and installs itself with Configuration::set_editor, so that the
// store's dialog-facing operations reach it without the store knowing the form.
class SettingsEditor
{
public:
    // Runs the dialog modally: QDialog::Accepted when the user saved changes.
    virtual int exec() = 0;
    // The page that the dialog shows (0 general, 1 radio, 5 saved messages).
    virtual void select_tab(int index) = 0;
    // True while the dialog is on screen.
    virtual bool is_active() const = 0;
    // The parent of the boxes the store shows while the dialog is on screen.
    virtual QWidget* widget() = 0;

protected:
    ~SettingsEditor() = default;
};
