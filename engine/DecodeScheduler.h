#pragma once

#include "base/Radio.h"
#include "engine/AllTxtDateHeader.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>

#include <functional>

class ApplicationContext;
class QMutex;
class StationState;
struct DecodeData;

// Decides, at every block of received audio written into the shared 60-second
// block, which stretch of it each submode decodes now, and hands at most one
// decoder run at a time to the decoder thread. Decoding waits while the station
// transmits, for 1 s after a run started and for 2 s (4 s in Slow) after a
// transmission stopped; stretches queued meanwhile all go into the next run.
//
// GUI thread only. Preparing a run, starting it and ending it hold the
// detector's mutex, which guards `block` against the audio thread.
class DecodeScheduler : public QObject
{
    Q_OBJECT

public:
    // One stretch to decode: samples [start, start + size) of the block, wrapped.
    struct Command
    {
        int submode;
        int start;
        int size;
    };

    // What the window knows at each block of audio.
    struct Station
    {
        bool monitoring = false;
        bool transmitting = false;
        int submode = 0;          // the current submode
        bool multiDecode = false; // every submode is decoded, not only the current
        // Submodes whose decodes follow the clock-drift search: a sliding window.
        std::function<bool(int submode)> autoSync;
        QDateTime lastTxStopTime; // drift-corrected; invalid before any transmission
        // For the run's parameters.
        bool syncEvents = false;
        int audioOffset = 0;
        int lowHz = 0;
        int highHz = 5000;
        Radio::Frequency dial = 0;
    };

    // The waterfall's part of the station: the submodes whose decodes follow
    // the clock-drift search, whether sync events are drawn, and the receive
    // filter, from lowHz to highHz while it is on.
    struct Waterfall
    {
        std::function<bool(int submode)> autoSync;
        bool syncEvents = false;
        bool filterOn = false;
        int lowHz = 0;
        int highHz = 0;
    };
    // The station as `model` and the waterfall have it now; without the
    // filter a run covers the whole band the decoder sees, 0 to 5,000 Hz.
    static Station station(StationState const& model, QDateTime const& lastTxStopTime,
                           Waterfall waterfall);

    // A run that has not ended after this many seconds is given up: the
    // operator is told and a new run may start.
    static constexpr int abandonAfterSeconds = 61;

    DecodeScheduler(ApplicationContext const& context, QMutex& detectorMutex, DecodeData& block);

    // Entry per block of audio: k is the detector's write position in the block.
    void decode(int k, Station const& station);
    // The decoder reported the end of a run.
    void decodeDone();

    // True while fewer than `ms` milliseconds have passed since `lastTxStopTime`.
    static bool isInDecodeDelayThreshold(QDateTime const& lastTxStopTime, int ms);
    // The stamp hhmmss of the period of `submode` that `time` lies in.
    static int periodStamp(int submode, QDateTime const& time);
    // The UTC date of that period.
    static QDate periodDate(int submode, QDateTime const& time);

    bool busy() const { return busy_; }
    QList<Command> const& queue() const { return queue_; }
    int lastPeriodStamp() const { return lastPeriodStamp_; }
    // The date of the period the last run decoded, and the rule of ALL.TXT's
    // date headers that every writer of its lines shares.
    QDate lastPeriodDate() const { return lastPeriodDate_; }
    AllTxtDateHeader& allTxtHeader() { return allTxtHeader_; }

signals:
    // A run started (busy, with its plain UTC start and dial frequency) or
    // ended or was given up (not busy).
    void busyChanged(bool busy, QDateTime const& utcStart, Radio::Frequency dial);
    // A run had not ended after `seconds` and was given up.
    void decoderStalled(int seconds);

private:
    bool enqueueReady(int k, Station const& station);
    bool processQueue(Station const& station, int* submode);
    void start();

    ApplicationContext const& context_;
    QMutex& detectorMutex_;
    DecodeData& block_;

    int previousK_ = 9999999;
    QList<Command> queue_;
    QMap<int, int> lastDecodePosition_;
    QMap<int, int> lastFullDecodeCycleStart_;
    bool busy_ = false;
    // Runs given up whose end the decoder has not reported yet; the decoder
    // ends runs in the order they started, so those ends come first.
    int abandonedRuns_ = 0;
    QDateTime decodeStartTime_; // plain UTC
    Radio::Frequency dialAtStart_ = 0;
    int lastPeriodStamp_ = 0;
    QDate lastPeriodDate_;
    AllTxtDateHeader allTxtHeader_;
};
