#include "settings_dialog/WidgetBindings.h"

#include "settings_dialog/SettingsValidation.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>

Q_DECLARE_LOGGING_CATEGORY(configuration_velox)

namespace {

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
        auto const property = widget ? widget->metaObject()->userProperty() : QMetaProperty{};
        if (!property.isValid()) {
            qCWarning(configuration_velox)
                << "no widget with a user property named" << binding.widget.widget;
            continue;
        }
        bound_.append({&binding, widget, property});
    }
}

void WidgetBindings::load() const
{
    for (auto const& bound : bound_)
        bound.property.write(bound.widget,
                             shown(bound.binding->widget.shown, bound.binding->value()));
}

void WidgetBindings::store() const
{
    for (auto const& bound : bound_)
        bound.binding->take(stored(bound.binding->widget.shown, bound.property.read(bound.widget)));
}
