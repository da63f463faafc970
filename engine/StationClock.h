#pragma once

#include "base/Radio.h"
#include "engine/TxSequencer.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

class ApplicationContext;
class BandHop;
class CommandProcessor;
class Configuration;
class MessageAssembler;
class RxActivityDisplay;
class StationState;
class TxControls;
class TxQueueProcessor;
struct ReceivedActivity;

// The milliseconds from the drift-corrected local time to the nearest whole
// minute: -(s * 1000 + ms) for second s of 30 or less, (60 - s) * 1000 - ms
// above. 60000 plus it is the first wait of the minute timer.
int ms_minute_error();

// The station's clock. It ticks on every 100 ms boundary of the drift-corrected
// clock, on a timer it re-arms itself, and runs the station there: every tick
// the transmit sequencer; once a second band hopping at the start of a period
// and, at the right moments, the passes over the received activity,
// directed-command processing and the transmit queue, in a fixed order. The
// steps of the layers above the engine (the activity views' own passes,
// spotting, the band-hop question, the window's transmitting look) are asked
// for by signals emitted at their place in that order; the window repaints on
// repaintDue and queuesWorked. A second timer ticks on the whole minutes for
// the idle watchdog.
//
// GUI thread only.
class StationClock : public QObject
{
    Q_OBJECT

public:
    // The engine's parts the clock drives; they outlive it.
    struct Parts
    {
        TxSequencer& sequencer;
        ReceivedActivity& activity;
        RxActivityDisplay& rxActivity;
        MessageAssembler& assembler;
        CommandProcessor& commands;
        TxQueueProcessor& txQueue;
        BandHop& bandHop;
        TxControls& controls;
    };

    // What the once-a-second pass does at drift-corrected second `second` of the
    // epoch, with periods of `periodSeconds`.
    struct Second
    {
        // The first second of a period: band hopping runs.
        bool periodStart = false;
        // The received frames and commands are drained: in the first two
        // seconds of a period, or whenever frames wait.
        bool activityDue = false;
        // Queues are worked on at all: always while nothing is sent, and in the
        // first second of a period while sending.
        bool processQueues = false;
    };

    static Second plan(qint64 second, int periodSeconds, bool transmitting, bool rxActivityWaiting);
    // The state label while sending: "Tx: TUNE" while tuning, else "Tx: " and
    // the text of the frame on the air; at most 40 characters, trimmed.
    static QString transmitLabel(QString const& frameText, bool tuning);
    // The milliseconds to the next 100 ms boundary of the drift-corrected
    // clock (1 to 100).
    static int msToNextTick(qint64 driftedMSecsSinceEpoch);

    StationClock(ApplicationContext const& context, Parts parts, QObject* parent = nullptr);

    // The first tick comes 100 ms from now, each tick arms the next; the
    // minute tick comes at the next whole minute.
    void start();
    void stop();
    // One tick at the drift-corrected time now.
    void tick();
    // The minute tick: the watchdog counts an idle minute. The timer repeats
    // every minute and goes back onto the whole minute once it is more than a
    // second off.
    void on_the_minute();
    // Hands the settings' transmit delay on (txDelayChanged): always, or only
    // when it has changed since it was last handed on.
    void applyTxDelay(bool always);

    // The transmit delay last handed on, seconds.
    double txDelay() const { return txDelay_; }
    // The drift-corrected second of the last once-a-second pass; -1 before it.
    qint64 lastSecond() const { return lastSecond_; }
    // What the sequencer is told at each tick.
    TxSequencer::Station txStation() const;

signals:
    // The transmit delay in milliseconds, as the transmit loops take it.
    void txDelayChanged(qint64 ms);
    // A second of a transmission: the window keeps its transmitting look, and
    // monitoring pauses while it goes out.
    void transmitLookRequested();
    // A new second, at drift-corrected `nowMs`: the window shows the time, the
    // period and the station's state.
    void repaintDue(qint64 nowMs);
    // The schedule's frequency is due and differs from the dial: the operator
    // is asked whether to hop to it.
    void bandHopOffered(Radio::Frequency frequency);
    // In the activity pass, after the received frames are shown: the activity
    // views' passes over idle and compound activity.
    void viewActivityDue();
    // In the activity pass, after the commands: the heard stations go to the
    // reporting networks.
    void spotsDue();
    // The queues were worked on this second, and the received activity drained
    // with `activityDrained`: the window redraws the tables and the buttons.
    void queuesWorked(bool activityDrained);

private:
    void tryBandHop();

    Configuration const& configuration_;
    StationState const& station_;
    Parts parts_;
    QTimer timer_{this};
    QTimer minuteTimer_{this};
    double txDelay_ = 0.;
    qint64 lastSecond_ = -1;
};
