#pragma once

#include <QDateTime>
#include <QString>

struct ReceivedActivity;

// The two steps of the once-a-second activity pass that belong to the
// activity views, run between the received-text display and the closing of
// multi-frame messages. GUI thread.
class ActivityPass
{
public:
    explicit ActivityPass(ReceivedActivity& activity);

    // Ends the band activity of every offset that has fallen silent for one
    // and a half periods of its submode (whole seconds, at `now`) and does not
    // end with a last frame or the marker already: a copy of its last record
    // with `marker` as text is appended to the offset's band activity, queued
    // for the received text and, when a message is open at or near the offset,
    // appended to that message's data frames.
    void processIdleActivity(QDateTime const& now, QString const& marker);

    // Fills the "<....>" placeholders of open messages' commands from their
    // compound-callsign frames (the sender first, with its locator, then the
    // addressee) and queues the commands whose last frame has come, taking the
    // earliest time of the command, its remaining compound frames and its data
    // frames, and closing the message.
    void processCompoundActivity();

private:
    ReceivedActivity& activity_;
};
