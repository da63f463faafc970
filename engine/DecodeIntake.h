#pragma once

#include "base/Radio.h"
#include "decoder/decode_events.h"
#include "engine/CallDetail.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>

#include <functional>

class ApplicationContext;
class StationState;
class Configuration;
class DriftingDateTimeSingleton;
struct ReceivedActivity;

// Takes the decoder's events on the GUI thread and files every decoded frame:
// repeats of a frame within half its submode's period are dropped; each new
// frame is written to ALL.TXT, forwarded to NORVIK loggers, filed as band
// activity and queued for the received-text display; frames of multi-frame
// messages go into the message buffers; CQs, heartbeats and complete directed
// commands are queued for directed-command processing. At the end of each run
// the time offsets of the frames of clock-steering submodes become a drift
// correction of the program's clock.
//
// What the intake asks of others goes out as signals (direct connections on
// the GUI thread); the waterfall's choices come in through two queries.
class DecodeIntake : public QObject
{
    Q_OBJECT

public:
    DecodeIntake(ReceivedActivity& activity, ApplicationContext const& context,
                 QObject* parent = nullptr);

    // Whether decode attempts are marked on the waterfall (default: no).
    void setDecodeAttemptsShown(std::function<bool()> shown);
    // Whether frames of a submode steer the clock (default: none do).
    void setAutoSyncSubmode(std::function<bool(int submode)> autoSync);

    // The decoder run that produces the next frames: when it started (UTC) and
    // the dial frequency it listened on.
    void setDecoderRun(QDateTime const& utcStart, Radio::Frequency dial);

    // The running average of the clock drift in ms, and how many samples it
    // stands for (at most 60).
    qint64 driftAverageMs() const { return driftAverageMs_; }
    int driftSampleCount() const { return driftSampleCount_; }
    // Starts the average afresh (when all activity is cleared).
    void resetDriftAverage();

public slots:
    void processDecodeEvent(VELOX::Event::Variant const& event);

signals:
    void horizontalLineRequested(QColor const& colour, int from, int to);
    void decodeLineRequested(QColor const& colour, int fromHz, int toHz);
    void allTxtLine(QString const& line);
    // A frame for the NORVIK loggers, sent only while that protocol is enabled.
    void decodeForwarded(bool isNew, QTime const& time, int snr, float dt, unsigned frequency,
                         QString const& mode, QString const& text, bool lowConfidence);
    void notificationRaised(QString const& key);
    void callHeard(CallDetail const& call, bool spot);
    void heardGraphEdge(QString const& from, QString const& to);
    void driftedSignalsDecoded(int count);
    // The new clock drift, the average of the drift samples so far.
    void driftEstimated(qint64 ms);
    // The run is over: the window's end-of-decode handling follows.
    void decodeFinished();

private:
    void processDecodeStarted();
    void processSyncState(VELOX::Event::SyncState const& event);
    void processDecodedFrame(VELOX::Event::Decoded const& event);
    void processDecodeFinished();

    // The drift (ms) that would put a frame's start on the nearest period boundary.
    int driftSample(float dt, int submode) const;

    ReceivedActivity& activity_;
    Configuration const& configuration_;
    StationState const& station_;
    DriftingDateTimeSingleton& clock_;
    std::function<bool()> decodeAttemptsShown_;
    std::function<bool(int)> autoSyncSubmode_;

    int syncStartPosition_ = 0;
    QList<int> driftSamples_;
    qint64 driftAverageMs_ = 0;
    int driftSampleCount_ = 0;
    QDateTime decoderBusyStartTime_;
    Radio::Frequency decoderBusyFreq_ = 0;
};
