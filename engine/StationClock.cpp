/*
 * Drives the station from two timers. A single-shot tick is re-armed onto each 100 ms boundary and
 * runs the transmit sequencer, plus, once per new second, a pass planned by plan(). A minute timer
 * feeds the transmit controls' minute tick. Each tick reads the settings' transmit delay first, so
 * txStation() hands the sequencer the current value. Within a second's pass the order is fixed:
 * band hop, transmit look, repaint, received frames, view activity, assembled messages, commands,
 * spots, transmit queue, then queuesWorked.
 */
#include "engine/StationClock.h"

#include "base/DriftingDateTime.h"
#include "engine/ApplicationContext.h"
#include "engine/BandHop.h"
#include "engine/CommandProcessor.h"
#include "engine/MessageAssembler.h"
#include "engine/ReceivedActivity.h"
#include "engine/RxActivityDisplay.h"
#include "engine/StationState.h"
#include "engine/TxControls.h"
#include "engine/TxDelay.h"
#include "engine/TxQueueProcessor.h"
#include "settings/Configuration.h"

#include <cmath>

int ms_minute_error()
{
    // Seconds and milliseconds are the same in local time and in UTC.
    qint64 const now = driftedCurrentMSecsSinceEpoch();
    int const second = int(now / 1000 % 60);
    int const ms = int(now % 1000);
    // At 20.250 s past the minute this is -20250, and the first minute wait is 39750 ms, landing
    // on the next minute; at 45.100 s it is 14900, and the wait of 74900 ms lands on the minute
    // after that.
    return second <= 30 ? -(second * 1000 + ms) : (60 - second) * 1000 - ms;
}

StationClock::Second StationClock::plan(qint64 second, int periodSeconds, bool transmitting,
                                        bool rxActivityWaiting)
{
    Second pass;
    pass.periodStart = second % periodSeconds == 0;
    // With periods of 15 s, seconds 30 and 31 of the epoch drain the activity, while second 32
    // drains it only when frames wait.
    pass.activityDue = pass.periodStart || (second - 1) % periodSeconds == 0 || rxActivityWaiting;
    pass.processQueues = pass.periodStart || !transmitting;
    return pass;
}

QString StationClock::transmitLabel(QString const& frameText, bool tuning)
{
    QString const label =
        tuning ? QStringLiteral("Tx: TUNE") : QStringLiteral("Tx: %1").arg(frameText);
    return label.left(40).trimmed();
}

int StationClock::msToNextTick(qint64 driftedMSecsSinceEpoch)
{
    // At 1234 ms this is 66; on an exact boundary it is 100, never 0.
    return int(TxSequencer::tickMs - driftedMSecsSinceEpoch % TxSequencer::tickMs);
}

StationClock::StationClock(ApplicationContext const& context, Parts parts, QObject* parent)
    : QObject{parent},
      configuration_{context.configuration()}, station_{context.station()}, parts_{parts}
{
    timer_.setObjectName(QStringLiteral("tick"));
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &StationClock::tick);
    minuteTimer_.setObjectName(QStringLiteral("minute"));
    connect(&minuteTimer_, &QTimer::timeout, this, &StationClock::on_the_minute);
}

void StationClock::start()
{
    timer_.start(TxSequencer::tickMs);
    minuteTimer_.setSingleShot(true);
    minuteTimer_.start(60000 + ms_minute_error());
}

void StationClock::stop()
{
    timer_.stop();
    minuteTimer_.stop();
}

void StationClock::on_the_minute()
{
    // The single-shot flag marks a wait onto a whole minute; once that wait fires, the timer
    // repeats every 60 s.
    if (minuteTimer_.isSingleShot()) {
        minuteTimer_.setSingleShot(false);
        minuteTimer_.start(60000);
    } else if (auto const wait = TxControls::minuteTimerRealignment(ms_minute_error())) {
        // Back onto the whole minute; that tick makes the timer repeat again.
        minuteTimer_.setSingleShot(true);
        minuteTimer_.start(*wait);
    }
    parts_.controls.minuteTick();
}

void StationClock::tick()
{
    applyTxDelay(false);
    qint64 const now = driftedCurrentMSecsSinceEpoch();
    parts_.sequencer.tick(now, txStation());
    bool const transmitting = station_.transmitting();
    qint64 const second = now / 1000;
    // Only the first tick of a new second runs the once-a-second pass; the other ticks only drive
    // the sequencer.
    if (second != lastSecond_) {
        lastSecond_ = second;
        auto const pass = plan(second, station_.period(), transmitting,
                               !parts_.activity.rxActivityQueue.isEmpty());
        if (pass.periodStart)
            tryBandHop();
        if (transmitting)
            emit transmitLookRequested();
        emit repaintDue(now);
        if (pass.processQueues) {
            if (pass.activityDue) {
                parts_.rxActivity.processRxActivity(station_.audioOffset());
                emit viewActivityDue();
                parts_.assembler.processBufferedActivity();
                parts_.commands.processCommandActivity();
                emit spotsDue();
            }
            parts_.txQueue.processTxQueue();
            emit queuesWorked(pass.activityDue);
        }
    }
    // Re-armed from a fresh reading, so the time the pass took is not added to the next wait.
    timer_.start(msToNextTick(driftedCurrentMSecsSinceEpoch()));
}

void StationClock::applyTxDelay(bool always)
{
    double const delay = configuration_.stored().txDelay();
    // NaN never equals itself, so without this a NaN delay would count as changed on every tick.
    bool const same = delay == txDelay_ || (std::isnan(delay) && std::isnan(txDelay_));
    if (same && !always)
        return;
    txDelay_ = delay;
    emit txDelayChanged(loopTxDelayMs(delay));
}

TxSequencer::Station StationClock::txStation() const
{
    return {station_.submode(), txDelay_, station_.dial(), station_.audioOffset()};
}

void StationClock::tryBandHop()
{
    if (!configuration_.stored().auto_switch_bands() || parts_.txQueue.isMessageQueuedForTransmit())
        return;
    auto const due =
        BandHop::due(configuration_.stations()->station_list(), driftedCurrentDateTimeUtc());
    if (due && parts_.bandHop.offer(due->frequency, station_.dialFrequency()))
        emit bandHopOffered(due->frequency);
}
