/*
 * Works in place on the ReceivedActivity it is given and keeps no state of its own between calls.
 * processIdleActivity reads the band activity and adds marker records to it, to the received-text
 * queue and to open message buffers. processCompoundActivity drains compound-callsign frames from
 * the message buffers into their commands, moves each finished command to the command queue and
 * removes its buffer.
 */
#include "views/ActivityPass.h"

#include "codec/Varicode.h"
#include "engine/EngineLogging.h"
#include "engine/ReceivedActivity.h"
#include "modem/VeloxSubmode.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

// A callsign still to come in a compound frame.
QString const placeholder = QStringLiteral("<....>");

// Fills one placeholder of `cmd` with the front compound frame.
void takeCompound(CommandDetail& cmd, CallDetail const& frame)
{
    cmd.isCompound = true;
    // An invalid command time takes the frame's time; otherwise the earlier of the two is kept.
    // For example, a frame 15 s older than the command's time replaces it.
    if (frame.utcTimestamp.isValid() && (!cmd.utc.isValid() || frame.utcTimestamp < cmd.utc))
        cmd.utc = frame.utcTimestamp;
    // Only a last frame's bits replace the command's. This is what lets processCompoundActivity
    // queue a command once its closing compound frame has been taken.
    if (frame.bits & Varicode::LastFrame)
        cmd.bits = frame.bits;
}

} // namespace

ActivityPass::ActivityPass(ReceivedActivity& activity) : activity_(activity) {}

void ActivityPass::processIdleActivity(QDateTime const& now, QString const& marker)
{
    for (auto it = activity_.bandActivity.begin(); it != activity_.bandActivity.end(); ++it) {
        if (it->isEmpty())
            continue;
        // A copy, because the list gets a new record appended below.
        ActivityDetail const last = it->last();
        if (last.bits & Varicode::LastFrame || last.text == marker)
            continue;
        // A frame whose submode the table does not know cannot be timed.
        int period;
        try {
            // A submode the table does not know ends this offset's check.
            period = VELOX::Submode::period(last.submode);
        } catch (VELOX::Submode::error const&) {
            continue;
        }
        // The silence is counted in whole seconds. With a period of 15 the limit is 22.5, so 22 s
        // of silence is too short and 23 s is enough.
        if (last.utcTimestamp.secsTo(now) < 1.5 * period)
            continue;

        // The marker copies only the last record's place, time and signal values. Its time is the
        // last frame's, not `now`.
        ActivityDetail end;
        end.dial = last.dial;
        end.offset = last.offset;
        end.text = marker;
        end.utcTimestamp = last.utcTimestamp;
        end.snr = last.snr;
        end.tdrift = last.tdrift;
        end.submode = last.submode;

        // The marker goes to the message that was found, wherever it lies:
        // filing it under this offset instead would open an empty message
        // there, which counts as a message being received.
        int bufferOffset = 0;
        // The buffer found may sit under a key other than this offset, so the marker is filed
        // under `bufferOffset`.
        if (activity_.hasExistingMessageBuffer(last.submode, it.key(), false, &bufferOffset))
            activity_.messageBuffer[bufferOffset].msgs.append(end);
        activity_.rxActivityQueue.append(end);
        // Once the marker is the offset's last record, later passes skip this offset until a new
        // frame arrives.
        it->append(end);
    }
}

void ActivityPass::processCompoundActivity()
{
    auto& buffers = activity_.messageBuffer;
    if (buffers.isEmpty())
        return;
    // The loop runs over a copy of the keys, so removing a finished buffer at the end of the loop
    // does not disturb it.
    for (int const offset : buffers.keys()) {
        qCDebug(mainwindow_velox) << "-> grouping buffer for freq" << offset;
        MessageBuffer& buffer = buffers[offset];
        CommandDetail& cmd = buffer.cmd;
        if (buffer.compound.isEmpty()) {
            qCDebug(mainwindow_velox) << "-> buffer.compound is empty...skip";
            continue;
        }
        // Zero bits pass. Any other value must carry a first, last or fast-data flag.
        if (cmd.bits != 0 &&
            !(cmd.bits & (Varicode::FirstFrame | Varicode::LastFrame | Varicode::FastDataFrame))) {
            qCDebug(mainwindow_velox) << "-> buffer.cmd bits is invalid...skip";
            continue;
        }
        // With a single placeholder, one frame is enough. The empty case was already excluded
        // above.
        if (cmd.from == placeholder && cmd.to == placeholder && buffer.compound.size() < 2) {
            qCDebug(mainwindow_velox) << "-> buffer needs two compound, but has less...skip";
            continue;
        }
        // The sender is filled first. With both placeholders and frames [A, B], A becomes the
        // sender with A's locator and B the addressee.
        if (cmd.from == placeholder) {
            auto const frame = buffer.compound.takeFirst();
            cmd.from = frame.call;
            cmd.grid = frame.grid;
            takeCompound(cmd, frame);
        }
        if (cmd.to == placeholder) {
            auto const frame = buffer.compound.takeFirst();
            cmd.to = frame.call;
            takeCompound(cmd, frame);
        }
        // A command without its last frame keeps the fields just filled and waits in its buffer. A
        // later pass finds no placeholders left and only checks the bits again.
        if (!(cmd.bits & Varicode::LastFrame)) {
            qCDebug(mainwindow_velox) << "-> still not last message...skip";
            continue;
        }
        // The frames left over after filling, and the data frames, can only move the command's
        // time earlier.
        for (auto const& frame : std::as_const(buffer.compound))
            if (frame.utcTimestamp.isValid() && frame.utcTimestamp < cmd.utc)
                cmd.utc = frame.utcTimestamp;
        for (auto const& frame : std::as_const(buffer.msgs))
            if (frame.utcTimestamp.isValid() && frame.utcTimestamp < cmd.utc)
                cmd.utc = frame.utcTimestamp;
        qCDebug(mainwindow_velox) << "buffered compound command ready" << cmd.from << cmd.to
                                  << cmd.cmd;
        activity_.rxCommandQueue.append(cmd);
        // Removing the buffer closes the message, so the command is queued only once.
        buffers.remove(offset);
    }
}
