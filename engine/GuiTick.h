#pragma once

#include <QString>
#include <QtGlobal>

// The decisions of the main window's GUI tick, which runs on every 100 ms
// boundary of the drift-corrected clock and does its real work once a second.
namespace GuiTick {

// What the once-a-second pass does at drift-corrected second `second` of the
// epoch, with periods of `periodSeconds`.
struct Second
{
    // The first second of a period: band hopping runs.
    bool periodStart = false;
    // The received frames and commands are drained: in the first two seconds
    // of a period, or whenever frames wait.
    bool activityDue = false;
    // Queues are worked on at all: always while nothing is sent, and in the
    // first second of a period while sending.
    bool processQueues = false;
};

Second plan(qint64 second, int periodSeconds, bool transmitting, bool rxActivityWaiting);

// The state label while sending: "Tx: TUNE" while tuning, else "Tx: " and the
// text of the frame on the air; at most 40 characters, trimmed.
QString transmitLabel(QString const& frameText, bool tuning);

// The milliseconds to the next 100 ms boundary of the drift-corrected clock
// (1 to 100).
int msToNextTick(qint64 driftedMSecsSinceEpoch);

} // namespace GuiTick
