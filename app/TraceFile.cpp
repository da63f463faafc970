/*
 * Sends every Qt log message to a file while a TraceFile lives. It does this by installing a
 * message handler that writes to the stream held in a static pointer. Construction opens the file,
 * points that pointer at its own stream and installs the handler, keeping the previous stream and
 * handler; destruction puts both back. One mutex serialises the writes from all threads and the
 * swaps of the pointer.
 */
#include "app/TraceFile.h"

#include "app/LogMessageHandling.h"
#include "base/DriftingDateTime.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

namespace {

QMutex trace_mutex;

QLatin1String severity(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QLatin1String("Debug");
    case QtWarningMsg:
        return QLatin1String("Warning");
    case QtFatalMsg:
        return QLatin1String("Fatal");
    // Any type not named above, QtInfoMsg among them, is labelled Critical.
    case QtCriticalMsg:
    case QtInfoMsg:
        break;
    }
    return QLatin1String("Critical");
}

} // namespace

class TraceFile::impl
{
public:
    explicit impl(QString const& path) : file_{path}
    {
        // When the file cannot be opened, nothing is installed and installed_ stays false, so the
        // destructor has nothing to restore.
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        stream_.setDevice(&file_);
        QMutexLocker lock{&trace_mutex};
        previous_stream_ = current_stream_;
        current_stream_ = &stream_;
        previous_handler_ = qInstallMessageHandler(handler);
        installed_ = true;
    }

    ~impl()
    {
        if (!installed_)
            return;
        qInstallMessageHandler(previous_handler_);
        QMutexLocker lock{&trace_mutex};
        current_stream_ = previous_stream_;
    }

    static void handler(QtMsgType type, QMessageLogContext const& context, QString const& message)
    {
        {
            QMutexLocker lock{&trace_mutex};
            if (current_stream_) {
                *current_stream_ << DriftingDateTimeSingleton::currentDateTimeUtc().toString(
                                        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"))
                                 << '(' << (context.file ? context.file : "") << ':' << context.line
                                 << ')' << severity(type) << ": " << message.trimmed() << Qt::endl;
            }
        }
        // The fatal step runs after the mutex is released, so the line is already written and the
        // lock is not held through fatal_qt_error.
        if (type == QtFatalMsg)
            fatal_qt_error();
    }

private:
    static QTextStream* current_stream_;

    QFile file_;
    QTextStream stream_;
    QTextStream* previous_stream_ = nullptr;
    QtMessageHandler previous_handler_ = nullptr;
    bool installed_ = false;
};

QTextStream* TraceFile::impl::current_stream_ = nullptr;

TraceFile::TraceFile(QString const& path) : m_{std::make_unique<impl>(path)} {}

TraceFile::~TraceFile() = default;
