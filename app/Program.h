#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class MultiSettings;
class QWidget;

// Builds the main window for one turn of the window loop, given the program
// version text, the temporary working directory, whether several instances may
// run (a rig name or the test mode was given) and the named configurations.
using MainWindowFactory = std::function<std::unique_ptr<QWidget>(
    QString const& program_version, QDir const& temporary_directory, bool multiple_instances,
    MultiSettings& settings)>;

// The application's style sheet, set once at start: it styles push buttons only.
QString application_style_sheet();

// The program inside its application object, from the command line to the
// end: command line, trace file, settings, instance lock, temporary directory
// and the window loop, which shows a main window and runs the event loop until
// it ends (a window closed for a change of configuration is destroyed and built
// again on the new one). Throughout, SIGTERM, SIGINT and SIGHUP end the program
// cleanly: the window closes as File > Exit does, and open boxes, the "Fatal
// error" box among them, are dismissed first. Returns the process exit code: 0
// after a normal close or such an end, the event loop's result when it failed,
// or -1 after a command-line error or a fatal error (shown in a "Fatal error"
// box). The application name and Qt's standard paths follow the command line.
int run_application(QStringList const& arguments, MainWindowFactory const& make_main_window);

// The whole program: log handling, registered types, the application object,
// then run_application. Returns the process exit code.
int run_program(int argc, char** argv, MainWindowFactory const& make_main_window);
