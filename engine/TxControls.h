#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class ApplicationContext;
class TxSequencer;

// The operator's transmit controls around the sequencer: the tune tone with
// the station's output level remembered per band for tuning and for
// transmitting, the idle watchdog that stops transmitting when nobody has
// touched the program for too long, the rule that refuses a send, and the
// texts of the send button and the typing speed.
//
// GUI thread only. The window carries out what the signals ask of its
// widgets.
class TxControls : public QObject
{
    Q_OBJECT

public:
    // The send button's look.
    struct TxButton
    {
        QString text;
        bool enabled;
        bool flat;
    };

    TxControls(ApplicationContext const& context, TxSequencer& sequencer);

    // The tune button, and every other way of asking for the tune tone (the
    // menu, the JSON API): a request for the state already asked for is
    // ignored. The request is the station's tuning state, which the button
    // shows.
    void tuneClicked(bool checked);
    // The tune tone ends: the stop operation, and the output level back to the
    // band's transmit level.
    void endTuning();
    // The tune tone off at once.
    void stopTuning();

    // The station's band has changed (followed from the station): outside
    // tuning, with transmit levels remembered per band, the band's level
    // comes back, or the band first remembers the level in use.
    void bandChanged();
    // The output level slider shows `value`. A level the station already has
    // (the controls' own, the settings') stays as it is; the operator's
    // becomes the station's and is remembered for the band as its tune level
    // while tuning, else as its transmit level, each when the settings keep
    // that memory.
    void levelChanged(int value);

    // The minute tick: counts the station's idle minute while the watchdog is
    // set, and fires it at the limit.
    void minuteTick();
    // The idle watchdog is set and the operator has been idle for its limit:
    // no message is to be started.
    bool operatorIdle() const;
    // The watchdog fired (stopping the transmitter) or is cleared: the
    // station's idle timeout.
    void txWatchdog(bool triggered);

    // What keeps the station from sending now: the first of these that holds,
    // in this order, or None. The one rule for both ways a message starts: the
    // queue of automatic messages waits while it refuses, and the send button
    // tells the operator why (refusalToStart).
    enum class SendRefusal {
        None,
        TransmitterOff, // the transmitter switch is off
        NoCallsign,     // the station's callsign or grid locator is not set
        OperatorIdle,   // operatorIdle()
    };
    SendRefusal sendRefusal() const;
    // sendRefusal() for a message the operator starts now: an idle operator
    // fires the watchdog, as at its limit.
    SendRefusal refusalToStart();

    // The wait of the minute timer when a tick was `offMs` away from the whole
    // minute (ms_minute_error): none while it is within a second.
    static std::optional<int> minuteTimerRealignment(int offMs);
    // "%1 (%2m %3s)", "%1 (%2m)" or "%1 (%2s)" for a wait of `seconds`.
    static QString countdownText(QString const& word, int seconds);
    // The send button for a period of `period` s, `second` the tick's second
    // count, `framesLeft` frames in the queue, `txFrameCount` frames counted
    // for the message being sent, `composeFrames` frames of the compose text.
    static TxButton txButton(int period, qint64 second, int framesLeft, int txFrameCount,
                             int composeFrames, bool transmitting, bool tuning, bool txEnabled);
    // "%1wpm / %2cpm" of a text that takes `frames` periods of `period` s;
    // empty for no frames.
    static QString textStats(QString const& text, int frames, int period);

signals:
    // Start monitoring (the tune tone needs the audio running).
    void monitorRequested();
    // The modulator's tune tone on or off.
    void tune(bool on);
    // The watchdog fired at `limitMinutes`: the window shows "Idle timeout",
    // turns automatic replies, heartbeats and CQ off, empties the frame queue
    // and tells the operator; when the operator closes the box it puts them
    // back and calls txWatchdog(false).
    void watchdogFired(int limitMinutes);

private:
    ApplicationContext const& context_;
    TxSequencer& sequencer_;
    QTimer tuneTimer_;
    // The output level when the tune tone started: the level to return to
    // when the band has no transmit level remembered.
    std::optional<int> levelBeforeTune_;
};
