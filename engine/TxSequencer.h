#pragma once

#include "base/Radio.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class ApplicationContext;
class Modulator;
class SoundOutput;
class StationState;

// Turns the frames of the message being sent into one transmission per
// period, driven by the window's 100 ms tick: keys push-to-talk just before
// the period boundary (or late, early in the period), encodes the frame into
// the tones, has the modulator started once the rig confirms push-to-talk,
// its first tone no sooner than the transmit delay after the keying, ends the
// transmission when the transmit part of the period is over, moves on to the
// next frame or ends the message, and releases push-to-talk 200 ms later
// unless hold-PTT keeps it for a next frame that is not held. Keys only a rig
// that is online, and no frame while the keying hold says to wait. Refuses to
// transmit in the 30 m WSPR guard band. Also the stop operation and automatic
// transmission, which every path that ends sending goes through.
//
// GUI thread only. The modulator is started directly; what the window must do
// (its look, the compose box, the rig and stopping the modulator) is asked for
// by the signals below.
class TxSequencer : public QObject
{
    Q_OBJECT

public:
    // The compose side's frame queue.
    class FrameSource
    {
    public:
        virtual ~FrameSource() = default;
        // Hands out the next frame of the message; false when none is left.
        virtual bool prepareNextMessageFrame() = 0;
        // The frame the next transmit period sends (12 frame characters, or
        // empty when there is nothing to send) and its frame-type bits.
        virtual QString nextFrameText() const = 0;
        virtual int nextFrameBits() const = 0;
        // Frames of the message counted but not yet sent.
        virtual int txFrameCount() const = 0;
    };

    // What the window's tick knows.
    struct Station
    {
        int submode = 0;
        double txDelay = 0.2; // seconds from push-to-talk to audio
        Radio::Frequency dial = 0;
        int audioOffset = 1500;
    };

    // The period of the tick that drives the sequencer, ms: the station
    // clock's.
    static constexpr int tickMs = 100;

    // The WSPR guard band on 30 m, Hz, both ends included.
    static constexpr double guardBandLow = 10139900.;
    static constexpr double guardBandHigh = 10140320.;

    // The station starts in `submode`: until a transmission stops, decoding
    // takes the middle of the current period for the last one.
    TxSequencer(ApplicationContext const& context, FrameSource& frames, int submode);

    // The 100 ms tick: keeps the submode and the delay, checks the guard band
    // and sequences while transmitting, in automatic transmission or tuning.
    void tick(qint64 nowMs, Station const& station);
    // One step of the sequencer at the drift-corrected time nowMs.
    void prepareSending(qint64 nowMs);

    // Sending of the compose text starts (its frames are ready).
    void startTx();
    // The transmit part of a period is over.
    void stopTx();
    // The delayed release of push-to-talk.
    void stopTx2();
    // The modulator that sends the tones, into `stream`; it lives on the audio
    // thread. Until it is set a transmission is only announced.
    void setModulator(Modulator* modulator, SoundOutput* stream);
    // Asked whenever a frame is due to be keyed, with whether the frame may
    // wait for the next tick and still go out whole, its transmit delay over
    // by the time of its first symbol (the modulator cuts the first symbols
    // of a frame keyed later). While it answers true the frame waits, with
    // nothing keyed or announced, and goes once it answers false: late in the
    // period while the frame still fits, else at the next lead-in. Also asked,
    // with true, while hold-PTT keeps push-to-talk on between frames: a frame
    // held releases push-to-talk (a keyed rig hears nothing of what holds it),
    // and is keyed again, with its transmit delay, once let go. Without one
    // every due frame is keyed.
    using KeyingHold = std::function<bool(bool whole)>;
    void setKeyingHold(KeyingHold held);
    // The rig reported push-to-talk on (every report while hold-PTT is on):
    // the modulator, when idle, is started once per keying at the station's
    // audio offset plus XIT, told when push-to-talk was keyed.
    void pttReported();
    void emitPTT(bool on);
    // True (and transmissions cancelled) while the transmit frequency lies in
    // the guard band.
    bool refuseToSendIn30mWSPRBand();
    // The next period boundary plus one second.
    QDateTime nextTransmitCycle() const;

    // The rig failed: keying stops at once (the modulator stops, push-to-talk
    // is released and announced as released), and nothing of the message is
    // dropped: automatic transmission stays on, the frame that was on the air
    // goes out again whole, and the frames after it follow, as soon as the
    // rig is online again. The tune tone ends.
    void rigLost();
    // The stop button's operation.
    void stopOperation();
    void autoTxMode(bool on);
    void setTuning(bool on) { tuning_ = on; }

    bool autoTx() const { return autoTx_; }
    bool tuning() const { return tuning_; }
    bool txPeriodActive() const { return txPeriodActive_; }
    int pttAsserted() const { return pttAsserted_; }
    bool txWhenReady() const { return txWhenReady_; }
    bool cancelLoopsOnStop() const { return cancelLoopsOnStop_; }
    QString currentTxText() const { return currentTxText_; }
    int currentTxBits() const { return currentTxBits_; }
    // The frame on the air as shown on the status bar: 12 characters and 10 blanks.
    QString txSentChars() const { return txSentChars_; }
    QDateTime lastTxStartTime() const { return lastTxStartTime_; }
    QDateTime lastTxStopTime() const { return lastTxStopTime_; }
    // The start of the period that a frame keyed or encoded at the last step
    // is on the air in.
    QDateTime txPeriodStart() const { return txPeriodStart_; }

signals:
    // Retune the rig to the nominal frequencies and set the XIT: push-to-talk
    // is about to be keyed.
    void retuneRequested();
    // The modulator was asked to send the tones.
    void transmitRequested();
    // The modulator is to stop.
    void modulatorStopRequested();
    // A transmit line of ALL.TXT is due for the frame just encoded.
    void transmitLineDue();
    // The window takes its transmitting look: monitoring paused.
    void transmitLookRequested();
    // The transmit buttons are to be redrawn.
    void txButtonDisplayChanged();
    // The text of the last transmitted frame, for the status bar.
    void lastTxChanged(QString const& text);
    // A period's transmission stopped: the window clears the state label
    // (unless the idle timeout shows) and resumes monitoring.
    void transmissionStopped();
    // The message has no frame left: the compose box is cleared and unlocked.
    void messageFinished();
    // ...and after the stop operation that follows, the saved offset returns.
    void messageEnded();
    // The stop operation's compose part: the compose box reset, the frame
    // queue and counters emptied.
    void messageReset();
    // The CQ and heartbeat loops are to be cancelled.
    void loopsCancelRequested();
    // The tune tone is to be switched off at once.
    void stopTuningRequested();
    // The guard-band warning for frequency f (Hz), once per distinct frequency.
    void guardBandWarning(double f);
    void networkMessage(QString const& type, QString const& value, QVariantMap const& params);
    void statusChanged();

private:
    // False, with nothing changed, for a frame the encoder refuses.
    bool encodeFrame();
    void transmitDisplay(bool transmitting);
    void emitTones();
    void startModulator();
    // Runs the stop operation without cancelling the loops.
    void stopKeepingLoops();
    // The keying hold holds the next frame (never the tune tone).
    bool nextFrameHeld(bool wholeAfterWait) const;

    ApplicationContext const& context_;
    // Whether a transmission is keyed is the station's, written here only.
    StationState& state_;
    FrameSource& frames_;
    Modulator* modulator_ = nullptr;
    SoundOutput* stream_ = nullptr;
    KeyingHold keyingHold_;
    Station station_;
    int trPeriod_ = 15;
    QTimer stopTx2Timer_;

    bool autoTx_ = false;
    bool tuning_ = false;
    bool restartTxFrame_ = false;
    int pttAsserted_ = 0;
    int pttAssertedPrev_ = 0;
    bool txPeriodActive_ = false;
    bool txPeriodActivePrev_ = false;
    bool txWhenReady_ = false;
    bool waitingForRig_ = false;
    bool waitingForHold_ = false;
    // Push-to-talk was last set on.
    bool pttAnnounced_ = false;
    // When push-to-talk was last keyed, drift-corrected ms since the epoch.
    qint64 keyedAtMs_ = 0;
    bool cancelLoopsOnStop_ = true;
    double lastGuardBandFreq_ = 0.;
    QDateTime lastTxStartTime_;
    QDateTime lastTxStopTime_;
    QDateTime txPeriodStart_;
    QString currentTxText_;
    int currentTxBits_ = 0;
    QString txSentChars_;
    int txSentBits_ = 0;
};
