#pragma once

#include <QString>

#include <memory>

// The trace file behind the command-line option "output": while it lives, every
// log message of every thread goes only to the file, one line each, as
// "yyyy-MM-ddTHH:mm:ss.zzzZ(file:line)Severity: message" with the plain UTC time.
// A file that cannot be opened is ignored: logging goes on as before.
class TraceFile
{
public:
    explicit TraceFile(QString const& path);
    ~TraceFile();
    TraceFile(TraceFile const&) = delete;
    TraceFile& operator=(TraceFile const&) = delete;

private:
    class impl;
    std::unique_ptr<impl> m_;
};
