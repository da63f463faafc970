#pragma once

// A PulseAudio server of the test's own, in a fresh runtime directory, with a
// null sink and its monitor remapped as an input that Qt lists, and any further
// null sinks a test asks for. Qt Multimedia sees the server only when it is
// started before the process first lists audio devices; CTest runs every test
// in a process of its own.
//
// The server outlives this object and ends only after the test process is gone:
// Qt Multimedia keeps its connection to the server until its own teardown at
// exit, and a server that vanishes while that teardown runs makes libpulse
// abort the process (in its dispatcher, on Qt's exit path).

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <string>

// Tells the tests' main() that this process talks to PulseAudio (defined there).
void markPulseAudioUsed();

class PrivatePulseServer
{
public:
    static constexpr const char* sinkName = "skyloom_out";
    static constexpr const char* sourceName = "skyloom_in";

    explicit PrivatePulseServer(QStringList const& extra_sinks = {})
    {
        if (!runtime.isValid()) {
            failure = "no temporary runtime directory";
            return;
        }
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qunsetenv("PULSE_SERVER");

        QStringList arguments{"-D",
                              "--exit-idle-time=-1",
                              "-n",
                              QString("--load=module-null-sink sink_name=%1").arg(sinkName),
                              "--load=module-native-protocol-unix",
                              QString("--load=module-remap-source master=%1.monitor source_name=%2 "
                                      "source_properties=device.description=SkyloomIn")
                                  .arg(sinkName, sourceName)};
        for (auto const& sink : extra_sinks)
            arguments << QString("--load=module-null-sink sink_name=%1").arg(sink);
        QProcess server;
        server.start("pulseaudio", arguments);
        if (!server.waitForStarted(-1)) {
            failure = "pulseaudio cannot be run: " + server.errorString().toStdString();
            return;
        }
        if (!server.waitForFinished(-1) || server.exitCode() != 0) {
            failure = "pulseaudio did not start: " + server.readAllStandardError().toStdString();
            return;
        }
        QFile pidFile(runtime.filePath("pulse/pid"));
        if (!pidFile.open(QIODevice::ReadOnly)) {
            failure = "pulseaudio wrote no pid file";
            return;
        }
        pid = pidFile.readAll().trimmed().toLongLong();
        if (pid > 0)
            stop_after_this_process();
        markPulseAudioUsed();
    }

    PrivatePulseServer(PrivatePulseServer const&) = delete;
    PrivatePulseServer& operator=(PrivatePulseServer const&) = delete;

    bool running() const { return failure.empty(); }

    std::string failure;
    qint64 pid = 0;

private:
    // A detached watcher waits for this process to end, then stops the server
    // and removes its runtime directory.
    void stop_after_this_process()
    {
        runtime.setAutoRemove(false);
        QProcess watcher;
        watcher.setProgram("sh");
        watcher.setArguments({"-c",
                              "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; "
                              "kill \"$2\" 2>/dev/null; sleep 1; rm -rf \"$3\"",
                              "pulse-watcher", QString::number(QCoreApplication::applicationPid()),
                              QString::number(pid), runtime.path()});
        watcher.setStandardInputFile(QProcess::nullDevice());
        watcher.setStandardOutputFile(QProcess::nullDevice());
        watcher.setStandardErrorFile(QProcess::nullDevice());
        if (!watcher.startDetached()) {
            ::kill(pid_t(pid), SIGTERM);
            failure = "the watcher that stops pulseaudio could not be started";
        }
    }

    QTemporaryDir runtime;
};

// The device with this id, if it is listed.
inline std::optional<QAudioDevice> deviceNamed(const QList<QAudioDevice>& devices, const char* id)
{
    for (const QAudioDevice& device : devices)
        if (device.id() == id)
            return device;
    return std::nullopt;
}
