/*
 * Plays transmit audio through one AudioStream made by the shared AudioBackend. setFormat or
 * setDeviceFormat checks and stores device, format and buffer length. restart builds a fresh
 * stream from these settings and starts it pulling from the given QIODevice. The other controls
 * act on that stream only in the states where they apply, and each stream state change becomes a
 * status() text. Volume is kept here as a linear factor and applied to each new stream.
 */
#include "modem/SoundOutput.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(soundout_velox, "soundout.velox", QtWarningMsg)

SoundOutput::SoundOutput(QObject* parent) : QObject(parent) {}

SoundOutput::~SoundOutput() = default;

void SoundOutput::setFormat(const QAudioDevice& device, unsigned channels, unsigned msBuffered)
{
    // Starting from the device's preferred format means any field not set here keeps the device's
    // value.
    QAudioFormat format = AudioBackend::instance().preferredFormat(device);
    format.setSampleRate(48000);
    format.setChannelCount(int(channels));
    format.setSampleFormat(QAudioFormat::Int16);
    setDeviceFormat(device, format, msBuffered);
}

void SoundOutput::setDeviceFormat(const QAudioDevice& device, const QAudioFormat& format,
                                  unsigned msBuffered)
{
    if (format.sampleRate() <= 0 || format.channelCount() <= 0 ||
        format.sampleFormat() == QAudioFormat::Unknown) {
        emit error(tr("Requested output audio format is not valid."));
        return;
    }
    if (!AudioBackend::instance().isFormatSupported(device, format)) {
        emit error(tr("Requested output audio format is not supported on device."));
        return;
    }
    m_device = device;
    m_format = format;
    m_msBuffered = msBuffered;
}

void SoundOutput::restart(QIODevice* source)
{
    AudioBackend& backend = AudioBackend::instance();
    if (!backend.isNull(m_device)) {
        // Assigning the new stream destroys the previous one. The stored volume and the state
        // connection are set up again on each new stream.
        m_stream = backend.createSink(m_device, m_format);
        qCDebug(soundout_velox) << "SoundOutput::restart Selected audio output format:"
                                << m_stream->format();
        checkStream();
        m_stream->setVolume(m_volume);
        m_noDeviceReported = false;
        connect(m_stream.get(), &AudioStream::stateChanged, this, &SoundOutput::handleStateChanged);
    }
    if (m_stream) {
        m_noDeviceReported = false;
        // msBuffered is in milliseconds and bytesForDuration takes microseconds, hence the factor
        // 1000. For example, 200 ms at 48 kHz mono Int16 gives 9,600 frames, which is 19,200
        // bytes.
        if (m_msBuffered != 0)
            m_stream->setBufferSize(
                m_stream->format().bytesForDuration(qint64{m_msBuffered} * 1000));
        m_stream->start(source);
    } else if (!m_noDeviceReported) {
        m_noDeviceReported = true;
        emit error(tr("No audio output device configured."));
    }
}

void SoundOutput::suspend()
{
    if (m_stream && m_stream->state() == QAudio::ActiveState) {
        m_stream->suspend();
        checkStream();
    }
}

void SoundOutput::resume()
{
    if (m_stream && m_stream->state() == QAudio::SuspendedState) {
        m_stream->resume();
        checkStream();
    }
}

void SoundOutput::reset()
{
    if (m_stream) {
        m_stream->reset();
        checkStream();
    }
}

void SoundOutput::stop()
{
    if (m_stream) {
        m_stream->reset();
        m_stream->stop();
    }
}

void SoundOutput::setAttenuation(qreal dB)
{
    // Converts dB of attenuation to a linear amplitude factor: 6 dB gives 10^-0.3, about 0.501,
    // and a negative dB value gives a factor above 1.
    m_volume = std::pow(10.0, -dB / 20.0);
    if (m_stream)
        m_stream->setVolume(m_volume);
}

void SoundOutput::resetAttenuation()
{
    m_volume = 1.0;
    if (m_stream)
        m_stream->setVolume(m_volume);
}

qreal SoundOutput::attenuation() const
{
    // This is the inverse of setAttenuation: a volume of 0.501 reads back as about 6 dB.
    return -20.0 * std::log10(m_volume);
}

bool SoundOutput::checkStream() const
{
    if (!m_stream)
        return false;
    const QString problem = m_stream->errorText(QAudioDevice::Output);
    if (!problem.isEmpty())
        emit error(problem);
    return problem.isEmpty();
}

void SoundOutput::handleStateChanged(QAudio::State state) const
{
    switch (state) {
    case QAudio::ActiveState:
        emit status(tr("Sending"));
        break;
    case QAudio::SuspendedState:
        emit status(tr("Suspended"));
        break;
    case QAudio::StoppedState:
        // On a stop with a pending stream error, checkStream has already emitted the error text
        // and the status reads Error.
        emit status(checkStream() ? tr("Stopped") : tr("Error"));
        break;
    case QAudio::IdleState:
        emit status(tr("Idle"));
        break;
    }
}
