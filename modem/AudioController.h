#pragma once

#include "modem/AudioDevice.h"
#include "modem/VeloxDecoder.h"

#include <QAudioDevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

class AudioBackend;
class Detector;
class Modulator;
class NotificationAudio;
class QMutex;
class SoundInput;
class SoundOutput;

// The station's sound: capture from the input device into the detector, the
// modulator's playback to the output device, the alert sounds, the decoder
// thread, and the two threads the audio objects run on. It owns all of them;
// the objects on its threads are reached only through the queued signals
// below, which only the controller raises, and are deleted as their thread
// finishes.
//
// It knows no settings store: the caller hands it the chosen devices and the
// stored tuning. Monitoring is its own: setMonitoring suspends and resumes the
// capture, and monitoringChanged tells the station model.
//
// Every method runs on the thread that built the controller.
class AudioController : public QObject
{
    Q_OBJECT

public:
    // The devices the settings choose; a null device is "none chosen".
    struct Devices
    {
        QAudioDevice input;
        AudioDevice::Channel inputChannel = AudioDevice::Mono;
        QAudioDevice output;
        AudioDevice::Channel outputChannel = AudioDevice::Mono;
        QAudioDevice notification;
    };

    // The streams openStreams opens anew.
    struct Streams
    {
        bool input;
        bool output;
        bool notification;
    };

    // Buffer sizes and thread priorities; the priorities take effect at start().
    struct Tuning
    {
        int outputBufferMs = 0;
        int inputBufferFrames = 1200;
        QThread::Priority audioThreadPriority = QThread::HighPriority;
        QThread::Priority notificationThreadPriority = QThread::LowPriority;
        QThread::Priority decoderThreadPriority = QThread::HighPriority;
    };

    // `backend` tells which devices are null; the streams themselves come from
    // AudioBackend::instance().
    explicit AudioController(AudioBackend& backend, QObject* parent = nullptr);
    ~AudioController() override;

    void setTuning(Tuning const& tuning) { m_tuning = tuning; }
    // Starts the audio thread, the alert-sound thread and the decoder thread,
    // in that order, with the tuning's priorities. Whatever the objects were
    // sent before waits in their thread's queue until then.
    void start();
    // Stops the threads in the order start() started them, each finished
    // before the next is asked; the objects on them are gone afterwards.
    // Does nothing when they do not run. The controller runs only once.
    void stop();

    // Opens the chosen streams: capture into the detector, the output format
    // of the transmit audio and the alert-sound device. A stream without a
    // device is not opened; deviceNotice names what is missing instead.
    void openStreams(Devices const& devices, Streams streams = {true, true, true});

    // Capture runs while monitoring: off suspends it (every time, whatever it
    // was), on resumes it when it was off. monitoringChanged follows a real
    // change.
    void setMonitoring(bool on);
    bool monitoring() const { return m_monitoring; }

    // The detector's samples per block and the period its positions follow.
    void setBlockSize(unsigned samples);
    void setPeriod(unsigned seconds);
    // Puts the detector's write position back where the clock says; safe from
    // this thread, under the detector's lock.
    void resetBufferPosition();
    // Guards the shared decode block (dec_data) that the detector fills.
    QMutex& blockMutex();

    // The transmit side: tone 0's audio frequency, ending the transmission
    // (quick: only the queued audio is dropped), the tune carrier and the
    // output attenuation in dB.
    void setTransmitFrequency(double hz);
    void stopTransmitting(bool quick = false);
    void setTuneTone(bool on);
    void setAttenuation(double dB);
    // The sequencer starts the modulator itself, on this output.
    Modulator* modulator() const { return m_modulator; }
    SoundOutput* soundOutput() const { return m_soundOutput; }

    // Plays the alert sound file at `path`.
    void playAlert(QString const& path);
    // Ends the capture for good (the program closes).
    void stopInput();

    VELOX::Decoder& decoder() { return m_decoder; }

signals:
    // A block of captured audio is in the decode block, up to `writeIndex`.
    void framesWritten(qint64 writeIndex);
    void monitoringChanged(bool on);
    // The device could not be used; the text says why.
    void inputError(QString message);
    void outputError(QString message);
    // `text` names the streams left unopened for want of a device.
    void deviceNotice(QString text);
    // These notices no longer hold: the devices are chosen, or a newer notice
    // replaces them.
    void deviceNoticesWithdrawn(QStringList texts);

    // The queued links to the objects on the threads.
    void startAudioInputStream(QAudioDevice device, int framesPerBuffer, AudioDevice* sink,
                               AudioDevice::Channel channel) const;
    void initializeAudioOutputStream(QAudioDevice device, uint channels, uint msBuffered) const;
    void initializeNotificationAudioOutputStream(QAudioDevice device, uint msBuffer) const;
    void suspendAudioInputStream() const;
    void resumeAudioInputStream() const;
    void stopAudioInputStream() const;
    void FFTSize(uint blockSize) const;
    void transmitFrequency(double frequency) const;
    void endTransmitMessage(bool quick = false) const;
    void tune(bool on = true) const;
    void outAttenuationChanged(double dB) const;
    void playNotification(QString path) const;

private:
    void connectObjects();

    AudioBackend& m_backend;
    Tuning m_tuning;
    bool m_monitoring = false;
    bool m_running = false;
    QThread m_audioThread{this};
    QThread m_notificationThread{this};
    Detector* m_detector;
    SoundInput* m_soundInput;
    Modulator* m_modulator;
    SoundOutput* m_soundOutput;
    NotificationAudio* m_notificationAudio;
    VELOX::Decoder m_decoder{this};
};
