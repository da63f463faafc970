// The audio controller on its own: which streams it opens on which devices,
// the capture following monitoring, the devices' errors, its threads, and the
// real sound path through a private PulseAudio server.

#include "FakeAudio.h"
#include "base/DriftingDateTime.h"
#include "modem/AudioController.h"
#include "modem/DecodeData.h"
#include "modem/Modulator.h"
#include "modem/SoundOutput.h"
#include "modem/VeloxSubmode.h"
#include "tests/support/PrivatePulseServer.h"
#include "tests/support/WaitUntil.h"

#include <QMediaDevices>
#include <QMutexLocker>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <mutex>
#include <vector>

namespace {

// deviceNoticesWithdrawn carries all three of these texts in this order, whatever was asked for.
QString const inputNotice = "No audio input device chosen: choose one in the settings";
QString const outputNotice = "No audio output device chosen: choose one in the settings";
QString const bothNotice = "No audio input or output device chosen: choose one in the settings";

// Everything queued to the running audio thread before this call has run when
// it returns (told through the standard library, so that a thread checker sees
// the order too).
void drainAudioThread(AudioController& audio)
{
    // The lambda is queued to the modulator's thread behind any earlier calls. Waiting on the
    // promise blocks this thread until it has run, so whatever was queued before it has also run.
    std::promise<void> done;
    QMetaObject::invokeMethod(audio.modulator(), [&done] { done.set_value(); });
    done.get_future().wait();
}

QThread* thread(AudioController& audio, char const* name)
{
    return audio.findChild<QThread*>(name);
}

TEST(AudioController, OpensTheStreamsWithDevicesAndNamesTheOthersInANotice)
{
    // streams holds the requested input, output and notification flags in that order, as the
    // notices in the table show. When devicesChosen is false, the fake backend reports null
    // devices.
    struct Case
    {
        bool devicesChosen;
        AudioController::Streams streams;
        bool input, output, notification; // opened
        QString notice;
        bool withdrawn;
    };
    // Without devices, the notice names whichever of input and output was asked for, and a
    // notification stream alone leaves any earlier notice standing. With devices, every case
    // withdraws the notices even if nothing is opened.
    for (auto const& c : {
             Case{true, {true, true, true}, true, true, true, {}, true},
             Case{false, {true, true, true}, false, false, false, bothNotice, true},
             Case{false, {true, false, false}, false, false, false, inputNotice, true},
             Case{false, {false, true, true}, false, false, false, outputNotice, true},
             // Nothing asked of a missing device: the earlier notice stands.
             Case{false, {false, false, true}, false, false, false, {}, false},
             // The devices are there: any notice has gone out of date.
             Case{true, {false, false, true}, false, false, true, {}, true},
             Case{true, {false, false, false}, false, false, false, {}, true},
         }) {
        FakeAudioBackend backend;
        backend.nullDevices = !c.devicesChosen;
        AudioController audio{backend};
        // Both tuning values come back in the signals: 2048 as the input stream's second argument,
        // and 250 as the output's third and the notification's second.
        audio.setTuning({250, 2048});
        QSignalSpy inputs{&audio, &AudioController::startAudioInputStream};
        QSignalSpy outputs{&audio, &AudioController::initializeAudioOutputStream};
        QSignalSpy alerts{&audio, &AudioController::initializeNotificationAudioOutputStream};
        QSignalSpy notices{&audio, &AudioController::deviceNotice};
        QSignalSpy withdrawn{&audio, &AudioController::deviceNoticesWithdrawn};

        audio.openStreams({{}, AudioDevice::Right, {}, AudioDevice::Both, {}}, c.streams);

        SCOPED_TRACE(c.notice.toStdString() + (c.devicesChosen ? " chosen" : " none"));
        ASSERT_EQ(inputs.size(), c.input ? 1 : 0);
        ASSERT_EQ(outputs.size(), c.output ? 1 : 0);
        ASSERT_EQ(alerts.size(), c.notification ? 1 : 0);
        if (c.input) {
            EXPECT_EQ(inputs[0][1].toInt(), 2048);
            EXPECT_EQ(inputs[0][3].value<AudioDevice::Channel>(), AudioDevice::Right);
        }
        if (c.output) {
            EXPECT_EQ(outputs[0][1].toUInt(), 2u); // channels
            EXPECT_EQ(outputs[0][2].toUInt(), 250u);
        }
        if (c.notification) {
            EXPECT_EQ(alerts[0][1].toUInt(), 250u);
        }
        ASSERT_EQ(notices.size(), c.notice.isEmpty() ? 0 : 1);
        if (!c.notice.isEmpty()) {
            EXPECT_EQ(notices[0][0].toString(), c.notice);
        }
        ASSERT_EQ(withdrawn.size(), c.withdrawn ? 1 : 0);
        if (c.withdrawn) {
            EXPECT_EQ(withdrawn[0][0].toStringList(),
                      (QStringList{inputNotice, outputNotice, bothNotice}));
        }
    }
}

TEST(AudioController, CaptureFollowsMonitoringAndTheModelHearsOnlyChanges)
{
    FakeAudioBackend backend;
    AudioController audio{backend};
    QSignalSpy changes{&audio, &AudioController::monitoringChanged};
    audio.start();
    // Once start() has run, the streams open on the audio thread, so the drain is needed before
    // the streams can be counted.
    audio.openStreams({});
    drainAudioThread(audio);
    ASSERT_EQ(backend.streams.size(), 1u); // the capture; the output opens per transmission
    FakeAudioStream const& capture = *backend.streams[0];

    struct Step
    {
        bool on;
        int suspends, resumes;
    };
    // Off suspends every time, so a capture started while monitoring is off
    // stops too; on resumes only what was off.
    for (auto const& step : {Step{false, 1, 0}, Step{true, 1, 1}, Step{true, 1, 1},
                             Step{false, 2, 1}, Step{false, 3, 1}, Step{true, 3, 2}}) {
        audio.setMonitoring(step.on);
        drainAudioThread(audio);
        EXPECT_EQ(audio.monitoring(), step.on);
        EXPECT_EQ(capture.suspends, step.suspends);
        EXPECT_EQ(capture.resumes, step.resumes);
    }
    // monitoringChanged fires only on a real change, starting from off. Of the six steps, only on,
    // off and the final on change the value.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0][0].toBool(), true);
    EXPECT_EQ(changes[1][0].toBool(), false);
    EXPECT_EQ(changes[2][0].toBool(), true);

    // Stopping the input stops the capture exactly once.
    audio.stopInput();
    drainAudioThread(audio);
    EXPECT_EQ(capture.stops, 1);
}

TEST(AudioController, DeviceErrorsReachItsOwnThread)
{
    FakeAudioBackend backend;
    // With the format reported as unsupported, opening both the input and the output fails with
    // the error texts checked below.
    backend.supported = false;
    AudioController audio{backend};
    QSignalSpy inputErrors{&audio, &AudioController::inputError};
    QSignalSpy outputErrors{&audio, &AudioController::outputError};
    // The errors are expected on the thread that built the controller, which is this test's
    // thread, and not on the audio thread where the streams fail.
    QThread const* const errorThread = QThread::currentThread();
    std::vector<QThread const*> seenOn;
    QObject::connect(&audio, &AudioController::inputError,
                     [&] { seenOn.push_back(QThread::currentThread()); });
    QObject::connect(&audio, &AudioController::outputError,
                     [&] { seenOn.push_back(QThread::currentThread()); });
    audio.start();
    audio.openStreams({});
    waitUntil([&] { return !inputErrors.isEmpty() && !outputErrors.isEmpty(); });
    EXPECT_EQ(inputErrors[0][0].toString(),
              "Requested input audio format is not supported on device.");
    EXPECT_EQ(outputErrors[0][0].toString(),
              "Requested output audio format is not supported on device.");
    EXPECT_EQ(seenOn, (std::vector<QThread const*>{errorThread, errorThread}));
}

TEST(AudioController, OwnsItsThreadsAndTheObjectsOnThem)
{
    FakeAudioBackend backend;
    QPointer<Modulator> modulator;
    QPointer<SoundOutput> output;
    {
        // Built and never started: it still deletes what it made.
        AudioController audio{backend};
        modulator = audio.modulator();
        output = audio.soundOutput();
        EXPECT_FALSE(thread(audio, "audioThread")->isRunning());
    }
    EXPECT_TRUE(modulator.isNull());
    EXPECT_TRUE(output.isNull());

    AudioController audio{backend};
    audio.setTuning(
        {0, 1200, QThread::LowestPriority, QThread::IdlePriority, QThread::NormalPriority});
    modulator = audio.modulator();
    audio.start();
    auto* const audioThread = thread(audio, "audioThread");
    auto* const alertThread = thread(audio, "notificationAudioThread");
    ASSERT_TRUE(audioThread && alertThread);
    EXPECT_EQ(audioThread->priority(), QThread::LowestPriority);
    EXPECT_EQ(alertThread->priority(), QThread::IdlePriority);
    EXPECT_EQ(audio.modulator()->thread(), audioThread);
    EXPECT_EQ(audio.soundOutput()->thread(), audioThread);

    std::mutex mutex;
    std::vector<QString> finished;
    // A DirectConnection runs the lambda on the finishing thread itself, so the mutex guards the
    // shared vector against both threads.
    for (auto* const t : {audioThread, alertThread})
        QObject::connect(
            t, &QThread::finished, t,
            [&, t] {
                std::lock_guard const lock{mutex};
                finished.push_back(t->objectName());
            },
            Qt::DirectConnection);
    // stop() returns only after both threads have finished, the audio thread first, since the
    // order is checked right after it returns. It also deletes the modulator.
    audio.stop();
    {
        std::lock_guard const lock{mutex};
        EXPECT_EQ(finished, (std::vector<QString>{"audioThread", "notificationAudioThread"}));
    }
    EXPECT_TRUE(modulator.isNull());
    audio.stop(); // once stopped, again is nothing
}

// The real path through the controller's threads: a tune carrier played to the
// null sink comes back through its monitor into the detector, and the blocks
// reach the controller's thread.
TEST(AudioController, ATuneCarrierComesBackThroughTheCapture)
{
    PrivatePulseServer server;
    // The test is skipped, not failed, when the server cannot be started, and the server's reason
    // is reported.
    if (!server.running())
        GTEST_SKIP() << "no private PulseAudio server: " << server.failure;
    auto const output = deviceNamed(QMediaDevices::audioOutputs(), PrivatePulseServer::sinkName);
    auto const input = deviceNamed(QMediaDevices::audioInputs(), PrivatePulseServer::sourceName);
    // Both devices must be listed before the controller can be given them.
    ASSERT_TRUE(output && input) << "the private server's devices are not listed by Qt Multimedia";

    AudioController audio{AudioBackend::instance()};
    QStringList errors;
    QObject::connect(&audio, &AudioController::inputError, [&](QString const& e) { errors << e; });
    QObject::connect(&audio, &AudioController::outputError, [&](QString const& e) { errors << e; });
    QSignalSpy notices{&audio, &AudioController::deviceNotice};
    audio.start();
    audio.openStreams({*input, AudioDevice::Mono, *output, AudioDevice::Mono, {}});
    audio.setMonitoring(true);
    audio.setTuneTone(true);
    // The modulator is started on its own thread, writing to the sound output. With the tune tone
    // set, what it plays is the carrier.
    QMetaObject::invokeMethod(
        audio.modulator(), [modulator = audio.modulator(), stream = audio.soundOutput()] {
            modulator->start(1000, Varicode::Normal, 0, driftedCurrentMSecsSinceEpoch(), stream,
                             AudioDevice::Mono);
        });

    // A full-scale carrier comes through the detector's filter at an RMS of
    // about 23,000; the idle sink's monitor gives silence until it arrives.
    bool loud = false;
    // The handler must run on the controller's own thread. It holds the block mutex while it reads
    // the shared sample ring, so the capture cannot write during the read.
    QObject::connect(&audio, &AudioController::framesWritten, [&](qint64 writeIndex) {
        EXPECT_EQ(QThread::currentThread(), audio.thread());
        QMutexLocker lock{&audio.blockMutex()};
        double sum = 0;
        // The window is a tenth of a second of samples ending at writeIndex.
        constexpr int window = RX_SAMPLE_RATE / 10;
        for (qint64 i = writeIndex - window; i < writeIndex; ++i) {
            // Adding RX_SAMPLE_COUNT before the modulo keeps the index in range when writeIndex is
            // smaller than the window. For example, writeIndex 10 reads from slot RX_SAMPLE_COUNT
            // - window + 10 and wraps back to slot 0.
            double const sample = dec_data.samples[(i + RX_SAMPLE_COUNT) % RX_SAMPLE_COUNT];
            sum += sample * sample;
        }
        // The threshold of 10000 lies between silence and the carrier's roughly 23,000. Once loud
        // is set, it stays set.
        loud = loud || std::sqrt(sum / window) > 10000;
    });
    // Waiting ends on the carrier or on the first error, so a failing device does not wait for the
    // full timeout.
    waitUntil([&] { return loud || !errors.isEmpty(); });
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(notices.isEmpty());
    audio.setTuneTone(false);
    audio.stopInput();
    // The final drain makes sure the stop has run on the audio thread before the controller is
    // destroyed.
    drainAudioThread(audio);
}

} // namespace
