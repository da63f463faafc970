/*
 * Schedules decoder runs over the shared audio block. Each call to decode() records the write
 * position, then enqueueReady() appends, for each eligible submode, the stretch of samples worth
 * decoding now, even while transmitting. Once no hold applies, processQueue() folds the whole
 * queue into the block's DecodeParameters under the detector mutex, and start() marks the
 * scheduler busy and sets the decoder going. decodeDone() clears busy when the run ends, except
 * for the late end of a run that processQueue() gave up. Per-submode decode positions persist
 * across calls, so a submode is queued again only after enough new samples.
 */
#include "engine/DecodeScheduler.h"

#include "base/DriftingDateTime.h"
#include "base/SubmodeType.h"
#include "engine/ApplicationContext.h"
#include "engine/EngineLogging.h"
#include "engine/StationState.h"
#include "modem/DecodeData.h"
#include "modem/VeloxDecoder.h"
#include "modem/VeloxSubmode.h"
#include "settings/Configuration.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>

namespace {

// Write positions lie in [0, blockSamples) and wrap around at its end.
constexpr int blockSamples = RX_SAMPLE_COUNT;
// Durations here are counted in samples at the receive rate.
constexpr int oneSecond = RX_SAMPLE_RATE;
constexpr int oneAndAHalfSeconds = RX_SAMPLE_RATE * 3 / 2;

// Submodes in ascending number; each decodes from cycle offset 0 only.
constexpr int submodes[] = {Varicode::Normal, Varicode::Fast, Varicode::Turbo, Varicode::Slow,
                            Varicode::Ultra};

// Unless auto-synced, these two decode a whole cycle once it is complete; the others decode a
// growing window that is queued again as samples arrive.
bool fullCycleSubmode(int submode)
{
    return submode == Varicode::Turbo || submode == Varicode::Ultra;
}

// Samples a complete decode of one cycle needs.
int samplesNeeded(int submode)
{
    return fullCycleSubmode(submode) ? VELOX::Submode::samplesNeeded(submode)
                                     : VELOX::Submode::samplesForSymbols(submode);
}

int wrapped(int index)
{
    // Adds one block length to a negative difference, so it assumes the difference is above
    // -blockSamples; e.g. k = 100 after a cycle that started 50 samples before the block's end
    // gives 150.
    return index < 0 ? index + blockSamples : index;
}

// The start of the period `time` lies in.
QDateTime periodStart(int submode, QDateTime const& time)
{
    // Truncates the UTC seconds down to a multiple of the period and drops the milliseconds: with
    // a 15 s period, 12:34:47.600 becomes 12:34:45.
    int const period = VELOX::Submode::period(submode);
    QDateTime const t = time.toUTC();
    int const second = t.time().second();
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), second - second % period),
                     Qt::UTC);
}

} // namespace

DecodeScheduler::DecodeScheduler(ApplicationContext const& context, QMutex& detectorMutex,
                                 DecodeData& block)
    : context_(context), detectorMutex_(detectorMutex), block_(block)
{
}

bool DecodeScheduler::isInDecodeDelayThreshold(QDateTime const& lastTxStopTime, int ms)
{
    if (!lastTxStopTime.isValid())
        return false;
    // Compared with the drift-corrected clock, like the stop time itself; a stop time in the
    // future gives a negative difference and so also holds.
    return lastTxStopTime.msecsTo(driftedCurrentDateTimeUtc()) < ms;
}

int DecodeScheduler::periodStamp(int submode, QDateTime const& time)
{
    QTime const start = periodStart(submode, time).time();
    // Packs the period start as decimal hhmmss, e.g. 12:34:45 gives 123445.
    return start.hour() * 10000 + start.minute() * 100 + start.second();
}

QDate DecodeScheduler::periodDate(int submode, QDateTime const& time)
{
    return periodStart(submode, time).date();
}

DecodeScheduler::Station DecodeScheduler::station(StationState const& model,
                                                  QDateTime const& lastTxStopTime,
                                                  Waterfall waterfall)
{
    Station station;
    station.monitoring = model.monitoring();
    station.transmitting = model.transmitting();
    station.submode = model.submode();
    station.multiDecode = model.isOn(StationState::Switch::MultiDecode);
    // `waterfall` is taken by value so its predicate can be moved in.
    station.autoSync = std::move(waterfall.autoSync);
    station.lastTxStopTime = lastTxStopTime;
    station.syncEvents = waterfall.syncEvents;
    station.audioOffset = model.audioOffset();
    if (waterfall.filterOn) {
        station.lowHz = waterfall.lowHz;
        station.highHz = waterfall.highHz;
    }
    station.dial = model.dial();
    return station;
}

void DecodeScheduler::decode(int k, Station const& station)
{
    // The position is recorded before any early return, so the next call compares against this
    // block even when this one did nothing.
    int const k0 = std::exchange(previousK_, k);
    qCDebug(decoder_velox) << "decoder checking if ready..." << k << "k0" << k0 << "busy?"
                           << (busy_ ? "true" : "false") << "lock exists?"
                           << QFileInfo::exists(
                                  context_.configuration().temp_dir().absoluteFilePath(".lock"));
    if (k == k0) {
        qCDebug(decoder_velox) << "--> decoder stream has not advanced";
        return;
    }
    if (!station.monitoring) {
        qCDebug(decoder_velox) << "--> decoder stream is not active";
        return;
    }
    // enqueueReady() sits left of || so it runs on every advancing block; stretches found while
    // transmitting or holding wait in the queue for the next run.
    if (enqueueReady(k, station) || !queue_.isEmpty())
        qCDebug(decoder_velox) << "--> decoder is ready to be run with" << queue_.size()
                               << "decode periods";
    if (station.transmitting) {
        qCDebug(decoder_velox) << "--> decoder paused during transmit";
        return;
    }
    // decodeStartTime_ is plain UTC, so it is compared with the plain clock, not the
    // drift-corrected one.
    if (decodeStartTime_.isValid() &&
        decodeStartTime_.msecsTo(DriftingDateTimeSingleton::currentDateTimeUtc()) <= 999) {
        qCDebug(decoder_velox) << "--> decoder paused for 1000 ms after last decode start";
        return;
    }
    int const hold = station.submode == Varicode::Slow ? 4000 : 2000;
    if (isInDecodeDelayThreshold(station.lastTxStopTime, hold)) {
        qCDebug(decoder_velox) << "--> decoder paused for" << hold << "ms after transmit stop";
        return;
    }
    // True means the decoder was idle (or a hung run was given up) and the parameters are filled;
    // start() then claims the decoder.
    if (processQueue(station, nullptr))
        start();
}

bool DecodeScheduler::enqueueReady(int k, Station const& station)
{
    int count = 0;
    for (int const s : submodes) {
        // Auto-synced submodes are queued even without multi-decode; processQueue() then drops
        // them unless one is the current submode.
        bool const autoSync = station.autoSync && station.autoSync(s);
        if (!station.multiDecode && !autoSync && s != station.submode)
            continue;

        // Alt offset 0 only: the index of the cycle k falls in, giving the block position where
        // that cycle began.
        int const cycle = VELOX::Submode::computeAltCycleForDecode(s, k, 0);
        int const cycleFrames = VELOX::Submode::samplesPerPeriod(s);
        int const needed = samplesNeeded(s);
        int const cycleStart = cycle * cycleFrames;
        int const ready = wrapped(k - cycleStart);
        // On first sight of a submode, counting starts at its cycle start, so the first increment
        // equals `ready`.
        if (!lastDecodePosition_.contains(s))
            lastDecodePosition_[s] = cycleStart;
        int const increment = wrapped(k - lastDecodePosition_[s]);
        qCDebug(decoder_velox) << VELOX::Submode::name(s) << "alt" << 0 << "cycle" << cycle
                               << "cycle frames" << cycleFrames << "cycle start" << cycleStart
                               << "cycle end" << (cycle + 1) * cycleFrames << "k" << k
                               << "frames ready" << ready << "incremeted by" << increment;

        // Sliding window: once a second, the last whole cycle of samples ending at k, without
        // regard to period boundaries.
        if (autoSync && increment >= oneSecond) {
            queue_.append({s, wrapped(k - cycleFrames), cycleFrames});
            lastDecodePosition_[s] = k;
            ++count;
        } else if (fullCycleSubmode(s) && ready >= needed) {
            if (lastFullDecodeCycleStart_.value(s, -1) == cycleStart)
                continue;
            queue_.append({s, cycleStart, needed});
            lastDecodePosition_[s] = k;
            lastFullDecodeCycleStart_[s] = cycleStart;
            ++count;
        } else if ((increment >= oneAndAHalfSeconds && ready >= needed) ||
                   (increment >= oneSecond &&
                    (ready < oneAndAHalfSeconds || ready >= needed - oneAndAHalfSeconds))) {
            // Growing window from the cycle start: for a submode needing 10 s, it is queued each
            // second during the cycle's first 1.5 s and again from 8.5 s on, but not in between.
            queue_.append({s, cycleStart, ready});
            lastDecodePosition_[s] = k;
            ++count;
        }
    }
    return count > 0;
}

bool DecodeScheduler::processQueue(Station const& station, int* submode)
{
    // The lock keeps the audio thread off the block while its parameters are rewritten.
    QMutexLocker const lock{&detectorMutex_};
    if (busy_) {
        auto const secs = decodeStartTime_.secsTo(DriftingDateTimeSingleton::currentDateTimeUtc());
        // Under 31 s a run counts as busy, and from 31 s up to abandonAfterSeconds as hanging;
        // both cases leave the queue for later.
        if (secs < 31) {
            qCDebug(decoder_velox) << "--> decoder is busy!";
            return false;
        }
        if (secs < abandonAfterSeconds) {
            qCDebug(decoder_velox)
                << "--> decoder is hanging!" << QString{"(%1 seconds)"}.arg(secs);
            return false;
        }
        // A run that never reports its end would otherwise stop decoding for
        // good: give it up, say so, and let the queued stretches go into a new
        // run. Its late end, should it come, is not taken for the new run's.
        qCWarning(decoder_velox) << "decoder run given up after" << secs << "seconds";
        // Counting the abandoned run lets decodeDone() swallow its late end; busy_ is cleared here
        // so start() can claim the decoder for the new run.
        ++abandonedRuns_;
        busy_ = false;
        emit busyChanged(false, decodeStartTime_, dialAtStart_);
        emit decoderStalled(int(secs));
    }
    if (queue_.isEmpty()) {
        qCDebug(decoder_velox) << "--> decoder has nothing to process!";
        return false;
    }
    // The cap only logs: every queued command still goes into this run.
    int const max = station.multiDecode ? 5 : 1;
    if (queue_.size() > max)
        qCDebug(decoder_velox) << "--> decoder skipping at least 1 decode cycle"
                               << "count" << queue_.size() << "max" << max;

    DecodeParameters& params = block_.params;
    params.submodes = 0;
    int lowest = -1;
    int lowestStart = 0;
    // The queue is emptied whatever is kept. A later command of a submode overwrites an earlier
    // one in its slot, so the newest stretch wins; other submodes' commands are dropped when
    // multi-decode is off.
    for (Command const& command : std::exchange(queue_, {})) {
        if (!station.multiDecode && command.submode != station.submode)
            continue;
        auto const submodeType = Varicode::SubmodeType(command.submode);
        int const index = Varicode::submodeIndex(submodeType);
        params.start[index] = command.start;
        params.count[index] = command.size;
        params.submodes |= Varicode::submodeBit(submodeType);
        // `<=` lets a later command of the lowest submode replace lowestStart, matching the slot
        // overwrite above.
        if (lowest < 0 || command.submode <= lowest) {
            lowest = command.submode;
            lowestStart = command.start;
        }
    }
    if (lowest < 0) {
        qCDebug(decoder_velox) << "--> decoder has no segments to decode!";
        return false;
    }

    // The run is stamped with the period its stretch starts in: a growing window
    // starts on its period even when decoded before that period ends, a sliding
    // window a whole period back. The stretch's first sample was written as long
    // before now as the samples since it last; 2 s allow for audio that reaches
    // the block a little early or late.
    qint64 const stretchMs = qint64{wrapped(previousK_ - lowestStart)} * 1000 / RX_SAMPLE_RATE;
    QDateTime const stretchStart = driftedCurrentDateTimeUtc().addMSecs(2000 - stretchMs);
    params.sync_events = station.syncEvents;
    params.new_data = true;
    // The lowest submode kept decides the run's stamp and date.
    params.utc = periodStamp(lowest, stretchStart);
    params.audio_offset_hz = station.audioOffset;
    params.low_hz = station.lowHz;
    params.high_hz = station.highHz;
    lastPeriodStamp_ = params.utc;
    lastPeriodDate_ = periodDate(lowest, stretchStart);
    // Kept so that busyChanged() reports the dial the run listened on, also when the run ends.
    dialAtStart_ = station.dial;
    if (submode)
        *submode = lowest;
    return true;
}

void DecodeScheduler::start()
{
    QMutexLocker const lock{&detectorMutex_};
    if (busy_) {
        qCDebug(decoder_velox) << "--> decoder cannot start...busy (busy flag)";
        return;
    }
    busy_ = true;
    // processQueue() measures hangs from this time, and decode() holds off new runs for 1 s after
    // it.
    decodeStartTime_ = DriftingDateTimeSingleton::currentDateTimeUtc();
    // Emitted while the detector mutex is held, so directly connected slots run under it.
    emit busyChanged(true, decodeStartTime_, dialAtStart_);

    DecodeParameters const& params = block_.params;
    if (decoder_velox().isDebugEnabled()) {
        QDebug line =
            QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO, decoder_velox().categoryName()).debug();
        line << "--> decoder starting"
             << " --> kin:" << params.write_index << " --> newdat:" << params.new_data
             << " --> nsubmodes:" << params.submodes;
        // One label per submode slot, in slot order; each slot is printed as start, end and count.
        char const letters[] = {'A', 'B', 'C', 'E', 'I'};
        for (int i = 0; i < Varicode::submodeCount; ++i)
            line << QString{" --> %1:"}.arg(letters[i]) << params.start[i]
                 << params.start[i] + params.count[i] << QString{"(%1)"}.arg(params.count[i]);
    }

    Configuration const& config = context_.configuration();
    // Deep decoding and the callsign are read from the stored configuration at every run, so a
    // change takes effect at the next run.
    context_.decoder().setDeepDecoding(config.stored().deep_decoding());
    context_.decoder().setMyCall(config.stored().my_callsign());
    context_.decoder().decode();
}

void DecodeScheduler::decodeDone()
{
    QMutexLocker const lock{&detectorMutex_};
    // Runs end in the order they started, so an outstanding abandoned run accounts for this end
    // first, and the current run stays busy.
    if (abandonedRuns_ > 0) {
        --abandonedRuns_;
        qCDebug(decoder_velox) << "late end of a decoder run that was given up";
        return;
    }
    // processQueue() sets it again when it prepares the next run.
    block_.params.new_data = false;
    busy_ = false;
    emit busyChanged(false, decodeStartTime_, dialAtStart_);
}
