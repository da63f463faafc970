/*
 * Turns decoder events into received activity. Sync events become waterfall marks. Each decoded
 * frame is checked for duplicates, logged, added to band activity and either buffered as part of a
 * multi-frame message or queued as a directed command for the command processor. Frames in
 * auto-sync submodes also give time-drift samples, which are folded into a running average when
 * the decode finishes. setDecoderRun must be called before a run's frames arrive, because its dial
 * frequency stamps every frame of that run.
 */
#include "engine/DecodeIntake.h"

#include "engine/StationState.h"

#include "base/DriftingDateTime.h"
#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "engine/ApplicationContext.h"
#include "engine/EngineLogging.h"
#include "engine/ReceivedActivity.h"
#include "modem/DecodeData.h"
#include "modem/VeloxSubmode.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>

#include <type_traits>
#include <utility>

namespace {

// A command carries the reception details of the frame it was heard in.
CommandDetail commandHeardIn(ActivityDetail const& frame)
{
    CommandDetail command;
    command.dial = frame.dial;
    command.offset = frame.offset;
    command.utc = frame.utcTimestamp;
    command.snr = frame.snr;
    command.bits = frame.bits;
    command.tdrift = frame.tdrift;
    command.submode = frame.submode;
    return command;
}

// A callsign known only by its hash, to be completed from a compound frame.
QString const placeholder = QStringLiteral("<....>");

// This caps the divisor of the running drift average. After 60 samples, each new sample carries a
// weight of 1/60.
constexpr int maxDriftSamples = 60;

} // namespace

DecodeIntake::DecodeIntake(ReceivedActivity& activity, ApplicationContext const& context,
                           QObject* parent)
    : QObject(parent), activity_(activity), configuration_(context.configuration()),
      station_(context.station()), clock_(context.clock()),
      decodeAttemptsShown_([] { return false; }), autoSyncSubmode_([](int) { return false; })
{
}

void DecodeIntake::setDecodeAttemptsShown(std::function<bool()> shown)
{
    decodeAttemptsShown_ = std::move(shown);
}

void DecodeIntake::setAutoSyncSubmode(std::function<bool(int)> autoSync)
{
    autoSyncSubmode_ = std::move(autoSync);
}

void DecodeIntake::setDecoderRun(QDateTime const& utcStart, Radio::Frequency dial)
{
    decoderBusyStartTime_ = utcStart;
    decoderBusyFreq_ = dial;
}

void DecodeIntake::resetDriftAverage()
{
    driftAverageMs_ = 0;
    driftSampleCount_ = 0;
}

void DecodeIntake::processDecodeEvent(VELOX::Event::Variant const& event)
{
    // Alternatives not named in this chain are ignored. The SyncStart position is kept for the
    // drift samples of later frames.
    std::visit(
        [this](auto const& alternative) {
            using Event = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<Event, VELOX::Event::DecodeStarted>)
                processDecodeStarted();
            else if constexpr (std::is_same_v<Event, VELOX::Event::SyncStart>)
                syncStartPosition_ = alternative.position;
            else if constexpr (std::is_same_v<Event, VELOX::Event::SyncState>)
                processSyncState(alternative);
            else if constexpr (std::is_same_v<Event, VELOX::Event::Decoded>)
                processDecodedFrame(alternative);
            else if constexpr (std::is_same_v<Event, VELOX::Event::DecodeFinished>)
                processDecodeFinished();
        },
        event);
}

void DecodeIntake::processDecodeStarted()
{
    if (decodeAttemptsShown_())
        emit horizontalLineRequested(Qt::yellow, 0, 5);
}

void DecodeIntake::processSyncState(VELOX::Event::SyncState const& event)
{
    if (!decodeAttemptsShown_() || !Varicode::isSubmode(event.submode))
        return;
    // Decoded sync marks are always drawn red. Other marks are drawn only for a time offset within
    // ±2000 ms and a strength of 21 or less: 0 to 9 gives dark cyan, 10 to 15 cyan and 16 to 21
    // white.
    int const from = int(event.freq);
    QColor colour;
    if (event.kind == VELOX::Event::SyncState::Decoded) {
        colour = Qt::red;
    } else {
        int const ms = int(event.dt * 1000);
        if (ms < -2000 || ms > 2000)
            return;
        int const strength = event.value.count;
        if (strength <= 9)
            colour = Qt::darkCyan;
        else if (strength <= 15)
            colour = Qt::cyan;
        else if (strength <= 21)
            colour = Qt::white;
        else
            return;
    }
    emit decodeLineRequested(colour, from, from + VELOX::Submode::bandwidth(event.submode));
}

int DecodeIntake::driftSample(float dt, int submode) const
{
    // The frame's time within the minute is folded into 0 to 60 s, then reduced to its distance
    // from the nearest period boundary. With a 15 s period and t = 14.2 s, r is 14200, which is
    // above 7500, so the correction is +800. With t = 3.1 s the correction is -3100.
    float t = dt + syncStartPosition_ / float(RX_SAMPLE_RATE) -
              VELOX::Submode::startDelayMS(submode) / 1000.f;
    if (t < 0)
        t += 60;
    else if (t > 60)
        t -= 60;
    int const period = VELOX::Submode::period(submode) * 1000;
    int const r = int(t * 1000) % period;
    int correction;
    if (r > period / 2)
        correction = period - r;
    else if (r >= -period / 2)
        correction = -r;
    else
        correction = -(r + period);
    // The current clock drift plus this correction, taken modulo the period, is the sample.
    return int((clock_.drift() + correction) % period);
}

void DecodeIntake::processDecodedFrame(VELOX::Event::Decoded const& event)
{
    if (!Varicode::isSubmode(event.submode)) {
        qCWarning(mainwindow_velox) << "ignoring a frame of unknown submode" << event.submode;
        return;
    }
    DecodedText const d(event);
    int const submode = d.submode();
    QDateTime const utcNow = DriftingDateTimeSingleton::currentDateTimeUtc();
    QDateTime const now = driftedCurrentDateTimeUtc();
    bool const autoSync = autoSyncSubmode_(submode);
    // Auto-sync submodes report the clock's drift in seconds instead of the frame's own time
    // offset.
    float const tdrift = autoSync ? float(clock_.drift()) / 1000.f : d.dt();

    FrameKey const key{submode, d.frame()};
    auto const seen = activity_.frameDupeCache.constFind(key);
    // A frame of the same submode and text is a duplicate when it was seen less than half a period
    // ago. With a 15 s period, a repeat after 5 s is dropped, while one after 10 s passes and
    // refreshes the entry.
    if (seen != activity_.frameDupeCache.cend() &&
        VELOX::Submode::period(submode) * 0.5 > seen.value().secsTo(utcNow)) {
        qCDebug(mainwindow_velox) << "duplicate frame at" << seen.value() << "using key"
                                  << QString("%1:%2").arg(submode).arg(d.frame());
        return;
    }
    qCDebug(mainwindow_velox) << VELOX::Submode::name(submode) << "decoded text" << d.message();

    if (autoSync)
        driftSamples_.append(driftSample(d.dt(), submode));
    activity_.frameDupeCache.insert(key, utcNow);

    emit allTxtLine(now.toString("yyyy-MM-dd") + ' ' + d.string() + ' ' + d.message());
    if (configuration_.stored().norvik_protocol_enabled()) {
        int const time = d.time();
        // The decode time is read as an HHMMSS integer: 123456 becomes 12:34:56.
        emit decodeForwarded(true, QTime(time / 10000, time % 10000 / 100, time % 100), d.snr(),
                             d.dt(), unsigned(d.frequencyOffset()), "VELOX", d.message(),
                             d.isLowConfidence());
    }

    int const offset = d.frequencyOffset();
    // The dial is the one given to setDecoderRun for this run, not the radio's current dial.
    Radio::Frequency const dial = decoderBusyFreq_;
    activity_.followBandActivity(submode, offset);

    ActivityDetail frame;
    frame.isLowConfidence = d.isLowConfidence();
    frame.isCompound = !d.compound().isEmpty();
    frame.isDirected = d.directed().size() >= 3;
    frame.bits = d.bits();
    frame.dial = dial;
    frame.offset = offset;
    frame.text = d.message();
    frame.utcTimestamp = now;
    frame.snr = d.snr();
    frame.tdrift = tdrift;
    frame.submode = submode;

    int previous = -1;
    // A first frame at an offset that already holds a buffer discards that buffer, so a new
    // message does not append to a stale one.
    if ((frame.bits & Varicode::FirstFrame) &&
        activity_.hasExistingMessageBuffer(submode, offset, true, &previous)) {
        qCDebug(mainwindow_velox) << "first message encountered, clearing existing buffer"
                                  << previous;
        activity_.messageBuffer.remove(offset);
    }
    // Plain data frames, neither compound nor directed, join the buffer open at their offset.
    // Every frame, buffered or not, still goes to the activity queue and band activity.
    if (activity_.hasExistingMessageBuffer(submode, offset, true, &previous) && !frame.isCompound &&
        !frame.isDirected) {
        qCDebug(mainwindow_velox) << "buffering data" << dial << offset << frame.text;
        frame.isBuffered = true;
        activity_.messageBuffer[offset].msgs.append(frame);
    }
    activity_.rxActivityQueue.append(frame);
    activity_.addBandActivity(frame);
    qCDebug(mainwindow_velox) << "decoded" << d.frameType() << frame.isCompound << frame.isDirected
                              << d.isHeartbeat();

    if (frame.isCompound && !frame.isDirected) {
        CallDetail call;
        call.call = d.compound();
        call.grid = d.extra();
        call.dial = dial;
        call.freq = offset;
        call.snr = d.snr();
        call.utcTimestamp = now;
        call.bits = frame.bits;
        call.tdrift = tdrift;
        call.submode = submode;
        // A compound heartbeat becomes a command for the command processor. The alternate form
        // becomes an @ALLCALL CQ that carries the message text, and the other form becomes an @HB
        // HEARTBEAT with no text.
        if (d.isHeartbeat()) {
            CommandDetail command = commandHeardIn(frame);
            command.from = call.call;
            command.to = d.isAlt() ? "@ALLCALL" : "@HB";
            command.cmd = d.isAlt() ? " CQ" : " HEARTBEAT";
            command.grid = call.grid;
            command.text = d.isAlt() ? d.message() : QString{};
            activity_.rxCommandQueue.append(command);
            emit notificationRaised(d.isAlt() ? "cq" : "hb");
        } else {
            // Other compound frames are kept in the offset's buffer, where a later frame can
            // complete them.
            qCDebug(mainwindow_velox)
                << "buffering compound call" << offset << call.call << call.bits;
            activity_.hasExistingMessageBuffer(submode, offset, true);
            activity_.messageBuffer[offset].compound.append(call);
        }
    }

    if (frame.isDirected) {
        QStringList const parts = d.directed();
        CommandDetail command = commandHeardIn(frame);
        command.from = parts.at(0);
        command.to = parts.at(1);
        command.cmd = parts.at(2);
        // The first three parts are sender, addressee and command, and any further parts are
        // joined into extra.
        command.extra = parts.mid(3).join(' ');
        bool const complete = command.from != placeholder && command.to != placeholder;
        // A command with both callsigns known is queued at once when its command is not buffered
        // or this frame carries the last-frame flag. Otherwise it starts a buffer that waits for
        // its message frames.
        if (complete &&
            (!Varicode::isCommandBuffered(command.cmd) || (command.bits & Varicode::LastFrame))) {
            activity_.rxCommandQueue.append(command);
            return;
        }
        qCDebug(mainwindow_velox) << "buffering cmd" << dial << offset << command.cmd
                                  << command.from << command.to;
        if (complete) {
            CallDetail call;
            call.call = command.from;
            call.dial = dial;
            call.freq = offset;
            call.snr = command.snr;
            call.bits = command.bits;
            call.tdrift = tdrift;
            call.submode = submode;
            call.utcTimestamp = command.utc;
            // The acknowledgement time is set only when the command is addressed to the station's
            // exact callsign.
            if (command.to == station_.callsign())
                call.ackTimestamp = command.utc;
            emit callHeard(call, false);
            emit heardGraphEdge(command.from, command.to);
        }
        activity_.hasExistingMessageBuffer(submode, offset, true);
        auto& buffer = activity_.messageBuffer[offset];
        // The buffer's command is replaced and its collected frames are cleared, so frames that
        // follow belong to this command only.
        buffer.cmd = command;
        buffer.msgs.clear();
    }
}

void DecodeIntake::processDecodeFinished()
{
    qCDebug(decoder_velox) << "decode duration"
                           << decoderBusyStartTime_.msecsTo(
                                  DriftingDateTimeSingleton::currentDateTimeUtc())
                           << "ms";
    if (!driftSamples_.isEmpty()) {
        // The first time this runs, the average is seeded from the clock drift and the sample
        // count is set to 1.
        if (driftSampleCount_ == 0) {
            driftSampleCount_ = 1;
            driftAverageMs_ = clock_.drift();
        }
        emit driftedSignalsDecoded(int(driftSamples_.size()));
        for (int sample : std::exchange(driftSamples_, {})) {
            qint64 const n = driftSampleCount_;
            // This is a running mean. With a count of 3, an average of 100 and a sample of 400,
            // the result is (400 + 2×100)/3 = 200, and the count becomes 4.
            driftAverageMs_ = (sample + (n - 1) * driftAverageMs_) / n;
            if (n < maxDriftSamples)
                ++driftSampleCount_;
        }
        emit driftEstimated(driftAverageMs_);
    }
    emit decodeFinished();
}
