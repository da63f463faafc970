#pragma once

// A PulseAudio server of the test's own, in a fresh runtime directory, with a
// null sink and its monitor remapped as an input that Qt lists, and any further
// null sinks a test asks for. Qt Multimedia sees the server only when it is
// started before the process first lists audio devices; CTest runs every test
// in a process of its own.

#include <QAudioDevice>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <string>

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
    }

    ~PrivatePulseServer()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    }

    PrivatePulseServer(PrivatePulseServer const&) = delete;
    PrivatePulseServer& operator=(PrivatePulseServer const&) = delete;

    bool running() const { return failure.empty(); }

    std::string failure;
    qint64 pid = 0;

private:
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
