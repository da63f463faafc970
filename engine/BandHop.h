#pragma once

// Band hopping over the schedule of the settings: which row is due at a time
// of day, and the state that offers a due frequency once per arrival. The
// schedule's rows are of the settings store (StationList), which is why this
// lives above it, beside the rest of station control.
//
// A due frequency is offered when it differs from the dial and either it is
// new or hopping was armed again: by an edit of the schedule, by switching
// automatic band switching on, by a hop that was accepted or made by hand.
// Tuning away from a hop disarms it.
//
// No widgets; GUI thread only.

#include "base/Radio.h"
#include "settings/StationList.h"

#include <QDateTime>

#include <optional>

class BandHop
{
public:
    // The row due at the time of day of `nowUtc`. A row holds from its
    // switch-at time to its until time, both included; one whose until time
    // lies before its switch-at time holds across midnight. Of several rows
    // the last in the order of switch-at, then until time wins (the later
    // row of the schedule among equal ones).
    static std::optional<StationList::Station> due(StationList::Stations schedule,
                                                   QDateTime const& nowUtc);

    // Whether a due frequency is to be offered now; an offer disarms hopping
    // and remembers the frequency.
    bool offer(Radio::Frequency due, Radio::Frequency dial);
    // A hop to this frequency is made: by the operator's answer, or by hand.
    void hopped(Radio::Frequency frequency);
    void arm() { armed_ = true; }
    // The rig's receive dial moved (reported by the rig).
    void dialMoved(Radio::Frequency dial);

    bool armed() const { return armed_; }
    Radio::Frequency frequency() const { return frequency_; }

private:
    bool armed_ = false;
    Radio::Frequency frequency_ = 0;
};
