/*
 * Plays alert sounds. NotificationAudio reads a WAV file once, byte-swaps RIFX samples to
 * little-endian, widens 24-bit samples to 32-bit and doubles mono into stereo. It caches the
 * format and bytes by path, then hands the clip to its NotificationSoundOutput. The output keeps
 * one audio sink, rebuilt only when the device, buffer length or sample layout changes, and plays
 * from a QBuffer over the clip, which it drops when the sink goes idle or stops. The output's
 * status and error signals go to NotificationAudio's slots: an Idle status releases the output,
 * and errors are only logged.
 */
#include "modem/NotificationAudio.h"

#include "modem/BWFFile.h"

#include <QBuffer>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstring>

Q_LOGGING_CATEGORY(notificationaudio_velox, "notificationaudio.velox", QtWarningMsg)

namespace {

// A RIFX file stores its samples big-endian; everything downstream takes them
// little-endian, the byte order of the host and of RIFF files.
void samplesToLittleEndian(QByteArray& data, int width)
{
    // 8-bit samples have no byte order.
    if (width < 2)
        return;
    // A trailing partial sample is left unswapped.
    for (qsizetype at = 0; at + width <= data.size(); at += width)
        std::reverse(data.begin() + at, data.begin() + at + width);
}

} // namespace

NotificationSoundOutput::NotificationSoundOutput(QObject* parent) : QObject(parent) {}

NotificationSoundOutput::~NotificationSoundOutput()
{
    release();
}

void NotificationSoundOutput::setDevice(const QAudioDevice& device, unsigned msBuffer)
{
    // Marks the sink for rebuilding at the next play instead of rebuilding it now.
    if (!(device == m_device) || msBuffer != m_msBuffer)
        m_sinkStale = true;
    m_device = device;
    m_msBuffer = msBuffer;
}

void NotificationSoundOutput::setAttenuation(qreal dB)
{
    // Converts dB of attenuation to a linear gain: 6 dB gives 10^-0.3, about 0.5, and 0 dB gives
    // 1. A sink built later gets it in play.
    m_volume = std::pow(10.0, -dB / 20.0);
    if (m_sink)
        m_sink->setVolume(m_volume);
}

void NotificationSoundOutput::dropBuffer()
{
    if (m_buffer) {
        m_buffer->close();
        m_buffer.reset();
    }
}

void NotificationSoundOutput::play(const QByteArray& data, const QAudioFormat& format)
{
    if (m_sink) {
        // Disconnecting first keeps the stop from emitting an Idle status, which NotificationAudio
        // would answer by stopping the output again.
        disconnect(m_sink.get(), nullptr, this, nullptr);
        m_sink->stop();
    }
    // The old clip is silenced and dropped even if the new one fails the checks below.
    dropBuffer();

    AudioBackend& backend = AudioBackend::instance();
    if (backend.isNull(m_device)) {
        emit error(tr("No audio output device configured."));
        return;
    }
    if (format.sampleRate() <= 0 || format.channelCount() <= 0 ||
        format.sampleFormat() == QAudioFormat::Unknown) {
        emit error(tr("Requested audio format is not valid."));
        return;
    }
    if (!backend.isFormatSupported(m_device, format)) {
        emit error(tr("Requested audio format is not supported on device."));
        return;
    }
    if (data.isEmpty()) {
        emit error(tr("Audio data is empty."));
        return;
    }
    // The buffer holds its own QByteArray, so the caller's array may change or go away during
    // playback.
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(data);
    if (!m_buffer->open(QIODevice::ReadOnly)) {
        m_buffer.reset();
        emit error(tr("Unable to open audio buffer."));
        return;
    }

    // The sink is reused only if it is not stale and the rate, channel count and sample format all
    // match.
    if (!m_sink || m_sinkStale || format.sampleRate() != m_sinkFormat.sampleRate() ||
        format.channelCount() != m_sinkFormat.channelCount() ||
        format.sampleFormat() != m_sinkFormat.sampleFormat()) {
        m_sink = backend.createSink(m_device, format);
        m_sink->setVolume(m_volume);
        m_sinkFormat = format;
        m_sinkStale = false;
        // 0 keeps the backend's buffer size. Otherwise ms are turned into µs: 500 ms of 48 kHz
        // stereo Int16 is 24000 frames, or 96000 bytes.
        if (m_msBuffer != 0)
            m_sink->setBufferSize(m_sink->format().bytesForDuration(qint64{m_msBuffer} * 1000));
    }
    // Connected again on each play, because every play and release disconnects it first.
    connect(m_sink.get(), &AudioStream::stateChanged, this,
            &NotificationSoundOutput::handleStateChanged);
    m_sink->start(m_buffer.get());
    // If starting fails, the clip is stopped and dropped, so nothing is left half-playing.
    if (m_sink->error() != QAudio::NoError) {
        emit error(tr("Failed to start audio output."));
        m_sink->stop();
        dropBuffer();
    }
}

void NotificationSoundOutput::stop()
{
    release();
}

void NotificationSoundOutput::release()
{
    if (m_sink) {
        disconnect(m_sink.get(), nullptr, this, nullptr);
        m_sink->stop();
    }
    dropBuffer();
}

void NotificationSoundOutput::handleStateChanged(QAudio::State newState)
{
    switch (newState) {
    case QAudio::StoppedState:
    case QAudio::IdleState:
        // Reaching idle means the buffer has been read to its end.
        dropBuffer();
        emit status(tr("Idle"));
        break;
    case QAudio::SuspendedState:
        emit status(tr("Suspended"));
        break;
    case QAudio::ActiveState:
        emit status(tr("Active"));
        break;
    }
}

NotificationAudio::NotificationAudio(QObject* parent)
    : QObject(parent), m_output(new NotificationSoundOutput(this))
{
    connect(m_output, &NotificationSoundOutput::status, this, &NotificationAudio::status);
    connect(m_output, &NotificationSoundOutput::error, this, &NotificationAudio::error);
}

NotificationAudio::~NotificationAudio()
{
    // Stopping before the delete releases the sink and the buffer while the output is still whole.
    m_output->stop();
    delete m_output;
}

void NotificationAudio::setDevice(const QAudioDevice& device, unsigned msBuffer)
{
    m_device = device;
    m_msBuffer = msBuffer;
}

void NotificationAudio::play(const QString& filePath)
{
    // A cached clip skips reading and conversion; entries are keyed by the exact path string and
    // are not removed here.
    if (const auto cached = m_cache.constFind(filePath); cached != m_cache.cend()) {
        playEntry(cached);
        return;
    }

    BWFFile file(QAudioFormat(), filePath);
    // An unreadable or empty file is skipped without any message.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return;
    QByteArray data = file.readAll();
    QAudioFormat format = file.format();
    if (!AudioBackend::instance().isFormatSupported(m_device, format)) {
        error(tr("Requested output audio format is not supported on device."));
        return;
    }
    // Swapping comes first, because the 24-bit widening reads little-endian bytes.
    if (file.isBigEndian())
        samplesToLittleEndian(data, file.bitsPerSample() / 8);
    if (file.bitsPerSample() == 24) {
        // Example: bytes 01 02 80 become 0x80020100, which is negative as the 24-bit sample was,
        // scaled by 256.
        data = pcm24le_to_int32le(data);
        if (data.isEmpty()) {
            error(tr("Bad 24-bit PCM size"));
            return;
        }
        format.setSampleFormat(QAudioFormat::Int32);
    }
    // Clips with two or more channels pass through unchanged.
    if (!upmixMonoToStereoInPlace(format, data)) {
        error(tr("Unsupported mono upmix format"));
        return;
    }
    // insert returns the new entry's iterator, so the clip is played from the cache.
    playEntry(m_cache.insert(filePath, {format, data}));
}

void NotificationAudio::playEntry(Cache::const_iterator entry)
{
    // setDevice rebuilds the sink only if the device or buffer length has changed.
    m_output->setDevice(m_device, m_msBuffer);
    m_output->play(entry->second, entry->first);
}

void NotificationAudio::stop()
{
    m_output->stop();
}

void NotificationAudio::status(QString message)
{
    // The Idle status arrives when a clip has finished, and stopping releases the sink.
    if (message == QLatin1String("Idle"))
        m_output->stop();
}

void NotificationAudio::error(QString message)
{
    qCDebug(notificationaudio_velox).noquote() << "notification error:" << message;
}

QByteArray NotificationAudio::pcm24le_to_int32le(const QByteArray& in)
{
    if (in.size() % 3 != 0)
        return {};
    QByteArray out(in.size() / 3 * 4, Qt::Uninitialized);
    const auto* source = reinterpret_cast<const unsigned char*>(in.constData());
    for (qsizetype i = 0; i < in.size() / 3; ++i) {
        // The lowest byte stays zero and the 24-bit value fills the top three bytes, so the sign
        // bit lands on bit 31.
        const auto value =
            static_cast<qint32>(quint32{source[3 * i + 2]} << 24 |
                                quint32{source[3 * i + 1]} << 16 | quint32{source[3 * i]} << 8);
        std::memcpy(out.data() + 4 * i, &value, sizeof value);
    }
    return out;
}

bool NotificationAudio::upmixMonoToStereoInPlace(QAudioFormat& format, QByteArray& data)
{
    // Any clip that is not mono counts as success, with no change.
    if (format.channelCount() != 1)
        return true;
    int width;
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        width = 1;
        break;
    case QAudioFormat::Int16:
        width = 2;
        break;
    case QAudioFormat::Int32:
    case QAudioFormat::Float:
        width = 4;
        break;
    default:
        return false;
    }
    // A length that is not a whole number of samples is refused before anything is changed.
    if (data.size() % width != 0)
        return false;

    QByteArray stereo(data.size() * 2, Qt::Uninitialized);
    // Each sample is written to both the left and the right slot of one output frame.
    for (qsizetype at = 0; at < data.size(); at += width) {
        std::memcpy(stereo.data() + 2 * at, data.constData() + at, std::size_t(width));
        std::memcpy(stereo.data() + 2 * at + width, data.constData() + at, std::size_t(width));
    }
    data = stereo;
    format.setChannelCount(2);
    format.setChannelConfig(QAudioFormat::ChannelConfigUnknown);
    return true;
}
