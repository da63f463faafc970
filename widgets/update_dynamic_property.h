#pragma once

#include <QVariant>

class QWidget;

// Sets a dynamic property that the style sheet selects on, and makes the widget
// take up the new look at once (a style sheet does not follow property changes
// by itself).
void update_dynamic_property(QWidget* widget, char const* name, QVariant const& value);
