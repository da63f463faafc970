#pragma once

// The station's beacons: the heartbeat, which tells others that the station is
// on the air, and the CQ call. This class builds their texts, chooses the
// heartbeat's audio offset, starts and stops the two repeat loops from the
// heartbeat and CQ buttons, and words the buttons' captions and interval
// choices. Heartbeats go out through the transmit queue (the engine's
// sendHeartbeat), the CQ through the compose box (the main window). GUI thread
// only.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class ApplicationContext;
class TxLoop;

class BeaconSender
{
public:
    // A free audio offset between fmin and fmax on a raster of bw Hz.
    using FreeOffset = std::function<int(int fmin, int fmax, int bw)>;

    // A text for the transmit queue and its audio offset (-1: the offset
    // current when it is taken from the queue).
    struct Queued
    {
        QString text;
        int offset = -1;
    };

    // One choice of a repeat-interval menu; minutes -1 is the custom choice.
    struct RepeatChoice
    {
        QString caption;
        int minutes = 0;
        bool checked = false;
    };

    BeaconSender(ApplicationContext const& context, TxLoop& hbLoop, TxLoop& cqLoop);

    // "<MYCALL>: HEARTBEAT <grid of 4>", on the current offset when that is
    // 1000 Hz or lower; above, on any offset when the settings allow heartbeats
    // anywhere, else on a free offset between 500 and 1000 Hz.
    Queued heartbeat(int audioOffset, FreeOffset const& freeOffset) const;
    // The offset of a heartbeat acknowledgement: any when the settings allow
    // heartbeats anywhere, else a free one between 500 and 1000 Hz.
    int heartbeatAckOffset(FreeOffset const& freeOffset) const;
    // The CQ template, or "CQ CQ CQ <grid of 4>" when there is none; its
    // macros are still to be replaced.
    QString cqText() const;

    // A CQ the operator asks for once stops both repeat loops.
    void cancelLoopsForSingleCq();
    // The repeat intervals of the heartbeat and CQ loops in minutes; 0: on
    // demand. The window's settings, the Control menu's repeat choices and the
    // API's heartbeat interval set them in place.
    int& hbInterval() { return hbInterval_; }
    int& cqInterval() { return cqInterval_; }

    // The heartbeat button's new state: checked with no interval asks for one
    // heartbeat (true: the caller sends it and unchecks the button); checked
    // with an interval starts the loop unless it runs; unchecked stops it.
    bool hbToggled(bool checked);
    // The same for the CQ button, except that a checked button with an
    // interval restarts a running loop.
    bool cqToggled(bool checked);

    // "HB + ACK" while heartbeats are answered, else "HB"; with the countdown
    // to the loop's next heartbeat while it runs.
    QString hbCaption(bool repliesWanted) const;
    QString cqCaption() const;
    // "<base> (<seconds>)" to the next activity, rounded; "<base> (now)" when
    // it is due or past.
    static QString loopCaption(QString const& base, QDateTime const& nextActivity,
                               QDateTime const& now);

    // The interval choices of the CQ menu (isLowInterval: on demand, 1, 5, 10,
    // 15 minutes, custom) or of the heartbeat menu (on demand, 10, 15, 30, 60,
    // custom), with the one matching `interval` checked; the custom choice is
    // checked and names the interval when no other matches.
    static QList<RepeatChoice> repeatChoices(bool isLowInterval, int interval);
    static QString customRepeatCaption(int minutes);

private:
    ApplicationContext const& context_;
    TxLoop& hbLoop_;
    TxLoop& cqLoop_;
    int hbInterval_ = 0;
    int cqInterval_ = 0;
};
