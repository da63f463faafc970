#include "app/Program.h"

#include "app/CommandLine.h"
#include "app/InstanceLock.h"
#include "app/LogMessageHandling.h"
#include "app/TemporaryDirectory.h"
#include "app/TerminationSignals.h"
#include "app/TraceFile.h"
#include "base/Radio.h"
#include "dsp/fft.h"
#include "settings/MetaDataRegistry.h"
#include "settings/MultiSettings.h"
#include "waterfall/WF.h"
#include "widgets/VELOXMessageBox.h"
#include "widgets/program_title.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

namespace {

// The program styles its push buttons only.
constexpr auto button_style_sheet =
    "QPushButton {"
    " background-color: #6699ff; color: black; border: none; border-radius: 6px;"
    " padding: 3px 9px; min-height: 15px; max-height: 15px;"
    " font-family: \"-apple-system\"; }"
    "QPushButton:hover { background-color: #4d7fff; color: white; }"
    "QPushButton:pressed { background-color: #003EAA; }"
    "QPushButton:disabled { background-color: #ececec; color: #888888; }";

void print(std::FILE* stream, QString const& text)
{
    if (text.isEmpty())
        return;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// A signal to end the session closes the window as File > Exit does. Open
// dialogs are dismissed first, as the operator would; the window closes once
// their event loops have returned.
void close_for_termination(QPointer<QWidget> const& window)
{
    while (auto* const modal = QApplication::activeModalWidget()) {
        if (!modal->close())
            break;
    }
    if (window)
        QTimer::singleShot(0, window, [window] { window->close(); });
}

// While the program ends, a modal dialog that opens is dismissed too, as soon
// as its event loop runs: dismissing one box can raise the next (a rig that
// cannot be opened fails again on the reopen that follows its box), and such
// a box, raised after the signal, would hold the end up for ever.
class ModalDialogDismissal : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* const widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal())
                QTimer::singleShot(0, widget, [widget] { widget->close(); });
        }
        return false;
    }
};

// A signal from outside ends the session at any point of the program's run:
// the window closes as File > Exit does, and a box that is up, or comes up
// later (the "Fatal error" box of a start that failed among them), is
// dismissed. Installs the program's signal handlers for its life.
class SessionEnd
{
public:
    SessionEnd()
    {
        QObject::connect(&m_signals, &TerminationSignals::received, [this] {
            if (!std::exchange(m_requested, true))
                qApp->installEventFilter(&m_dismissal);
            close_for_termination(m_window);
        });
    }

    bool requested() const { return m_requested; }
    void set_window(QWidget* window) { m_window = window; }

private:
    TerminationSignals m_signals;
    ModalDialogDismissal m_dismissal;
    bool m_requested = false;
    QPointer<QWidget> m_window;
};

// Shows a main window and runs the event loop until it ends; a window closed for
// a change of configuration is destroyed and built again on the new one. Returns
// the event loop's result: 0 after a normal close or an end asked for by a signal.
int run_window_loop(MainWindowFactory const& make_main_window, QDir const& temporary_directory,
                    bool multiple_instances, MultiSettings& settings, SessionEnd& end)
{
    for (;;) {
        int result = 0;
        {
            std::unique_ptr<QWidget> window;
            try {
                window = make_main_window(program_version(), temporary_directory,
                                          multiple_instances, settings);
            } catch (std::exception const&) {
                // A window that closed itself while it was built, because its
                // boxes were dismissed for the end asked for, is that end.
                if (end.requested())
                    return 0;
                throw;
            }
            end.set_window(window.get());
            // A signal during construction is answered as soon as the window exists.
            if (end.requested()) {
                window->close();
            } else {
                window->show();
                result = QApplication::exec();
            }
        }
        bool const ended = settings.exit();
        if (result != 0 || end.requested() || ended)
            return result;
    }
}

} // namespace

QString application_style_sheet()
{
    return QString::fromLatin1(button_style_sheet);
}

int run_application(QStringList const& arguments, MainWindowFactory const& make_main_window)
{
    std::optional<SessionEnd> end;
    std::unique_ptr<TraceFile> trace;
    try {
        end.emplace();
        auto const command_line = parse_command_line(arguments);
        print(stderr, command_line.standard_error);
        print(stdout, command_line.standard_output);
        if (!command_line.options)
            return command_line.exit_code;
        auto const& options = *command_line.options;

        if (!options.trace_file.isEmpty())
            trace = std::make_unique<TraceFile>(options.trace_file);
        QStandardPaths::setTestModeEnabled(options.test_mode);
        QApplication::setApplicationName(options.application_name);

        MultiSettings settings{options.configuration};
        InstanceLock lock{QApplication::applicationName()};
        TemporaryDirectory temporary{QStandardPaths::writableLocation(QStandardPaths::TempLocation),
                                     QApplication::applicationName()};
        int const result = run_window_loop(make_main_window, temporary.dir(),
                                           options.multiple_instances, settings, *end);

        // Every window, and with it every worker thread, is gone.
        veloxcore::fft::release_all();
        temporary.remove();
        return result;
    } catch (std::exception const& error) {
        // The lock has been released on the way out; the temporary directory
        // stays for inspection.
        report_fatal_error(QString::fromLocal8Bit(error.what()));
        // A box dismissed by a signal to end the session is that end.
        return end && end->requested() ? 0 : -1;
    } catch (...) {
        VELOXMessageBox::critical_message(
            nullptr, QCoreApplication::translate("main", "Unexpected fatal error"), QString{},
            QString{}, VELOXMessageBox::Ok, VELOXMessageBox::NoButton);
        std::fputs("Unexpected fatal error\n", stderr);
        throw;
    }
}

int run_program(int argc, char** argv, MainWindowFactory const& make_main_window)
{
    LogMessageHandling logging;
    Radio::register_types();
    register_types();
    WF::register_types();

    QApplication application{argc, argv};
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Skyloom"));
    QApplication::setApplicationVersion(version());
    application.setStyleSheet(application_style_sheet());
    return run_application(QApplication::arguments(), make_main_window);
}
