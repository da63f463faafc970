/*
 * Sets a widget property, then has the style re-read it so the widget's look follows the new
 * value.
 */
#include "widgets/update_dynamic_property.h"

#include <QStyle>
#include <QWidget>

void update_dynamic_property(QWidget* widget, char const* name, QVariant const& value)
{
    widget->setProperty(name, value);
    // Unpolishing and then polishing again makes the style re-match its rules against the new
    // property value, and update() repaints the widget.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}
