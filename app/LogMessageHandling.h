#pragma once

#include <QString>

// The process-wide handling of Qt's log messages. While an object of this class
// lives, every message is passed on to the handler that was installed before,
// prefixed with the drift-corrected UTC time ("yy-MM-ddTHH:mm:ss.zzzZ: "). The
// replaced handler waits on a stack owned by this unit and is installed again
// when the object goes. Make one at the very start of main, before any other
// thread exists, and let it end last.
//
// A fatal message cannot return to the code that raised it (Qt aborts after the
// handler), so the handler ends the program itself: it shows the "Fatal error"
// box when it runs on the GUI thread, writes the error to standard error and
// ends the process with exit code -1 (fatal_qt_error).
class LogMessageHandling
{
public:
    LogMessageHandling();
    ~LogMessageHandling();
    LogMessageHandling(LogMessageHandling const&) = delete;
    LogMessageHandling& operator=(LogMessageHandling const&) = delete;
};

// The prefix of a log line: the drift-corrected UTC time, "yy-MM-ddTHH:mm:ss.zzzZ: ".
QString log_time_stamp();

// The end of the program on a fatal Qt message; does not return.
[[noreturn]] void fatal_qt_error();

// The "Fatal error" box with the message, then "Error: <message>" on standard
// error. main ends the program with exit code -1 after it.
void report_fatal_error(QString const& message);
