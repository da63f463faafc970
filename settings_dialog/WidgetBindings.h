#pragma once

#include "settings/StoredSetting.h"

#include <QList>
#include <QMetaProperty>

class QButtonGroup;
class QObject;

// The widgets of a form bound to the settings of a group that declare them:
// each is found by its object name, and its user property (a text, a check
// state, a number) shows the setting as the binding says. A button group
// shows an enumerated setting by the button whose id is the value.
class WidgetBindings
{
public:
    // Finds the widgets under `form` and gives a number's widget the range its
    // setting declares; a binding whose widget the form lacks, or whose widget
    // is no button group and has no user property, is logged and left out.
    WidgetBindings(SettingsGroup& group, QObject const& form);

    // Shows every bound setting's value in its widget.
    void load() const;
    // Takes every bound widget's value into its setting.
    void store() const;

private:
    struct Bound
    {
        SettingsGroup::Binding const* binding;
        QObject* widget;
        QMetaProperty property;
        QButtonGroup* buttons;
    };
    QList<Bound> bound_;
};
