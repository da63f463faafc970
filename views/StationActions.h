#pragma once

#include <QString>

#include <optional>

// The decisions behind the activity tables' context menus, free of widgets:
// which jump entries a heard station gets and what they say, and what a
// callsign typed into "Add New Station or Group..." asks for.
namespace StationActions {

// The audio offset a jump entry moves to; none for an offset that no signal
// can be at (a station added by hand, or a record without one), so that no
// entry offers to move the offset to 0 Hz.
std::optional<int> jumpOffset(int freq);

// "Jump to <Name> speed", or "Jump to VELOX 40 wpm speed" for the names with a number.
QString speedEntryText(QString const& submodeName);

// The drift in ms that cancels a station's time drift in seconds: minus the
// drift in ms, truncated toward zero.
int driftCorrectionMs(float tdrift);

// What the operator asked for by typing `input` (upper-cased and trimmed).
struct Addition
{
    enum Kind {
        Nothing, // cancelled or blank
        ShowAllCall,
        JoinGroup,
        AddStation,
        Invalid, // `error` says why
    };
    Kind kind = Nothing;
    QString callsign; // the upper-cased, trimmed input
    QString error;
};
Addition classifyAddition(std::optional<QString> const& input);

} // namespace StationActions
