#pragma once

#include "modem/VeloxDecoder.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <vector>

// The decoder thread around a stand-in for the decoder core that records the
// parameters of every run it is handed and ends the run at once, unless it is
// told to hold the runs back (a decoder that hangs) until released.
class DecoderFake
{
public:
    DecoderFake()
        : decoder(nullptr, [this](veloxcore::DecodeState const& state,
                                  veloxcore::DecodeEventHandler const& handler) {
              QMutexLocker lock{&mutex_};
              runs_.push_back(state);
              runs_.back().samples.clear();
              while (holding_)
                  released_.wait(&mutex_);
              lock.unlock();
              handler(veloxcore::events::DecodeFinished{0});
          })
    {
        decoder.start(QThread::NormalPriority);
    }
    ~DecoderFake()
    {
        release();
        decoder.quit();
    }

    // The parameters of every run so far.
    std::vector<veloxcore::DecodeParameters> runs() const
    {
        QMutexLocker lock{&mutex_};
        return {runs_.begin(), runs_.end()};
    }
    // Runs block in the decoder thread from now on until release().
    void hold()
    {
        QMutexLocker lock{&mutex_};
        holding_ = true;
    }
    void release()
    {
        QMutexLocker lock{&mutex_};
        holding_ = false;
        released_.wakeAll();
    }

    VELOX::Decoder decoder;

private:
    mutable QMutex mutex_;
    QWaitCondition released_;
    bool holding_ = false;
    std::vector<veloxcore::DecodeState> runs_;
};
