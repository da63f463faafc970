// The real audio path through Qt Multimedia: a private PulseAudio server with a
// null sink plays the modulator's output back into the detector.

#include "base/DriftingDateTime.h"
#include "modem/DecodeData.h"
#include "modem/Detector.h"
#include "modem/Modulator.h"
#include "modem/SoundInput.h"
#include "modem/SoundOutput.h"
#include "modem/VeloxDecoder.h"
#include "modem/VeloxEncode.h"
#include "modem/VeloxSubmode.h"

#include <QAudioDevice>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <optional>

namespace {

// A PulseAudio server of the test's own, in a fresh runtime directory, with a
// null sink and its monitor remapped as an input that Qt lists.
class PrivatePulseServer
{
public:
    static constexpr const char* sinkName = "skyloom_out";
    static constexpr const char* sourceName = "skyloom_in";

    PrivatePulseServer()
    {
        if (!runtime.isValid()) {
            failure = "no temporary runtime directory";
            return;
        }
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qunsetenv("PULSE_SERVER");

        QProcess server;
        server.start("pulseaudio",
                     {"-D", "--exit-idle-time=-1", "-n",
                      QString("--load=module-null-sink sink_name=%1").arg(sinkName),
                      "--load=module-native-protocol-unix",
                      QString("--load=module-remap-source master=%1.monitor source_name=%2 "
                              "source_properties=device.description=SkyloomIn")
                          .arg(sinkName, sourceName)});
        if (!server.waitForStarted(5000)) {
            failure = "pulseaudio cannot be run: " + server.errorString().toStdString();
            return;
        }
        if (!server.waitForFinished(15000) || server.exitCode() != 0) {
            failure = "pulseaudio did not start: " + server.readAllStandardError().toStdString();
            return;
        }
        QFile pidFile(runtime.filePath("pulse/pid"));
        if (!pidFile.open(QIODevice::ReadOnly)) {
            failure = "pulseaudio wrote no pid file";
            return;
        }
        pid = pidFile.readAll().trimmed().toLongLong();
    }

    ~PrivatePulseServer()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    }

    bool running() const { return failure.empty(); }

    std::string failure;
    qint64 pid = 0;

private:
    QTemporaryDir runtime;
};

std::optional<QAudioDevice> deviceNamed(const QList<QAudioDevice>& devices, const char* id)
{
    for (const QAudioDevice& device : devices)
        if (device.id() == id)
            return device;
    return std::nullopt;
}

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(PulseAudioPath, TransmissionIsDecodedFromTheCapturedAudio)
{
    PrivatePulseServer server;
    if (!server.running())
        GTEST_SKIP() << "no private PulseAudio server: " << server.failure;

    const auto output = deviceNamed(QMediaDevices::audioOutputs(), PrivatePulseServer::sinkName);
    const auto input = deviceNamed(QMediaDevices::audioInputs(), PrivatePulseServer::sourceName);
    ASSERT_TRUE(output && input) << "the private server's devices are not listed by Qt Multimedia";

    constexpr Varicode::SubmodeType submode = Varicode::Ultra;
    constexpr double frequency = 1000;
    VELOX::encode(0, {{{0, 6, 2, 3, 5, 4, 1}, {1, 5, 0, 2, 3, 6, 4}, {2, 5, 0, 6, 4, 1, 3}}},
                  "CQCQCQK1ABC-", itone);

    Detector detector(RX_SAMPLE_RATE, RX_BUFFER_SECONDS);
    SoundInput soundInput;
    QStringList errors;
    QObject::connect(&soundInput, &SoundInput::error, [&](const QString& e) { errors << e; });
    QSignalSpy blocks(&detector, &Detector::framesWritten);
    soundInput.start(*input, 4096, &detector, AudioDevice::Mono);
    // Capture starts delivering a second or more after the start; the running
    // program re-synchronises the buffer with the clock at such moments.
    ASSERT_TRUE(blocks.wait(10000)) << "no audio from the capture stream";
    detector.resetBufferPosition();

    SoundOutput soundOutput;
    QObject::connect(&soundOutput, &SoundOutput::error, [&](const QString& e) { errors << e; });
    soundOutput.setFormat(*output, 1, 200);

    // Start just ahead of the next period boundary, as the transmit timing does.
    const qint64 periodMs = VELOX::Submode::period(submode) * 1000;
    const qint64 untilBoundary = periodMs - driftedCurrentMSecsSinceEpoch() % periodMs;
    runEventLoopFor(int(std::max<qint64>(0, untilBoundary - 300)));
    const qint64 boundary = driftedCurrentMSecsSinceEpoch() + 300;
    Modulator modulator;
    modulator.start(frequency, submode, 0.5, &soundOutput, AudioDevice::Mono);
    runEventLoopFor(int(VELOX::Submode::txDuration(submode) * 1000) + 1200);
    modulator.stop();
    soundInput.stop();
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();

    // The transmission lies at the start delay after the boundary, give or take
    // the latency of the audio path, and lasts its data duration.
    const int boundaryIndex = int(boundary % 60000 * RX_SAMPLE_RATE / 1000);
    const auto loud = [](int at) {
        double sum = 0;
        for (int i = at; i < at + 120; ++i) {
            const double sample = dec_data.samples[(i + RX_SAMPLE_COUNT) % RX_SAMPLE_COUNT];
            sum += sample * sample;
        }
        return std::sqrt(sum / 120) > 10000;
    };
    // Brief dropouts of a busy machine may interrupt the tones; the first and the
    // last loud stretch mark the transmission.
    int onset = -1, end = -1;
    for (int at = boundaryIndex - 12000; at < boundaryIndex + 48000; at += 120) {
        if (loud(at)) {
            if (onset < 0)
                onset = at;
            end = at + 120;
        }
    }
    ASSERT_GE(onset, 0) << "the transmission did not come back at full level";
    const int expected = boundaryIndex + VELOX::Submode::startDelayMS(submode) * 12;
    EXPECT_GE(onset, expected - 1200);
    EXPECT_LE(onset, expected + 12000); // at most a second of latency
    EXPECT_NEAR(end - onset, VELOX::Submode::samplesForSymbols(submode), 1200);

    // And the decoder finds the frame in the period's window.
    DecodeParameters& p = dec_data.params;
    p = DecodeParameters{};
    p.audio_offset_hz = int(frequency);
    p.start[Varicode::submodeIndex(submode)] = boundaryIndex;
    p.count[Varicode::submodeIndex(submode)] = VELOX::Submode::samplesPerPeriod(submode);
    p.submodes = Varicode::submodeBit(submode);
    VELOX::Decoder decoder;
    QSignalSpy events(&decoder, &VELOX::Decoder::decodeEvent);
    decoder.start(QThread::NormalPriority);
    decoder.decode();
    std::optional<VELOX::Event::Decoded> found;
    for (bool done = false; !done && (!events.isEmpty() || events.wait(30000));) {
        const auto event = events.takeFirst().at(0).value<VELOX::Event::Variant>();
        if (const auto* d = std::get_if<VELOX::Event::Decoded>(&event))
            found = *d;
        done = std::holds_alternative<VELOX::Event::DecodeFinished>(event);
    }
    decoder.quit();
    ASSERT_TRUE(found) << "the frame was not decoded";
    EXPECT_EQ(found->data, "CQCQCQK1ABC-");
    EXPECT_NEAR(found->freq, frequency, 1.0);
}

} // namespace
