/*
 * Ties the form's controls to a StationState. Each step first brings one side into line with the
 * other, then connects the model's change signal so that the control follows. For switches and the
 * slider, the control seeds the model; for the tune button and submode actions, the model seeds
 * the controls.
 */
#include "views/StationBindings.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>

namespace StationBindings {

namespace {

template <class Control>
void bindSwitch(StationState& station, StationState::Switch which, Control* control)
{
    // The model takes the control's state before the connection exists, so the switchChanged this
    // may raise does not come back to this control.
    station.setOn(which, control->isChecked());
    QObject::connect(&station, &StationState::switchChanged, control,
                     [which, control](StationState::Switch changed, bool on) {
                         if (changed == which)
                             control->setChecked(on);
                     });
}

} // namespace

void bind(StationState& station, Controls const& controls)
{
    for (auto const& [which, action] : controls.switchActions)
        bindSwitch(station, which, action);
    for (auto const& [which, button] : controls.switchButtons)
        bindSwitch(station, which, button);

    controls.tune->setChecked(station.tuning());
    QObject::connect(&station, &StationState::tuningChanged, controls.tune,
                     &QAbstractButton::setChecked);

    station.setOutputLevel(controls.outputLevel->value());
    QObject::connect(&station, &StationState::outputLevelChanged, controls.outputLevel,
                     &QAbstractSlider::setValue);

    for (auto const& [number, action] : controls.submodes) {
        // Each action compares its own number with the model's submode, so after any change only
        // the action whose number matches stays checked.
        action->setChecked(number == station.submode());
        QObject::connect(&station, &StationState::submodeChanged, action,
                         [number = number, action = action](Varicode::SubmodeType submode) {
                             action->setChecked(number == submode);
                         });
    }
}

} // namespace StationBindings
