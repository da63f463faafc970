#pragma once

// What a test of the built program runs beside it, as an operator's station
// does: a private sound server with noise into the input and a recorder on
// the output, rigctld with a watch on its push-to-talk, the program's JSON API
// over TCP, an operator's home with the station's settings file, and the
// program itself as a process. Every deadline here is the station's own timing
// (periods of the submode), not the machine's speed.

#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "decoder/legacy_decode.h"
#include "modem/VeloxEncode.h"
#include "modem/VeloxSubmode.h"
#include "tests/support/FreePort.h"
#include "tests/support/PrivatePulseServer.h"
#include "tests/support/Rigctld.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/velox_signal.h"
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

namespace station {

using skyloom::test::FrameSignal;
using skyloom::test::kSampleRate;
using skyloom::test::SignalBlock;

constexpr auto submode = Varicode::Normal;
inline QString const me = QStringLiteral("Q1TST");
inline QString const peer = QStringLiteral("K1ABC");
constexpr char const* txSink = "skyloom_tx";
// The noise on the input, and the level of the other station above it.
constexpr double sigma = 300;
constexpr int playedSnr = -8;
constexpr qint64 samplesPerMs = kSampleRate / 1000;

inline qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

inline qint64 periodMs()
{
    return qint64{VELOX::Submode::period(submode)} * 1000;
}

// The start of the first whole period that begins at least `margin` ms from now.
inline qint64 nextPeriodStart(qint64 margin)
{
    qint64 const period = periodMs();
    return (nowMs() + margin + period - 1) / period * period;
}

// The period a transmission keyed at `pttOnMs` belongs to: the rig is keyed
// shortly before the period starts, by the transmit delay.
inline qint64 periodKeyedFor(qint64 pttOnMs)
{
    return (pttOnMs + periodMs() / 2) / periodMs() * periodMs();
}

inline qint64 nextPeriodStartAfter(qint64 ms)
{
    return (ms / periodMs() + 1) * periodMs();
}

// Runs the event loop until `done()` holds or the UTC clock passes `deadlineMs`;
// whether it held. The deadlines here are the station's own timing (periods of
// the submode), not the machine's speed.
template <class Done> bool waitUntilUtc(qint64 deadlineMs, Done&& done)
{
    waitUntil([&] { return done() || nowMs() > deadlineMs; });
    return done();
}

inline void report(char const* figure, QString const& value)
{
    std::printf("[ station  ] %s: %s\n", figure, qPrintable(value));
    std::fflush(stdout);
}

// The input sink, fed at the pace of the clock: noise all the time, and frames
// that another station sends, each from a given UTC sample on. Sample n of the
// feed belongs to UTC millisecond n / 12; it is written a little ahead of time,
// and the sound server plays it a constant latency later.
class InputFeed
{
public:
    InputFeed()
    {
        SignalBlock noise;
        noise.add_noise(sigma, 5);
        noise_ = noise.samples();
        player_.setStandardOutputFile(QProcess::nullDevice());
        player_.start("pacat", {"--raw", "--format=s16le", "--rate=12000", "--channels=1",
                                QString{"--device=%1"}.arg(PrivatePulseServer::sinkName),
                                "--latency-msec=100", "--client-name=other station"});
        player_.waitForStarted(-1);
        next_ = nowMs() * samplesPerMs;
        QObject::connect(&pace_, &QTimer::timeout, [this] { pump(); });
        pace_.start(20);
        pump();
    }
    ~InputFeed()
    {
        pace_.stop();
        player_.kill();
        player_.waitForFinished(-1);
    }

    bool running() const { return player_.state() == QProcess::Running; }

    // The frames sent from `startMs` on, one period after another, each with
    // the start delay of the submode, at `snr` over the noise.
    void send(Varicode::FrameList const& frames, qint64 startMs, double snr)
    {
        for (int i = 0; i < frames.size(); ++i) {
            FrameSignal frame;
            frame.text = frames.at(i).first.toStdString();
            frame.type = frames.at(i).second;
            frame.freq_hz = 1500;
            frame.start_s = 0;
            frame.amplitude = skyloom::test::tone_amplitude(snr, sigma);
            SignalBlock block;
            block.add_frame(frame);
            auto samples = block.samples();
            samples.resize(std::size_t(VELOX_SYMBOL_COUNT) *
                           VELOX::Submode::samplesForOneSymbol(submode));
            qint64 const start = startMs + i * periodMs() + VELOX::Submode::startDelayMS(submode);
            frames_.push_back({start * samplesPerMs, std::move(samples)});
        }
    }

private:
    struct Frame
    {
        qint64 first;
        std::vector<std::int16_t> samples;
    };

    // Writes the feed up to half a second ahead of the clock: stalls of the test
    // shorter than that do not reach the sound server.
    void pump()
    {
        qint64 const end = (nowMs() + 500) * samplesPerMs;
        if (end <= next_)
            return;
        std::vector<std::int16_t> chunk(std::size_t(end - next_));
        for (qint64 n = next_; n < end; ++n) {
            double value = noise_[std::size_t(n % qint64(noise_.size()))];
            for (auto const& frame : frames_)
                if (n >= frame.first && n < frame.first + qint64(frame.samples.size()))
                    value += frame.samples[std::size_t(n - frame.first)];
            chunk[std::size_t(n - next_)] = std::int16_t(std::clamp(value, -32767., 32767.));
        }
        next_ = end;
        player_.write(reinterpret_cast<char const*>(chunk.data()),
                      qint64(chunk.size() * sizeof(std::int16_t)));
    }

    std::vector<std::int16_t> noise_;
    std::vector<Frame> frames_;
    QProcess player_;
    QTimer pace_;
    qint64 next_ = 0;
};

// What the program sends, recorded from the monitor of its output sink. The
// sink is kept busy with silence so that its monitor never pauses; the UTC
// time of each recorded sample is taken from the earliest arrival seen.
class OutputRecorder
{
public:
    OutputRecorder()
    {
        silence_.setStandardInputFile("/dev/zero");
        silence_.setStandardOutputFile(QProcess::nullDevice());
        silence_.start("pacat", {"--raw", "--format=s16le", "--rate=12000", "--channels=1",
                                 QString{"--device=%1"}.arg(txSink), "--client-name=silence"});
        silence_.waitForStarted(-1);
        recorder_.start("parec", {"--raw", "--format=s16le", "--rate=12000", "--channels=1",
                                  QString{"--device=%1.monitor"}.arg(txSink), "--latency-msec=20",
                                  "--client-name=recorder"});
        recorder_.waitForStarted(-1);
        QObject::connect(&recorder_, &QProcess::readyReadStandardOutput, [this] { take(); });
    }
    ~OutputRecorder()
    {
        for (auto* process : {&recorder_, &silence_}) {
            process->kill();
            process->waitForFinished(-1);
        }
    }

    bool running() const
    {
        return recorder_.state() == QProcess::Running && silence_.state() == QProcess::Running;
    }

    // The recorded samples from UTC `fromMs` for `count` samples; zeros where
    // nothing was recorded.
    std::vector<std::int16_t> samples(qint64 fromMs, qint64 count) const
    {
        std::vector<std::int16_t> out(std::size_t(count), 0);
        qint64 const first = (fromMs - originMs_) * samplesPerMs;
        for (qint64 i = 0; i < count; ++i) {
            qint64 const k = first + i;
            if (k >= 0 && k < qint64(samples_.size()))
                out[std::size_t(i)] = samples_[std::size_t(k)];
        }
        return out;
    }

    qint64 recordedUntilMs() const { return originMs_ + qint64(samples_.size()) / samplesPerMs; }

    // Where the program's sound starts and ends within [fromMs, toMs), and how
    // much of it is missing: gaps of silence of at least 5 ms inside it.
    struct Burst
    {
        qint64 onsetMs = 0;
        qint64 endMs = 0;
        qint64 gapMs = 0;
        std::vector<qint64> gapsAtMs; // where each gap starts, from the onset
        bool heard = false;
    };
    static QString describe(Burst const& b, qint64 periodStartMs)
    {
        QStringList gaps;
        for (auto const at : b.gapsAtMs)
            gaps << QString::number(at);
        return QString{"onset %1 ms after the period's start, %2 ms long, %3 ms of gaps (at %4)"}
            .arg(b.onsetMs - periodStartMs)
            .arg(b.endMs - b.onsetMs)
            .arg(b.gapMs)
            .arg(gaps.join(", "));
    }

    Burst burst(qint64 fromMs, qint64 toMs) const
    {
        auto const audio = samples(fromMs, (toMs - fromMs) * samplesPerMs);
        Burst b;
        auto const loud = [&](std::size_t i) { return std::abs(int(audio[i])) > 64; };
        std::size_t first = audio.size(), last = 0;
        for (std::size_t i = 0; i < audio.size(); ++i)
            if (loud(i)) {
                first = std::min(first, i);
                last = i;
            }
        if (first == audio.size())
            return b;
        b.heard = true;
        b.onsetMs = fromMs + qint64(first) / samplesPerMs;
        b.endMs = fromMs + qint64(last) / samplesPerMs;
        // A sine crosses zero twice a cycle: silence is a run of quiet
        // samples longer than any half cycle of the tones used.
        std::size_t quiet = 0;
        for (std::size_t i = first; i <= last; ++i) {
            quiet = loud(i) ? 0 : quiet + 1;
            if (quiet == 5 * samplesPerMs) {
                b.gapMs += 5;
                b.gapsAtMs.push_back(qint64(i - first) / samplesPerMs - 5);
            } else if (quiet > 5 * samplesPerMs && quiet % samplesPerMs == 0) {
                b.gapMs += 1;
            }
        }
        return b;
    }

private:
    void take()
    {
        auto const bytes = recorder_.readAllStandardOutput();
        pending_.append(bytes);
        qsizetype const whole = pending_.size() / 2 * 2;
        auto const* data = reinterpret_cast<std::int16_t const*>(pending_.constData());
        samples_.insert(samples_.end(), data, data + whole / 2);
        pending_.remove(0, whole);
        originMs_ = std::min(originMs_, nowMs() - qint64(samples_.size()) / samplesPerMs);
    }

    QProcess silence_;
    QProcess recorder_;
    QByteArray pending_;
    std::vector<std::int16_t> samples_;
    qint64 originMs_ = std::numeric_limits<qint64>::max();
};

// The rig's push-to-talk as rigctld reports it, read every 50 ms.
class PttWatch
{
public:
    explicit PttWatch(Rigctld& rig) : rig_{rig}
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { read(); });
        poll_.start(50);
    }

    // Off while rigctld is down.
    bool on() { return rig_.listening() && rig_.ask("t").value(0) == "1"; }
    // Times (UTC ms) at which PTT went on and off, in order.
    std::vector<std::pair<qint64, bool>> const& changes() const { return changes_; }

    // Whether PTT was on at `ms`, as far as the readings tell.
    bool onAt(qint64 ms) const
    {
        bool state = false;
        for (auto const& [at, on] : changes_) {
            if (at > ms)
                break;
            state = on;
        }
        return state;
    }

    // Whether PTT was on at some moment within [fromMs, toMs).
    bool onDuring(qint64 fromMs, qint64 toMs) const
    {
        bool state = false;
        for (auto const& [at, on] : changes_) {
            if (at >= toMs)
                break;
            if (on && at >= fromMs)
                return true;
            state = on;
        }
        return state;
    }

    // Takes a reading now, as the poll does every 50 ms. A question about the
    // readings up to now after something changed rigctld (it was killed, say)
    // wants one: on a loaded machine the poll may not have run since.
    void read()
    {
        bool const now = on();
        if (changes_.empty() ? now : changes_.back().second != now)
            changes_.emplace_back(nowMs(), now);
    }

private:
    Rigctld& rig_;
    QTimer poll_;
    std::vector<std::pair<qint64, bool>> changes_;
};

// The program's TCP JSON API: one object per line both ways.
class Api
{
public:
    explicit Api(quint16 port) : port_{port}
    {
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
            while (socket_.canReadLine()) {
                auto const message = QJsonDocument::fromJson(socket_.readLine()).object();
                messages_.push_back(message);
            }
        });
    }

    // Tries until the program's server accepts.
    void connect()
    {
        waitUntil([this] {
            if (socket_.state() == QAbstractSocket::UnconnectedState)
                socket_.connectToHost(QHostAddress::LocalHost, port_);
            return socket_.state() == QAbstractSocket::ConnectedState;
        });
    }

    QJsonObject ask(QString const& type, QJsonObject params = {}, QString const& value = {})
    {
        int const id = ++lastId_;
        params["_ID"] = id;
        QJsonObject const request{{"type", type}, {"value", value}, {"params", params}};
        socket_.write(QJsonDocument{request}.toJson(QJsonDocument::Compact) + '\n');
        std::optional<QJsonObject> answer;
        waitUntil([&] {
            for (auto const& message : messages_)
                if (message["params"].toObject()["_ID"].toInteger() == id)
                    answer = message;
            return answer.has_value() || socket_.state() != QAbstractSocket::ConnectedState;
        });
        return answer.value_or(QJsonObject{});
    }

    void tell(QString const& type, QString const& value)
    {
        QJsonObject const request{{"type", type}, {"value", value}, {"params", QJsonObject{}}};
        socket_.write(QJsonDocument{request}.toJson(QJsonDocument::Compact) + '\n');
    }

    // The unasked messages of a type, in order.
    std::vector<QJsonObject> events(QString const& type) const
    {
        std::vector<QJsonObject> found;
        for (auto const& message : messages_)
            if (message["type"].toString() == type)
                found.push_back(message);
        return found;
    }

private:
    quint16 port_;
    QTcpSocket socket_;
    std::vector<QJsonObject> messages_;
    int lastId_ = 0;
};

// What a receiver hears in the recording of the program's output: the frames
// decoded in the period from `periodStartMs`, over noise so that the decoder
// measures a level.
inline std::vector<veloxcore::events::Decoded> decodeWindow(std::vector<std::int16_t> samples,
                                                            qint64 periodStartMs);

inline std::vector<veloxcore::events::Decoded> decodePeriod(OutputRecorder const& recorder,
                                                            qint64 periodStartMs)
{
    auto const& profile = veloxcore::profile(veloxcore::Submode::Normal);
    auto const heard = recorder.samples(periodStartMs, profile.max_samples);
    SignalBlock block;
    block.add_noise(sigma, 29);
    auto samples = block.samples();
    for (std::size_t i = 0; i < heard.size(); ++i)
        samples[i] = std::int16_t(std::clamp(int(samples[i]) + heard[i] / 8, -32767, 32767));
    return decodeWindow(std::move(samples), periodStartMs);
}

// What the program says it sent (the tones of its TX.FRAME events), played
// cleanly and read by the project's decoder, one frame a period.
inline QStringList decodeReportedFrames(std::vector<QJsonObject> const& events,
                                        qint64 periodStartMs)
{
    QStringList texts;
    for (auto const& event : events) {
        FrameSignal frame;
        for (auto const& tone : event["params"].toObject()["TONES"].toArray())
            frame.tones.push_back(tone.toInt());
        frame.amplitude = skyloom::test::tone_amplitude(0, sigma);
        SignalBlock block;
        block.add_noise(sigma, 31);
        block.add_frame(frame);
        for (auto const& decoded : decodeWindow(block.samples(), periodStartMs))
            texts << DecodedText{decoded}.message();
    }
    return texts;
}

inline std::vector<veloxcore::events::Decoded> decodeWindow(std::vector<std::int16_t> samples,
                                                            qint64 periodStartMs)
{
    auto const& profile = veloxcore::profile(veloxcore::Submode::Normal);
    veloxcore::DecodeState state;
    state.samples = std::move(samples);
    auto const utc = QDateTime::fromMSecsSinceEpoch(periodStartMs, Qt::UTC).time();
    state.utc = utc.hour() * 10000 + utc.minute() * 100 + utc.second();
    state.audio_offset_hz = 1500;
    state.submodes = Varicode::submodeBit(submode);
    state.start[Varicode::submodeIndex(submode)] = 0;
    state.count[Varicode::submodeIndex(submode)] = profile.max_samples;
    std::vector<veloxcore::events::Decoded> frames;
    veloxcore::legacy_decode(state, [&frames](veloxcore::DecodeEvent const& event) {
        if (auto const* decoded = std::get_if<veloxcore::events::Decoded>(&event))
            frames.push_back(*decoded);
    });
    return frames;
}

// A home of the operator's own: HOME, XDG directories and TMPDIR, kept across
// the program's starts.
class OperatorHome
{
public:
    OperatorHome()
    {
        for (auto const* dir : {"home", "config", "data", "cache", "tmp"})
            QDir{root_.path()}.mkpath(dir);
    }

    // After a failure, what the program wrote on its way is shown.
    ~OperatorHome()
    {
        if (!::testing::Test::HasFailure())
            return;
        for (auto const& log : QDir{root_.path()}.entryInfoList({"*.log"}, QDir::Files)) {
            QFile file{log.absoluteFilePath()};
            if (file.open(QIODevice::ReadOnly))
                std::printf("--- %s\n%s\n", qPrintable(log.fileName()),
                            file.readAll().right(20000).constData());
        }
    }

    QString path(QString const& what) const { return root_.filePath(what); }
    QString settingsFile() const { return path("config/Skyloom.ini"); }
    QString lockFile() const { return path("tmp/Skyloom.lock"); }

    QProcessEnvironment environment() const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", path("home"));
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_DATA_HOME", path("data"));
        env.insert("XDG_CACHE_HOME", path("cache"));
        env.insert("TMPDIR", path("tmp"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("PULSE_SERVER");
        return env;
    }

private:
    QTemporaryDir root_;
};

// The program, started and ended as an operator's system does.
class Program
{
public:
    explicit Program(OperatorHome const& home, QString const& log,
                     QStringList const& environment = {})
    {
        auto env = home.environment();
        for (auto const& variable : environment)
            env.insert(variable.section('=', 0, 0), variable.section('=', 1));
        process_.setProcessEnvironment(env);
        process_.setStandardOutputFile(home.path(log), QIODevice::Append);
        process_.setStandardErrorFile(home.path(log), QIODevice::Append);
        process_.setProgram(SKYLOOM_PROGRAM);
        started_.start();
        process_.start();
        process_.waitForStarted(-1);
    }
    ~Program()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(-1);
        }
    }

    qint64 sinceStartMs() const { return started_.elapsed(); }
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }

    // Sends the signal and waits for the end, at most `msecs` when given;
    // returns the time it took.
    qint64 terminate(int signal_number, int msecs = -1)
    {
        QElapsedTimer stop;
        stop.start();
        ::kill(pid_t(process_.processId()), signal_number);
        process_.waitForFinished(msecs);
        return stop.elapsed();
    }

    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    int exitCode() const { return process_.exitCode(); }

private:
    QProcess process_;
    QElapsedTimer started_;
};

// The settings file a first start leaves when the operator has set up the
// station: callsign and grid, the sound devices, the rig through rigctld with
// push-to-talk by CAT, the TCP API taking requests, automatic replies on
// without confirmation, and nothing that reaches outside this machine.
inline void writeStationSettings(QString const& file, QString const& rig, quint16 apiPort)
{
    QSettings settings{file, QSettings::IniFormat};
    settings.beginGroup("Configuration");
    settings.setValue("MyCall", me);
    settings.setValue("MyGrid", "FN42");
    settings.setValue("SoundInId", PrivatePulseServer::sourceName);
    settings.setValue("SoundInName", "SkyloomIn");
    settings.setValue("SoundOutId", txSink);
    settings.setValue("Rig", "Hamlib NET rigctl");
    settings.setValue("CATNetworkPort", rig);
    settings.setValue("PTTMethod", "PTT_method_CAT");
    settings.setValue("TCPEnabled", true);
    settings.setValue("AcceptTCPRequests", true);
    settings.setValue("TCPServer", "127.0.0.1");
    settings.setValue("TCPServerPort", apiPort);
    settings.setValue("AutoreplyOnAtStartup", true);
    settings.setValue("AutoreplyConfirmation", false);
    settings.setValue("PSKReporter", false);
    settings.setValue("SpotToAPRS", false);
    settings.setValue("APRSSpotting", false);
    settings.setValue("CheckForUpdates", false);
    settings.endGroup();
}

// The dial the program reports, once it is rigctld's: the rig has come online.
inline quint64 dialOnceOnline(Api& api, Rigctld& rigctld)
{
    quint64 dial = 0;
    waitUntil([&] {
        dial = quint64(api.ask("RIG.GET_FREQ")["params"].toObject()["DIAL"].toInteger());
        return dial != 0 && dial == rigctld.ask("f").value(0).toULongLong();
    });
    return dial;
}

inline QString joined(std::vector<veloxcore::events::Decoded> const& frames)
{
    QStringList texts;
    for (auto const& frame : frames)
        texts << DecodedText{frame}.message();
    return texts.join(" | ");
}

// What a station test runs beside the program: a private sound server,
// rigctld tuned to 7078000 Hz, noise into the input and a recorder on the
// output, a PTT watch, and an operator's home with the station's settings.
struct StationBench
{
    PrivatePulseServer soundServer{{txSink}};
    Rigctld rigctld;
    InputFeed input;
    OutputRecorder output;
    PttWatch ptt{rigctld};
    OperatorHome home;
    quint16 const apiPort = freePort();

    ::testing::AssertionResult ready()
    {
        if (!soundServer.running())
            return ::testing::AssertionFailure() << soundServer.failure;
        if (!rigctld.listening() || rigctld.ask("F 7078000") != QStringList{"RPRT 0"})
            return ::testing::AssertionFailure() << "rigctld does not answer";
        if (!input.running() || !output.running())
            return ::testing::AssertionFailure()
                   << "the input feed or the output recorder is not running";
        writeStationSettings(home.settingsFile(), rigctld.address(), apiPort);
        return ::testing::AssertionSuccess();
    }

    // The program's JSON API takes up to `clients` connections at once, not one.
    void allowApiClients(int clients) const
    {
        QSettings settings{home.settingsFile(), QSettings::IniFormat};
        settings.setValue("Configuration/TCPMaxConnections", clients);
    }
};

} // namespace station
