#include "modem/Detector.h"

#include "base/DriftingDateTime.h"
#include "modem/DecodeData.h"

#include <QLoggingCategory>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(detector_velox, "detector.velox", QtWarningMsg)

namespace {

// Symmetric 49-tap low-pass for the 4:1 decimation; taps 0 to 24, mirrored.
constexpr std::array<float, 25> halfFilter{
    0.000861074f,  0.01005192f,   0.010161984f,  0.011363155f,  0.008706594f,
    0.0026138728f, -0.005202883f, -0.011720749f, -0.013752163f, -0.009431602f,
    0.0005390639f, 0.012636767f,  0.02149466f,   0.021951236f,  0.011564169f,
    -0.00765647f,  -0.028965788f, -0.042637873f, -0.03920331f,  -0.013153302f,
    0.034320768f,  0.09471783f,   0.1542246f,    0.19775833f,   0.21371514f};

constexpr std::array<float, 49> filter = [] {
    std::array<float, 49> full{};
    for (std::size_t k = 0; k < halfFilter.size(); ++k)
        full[k] = full[48 - k] = halfFilter[k];
    return full;
}();

std::int16_t saturate(float value)
{
    const long rounded = std::lround(value);
    return static_cast<std::int16_t>(std::clamp<long>(rounded,
                                                      std::numeric_limits<std::int16_t>::min(),
                                                      std::numeric_limits<std::int16_t>::max()));
}

} // namespace

Detector::Detector(unsigned frameRate, unsigned periodLengthInSeconds, QObject* parent)
    : AudioDevice(parent), m_frameRate(frameRate), m_period(periodLengthInSeconds)
{
    resetBufferPosition();
    resetBufferContent();
}

unsigned Detector::blockSize() const
{
    QMutexLocker lock(&m_lock);
    return m_blockSize;
}

int Detector::secondInPeriod() const
{
    const qint64 msOfDay = driftedCurrentMSecsSinceEpoch() % 86'400'000;
    return static_cast<int>((msOfDay / 1000) % m_period);
}

void Detector::setBlockSize(unsigned n)
{
    if (n == 0 || n > maxBlockSize) {
        qCWarning(detector_velox) << "refusing block size" << n << "(allowed 1 to" << maxBlockSize
                                  << ")";
        return;
    }
    QMutexLocker lock(&m_lock);
    if (n != m_blockSize)
        m_bufferedInput = 0; // a partial block of the old size cannot be completed
    m_blockSize = n;
}

void Detector::setPeriod(unsigned seconds)
{
    if (seconds == 0 || seconds > unsigned(RX_BUFFER_SECONDS)) {
        qCWarning(detector_velox) << "refusing period of" << seconds << "s (allowed 1 to"
                                  << RX_BUFFER_SECONDS << ")";
        return;
    }
    QMutexLocker lock(&m_lock);
    m_period = seconds;
}

// The whole write is done under the lock, so that a reset from another thread
// comes before or after it, never between its blocks. The blocks are announced
// once the lock is released, so that a slot may call back into the detector.
qint64 Detector::writeData(const char* data, qint64 maxSize)
{
    QMutexLocker lock(&m_lock);
    auto& writeIndex = dec_data.params.write_index;

    const int second = secondInPeriod();
    qint64 room;
    if (second < m_lastSecond) {
        writeIndex = 0;
        m_bufferedInput = 0;
        room = qint64{decimation} * RX_SAMPLE_COUNT;
    } else {
        // The input collected towards the next block takes up room too.
        room = qint64{decimation} * (RX_SAMPLE_COUNT - writeIndex) - m_bufferedInput;
    }
    m_lastSecond = second;

    const qint64 frameBytes = bytesPerFrame(m_channel);
    const qint64 frames = maxSize / frameBytes;
    const qint64 accepted = std::min(frames, room);
    if (frames > accepted)
        qCDebug(detector_velox) << "dropped " << frames - accepted
                                << " frames of data on the floor!" << writeIndex << second;

    const qint64 firstIndex = writeIndex;
    const qint64 blockSize = m_blockSize;
    qint64 blocks = 0;
    for (qint64 done = 0; done < accepted;) {
        // The minute's last block is cut short where the buffer ends.
        const qint64 blockInput = std::min<qint64>(
            qint64{decimation} * m_blockSize, qint64{decimation} * (RX_SAMPLE_COUNT - writeIndex));
        const qint64 n = std::min(blockInput - m_bufferedInput, accepted - done);
        store(data + done * frameBytes, n, m_channel, m_staging.data() + m_bufferedInput);
        m_bufferedInput += n;
        done += n;
        if (m_bufferedInput == blockInput) {
            filterBlock();
            m_bufferedInput = 0;
            ++blocks;
        }
    }
    lock.unlock();

    // Every block but a cut-short last one ends a block size after the one before.
    for (qint64 block = 1; block <= blocks; ++block)
        emit framesWritten(std::min<qint64>(firstIndex + block * blockSize, RX_SAMPLE_COUNT));
    return maxSize;
}

// Filters the collected block into the buffer from the write index on.
void Detector::filterBlock()
{
    constexpr int history = taps - decimation;
    auto& writeIndex = dec_data.params.write_index;
    const int outputs = static_cast<int>(m_bufferedInput / decimation);

    std::transform(m_staging.begin(), m_staging.begin() + m_bufferedInput, m_work.begin() + history,
                   [](std::int16_t s) { return float(s); });
    for (int i = 0; i < outputs; ++i) {
        const float* window = m_work.data() + decimation * i;
        float y = 0.f;
        for (int k = 0; k < taps; ++k)
            y += filter[k] * window[k];
        dec_data.samples[writeIndex++] = saturate(y);
    }
    const auto tail = m_work.begin() + m_bufferedInput;
    std::copy(tail, tail + history, m_work.begin());
}

void Detector::resetBufferPosition()
{
    QMutexLocker lock(&m_lock);
    const qint64 periodMs = qint64{m_period} * 1000;
    const qint64 msInPeriod = driftedCurrentMSecsSinceEpoch() % 86'400'000 % periodMs;
    const int newIndex =
        static_cast<int>(std::min<qint64>(msInPeriod * m_frameRate / 1000, RX_SAMPLE_COUNT));

    m_bufferedInput = 0;
    m_lastSecond = secondInPeriod();

    auto& writeIndex = dec_data.params.write_index;
    const int delta = newIndex - writeIndex;
    qCDebug(detector_velox) << "advancing detector buffer from" << writeIndex << "to" << newIndex
                            << "delta" << delta;
    writeIndex = newIndex;

    // Keep the received audio at its distance from the write index: sample p
    // moves to (p + delta) modulo the buffer length.
    const int shift = ((delta % RX_SAMPLE_COUNT) + RX_SAMPLE_COUNT) % RX_SAMPLE_COUNT;
    if (shift != 0)
        std::rotate(std::begin(dec_data.samples),
                    std::begin(dec_data.samples) + (RX_SAMPLE_COUNT - shift),
                    std::end(dec_data.samples));
}

void Detector::resetBufferContent()
{
    QMutexLocker lock(&m_lock);
    std::fill(std::begin(dec_data.samples), std::end(dec_data.samples), 0);
    qCDebug(detector_velox) << "clearing detector buffer content";
}

void Detector::clear()
{
    resetBufferPosition();
    resetBufferContent();
}

bool Detector::reset()
{
    resetBufferPosition();
    resetBufferContent();
    return isOpen();
}
