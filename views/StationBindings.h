#pragma once

#include "base/SubmodeType.h"
#include "engine/StationState.h"

#include <QList>

#include <utility>

class QAbstractButton;
class QAbstractSlider;
class QAction;

// Keeps the form's controls of the station and the station model alike. Each
// switch's control hands the model its state as the form made it, and from then
// on shows every change of the model, whoever made it; the operator's changes
// reach the model through the controls' own handlers, which hand the new state
// over first thing, so that all they go on to do reads it. The tune button and
// the output level slider show the model's tuning and level (the slider's value
// is the level the model starts from); the submode actions show the model's
// submode, exactly the matching one checked, now and after each change.
namespace StationBindings {

struct Controls
{
    QList<std::pair<StationState::Switch, QAction*>> switchActions;
    QList<std::pair<StationState::Switch, QAbstractButton*>> switchButtons;
    QAbstractButton* tune = nullptr;
    QAbstractSlider* outputLevel = nullptr;
    QList<std::pair<Varicode::SubmodeType, QAction*>> submodes;
};

void bind(StationState& station, Controls const& controls);

} // namespace StationBindings
