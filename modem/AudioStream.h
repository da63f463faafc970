#pragma once

#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>

#include <memory>

class QIODevice;

// One capture or playback stream of a sound card, the part of QAudioSource and
// QAudioSink that the modem uses. Tests replace the backend that makes them.
class AudioStream : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QAudioFormat format() const = 0;
    virtual void setBufferSize(qsizetype bytes) = 0;
    virtual qsizetype bufferSize() const = 0;
    // Capture streams push into `device`, playback streams pull from it.
    virtual void start(QIODevice* device) = 0;
    virtual void stop() = 0;
    virtual void reset() = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual QAudio::Error error() const = 0;
    // The user's words for error(), for a capture (Input) or playback (Output)
    // stream; empty when there is no error.
    QString errorText(QAudioDevice::Mode direction) const;
    virtual QAudio::State state() const = 0;
    virtual void setVolume(qreal volume) = 0;

signals:
    void stateChanged(QAudio::State state);
};

// Makes streams and answers questions about devices; Qt Multimedia by default.
class AudioBackend
{
public:
    virtual ~AudioBackend() = default;

    virtual bool isNull(const QAudioDevice& device) const;
    virtual QAudioFormat preferredFormat(const QAudioDevice& device) const;
    virtual bool isFormatSupported(const QAudioDevice& device, const QAudioFormat& format) const;
    virtual std::unique_ptr<AudioStream> createSource(const QAudioDevice& device,
                                                      const QAudioFormat& format);
    virtual std::unique_ptr<AudioStream> createSink(const QAudioDevice& device,
                                                    const QAudioFormat& format);

    static AudioBackend& instance();
    // Installs a replacement, not owned; nullptr restores Qt Multimedia.
    static void setInstance(AudioBackend* backend);
};
