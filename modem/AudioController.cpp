/*
 * Builds the audio objects on the constructing thread, moves them onto the audio and alert-sound
 * threads, and wires them to the controller's signals, so that every later request reaches them as
 * a queued call on their own thread. start runs the threads; stop quits and waits for them, and
 * each moved object is deleted by the deleteLater tied to its thread's finished signal. The
 * destructor deletes the objects itself only when their thread never finished. openStreams checks
 * the chosen devices with the backend and keeps the device notices current.
 */
#include "modem/AudioController.h"

#include "modem/AudioStream.h"
#include "modem/Detector.h"
#include "modem/Modulator.h"
#include "modem/NotificationAudio.h"
#include "modem/SoundInput.h"
#include "modem/SoundOutput.h"

#include <QMetaType>

AudioController::AudioController(AudioBackend& backend, QObject* parent)
    : QObject{parent}, m_backend{backend}, m_detector{new Detector{12000, 60}},
      m_soundInput{new SoundInput}, m_modulator{new Modulator}, m_soundOutput{new SoundOutput},
      m_notificationAudio{new NotificationAudio}
{
    // The value types of the queued links.
    qRegisterMetaType<QAudioDevice>();
    qRegisterMetaType<AudioDevice*>();
    qRegisterMetaType<AudioDevice::Channel>();
    qRegisterMetaType<SoundOutput*>();

    m_audioThread.setObjectName("audioThread");
    m_notificationThread.setObjectName("notificationAudioThread");
    // Objects are moved before connectObjects, so each signal aimed at them is delivered in the
    // worker thread's event loop.
    m_soundOutput->moveToThread(&m_audioThread);
    m_modulator->moveToThread(&m_audioThread);
    m_soundInput->moveToThread(&m_audioThread);
    m_detector->moveToThread(&m_audioThread);
    m_notificationAudio->moveToThread(&m_notificationThread);
    connectObjects();
}

AudioController::~AudioController()
{
    stop();
    // Threads that never ran delete nothing as they finish.
    if (!m_audioThread.isFinished()) {
        delete m_detector;
        delete m_soundInput;
        delete m_modulator;
        delete m_soundOutput;
    }
    if (!m_notificationThread.isFinished())
        delete m_notificationAudio;
}

void AudioController::connectObjects()
{
    connect(this, &AudioController::initializeAudioOutputStream, m_soundOutput,
            &SoundOutput::setFormat);
    connect(this, &AudioController::outAttenuationChanged, m_soundOutput,
            &SoundOutput::setAttenuation);
    connect(m_soundOutput, &SoundOutput::error, this, &AudioController::outputError);
    // Deletion happens on the object's own thread as that thread ends; stop waits for it.
    connect(&m_audioThread, &QThread::finished, m_soundOutput, &QObject::deleteLater);

    connect(this, &AudioController::initializeNotificationAudioOutputStream, m_notificationAudio,
            &NotificationAudio::setDevice);
    connect(this, &AudioController::playNotification, m_notificationAudio,
            &NotificationAudio::play);
    connect(&m_notificationThread, &QThread::finished, m_notificationAudio, &QObject::deleteLater);

    connect(this, &AudioController::transmitFrequency, m_modulator, &Modulator::setAudioFrequency);
    connect(this, &AudioController::endTransmitMessage, m_modulator, &Modulator::stop);
    connect(this, &AudioController::tune, m_modulator, &Modulator::tune);
    connect(&m_audioThread, &QThread::finished, m_modulator, &QObject::deleteLater);

    connect(this, &AudioController::startAudioInputStream, m_soundInput, &SoundInput::start);
    connect(this, &AudioController::suspendAudioInputStream, m_soundInput, &SoundInput::suspend);
    connect(this, &AudioController::resumeAudioInputStream, m_soundInput, &SoundInput::resume);
    connect(this, &AudioController::stopAudioInputStream, m_soundInput, &SoundInput::stop);
    connect(m_soundInput, &SoundInput::error, this, &AudioController::inputError);
    connect(&m_audioThread, &QThread::finished, m_soundInput, &QObject::deleteLater);

    connect(this, &AudioController::FFTSize, m_detector, &Detector::setBlockSize);
    connect(m_detector, &Detector::framesWritten, this, &AudioController::framesWritten);
    connect(&m_audioThread, &QThread::finished, m_detector, &QObject::deleteLater);
}

void AudioController::start()
{
    m_running = true;
    // Priorities are read from the tuning at this moment; a later setTuning does not change
    // running threads.
    m_audioThread.start(m_tuning.audioThreadPriority);
    m_notificationThread.start(m_tuning.notificationThreadPriority);
    m_decoder.start(m_tuning.decoderThreadPriority);
}

void AudioController::stop()
{
    // The flag makes a second stop, such as the one in the destructor, do nothing.
    if (!m_running)
        return;
    m_running = false;
    m_audioThread.quit();
    // Each wait returns only after the thread has finished, so its objects are deleted before the
    // next thread is asked to quit.
    m_audioThread.wait();
    m_notificationThread.quit();
    m_notificationThread.wait();
    m_decoder.quit();
}

void AudioController::openStreams(Devices const& devices, Streams streams)
{
    // Both devices are checked even when a stream is not asked for, because withdrawing the
    // notices depends on both.
    bool const noInput = m_backend.isNull(devices.input);
    bool const noOutput = m_backend.isNull(devices.output);
    QStringList missing;
    if (streams.input) {
        if (noInput)
            missing << tr("input");
        else
            emit startAudioInputStream(devices.input, m_tuning.inputBufferFrames, m_detector,
                                       devices.inputChannel);
    }
    if (streams.output) {
        if (noOutput)
            missing << tr("output");
        else
            emit initializeAudioOutputStream(devices.output,
                                             devices.outputChannel == AudioDevice::Mono ? 1 : 2,
                                             m_tuning.outputBufferMs);
    }
    // A missing alert-sound device is skipped without a notice.
    if (streams.notification && !m_backend.isNull(devices.notification))
        emit initializeNotificationAudioOutputStream(devices.notification, m_tuning.outputBufferMs);

    // Without a device the stream is not opened at all: a notice says so
    // instead of an error for every stream at every start. It stands until
    // both devices are chosen, and one replaces another.
    auto const notice = [](QStringList const& names) {
        return tr("No audio %1 device chosen: choose one in the settings")
            .arg(names.join(tr(" or ")));
    };
    // Examples: both devices chosen withdraws all three notices and adds none; both missing with
    // both streams asked withdraws them, then posts "input or output". With only the input missing
    // and input not asked for, nothing changes and older notices stand.
    if ((!noInput && !noOutput) || !missing.isEmpty())
        emit deviceNoticesWithdrawn(
            {notice({tr("input")}), notice({tr("output")}), notice({tr("input"), tr("output")})});
    if (!missing.isEmpty())
        emit deviceNotice(notice(missing));
}

void AudioController::setMonitoring(bool on)
{
    // Off sends suspend even when capture is already off; on sends resume only from off.
    if (!on)
        emit suspendAudioInputStream();
    else if (!m_monitoring)
        emit resumeAudioInputStream();
    if (on == m_monitoring)
        return;
    // The stored state changes after the requests to the input stream are sent.
    m_monitoring = on;
    emit monitoringChanged(on);
}

void AudioController::setBlockSize(unsigned samples)
{
    emit FFTSize(samples);
}

void AudioController::setPeriod(unsigned seconds)
{
    // With the detector as context, the lambda runs in the detector's thread; it captures the
    // pointer and the seconds by value.
    QMetaObject::invokeMethod(
        m_detector, [detector = m_detector, seconds] { detector->setPeriod(seconds); },
        Qt::QueuedConnection);
}

void AudioController::resetBufferPosition()
{
    m_detector->resetBufferPosition();
}

QMutex& AudioController::blockMutex()
{
    // The reference lives as long as the detector, which is deleted when the audio thread
    // finishes.
    return m_detector->mutex();
}

void AudioController::setTransmitFrequency(double hz)
{
    emit transmitFrequency(hz);
}

void AudioController::stopTransmitting(bool quick)
{
    emit endTransmitMessage(quick);
}

void AudioController::setTuneTone(bool on)
{
    emit tune(on);
}

void AudioController::setAttenuation(double dB)
{
    emit outAttenuationChanged(dB);
}

void AudioController::playAlert(QString const& path)
{
    emit playNotification(path);
}

void AudioController::stopInput()
{
    emit stopAudioInputStream();
}
