#pragma once

#include "modem/AudioStream.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QHash>
#include <QObject>

#include <memory>
#include <utility>

class QBuffer;

// Plays one in-memory clip at a time on the alert-sound device; a new clip cuts
// off the one that is sounding.
class NotificationSoundOutput : public QObject
{
    Q_OBJECT

public:
    explicit NotificationSoundOutput(QObject* parent = nullptr);
    ~NotificationSoundOutput() override;

    void setDevice(const QAudioDevice& device, unsigned msBuffer = 0);
    void setAttenuation(qreal dB);
    void play(const QByteArray& data, const QAudioFormat& format);
    void stop();
    void release();

signals:
    void status(QString message);
    void error(QString message);

private slots:
    void handleStateChanged(QAudio::State newState);

private:
    void dropBuffer();

    QAudioDevice m_device;
    std::unique_ptr<AudioStream> m_sink;
    std::unique_ptr<QBuffer> m_buffer;
    QAudioFormat m_sinkFormat;
    bool m_sinkStale = false; // device or buffer length changed since the sink was built
    qreal m_volume = 1.0;
    unsigned m_msBuffer = 0;
};

// Plays the alert sounds named by the settings: reads each WAV file once,
// converts it to a form the device plays and keeps it cached by path. Failures
// are only logged; an alert that cannot sound never interrupts the user.
class NotificationAudio : public QObject
{
    Q_OBJECT

public:
    explicit NotificationAudio(QObject* parent = nullptr);
    ~NotificationAudio() override;

    // 3-byte little-endian samples widened to native 32-bit with the sign kept;
    // empty when the length is not a multiple of 3.
    static QByteArray pcm24le_to_int32le(const QByteArray& in);
    // Writes every sample of a one-channel clip twice; false, and nothing
    // changed, for a length or sample format that cannot be widened.
    static bool upmixMonoToStereoInPlace(QAudioFormat& format, QByteArray& data);

public slots:
    void setDevice(const QAudioDevice& device, unsigned msBuffer = 0);
    void play(const QString& filePath);
    void stop();
    void status(QString message);
    void error(QString message);

private:
    using Clip = std::pair<QAudioFormat, QByteArray>;
    using Cache = QHash<QString, Clip>;

    void playEntry(Cache::const_iterator entry);

    NotificationSoundOutput* m_output;
    Cache m_cache;
    QAudioDevice m_device;
    unsigned m_msBuffer = 0;
};
