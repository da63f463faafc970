#pragma once

class QFile;

// Asks the operating system to write everything already handed to the open
// file's handle through to stable storage (fsync), and returns the system
// call's result: 0 on success, -1 with errno set otherwise. Buffering in front
// of the file (a QTextStream, QFile's own write buffer) must be flushed first.
int flushFileBuffer(QFile const& file);
