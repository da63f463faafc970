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
#include "tests/support/PrivatePulseServer.h"
#include "tests/support/WaitUntil.h"

#include <QAudioDevice>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <optional>

namespace {

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The first and the last loud 10 ms window of the captured audio, positions in
// decoder samples after `origin` in the minute buffer. A full-scale tone comes
// through the detector's filter at an RMS of about 23,000, so a window is loud
// once the tone covers a fifth of it: either edge is found within one window,
// spread by half the filter's length.
class LoudStretch
{
public:
    static constexpr int window = 120;
    static constexpr int filterSpread = 6;

    LoudStretch(int origin, int from) : m_origin(origin), m_scanned(from) {}

    // Scans on up to the write index; true once the stretch has ended before it.
    // Holds for the caller: the detector's lock.
    bool scan()
    {
        const int written = relative(dec_data.params.write_index);
        for (; m_scanned + window <= written; m_scanned += window) {
            if (loud(m_origin + m_scanned)) {
                if (!found())
                    onset = m_scanned;
                end = m_scanned + window;
            }
        }
        return ended();
    }
    bool found() const { return onset != kNone; }
    bool ended() const { return found() && end < m_scanned; }
    // Position of a buffer index after the origin, within half a minute each way.
    int relative(int index) const
    {
        const int d = ((index - m_origin) % RX_SAMPLE_COUNT + RX_SAMPLE_COUNT) % RX_SAMPLE_COUNT;
        return d < RX_SAMPLE_COUNT / 2 ? d : d - RX_SAMPLE_COUNT;
    }

    static constexpr int kNone = INT_MIN;
    int onset = kNone, end = kNone;

private:
    static bool loud(int at)
    {
        double sum = 0;
        for (int i = at; i < at + window; ++i) {
            const double sample =
                dec_data.samples[(i % RX_SAMPLE_COUNT + RX_SAMPLE_COUNT) % RX_SAMPLE_COUNT];
            sum += sample * sample;
        }
        return std::sqrt(sum / window) > 10000;
    }

    int m_origin;
    int m_scanned;
};

// Real time is involved on both sides, and a busy machine may stall the test's
// thread at any moment. Such stalls only ever delay the tones: the modulator
// counts its silence from the clock reading at its start, so a tone never plays
// before its time, and the detector places a captured sample at the clock reading
// of its last re-synchronisation plus the samples delivered since, never before
// the moment the sample was captured. How late the tones come depends on the
// machine, so the test bounds the onset from below only, keeps the whole
// transmission in the output buffer from the start (a stalled feeding thread
// cannot tear gaps into it), waits for the captured audio rather than for a
// time, and decodes the frame where it came back.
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
    const qint64 periodMs = VELOX::Submode::period(submode) * 1000;
    const int startDelayMs = VELOX::Submode::startDelayMS(submode);

    Detector detector(RX_SAMPLE_RATE, RX_BUFFER_SECONDS);
    SoundInput soundInput;
    QStringList errors;
    QObject::connect(&soundInput, &SoundInput::error, [&](const QString& e) { errors << e; });
    QSignalSpy blocks(&detector, &Detector::framesWritten);
    soundInput.start(*input, 4096, &detector, AudioDevice::Mono);
    // Capture starts delivering a second or more after the start; the running
    // program re-synchronises the buffer with the clock at such moments.
    waitUntil([&] { return !blocks.isEmpty() || !errors.isEmpty(); });
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    detector.resetBufferPosition();

    // A transmit delay of a whole period makes the modulator wait for the next
    // period boundary wherever in the period it starts: silence up to the
    // boundary and the start delay, then the frame, all in the output buffer.
    const int outputMs =
        int(periodMs) + startDelayMs + int(std::ceil(VELOX::Submode::txDuration(submode) * 1000));
    SoundOutput soundOutput;
    QObject::connect(&soundOutput, &SoundOutput::error, [&](const QString& e) { errors << e; });
    soundOutput.setFormat(*output, 1, unsigned(outputMs));
    Modulator modulator;
    qint64 boundary = 0;
    while (boundary == 0) {
        const qint64 before = driftedCurrentMSecsSinceEpoch();
        const qint64 next = (before / periodMs + 1) * periodMs;
        // The minute buffer starts again at the minute: leave the tones two
        // periods' room for their latency before it.
        if (next % 60000 + 2 * periodMs >= 60000) {
            runEventLoopFor(int(next - before) + 1);
            continue;
        }
        // A transmit delay of a whole period, push-to-talk keyed that long
        // before: wherever the clock stands, a start in the next period's lead-in.
        modulator.start(frequency, submode, double(periodMs) / 1000, before - periodMs,
                        &soundOutput, AudioDevice::Mono);
        // The modulator read the clock in between: still before `next`, it aims at `next`.
        if (driftedCurrentMSecsSinceEpoch() < next)
            boundary = next;
        else
            modulator.stop(true);
    }
    const qint64 minuteEnd = (boundary / 60000 + 1) * 60000;

    const int boundaryIndex = int(boundary % 60000 * RX_SAMPLE_RATE / 1000);
    LoudStretch stretch(boundaryIndex, -RX_SAMPLE_RATE);
    waitUntil([&] {
        QMutexLocker lock(&detector.mutex());
        return stretch.scan() || driftedCurrentMSecsSinceEpoch() >= minuteEnd || !errors.isEmpty();
    });
    modulator.stop();
    soundInput.stop();
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    ASSERT_TRUE(stretch.found()) << "the transmission did not come back at full level";
    ASSERT_TRUE(stretch.ended()) << "the capture lagged into the next minute";

    const int expected = startDelayMs * RX_SAMPLE_RATE / 1000;
    EXPECT_GE(stretch.onset, expected - LoudStretch::window - LoudStretch::filterSpread);
    // Uninterrupted on the way out and back in.
    EXPECT_NEAR(stretch.end - stretch.onset, VELOX::Submode::samplesForSymbols(submode),
                2 * (LoudStretch::window + LoudStretch::filterSpread));

    // And the decoder finds the frame in a period's window placed where it came back.
    const int latency = stretch.onset - expected;
    DecodeParameters& p = dec_data.params;
    p = DecodeParameters{};
    p.audio_offset_hz = int(frequency);
    p.start[Varicode::submodeIndex(submode)] =
        (boundaryIndex + std::max(latency, 0)) % RX_SAMPLE_COUNT;
    p.count[Varicode::submodeIndex(submode)] = VELOX::Submode::samplesPerPeriod(submode);
    p.submodes = Varicode::submodeBit(submode);
    VELOX::Decoder decoder;
    QSignalSpy events(&decoder, &VELOX::Decoder::decodeEvent);
    decoder.start(QThread::NormalPriority);
    decoder.decode();
    std::optional<VELOX::Event::Decoded> found;
    waitUntil([&] {
        for (; !events.isEmpty(); events.removeFirst()) {
            const auto event = events.first().at(0).value<VELOX::Event::Variant>();
            if (const auto* d = std::get_if<VELOX::Event::Decoded>(&event))
                found = *d;
            if (std::holds_alternative<VELOX::Event::DecodeFinished>(event))
                return true;
        }
        return false;
    });
    decoder.quit();
    ASSERT_TRUE(found) << "the frame was not decoded";
    EXPECT_EQ(found->data, "CQCQCQK1ABC-");
    EXPECT_NEAR(found->freq, frequency, 1.0);
}

} // namespace
