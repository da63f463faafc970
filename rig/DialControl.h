#pragma once

// The station's operating frequency as the main window keeps it: the dial and
// the transmit dial it works on, the transmit audio shift (XIT) that keeps the
// tones of a split transmission between 1500 and 1999 Hz, the one rule by
// which the rig is retuned, and how the dial follows the rig's reports.
//
// No widgets; GUI thread only. The rig and its settings are reached through
// Rig, which the window implements over the settings store.

#include "base/Radio.h"
#include "rig/Transceiver.h"

class DialControl
{
public:
    class Rig
    {
    public:
        virtual ~Rig() = default;
        // Split operation is configured (and the rig is not the dummy).
        virtual bool splitMode() const = 0;
        // The audio offset and dial may move while a message is being sent.
        virtual bool txQsyAllowed() const = 0;
        // Online, opening the rig first when it is closed.
        virtual bool bringOnline() = 0;
        // Online as last known; never opens the rig.
        virtual bool isOnline() const = 0;
        virtual void tune(Radio::Frequency dial) = 0;
        virtual void tuneTx(Radio::Frequency txDial) = 0;
    };

    struct Station
    {
        bool transmitting = false;
        bool monitoring = false;
    };

    // The dial the window works on; 0 until the first report or retune.
    struct Frequencies
    {
        Radio::Frequency nominal = 0;
        Radio::Frequency txNominal = 0; // nominal - xit after a retune
        int xit = 0;                    // Hz; 0 unless split is configured
    };

    enum class XitChange { Refused, Set, SetAndTxDialSent };

    // What a rig report meant for the window.
    struct ReportOutcome
    {
        // The rig is online for the first time since the program started: the
        // start-up choices apply. A rig reopened after a failure, or another
        // rig opened later, is not.
        bool firstOnline = false;
        bool pttTurnedOn = false;
        // The receive dial changed while receiving (0: it did not); the
        // window follows it on the waterfall while monitoring.
        Radio::Frequency receiveDial = 0;
        // The receive dial differs from the last one recorded: the window
        // writes the decode log's frequency line, spots, and so on.
        bool dialChangeToRecord = false;
    };

    explicit DialControl(Rig& rig) : rig_(rig) {}

    // The XIT for an audio offset: 1500 - 500 * (offset / 500) with split,
    // else 0.
    static int xitFor(int offset, bool split);
    // The frequency the rig reports as in use: the transmit frequency while
    // keyed in split, else the receive dial.
    static Radio::Frequency dialFrequency(Transceiver::TransceiverState const& state);
    // Dial plus a signed shift; a result of 0 Hz or below is 0 ("no new dial").
    static Radio::Frequency shifted(Radio::Frequency dial, qint64 hz);

    Frequencies& frequencies() { return frequencies_; }
    Frequencies const& frequencies() const { return frequencies_; }
    Transceiver::TransceiverState const& rigState() const { return rigState_; }
    bool splitOn() const { return splitOn_; }
    Radio::Frequency dialFrequency() const { return dialFrequency(rigState_); }

    // The retune rule: a dial that is not 0 becomes the nominal dial (and
    // minus the XIT the transmit dial); the rig is then sent the transmit dial
    // (with split) and the dial, unless transmitting without TX QSY, neither
    // monitoring nor transmitting, or the rig cannot be brought online. True
    // when the rig was sent the dial.
    bool setRig(Radio::Frequency dial, Station station);

    // Recomputes the XIT for an audio offset; while on the air or monitoring
    // with an online rig and split, the new transmit dial goes to the rig.
    XitChange setXit(int offset, Station station);

    // Takes a rig report in: keeps it, and follows a new receive dial (or,
    // while keyed, the new transmit dial).
    ReportOutcome follow(Transceiver::TransceiverState const& report);
    // The rig failed and was closed: from now on it counts as offline and
    // not keyed, so that the next report finding it keyed is taken as a
    // keying. The dials stay.
    void rigLost();

private:
    Rig& rig_;
    Frequencies frequencies_;
    Transceiver::TransceiverState rigState_;
    bool splitOn_ = false;
    bool everOnline_ = false;
    Radio::Frequency recordedDial_ = 0;
};
