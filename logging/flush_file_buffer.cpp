/*
 * Hands a QFile's native handle to POSIX fsync and returns its result.
 */
#include "flush_file_buffer.h"

#include <QFile>

#include <unistd.h>

int flushFileBuffer(QFile const& file)
{
    return ::fsync(file.handle());
}
