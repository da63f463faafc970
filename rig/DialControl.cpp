/*
 * Keeps the nominal and transmit dials that the window works on and turns them into rig commands
 * through Rig. setRig and setXit push dials to the rig, and follow pulls the rig's reports back
 * into the same Frequencies. rigState_, splitOn_, everOnline_ and recordedDial_ remember the last
 * report, so each call to follow can tell what changed.
 */
#include "rig/DialControl.h"

int DialControl::xitFor(int offset, bool split)
{
    // Worked example with split: offset 1200 gives 1200 / 500 = 2 and an XIT of 500. The transmit
    // dial sits 500 Hz lower, so the tones go out at 1700 Hz. Offset 1750 gives an XIT of 0.
    return split ? 1500 - 500 * (offset / 500) : 0;
}

Radio::Frequency DialControl::dialFrequency(Transceiver::TransceiverState const& state)
{
    return state.ptt && state.split == Transceiver::SplitState::on ? state.tx_frequency
                                                                   : state.frequency;
}

Radio::Frequency DialControl::shifted(Radio::Frequency dial, qint64 hz)
{
    // The sum must not wrap around below 0 Hz into a dial of exahertz.
    if (hz < 0 && Radio::Frequency(-hz) >= dial)
        return 0;
    return dial + Radio::Frequency(hz);
}

bool DialControl::setRig(Radio::Frequency dial, Station station)
{
    // A dial of 0 keeps the stored dials, so setRig(0, ...) only resends them.
    if (dial != 0) {
        frequencies_.nominal = dial;
        frequencies_.txNominal = shifted(dial, -frequencies_.xit);
    }
    // In this order: bringOnline opens the rig, so it is asked last.
    if (station.transmitting && !rig_.txQsyAllowed())
        return false;
    if (!station.monitoring && !station.transmitting)
        return false;
    if (!rig_.bringOnline())
        return false;
    // The transmit dial goes out before the receive dial, and only when split is configured.
    if (rig_.splitMode())
        rig_.tuneTx(frequencies_.txNominal);
    rig_.tune(frequencies_.nominal);
    return true;
}

DialControl::XitChange DialControl::setXit(int offset, Station station)
{
    if (station.transmitting && !rig_.txQsyAllowed())
        return XitChange::Refused;
    bool const split = rig_.splitMode();
    frequencies_.xit = xitFor(offset, split);
    if ((station.monitoring || station.transmitting) && rig_.isOnline() && split) {
        frequencies_.txNominal = shifted(frequencies_.nominal, -frequencies_.xit);
        rig_.tuneTx(frequencies_.txNominal);
        return XitChange::SetAndTxDialSent;
    }
    return XitChange::Set;
}

DialControl::ReportOutcome DialControl::follow(Transceiver::TransceiverState const& report)
{
    ReportOutcome outcome;
    // The old report is copied before it is overwritten, so the PTT edge and the frequency
    // comparison below see the state before this report.
    auto const previous = rigState_;
    outcome.pttTurnedOn = report.ptt && !previous.ptt;
    outcome.firstOnline = report.online && !everOnline_;
    everOnline_ = everOnline_ || report.online;
    rigState_ = report;

    auto const keptNominal = frequencies_.nominal;
    // Before the first report or retune, the nominal dial is taken from the rig even if nothing
    // else changes.
    if (frequencies_.nominal == 0)
        frequencies_.nominal = report.frequency;

    bool const split = report.split == Transceiver::SplitState::on;
    // Same dial and same split: only the PTT and first-online flags are reported.
    if (report.frequency == previous.frequency && split == splitOn_)
        return outcome;
    splitOn_ = split;
    if (report.ptt) {
        // Keyed: the rig moved its transmit dial, not the one received on.
        frequencies_.txNominal = split ? report.tx_frequency : report.frequency;
        return outcome;
    }
    frequencies_.nominal = report.frequency;
    // The transmit dial is reset to the receive dial, with no XIT, only when the nominal dial
    // really moved.
    if (frequencies_.nominal != keptNominal)
        frequencies_.txNominal = frequencies_.nominal;
    outcome.receiveDial = report.frequency;
    // A split toggle on an unchanged dial reaches here but records nothing twice.
    if (report.frequency != recordedDial_) {
        recordedDial_ = report.frequency;
        outcome.dialChangeToRecord = true;
    }
    return outcome;
}

void DialControl::rigLost()
{
    // The frequency fields stay, so the next report is compared with the last known dial.
    rigState_.online = false;
    rigState_.ptt = false;
}
