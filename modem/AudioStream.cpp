/*
 * Adapts Qt Multimedia's capture and playback classes to the AudioStream interface and supplies
 * the default AudioBackend. One class template wraps either QAudioSource or QAudioSink. It
 * forwards every call to the wrapped object and relays stateChanged, so the modem drives both
 * kinds of stream through one type. A single process-wide pointer selects the backend that
 * instance() returns. setInstance swaps that pointer, and passing nullptr falls back to the
 * built-in Qt backend.
 */
#include "modem/AudioStream.h"

#include <QAudioSink>
#include <QAudioSource>

#include <atomic>

namespace {

// QAudioSource and QAudioSink share this interface without a common base.
template <class Stream> class QtAudioStream final : public AudioStream
{
public:
    // The wrapped stream is given the wrapper as its QObject parent, so Qt deletes it with the
    // wrapper. Its state changes are re-emitted as AudioStream::stateChanged.
    QtAudioStream(const QAudioDevice& device, const QAudioFormat& format)
        : stream_(new Stream(device, format, this))
    {
        connect(stream_, &Stream::stateChanged, this, &AudioStream::stateChanged);
    }

    QAudioFormat format() const override { return stream_->format(); }
    void setBufferSize(qsizetype bytes) override { stream_->setBufferSize(bytes); }
    qsizetype bufferSize() const override { return stream_->bufferSize(); }
    void start(QIODevice* device) override { stream_->start(device); }
    void stop() override { stream_->stop(); }
    void reset() override { stream_->reset(); }
    void suspend() override { stream_->suspend(); }
    void resume() override { stream_->resume(); }
    QAudio::Error error() const override { return stream_->error(); }
    QAudio::State state() const override { return stream_->state(); }
    void setVolume(qreal volume) override { stream_->setVolume(volume); }

private:
    // Owned through QObject parenting rather than a smart pointer.
    Stream* stream_;
};

// Static default backend; setInstance(nullptr) points the selector back here.
AudioBackend qtBackend;
// Atomic so that a swap and a lookup on different threads do not race on the pointer. It starts at
// the Qt backend and setInstance never stores null.
std::atomic<AudioBackend*> current{&qtBackend};

} // namespace

// Picks the message by error code and direction. NoError, or any code the switch does not list,
// falls through to an empty string.
QString AudioStream::errorText(QAudioDevice::Mode direction) const
{
    const bool capture = direction == QAudioDevice::Input;
    switch (error()) {
    case QAudio::NoError:
        break;
    case QAudio::OpenError:
        return capture ? tr("An error opening the audio input device has occurred.")
                       : tr("An error opening the audio output device has occurred.");
    case QAudio::IOError:
        return capture ? tr("An error occurred during read from the audio input device.")
                       : tr("An error occurred during write to the audio output device.");
    case QAudio::UnderrunError:
        return capture ? tr("Audio data not being fed to the audio input device fast enough.")
                       : tr("Audio data not being fed to the audio output device fast enough.");
    case QAudio::FatalError:
        return capture ? tr("Non-recoverable error, audio input device not usable at this time.")
                       : tr("Non-recoverable error, audio output device not usable at this time.");
    }
    return {};
}

bool AudioBackend::isNull(const QAudioDevice& device) const
{
    return device.isNull();
}

QAudioFormat AudioBackend::preferredFormat(const QAudioDevice& device) const
{
    return device.preferredFormat();
}

bool AudioBackend::isFormatSupported(const QAudioDevice& device, const QAudioFormat& format) const
{
    return device.isFormatSupported(format);
}

// Each call builds a new wrapper, which the caller owns.
std::unique_ptr<AudioStream> AudioBackend::createSource(const QAudioDevice& device,
                                                        const QAudioFormat& format)
{
    return std::make_unique<QtAudioStream<QAudioSource>>(device, format);
}

std::unique_ptr<AudioStream> AudioBackend::createSink(const QAudioDevice& device,
                                                      const QAudioFormat& format)
{
    return std::make_unique<QtAudioStream<QAudioSink>>(device, format);
}

AudioBackend& AudioBackend::instance()
{
    // Dereferenced without a check because the pointer can never be null.
    return *current.load();
}

// The backend is not owned, so the caller must keep it alive until it is replaced or cleared.
void AudioBackend::setInstance(AudioBackend* backend)
{
    current.store(backend ? backend : &qtBackend);
}
