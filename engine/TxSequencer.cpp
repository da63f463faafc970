#include "engine/TxSequencer.h"

#include "base/DriftingDateTime.h"
#include "base/SubmodeType.h"
#include "codec/DecodedText.h"
#include "core/costas.h"
#include "engine/ApplicationContext.h"
#include "engine/EngineLogging.h"
#include "engine/StationState.h"
#include "modem/Modulator.h"
#include "modem/VeloxEncode.h"
#include "modem/VeloxSubmode.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

constexpr int frameChars = 28;

} // namespace

TxSequencer::TxSequencer(ApplicationContext const& context, FrameSource& frames, int submode)
    : context_(context), state_(context.station()), frames_(frames)
{
    station_.submode = submode;
    trPeriod_ = VELOX::Submode::period(submode);
    stopTx2Timer_.setTimerType(Qt::PreciseTimer);
    stopTx2Timer_.setSingleShot(true);
    stopTx2Timer_.setInterval(200);
    connect(&stopTx2Timer_, &QTimer::timeout, this, &TxSequencer::stopTx2);
    lastTxStartTime_ = driftedCurrentDateTimeUtc().addSecs(-300);
    lastTxStopTime_ = nextTransmitCycle().addSecs(-(trPeriod_ / 2));
}

void TxSequencer::tick(qint64 nowMs, Station const& station)
{
    station_ = station;
    trPeriod_ = VELOX::Submode::period(station.submode);
    if (state_.transmitting() || autoTx_ || tuning_) {
        if (!refuseToSendIn30mWSPRBand())
            prepareSending(nowMs);
    }
    pttAssertedPrev_ = pttAsserted_;
    txPeriodActivePrev_ = txPeriodActive_;
}

void TxSequencer::prepareSending(qint64 nowMs)
{
    int const submode = station_.submode;
    int const period = VELOX::Submode::period(submode);
    double const t = double(nowMs % (qint64{period} * 1000)) / 1000.0;
    double const lead = period - station_.txDelay;
    bool const inWindow =
        (t >= 0 && t < VELOX::Submode::txDuration(submode)) || t >= lead || tuning_;
    // A keying in the lead-in is for the period about to start.
    qint64 const periodMs = qint64{period} * 1000;
    txPeriodStart_ = QDateTime::fromMSecsSinceEpoch(
        nowMs - nowMs % periodMs + (t >= lead ? periodMs : 0), Qt::UTC);
    // When a frame keyed now is keyed, in ms from the start of the period it
    // goes out in: below 0 in the lead-in.
    qint64 const keyedIntoPeriodMs = nowMs % periodMs - (t >= lead ? periodMs : 0);

    QString const frameText = frames_.nextFrameText();
    if (frameText.trimmed().isEmpty() && !tuning_)
        stopKeepingLoops();

    // How far into the period a frame may still start late.
    float fTR =
        float(VELOX::Submode::computeRatio(submode, trPeriod_) - station_.txDelay / trPeriod_);
    if (submode == Varicode::Turbo || submode == Varicode::Ultra)
        fTR *= 0.5f;
    else if (submode == Varicode::Fast)
        fTR *= 0.75f;

    bool const keyingDue =
        pttAsserted_ == 0 && ((inWindow && !frames_.nextFrameText().trimmed().isEmpty() &&
                               (t >= lead || t / period < fTR)) ||
                              tuning_);
    // Whether the frame, keyed at the next tick rather than now (a frame the
    // keying hold holds now is keyed then at the earliest), still goes out
    // whole: its transmit delay over by its first symbol. The modulator
    // cuts the first symbols of a frame keyed later.
    bool const wholeAfterWait =
        keyedIntoPeriodMs + tickMs + std::llround(station_.txDelay * 1000) <=
        VELOX::Submode::startDelayMS(submode);
    // Push-to-talk that hold-PTT kept on after the last frame, for this one.
    bool const pttKept = pttAnnounced_ && pttAsserted_ == 0 && !stopTx2Timer_.isActive();
    // A rig that failed, or has not reported yet, cannot be keyed: the frame
    // waits for it, and nothing is announced as sent.
    if (keyingDue && !state_.rigOnline()) {
        if (!std::exchange(waitingForRig_, true))
            qCWarning(mainwindow_velox) << "Not keying: the rig is not online";
    } else if ((keyingDue || pttKept) && nextFrameHeld(!keyingDue || wholeAfterWait)) {
        if (keyingDue && !std::exchange(waitingForHold_, true))
            qCDebug(mainwindow_velox) << "Not keying: the frame is held";
        // A keyed rig hears nothing of what holds the frame.
        if (pttKept)
            emitPTT(false);
    } else if (keyingDue) {
        waitingForRig_ = false;
        waitingForHold_ = false;
        pttAsserted_ = 1;
        txWhenReady_ = true;
        keyedAtMs_ = nowMs;
        emit retuneRequested();
        emitPTT(true);
    }
    if (!inWindow && !tuning_)
        txPeriodActive_ = false;

    bool const keyedNow = pttAsserted_ == 1 && pttAssertedPrev_ == 0;
    if ((keyedNow || restartTxFrame_) && !encodeFrame()) {
        // Nothing of a frame that cannot be encoded goes on the air, nor the
        // tones of the frame before it: the message ends and the rig unkeys.
        stopKeepingLoops();
        stopTx();
        return;
    }

    if (keyedNow) {
        if (!tuning_)
            emit transmitLineDue();
        lastTxStartTime_ = driftedCurrentDateTimeUtc();
        state_.setTransmitting(true);
        transmitDisplay(true);
        emit statusChanged();
    }
    if (!txPeriodActive_ && txPeriodActivePrev_ && pttAsserted_ == 1)
        stopTx();
}

bool TxSequencer::encodeFrame()
{
    QString const frameText = frames_.nextFrameText();
    int const frameBits = frames_.nextFrameBits();
    QByteArray chars = frameText.toLocal8Bit().left(frameChars);
    chars = chars.leftJustified(frameChars, ' ');
    if (tuning_) {
        VELOX::storeTone(itone, 0, 0);
        currentTxText_ = QStringLiteral("TUNE");
    } else {
        int const costasSet = VELOX::Submode::costas(station_.submode);
        auto const& costas =
            veloxcore::protocol::costas(costasSet == 0 ? veloxcore::protocol::CostasType::ORIGINAL
                                                       : veloxcore::protocol::CostasType::MODIFIED);
        try {
            VELOX::encode(frameBits, costas, chars.constData(), itone);
        } catch (std::runtime_error const& e) {
            qCWarning(mainwindow_velox) << "frame" << frameText << "not sent:" << e.what();
            restartTxFrame_ = false;
            return false;
        }
        txSentChars_ = QString::fromLocal8Bit(chars.left(12)) + QString(10, ' ');
        txSentBits_ = frameBits;
        qCDebug(mainwindow_velox) << "-> msg:" << frameText;
        qCDebug(mainwindow_velox) << "-> bit:" << frameBits;
        for (int i : {0, 1, 2, 3, 4, 5, 6, 72, 73, 74, 75, 76, 77, 78})
            qCDebug(mainwindow_velox) << "-> tone" << i << "=" << VELOX::loadTone(itone, i);
        currentTxText_ = txSentChars_.trimmed();
        currentTxBits_ = txSentBits_;
        emitTones();
    }
    if (restartTxFrame_)
        emit transmitLineDue();
    restartTxFrame_ = false;
    return true;
}

void TxSequencer::transmitDisplay(bool transmitting)
{
    if (transmitting && state_.transmitting()) {
        emit transmitLookRequested();
        txPeriodActive_ = true;
    }
    emit txButtonDisplayChanged();
}

void TxSequencer::emitPTT(bool on)
{
    qCDebug(mainwindow_velox) << "Setting PTT to" << (on ? "on" : "off");
    context_.configuration().transceiver_ptt(on);
    // A release is announced only after a keying was: a stop with nothing
    // keyed reports no transmission.
    bool const announcedOn = std::exchange(pttAnnounced_, on);
    if (!on && !announcedOn)
        return;
    emit networkMessage(QStringLiteral("RIG.PTT"),
                        on ? QStringLiteral("on") : QStringLiteral("off"),
                        {{"_ID", -1}, {"PTT", on}, {"UTC", driftedCurrentMSecsSinceEpoch()}});
}

void TxSequencer::emitTones()
{
    Configuration const& config = context_.configuration();
    if (!config.stored().udpEnabled() && !config.stored().tcpEnabled())
        return;
    QVariantList tones;
    for (int i = 0; i < VELOX_SYMBOL_COUNT; ++i)
        tones << VELOX::loadTone(itone, i);
    emit networkMessage(QStringLiteral("TX.FRAME"), QString{}, {{"_ID", -1}, {"TONES", tones}});
}

void TxSequencer::startTx()
{
    if (state_.transmitting())
        restartTxFrame_ = true;
    if (!autoTx_)
        autoTxMode(true);
    emit txButtonDisplayChanged();
}

void TxSequencer::stopTx()
{
    emit modulatorStopRequested();
    emit lastTxChanged(
        QStringLiteral("Last Tx: ") +
        DecodedText(currentTxText_.trimmed(), currentTxBits_, station_.submode).message());
    txPeriodActive_ = false;
    state_.setTransmitting(false);
    pttAsserted_ = 0;
    lastTxStopTime_ = driftedCurrentDateTimeUtc();
    if (!frames_.prepareNextMessageFrame()) {
        // The end of a message leaves the CQ and heartbeat loops running, also
        // for the stop that the compose box's reset sets off through the send
        // button.
        bool const cancel = std::exchange(cancelLoopsOnStop_, false);
        emit messageFinished();
        stopOperation();
        cancelLoopsOnStop_ = cancel;
        emit messageEnded();
    }
    stopTx2Timer_.start();
    emit transmissionStopped();
}

void TxSequencer::stopTx2()
{
    int const framesLeft = frames_.txFrameCount();
    qCDebug(mainwindow_velox) << "stopTx2 frames left" << framesLeft;
    // Held on only for a next frame that is about to go out: at its lead-in,
    // whole.
    if (!tuning_ && context_.configuration().stored().hold_ptt() && framesLeft > 0 &&
        !nextFrameHeld(true))
        return;
    emitPTT(false);
}

bool TxSequencer::nextFrameHeld(bool wholeAfterWait) const
{
    return !tuning_ && keyingHold_ && keyingHold_(wholeAfterWait);
}

void TxSequencer::setModulator(Modulator* modulator, SoundOutput* stream)
{
    modulator_ = modulator;
    stream_ = stream;
}

void TxSequencer::setKeyingHold(KeyingHold held)
{
    keyingHold_ = std::move(held);
}

void TxSequencer::pttReported()
{
    if (txWhenReady_ && pttAsserted_ != 0)
        startModulator();
    txWhenReady_ = false;
}

void TxSequencer::startModulator()
{
    if (modulator_ && modulator_->state() != Modulator::Idle) {
        qCDebug(mainwindow_velox)
            << "Not asking the modulator to emit audio as modulator isn't idle.";
        return;
    }
    emit transmitRequested();
    if (!modulator_)
        return;
    qCDebug(mainwindow_velox) << "Asking the modulator to emit audio.";
    QMetaObject::invokeMethod(
        modulator_,
        [modulator = modulator_, stream = stream_,
         frequency = double(state_.xit() + state_.audioOffset()), submode = int(state_.submode()),
         delay = station_.txDelay, keyedAt = keyedAtMs_,
         channel = context_.configuration().stored().audio_output_channel()] {
            modulator->start(frequency, submode, delay, keyedAt, stream, channel);
        });
}

bool TxSequencer::refuseToSendIn30mWSPRBand()
{
    if (!state_.transmitting() && !autoTx_ && !tuning_)
        return false;
    double const f = double(station_.dial) + station_.audioOffset;
    if (f < guardBandLow || f > guardBandHigh)
        return false;
    qCWarning(mainwindow_velox).noquote()
        << "QRG" << f
        << "found to be in WSPR guard band 10139.9 - 10140.32 kHz where this programm will not "
           "transmit, so  canceling all transmissions.";
    // The tune tone and a transmission already keyed end too: nothing is sent
    // in the band, not even for the rest of a period.
    if (tuning_)
        emit stopTuningRequested();
    if (autoTx_)
        autoTxMode(false);
    emit loopsCancelRequested();
    if (pttAsserted_ == 1 || state_.transmitting())
        stopTx();
    if (f != lastGuardBandFreq_) {
        lastGuardBandFreq_ = f;
        emit guardBandWarning(f);
    }
    return true;
}

QDateTime TxSequencer::nextTransmitCycle() const
{
    QDateTime const now = driftedCurrentDateTimeUtc();
    QDateTime const second = now.addMSecs(-now.time().msec());
    qint64 const n = second.toSecsSinceEpoch();
    qint64 const p = trPeriod_;
    qint64 const e = p == 0 ? n : n - n % p + p;
    return second.addSecs(e - n + 1);
}

void TxSequencer::rigLost()
{
    if (tuning_)
        emit stopTuningRequested();
    bool const keyed = pttAsserted_ != 0 || state_.transmitting();
    stopTx2Timer_.stop();
    txPeriodActive_ = txPeriodActivePrev_ = false;
    pttAsserted_ = pttAssertedPrev_ = 0;
    txWhenReady_ = false;
    // The frame handed out stays the next one: it was not sent whole.
    restartTxFrame_ = false;
    if (keyed) {
        emit modulatorStopRequested();
        state_.setTransmitting(false);
        lastTxStopTime_ = driftedCurrentDateTimeUtc();
        emit transmissionStopped();
    }
    emitPTT(false);
    emit txButtonDisplayChanged();
}

void TxSequencer::stopOperation()
{
    if (tuning_)
        emit stopTuningRequested();
    if (autoTx_)
        autoTxMode(false);
    txPeriodActive_ = false;
    emit messageReset();
    if (cancelLoopsOnStop_)
        emit loopsCancelRequested();
}

void TxSequencer::autoTxMode(bool on)
{
    qCDebug(mainwindow_velox) << "auto_tx_mode(" << (on ? "true" : "false") << ")";
    autoTx_ = on;
    emit statusChanged();
    if (on) {
        if (!refuseToSendIn30mWSPRBand()) {
            prepareSending(driftedCurrentMSecsSinceEpoch());
            // This step counts as the tick's: a keying here is not taken for
            // a new one by the next tick, which would encode the frame and
            // write its transmit line a second time.
            pttAssertedPrev_ = pttAsserted_;
            txPeriodActivePrev_ = txPeriodActive_;
        }
    } else
        stopKeepingLoops();
    qCDebug(mainwindow_velox) << "auto_tx_mode(" << (on ? "true" : "false") << ") completed.";
}

void TxSequencer::stopKeepingLoops()
{
    bool const cancel = std::exchange(cancelLoopsOnStop_, false);
    stopOperation();
    cancelLoopsOnStop_ = cancel;
}
