/*
 * Each pass ages the buffers in the received activity, keyed by audio offset, against the latest
 * time any of their frames carries. It then closes each buffer whose last data frame is marked,
 * checking the checksum where the command has one. The only output is a CommandDetail appended to
 * rxCommandQueue; every closed or expired buffer is removed from the map.
 */
#include "engine/MessageAssembler.h"

#include "base/DriftingDateTime.h"
#include "codec/Varicode.h"
#include "engine/EngineLogging.h"
#include "engine/ReceivedActivity.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

// After this many seconds without a frame a message is closed as it is.
constexpr qint64 quietSeconds = 60;
// After this many it is dropped.
constexpr qint64 expirySeconds = 90;

// The message and its checksum: the last `size` characters, after the blank
// before them; a text no longer than the checksum serves whole as both.
struct Checked
{
    QString checksum;
    QString message;
};

// For a checksum of 3: "HELLO ABC" gives checksum "ABC" and message "HELLO" (left 9 - 3 - 1 = 5);
// "AB" gives "AB" for both.
Checked splitChecksum(QString const& joined, int size)
{
    QString const text = Varicode::lstrip(joined);
    if (text.size() <= size)
        return {text, text};
    return {text.right(size), text.left(text.size() - size - 1)};
}

} // namespace

MessageAssembler::MessageAssembler(ReceivedActivity& activity) : activity_(activity) {}

void MessageAssembler::processBufferedActivity()
{
    auto& buffers = activity_.messageBuffer;
    if (buffers.isEmpty())
        return;
    QDateTime const now = driftedCurrentDateTimeUtc();
    // keys() is a copy, so removing entries inside the loop does not disturb the iteration.
    for (int const offset : buffers.keys()) {
        // A copy: the LastFrame mark set below stays local, which is enough because a marked
        // buffer is closed and removed in this same pass.
        MessageBuffer buffer = buffers.value(offset);

        // Starting a day back means a buffer with no valid time at all counts as 86400 s old and
        // is dropped at once.
        QDateTime last = now.addDays(-1);
        if (buffer.cmd.utc.isValid())
            last = std::max(last, buffer.cmd.utc);
        if (!buffer.compound.isEmpty())
            last = std::max(last, buffer.compound.last().utcTimestamp);
        if (!buffer.msgs.isEmpty())
            last = std::max(last, buffer.msgs.last().utcTimestamp);
        // An age of 75 s marks the last frame and closes the message now; an age of 95 s removes
        // the buffer without reading it.
        qint64 const age = last.secsTo(now);
        if (age > quietSeconds) {
            if (!buffer.msgs.isEmpty())
                buffer.msgs.last().bits |= Varicode::LastFrame;
            if (age > expirySeconds) {
                buffers.remove(offset);
                continue;
            }
        }
        // Buffers still waiting for their last data frame, or with no data frames yet, stay for a
        // later pass.
        if (buffer.msgs.isEmpty() || !(buffer.msgs.last().bits & Varicode::LastFrame))
            continue;

        QString joined;
        for (auto const& frame : buffer.msgs)
            joined += frame.text;
        joined = Varicode::rstrip(joined);

        bool valid = true;
        QString checksum;
        QString message = joined;
        QString const& cmd = buffer.cmd.cmd;
        if (Varicode::isCommandBuffered(cmd)) {
            // The size is in bits: 16 means 3 checksum characters and 32 means 6. Any other
            // nonzero size is refused, and 0 takes the whole joined text as the message.
            int const size = Varicode::isCommandChecksumed(cmd);
            if (size == 16 || size == 32) {
                auto const checked = splitChecksum(joined, size == 16 ? 3 : 6);
                checksum = checked.checksum;
                message = checked.message;
                valid = size == 16 ? Varicode::checksum16Valid(checksum, message)
                                   : Varicode::checksum32Valid(checksum, message);
            } else if (size != 0) {
                valid = false;
            }
        }

        if (valid) {
            // The command keeps the opening frame's details but carries the assembled text instead
            // of the frame's own.
            CommandDetail command = buffer.cmd;
            command.bits |= Varicode::LastFrame;
            command.text = message;
            command.isBuffered = true;
            activity_.rxCommandQueue.append(command);
        } else {
            qCDebug(mainwindow_velox) << "Buffered message failed checksum...discarding";
            qCDebug(mainwindow_velox) << "Checksum:" << checksum;
            qCDebug(mainwindow_velox) << "Message:" << message;
        }
        buffers.remove(offset);
    }
}
