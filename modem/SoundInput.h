#pragma once

#include "modem/AudioDevice.h"
#include "modem/AudioStream.h"

#include <QAudioDevice>
#include <QObject>
#include <QPointer>

#include <memory>

// Owns the capture stream: opens the input device at 48 kHz, 16 bits, and
// delivers the audio to an AudioDevice sink (the Detector).
class SoundInput : public QObject
{
    Q_OBJECT

public:
    explicit SoundInput(QObject* parent = nullptr);
    ~SoundInput() override;

public slots:
    void start(const QAudioDevice& device, int framesPerBuffer, AudioDevice* sink,
               AudioDevice::Channel channel = AudioDevice::Mono);
    void suspend();
    void resume();
    void stop();

signals:
    void error(QString message) const;
    void status(QString message) const;

private slots:
    void handleStateChanged(QAudio::State) const;

private:
    // True when the stream is usable; otherwise emits error() with what went wrong.
    bool checkStream() const;

    std::unique_ptr<AudioStream> m_stream;
    QPointer<AudioDevice> m_sink;
};
