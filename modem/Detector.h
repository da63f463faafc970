#pragma once

#include "modem/AudioDevice.h"

#include <QMutex>

#include <array>
#include <cstdint>

// Receive sink: takes 48 kHz captured audio, low-pass filters and decimates it
// 4:1 into the shared minute buffer (dec_data) at the position the drift-corrected
// clock gives, and announces every completed block.
class Detector : public AudioDevice
{
    Q_OBJECT

public:
    static constexpr unsigned maxBlockSize = 3584;

    Detector(unsigned frameRate, unsigned periodLengthInSeconds, QObject* parent = nullptr);

    // Guards dec_data; decode scheduling holds it while it fills or copies the block.
    QMutex& mutex() { return m_lock; }

    unsigned blockSize() const;
    int secondInPeriod() const;

    void resetBufferPosition();
    void resetBufferContent();
    void clear();
    bool reset() override;

public slots:
    // Output samples per block; 0 and sizes above maxBlockSize are refused.
    void setBlockSize(unsigned);
    // Length in seconds of the period the buffer positions follow; 0 and
    // periods longer than the buffer are refused.
    void setPeriod(unsigned seconds);

signals:
    // Once per completed block, with the write index after it: emitted by
    // writeData after it has stored all its blocks and released the lock, so a
    // directly connected slot may call back into the detector.
    void framesWritten(qint64 writeIndex) const;

protected:
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    static constexpr int decimation = 4;
    static constexpr int taps = 49;

    void filterBlock();

    unsigned m_frameRate;
    unsigned m_period;
    mutable QMutex m_lock;
    // The filter's history (the last taps - decimation inputs of the previous
    // block) followed by the staging area of the block being collected.
    std::array<float, taps - decimation + decimation * maxBlockSize> m_work{};
    std::array<std::int16_t, decimation * maxBlockSize> m_staging{};
    qint64 m_bufferedInput = 0;
    unsigned m_blockSize = maxBlockSize;
    int m_lastSecond = 999;
};
