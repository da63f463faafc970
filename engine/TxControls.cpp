/*
 * Drives the tune tone, the per-band memory of the output level, the idle watchdog and the send
 * refusal rule over the transmit sequencer and the station state. Tuning starts in tuneClicked and
 * ends through a 250 ms single-shot timer that runs endTuning, which saves the band's tune level
 * and puts back its transmit level; levelBeforeTune_ carries the starting level between the two.
 * bandChanged and levelChanged read and write the same memory, choosing tune or transmit by the
 * sequencer's tuning state. The static helpers build texts from their arguments alone.
 */
#include "engine/TxControls.h"

#include "engine/ApplicationContext.h"
#include "engine/EngineLogging.h"
#include "engine/StationState.h"
#include "engine/TxSequencer.h"
#include "modem/VeloxEncode.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>
#include <QStringList>

#include <cstdlib>

namespace {

using LevelMemory = StationState::LevelMemory;

} // namespace

TxControls::TxControls(ApplicationContext const& context, TxSequencer& sequencer)
    : context_(context), sequencer_(sequencer)
{
    connect(&context.station(), &StationState::bandChanged, this, &TxControls::bandChanged);
    tuneTimer_.setSingleShot(true);
    tuneTimer_.setInterval(250);
    connect(&tuneTimer_, &QTimer::timeout, this, &TxControls::endTuning);
}

void TxControls::tuneClicked(bool checked)
{
    StationState& station = context_.station();
    // A repeated request changes nothing, so levels are saved and swapped only once per change.
    if (checked == station.tuning())
        return;
    station.setTuning(checked);
    // Only a tune starting while the sequencer is not tuning saves the starting level; the current
    // level is remembered as the band's transmit level before any remembered tune level replaces
    // it.
    if (checked && !sequencer_.tuning()) {
        int const level = station.outputLevel();
        levelBeforeTune_ = level;
        if (context_.configuration().stored().pwrBandTuneMemory()) {
            QString const band = station.band();
            station.rememberBandLevel(LevelMemory::Transmit, band, level);
            if (auto const tune = station.bandLevel(LevelMemory::Tune, band))
                station.setOutputLevel(*tune);
        }
    }
    // With the sequencer tuning, the timer runs endTuning 250 ms later; otherwise monitoring is
    // requested so the audio runs, and the sequencer starts tuning.
    if (sequencer_.tuning()) {
        tuneTimer_.start();
    } else {
        VELOX::storeTone(itone, 0, 0);
        emit monitorRequested();
        sequencer_.setTuning(true);
    }
    emit tune(checked);
}

void TxControls::endTuning()
{
    sequencer_.stopOperation();
    Configuration const& config = context_.configuration();
    if (!config.stored().pwrBandTuneMemory() && !config.stored().pwrBandTxMemory())
        return;
    StationState& station = context_.station();
    QString const band = station.band();
    // With only transmit memory on, the tune level is still written here.
    station.rememberBandLevel(LevelMemory::Tune, band, station.outputLevel());
    // A band without a remembered transmit level goes back to the level the
    // tune started from, not to no attenuation at all (full drive).
    if (auto const transmit = station.bandLevel(LevelMemory::Transmit, band))
        station.setOutputLevel(*transmit);
    else if (levelBeforeTune_)
        station.setOutputLevel(*levelBeforeTune_);
}

void TxControls::stopTuning()
{
    StationState& station = context_.station();
    if (station.tuning()) {
        station.setTuning(false);
        if (sequencer_.tuning())
            tuneTimer_.start();
        emit tune(false);
    }
    sequencer_.setTuning(false);
}

void TxControls::bandChanged()
{
    // While tuning, the output level is the band's tune level; restoring or remembering a transmit
    // level then would mix the two.
    if (!context_.configuration().stored().pwrBandTxMemory() || sequencer_.tuning())
        return;
    StationState& station = context_.station();
    QString const band = station.band();
    if (auto const transmit = station.bandLevel(LevelMemory::Transmit, band))
        station.setOutputLevel(*transmit);
    else
        station.rememberBandLevel(LevelMemory::Transmit, band, station.outputLevel());
}

void TxControls::levelChanged(int value)
{
    StationState& station = context_.station();
    // Equal values change nothing and are not remembered, so levels set by bandChanged or
    // endTuning are not written back.
    if (value == station.outputLevel())
        return;
    station.setOutputLevel(value);
    Configuration const& config = context_.configuration();
    if (sequencer_.tuning() && config.stored().pwrBandTuneMemory())
        station.rememberBandLevel(LevelMemory::Tune, station.band(), value);
    else if (!sequencer_.tuning() && config.stored().pwrBandTxMemory())
        station.rememberBandLevel(LevelMemory::Transmit, station.band(), value);
}

void TxControls::minuteTick()
{
    StationState& station = context_.station();
    int const limit = context_.configuration().stored().watchdog();
    // A limit of 0 turns the watchdog off, clears any standing timeout and counts no idle minutes.
    if (limit == 0) {
        station.setIdleTimedOut(false);
        return;
    }
    int const idle = station.countIdleMinute();
    qCDebug(mainwindow_velox) << "increment idle to" << idle << "minutes";
    // The idleTimedOut check fires once per timeout: with a limit of 10, the tick at which idle
    // reaches 10 fires it, and later ticks don't until txWatchdog(false).
    if (!station.idleTimedOut() && idle >= limit)
        txWatchdog(true);
}

bool TxControls::operatorIdle() const
{
    int const limit = context_.configuration().stored().watchdog();
    return limit != 0 && context_.station().idleMinutes() >= limit;
}

TxControls::SendRefusal TxControls::sendRefusal() const
{
    StationState const& station = context_.station();
    if (!station.isOn(StationState::Switch::TransmitterEnabled))
        return SendRefusal::TransmitterOff;
    if (!station.callsignSet())
        return SendRefusal::NoCallsign;
    if (operatorIdle())
        return SendRefusal::OperatorIdle;
    return SendRefusal::None;
}

TxControls::SendRefusal TxControls::refusalToStart()
{
    auto const refusal = sendRefusal();
    // Unlike sendRefusal, this fires the watchdog, stopping tuning and transmit, each time an idle
    // operator tries to send.
    if (refusal == SendRefusal::OperatorIdle)
        txWatchdog(true);
    return refusal;
}

void TxControls::txWatchdog(bool triggered)
{
    if (triggered) {
        if (sequencer_.tuning())
            stopTuning();
        if (sequencer_.autoTx())
            sequencer_.autoTxMode(false);
        sequencer_.stopTx();
        emit watchdogFired(context_.configuration().stored().watchdog());
    }
    // Announced once the transmitter has stopped: the status then reported
    // is the stopped station's.
    context_.station().setIdleTimedOut(triggered);
}

std::optional<int> TxControls::minuteTimerRealignment(int offMs)
{
    // A second or less needs no change; an offset of 1500 gives a wait of 61500 ms, and -1200
    // gives 58800.
    if (std::abs(offMs) <= 1000)
        return std::nullopt;
    return 60000 + offMs;
}

QString TxControls::countdownText(QString const& word, int seconds)
{
    int const minutes = seconds / 60;
    int const rest = seconds % 60;
    if (minutes && rest)
        return QString{"%1 (%2m %3s)"}.arg(word).arg(minutes).arg(rest);
    if (minutes)
        return QString{"%1 (%2m)"}.arg(word).arg(minutes);
    return QString{"%1 (%2s)"}.arg(word).arg(rest);
}

TxControls::TxButton TxControls::txButton(int period, qint64 second, int framesLeft,
                                          int txFrameCount, int composeFrames, bool transmitting,
                                          bool tuning, bool txEnabled)
{
    // Seconds into the period, counting the tick's own second: period 15, second 29 gives 30 % 15
    // = 0.
    int const intoPeriod = int((second + 1) % period);
    if (tuning)
        return {QStringLiteral("Tuning"), false, true};
    if (transmitting)
        return {countdownText(QStringLiteral("Sending"), (framesLeft + 1) * period - intoPeriod),
                false, true};
    if (txFrameCount > 0) {
        // With exactly one frame taken, whole periods are counted (3 counted, 2 left, period 15:
        // 45 s); otherwise one more period less the elapsed part (3 counted, 1 left, 5 s in: 45 -
        // 5 = 40 s).
        int const wait = txFrameCount - framesLeft == 1 ? period * (framesLeft + 1)
                                                        : period * (framesLeft + 2) - intoPeriod;
        return {countdownText(QStringLiteral("Ready"), wait), false, true};
    }
    QString const text = composeFrames > 0
                             ? countdownText(QStringLiteral("Send"), composeFrames * period)
                             : QStringLiteral("Send");
    return {text, txEnabled && composeFrames > 0, false};
}

QString TxControls::textStats(QString const& text, int frames, int period)
{
    if (frames < 1)
        return {};
    // 4 frames of 15 s make 1 minute, so "HELLO WORLD" gives "2.0wpm / 11.0cpm"; runs of spaces
    // don't count as words.
    double const minutes = frames / (60.0 / period);
    auto const words = text.split(' ', Qt::SkipEmptyParts).size();
    return QString{"%1wpm / %2cpm"}
        .arg(words / minutes, 0, 'f', 1)
        .arg(text.size() / minutes, 0, 'f', 1);
}
