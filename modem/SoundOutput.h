#pragma once

#include "modem/AudioStream.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>

#include <memory>

// Owns the playback stream of transmit audio: keeps the chosen device, format,
// buffer length and volume, and starts a fresh stream for every transmission.
class SoundOutput : public QObject
{
    Q_OBJECT

public:
    explicit SoundOutput(QObject* parent = nullptr);
    ~SoundOutput() override;

    qreal attenuation() const;
    QAudioFormat format() const { return m_format; }

public slots:
    void setFormat(const QAudioDevice& device, unsigned channels, unsigned msBuffered = 0);
    void setDeviceFormat(const QAudioDevice& device, const QAudioFormat& format,
                         unsigned msBuffered = 0);
    void restart(QIODevice* source);
    void suspend();
    void resume();
    void reset();
    void stop();
    void setAttenuation(qreal dB);
    void resetAttenuation();

signals:
    void error(QString message) const;
    void status(QString message) const;

private slots:
    void handleStateChanged(QAudio::State) const;

private:
    // True when the stream is usable; otherwise emits error() with what went wrong.
    bool checkStream() const;

    QAudioDevice m_device;
    std::unique_ptr<AudioStream> m_stream;
    QAudioFormat m_format;
    unsigned m_msBuffered = 0;
    qreal m_volume = 1.0;
    bool m_noDeviceReported = false;
};
