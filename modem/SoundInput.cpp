/*
 * Opens a 48 kHz 16-bit capture stream on a device and writes it into an AudioDevice sink. start
 * replaces any earlier stream and closes the earlier sink before opening the new ones. suspend
 * pauses capture; resume resets the sink, then resumes capture; stop ends both. Stream errors go
 * out through error, and state changes go out as status text.
 */
#include "modem/SoundInput.h"

SoundInput::SoundInput(QObject* parent) : QObject(parent) {}

SoundInput::~SoundInput()
{
    stop();
}

void SoundInput::start(const QAudioDevice& device, int framesPerBuffer, AudioDevice* sink,
                       AudioDevice::Channel channel)
{
    if (m_stream) {
        m_stream->stop();
        m_stream.reset();
    }
    // The earlier sink is closed even when the same one is passed again; it is opened again
    // further down.
    if (m_sink)
        m_sink->close();
    m_sink = sink;

    AudioBackend& backend = AudioBackend::instance();
    // The device's preferred format is the base, then rate, sample type and channel count are
    // forced.
    QAudioFormat format = backend.preferredFormat(device);
    format.setSampleRate(48000);
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(channel == AudioDevice::Mono ? 1 : 2);
    format.setChannelConfig(QAudioFormat::ChannelConfigUnknown);
    if (!backend.isFormatSupported(device, format)) {
        emit error(tr("Requested input audio format is not supported on device."));
        return;
    }

    m_stream = backend.createSource(device, format);
    if (!checkStream())
        return;
    connect(m_stream.get(), &AudioStream::stateChanged, this, &SoundInput::handleStateChanged);
    // Frames are converted to bytes, so 4096 stereo Int16 frames give 16384 bytes.
    m_stream->setBufferSize(m_stream->format().bytesForFrames(framesPerBuffer));

    // If the sink fails to open, the stream exists but is never started.
    if (m_sink && m_sink->initialize(QIODevice::WriteOnly, channel)) {
        m_stream->start(m_sink);
        checkStream();
    } else {
        emit error(tr("Failed to initialize audio sink device"));
    }
}

void SoundInput::suspend()
{
    if (m_stream) {
        m_stream->suspend();
        checkStream();
    }
}

void SoundInput::resume()
{
    // The sink is reset before capture resumes, so it restarts from the current clock instead of
    // from where it paused.
    if (m_sink)
        m_sink->reset();
    if (m_stream) {
        m_stream->resume();
        checkStream();
    }
}

void SoundInput::stop()
{
    if (m_stream) {
        m_stream->stop();
        m_stream.reset();
    }
    if (m_sink)
        m_sink->close();
}

bool SoundInput::checkStream() const
{
    if (!m_stream)
        return false;
    // Any non-empty error text counts as a failure, and it is emitted.
    const QString problem = m_stream->errorText(QAudioDevice::Input);
    if (!problem.isEmpty())
        emit error(problem);
    return problem.isEmpty();
}

void SoundInput::handleStateChanged(QAudio::State state) const
{
    switch (state) {
    case QAudio::ActiveState:
        emit status(tr("Receiving"));
        break;
    case QAudio::SuspendedState:
        emit status(tr("Suspended"));
        break;
    case QAudio::StoppedState:
        // A stop is reported as Error when the stream has error text.
        emit status(checkStream() ? tr("Stopped") : tr("Error"));
        break;
    case QAudio::IdleState:
        emit status(tr("Idle"));
        break;
    }
}
