#pragma once

#include "settings_dialog/SettingsValidation.h"

#include <functional>

class QAction;
class QLineEdit;
class QTabWidget;
class QWidget;

// Brings the page of `tabs` that holds `widget` to the front (no page changes
// when none holds it) and gives the widget the focus.
void find_tab(QTabWidget* tabs, QWidget* widget);

// Shows the boxes of a validation, parented to the dialog, each after bringing
// its field to the front through `show_field`. Returns whether the settings
// may be taken.
bool report_validation(ValidationResult const&, QWidget* dialog,
                       std::function<void(ValidationField)> const& show_field);

// Marks a required line edit with a warning icon at its end, shown while the
// text is blank. Returns the mark's action.
QAction* attachRequiredIndicator(QLineEdit* edit, QString const& tool_tip);
