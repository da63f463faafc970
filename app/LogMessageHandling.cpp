#include "app/LogMessageHandling.h"

#include "base/DriftingDateTime.h"
#include "widgets/VELOXMessageBox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Handlers replaced by the time-stamping one, the latest on top. Changed only on
// the main thread, before the first and after the last other thread.
std::vector<QtMessageHandler> handler_stack;

void time_stamping_handler(QtMsgType type, QMessageLogContext const& context,
                           QString const& message)
{
    if (!handler_stack.empty() && handler_stack.back())
        handler_stack.back()(type, context, log_time_stamp() + message);
    if (type == QtFatalMsg)
        fatal_qt_error();
}

} // namespace

LogMessageHandling::LogMessageHandling()
{
    handler_stack.push_back(qInstallMessageHandler(time_stamping_handler));
}

LogMessageHandling::~LogMessageHandling()
{
    qInstallMessageHandler(handler_stack.back());
    handler_stack.pop_back();
}

QString log_time_stamp()
{
    return driftedCurrentDateTimeUtc().toString(QStringLiteral("yy-MM-dd'T'HH:mm:ss.zzz'Z: '"));
}

void report_fatal_error(QString const& message)
{
    VELOXMessageBox::critical_message(nullptr, QCoreApplication::translate("main", "Fatal error"),
                                      message, QString{}, VELOXMessageBox::Ok,
                                      VELOXMessageBox::NoButton);
    std::fprintf(stderr, "Error: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

void fatal_qt_error()
{
    // A second fatal message, raised while the first one is being reported,
    // ends the program at once.
    static std::atomic_flag reporting = ATOMIC_FLAG_INIT;
    if (!reporting.test_and_set()) {
        auto const message = QStringLiteral("Fatal Qt Error");
        auto const* const app = QCoreApplication::instance();
        // A box can only be shown by the GUI thread, and only once the GUI has
        // a screen: a platform plugin that failed to start (no display) is
        // itself a fatal message, raised before there is one.
        if (app && app->inherits("QApplication") && QThread::currentThread() == app->thread() &&
            QGuiApplication::primaryScreen()) {
            report_fatal_error(message);
        } else {
            std::fprintf(stderr, "Error: %s\n", qPrintable(message));
            std::fflush(stderr);
        }
    }
    // Nothing may unwind through Qt's fatal path, and the other threads still
    // run: end the process without running destructors.
    std::_Exit(-1);
}
