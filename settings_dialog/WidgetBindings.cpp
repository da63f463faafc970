/*
 * Binds each setting of a group to a widget of a form and copies values both ways. The constructor
 * finds each binding's widget by object name and takes either its user property or the widget
 * itself as a button group. It applies any declared range and keeps a Bound record. load() passes
 * each setting's value through shown() and writes it into the widget. store() reads each widget
 * back, converts it with stored() and hands it to the binding's take(). Both reach settings and
 * widgets only through the pointers the constructor kept.
 */
#include "settings_dialog/WidgetBindings.h"

#include "settings_dialog/SettingsValidation.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>

Q_DECLARE_LOGGING_CATEGORY(configuration_velox)

namespace {

// Turns a stored value into what its widget displays: the capital forms are upper-cased text, and
// the list forms are joined, e.g. ["AB", "CD"] becomes "AB, CD".
QVariant shown(Shown form, QVariant const& value)
{
    switch (form) {
    case Shown::capitals:
    case Shown::trimmed_capitals:
        return value.toString().toUpper();
    case Shown::words:
    case Shown::groups:
        return value.toStringList().join(", ");
    case Shown::as_is:
        break;
    }
    return value;
}

// Reverses shown() for an edited value. Only trimmed_capitals trims a plain text: " ab " stores as
// " AB " for capitals and as "AB" for trimmed_capitals. List forms are upper-cased and trimmed
// before they are split.
QVariant stored(Shown form, QVariant const& edited)
{
    switch (form) {
    case Shown::capitals:
        return edited.toString().toUpper();
    case Shown::trimmed_capitals:
        return edited.toString().toUpper().trimmed();
    case Shown::words:
        return splitStoredWords(edited.toString().toUpper().trimmed());
    case Shown::groups:
        // A name typed without its "@" is dropped.
        return splitGroups(edited.toString().toUpper().trimmed(), true);
    case Shown::as_is:
        break;
    }
    return edited;
}

} // namespace

WidgetBindings::WidgetBindings(SettingsGroup& group, QObject const& form)
{
    for (auto const& binding : group.bindings()) {
        auto* const widget = form.findChild<QObject*>(binding.widget.widget);
        // A missing widget leaves the property invalid, so the check below covers both a missing
        // widget and one without a user property.
        auto const property = widget ? widget->metaObject()->userProperty() : QMetaProperty{};
        auto* const buttons = qobject_cast<QButtonGroup*>(widget);
        if (!property.isValid() && !buttons) {
            qCWarning(configuration_velox)
                << "no widget with a user property named" << binding.widget.widget;
            continue;
        }
        // The range a number's widget offers is declared with the setting.
        if (binding.lowest.isValid()) {
            widget->setProperty("minimum", binding.lowest);
            widget->setProperty("maximum", binding.highest);
        }
        // Bound keeps the binding's address, so load() and store() act on the group's binding
        // itself.
        bound_.append({&binding, widget, property, buttons});
    }
}

void WidgetBindings::load() const
{
    for (auto const& bound : bound_) {
        auto const value = shown(bound.binding->widget.shown, bound.binding->value());
        if (!bound.buttons)
            bound.property.write(bound.widget, value);
        else if (auto* const button = bound.buttons->button(value.toInt()))
            button->setChecked(true);
    }
}

void WidgetBindings::store() const
{
    for (auto const& bound : bound_) {
        // checkedId() is -1 when no button is checked, so -1 is what the setting is given then.
        auto const edited = bound.buttons ? QVariant{bound.buttons->checkedId()}
                                          : bound.property.read(bound.widget);
        bound.binding->take(stored(bound.binding->widget.shown, edited));
    }
}
