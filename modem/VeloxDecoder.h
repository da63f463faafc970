#pragma once

#include "modem/DecodeData.h"

#include "decoder/decode_events.h"

#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace VELOX {

// Callsign codes for the decoder's a-priori passes: the station's own, and those
// heard in the last ten minutes, newest first. Shared by the GUI thread (own
// callsign) and the decoder thread (every job).
class DecodeHistory
{
public:
    using Clock = std::chrono::steady_clock;

    static DecodeHistory& instance();

    void setMyCall(const std::string& callsign);
    // Drops entries older than ten minutes, then fills the state's own callsign
    // and up to 16 heard callsign codes.
    void prepare(veloxcore::DecodeState& state, Clock::time_point now);
    // Notes the sender of a decoded frame, when the frame names one.
    void record(const std::string& frame, int type, Clock::time_point now);

private:
    struct Entry
    {
        int code;
        Clock::time_point time;
    };

    std::mutex mutex_;
    int ownCode_ = 0;
    std::deque<Entry> heard_;
};

using DecodeFunction =
    std::function<void(const veloxcore::DecodeState&, const veloxcore::DecodeEventHandler&)>;

// Runs decode jobs on the decoder thread, one per release of the semaphore.
class Worker : public QObject
{
    Q_OBJECT

public:
    Worker(QSemaphore* semaphore, DecodeFunction decode);
    ~Worker() override;

    // Takes a copy of the shared block for the next job.
    void copyBlock(const DecodeData& block);
    void requestQuit() { quit_.exchange(true); }

signals:
    void decodeEvent(const VELOX::Event::Variant&);

public slots:
    void run();

private:
    class Impl;

    QSemaphore* semaphore_;
    std::atomic<bool> quit_{false};
    // The job reads the copy on the decoder thread while decode() may write it
    // on the GUI thread; the lock keeps a job from seeing half a block.
    QMutex copyMutex_;
    std::unique_ptr<DecodeData> copy_;
    DecodeFunction decode_;
};

// The decoder on a thread of its own. decode() hands it a copy of dec_data; the
// results come back as events through a queued connection. Every run ends with
// exactly one DecodeFinished.
class Decoder : public QObject
{
    Q_OBJECT

public:
    explicit Decoder(QObject* parent = nullptr);
    // `decode` stands in for the decoder core, for tests.
    Decoder(QObject* parent, DecodeFunction decode);
    ~Decoder() override;

signals:
    void decodeEvent(const VELOX::Event::Variant&);

public slots:
    void start(QThread::Priority priority);
    void quit();
    void decode();
    void setDeepDecoding(bool enabled);
    void setMyCall(const QString& callsign);

private:
    QSemaphore semaphore_{0};
    QThread thread_;
    Worker* worker_;
};

} // namespace VELOX

Q_DECLARE_METATYPE(VELOX::Event::Variant)
