/*
 * Drains the received-frame queue into display signals: every frame is reported to the network
 * API, then each is shown or dropped. A frame is shown when it belongs to an open message
 * addressed to this station or one of its groups, or else when it lies near the own audio offset.
 * First frames that start with a callsign and a colon also announce that station as heard, and any
 * shown frame cancels a running CQ loop.
 */
#include "engine/RxActivityDisplay.h"

#include "engine/StationState.h"

#include "codec/Varicode.h"
#include "engine/ApplicationContext.h"
#include "engine/EngineLogging.h"
#include "engine/ReceivedActivity.h"
#include "modem/TxLoop.h"
#include "modem/VeloxSubmode.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdlib>

namespace {

// Directed frames that are never shown: an unresolved callsign, and heartbeats.
bool isHiddenDirected(QString const& text)
{
    return text.contains("<....>") || text.contains(": HB ") || text.contains(": @ALLCALL HB");
}

QVariantMap apiParams(ActivityDetail const& frame)
{
    return {
        {"_ID", -1},
        {"FREQ", frame.dial + frame.offset},
        {"DIAL", frame.dial},
        {"OFFSET", frame.offset},
        {"SNR", frame.snr},
        {"SPEED", frame.submode},
        {"TDRIFT", frame.tdrift},
        {"UTC", frame.utcTimestamp.toMSecsSinceEpoch()},
        {"BITS", frame.bits},
    };
}

} // namespace

RxActivityDisplay::RxActivityDisplay(ReceivedActivity& activity, ApplicationContext const& context,
                                     TxLoop& cqLoop, QObject* parent)
    : QObject(parent), activity_(activity), configuration_(context.configuration()),
      station_(context.station()), cqLoop_(cqLoop)
{
}

void RxActivityDisplay::processRxActivity(int audioOffset)
{
    auto& queue = activity_.rxActivityQueue;
    if (queue.isEmpty())
        return;
    qCDebug(mainwindow_velox) << activity_.messageBuffer.size() << "message buffers open";
    QString const myCall = station_.callsign();
    auto const myGroups = configuration_.my_groups();
    auto const isForMe = [&](QString const& to) { return to == myCall || myGroups.contains(to); };

    while (!queue.isEmpty()) {
        ActivityDetail d = queue.takeFirst();
        // Reported before any filtering, so hidden heartbeats and frames far from the own offset
        // still reach the API.
        emit networkMessage("RX.ACTIVITY", d.text, apiParams(d));

        bool const first = d.bits & Varicode::FirstFrame;
        bool const last = d.bits & Varicode::LastFrame;
        bool const near =
            std::abs(audioOffset - d.offset) <= VELOX::Submode::rxThreshold(d.submode);

        bool shown = false;
        int bufferOffset = d.offset;
        // Looked up without moving, so the buffer stays at the offset where assembly keeps it.
        bool const buffered =
            activity_.hasExistingMessageBuffer(d.submode, d.offset, false, &bufferOffset);
        MessageBuffer const buffer =
            buffered ? activity_.messageBuffer.value(bufferOffset) : MessageBuffer{};
        // A frame of a message addressed here is shown at any offset; a buffered message to anyone
        // else falls through to the nearness test.
        if (buffered && isForMe(buffer.cmd.to)) {
            d.isBuffered = true;
            shown = true;
            if (!buffer.compound.isEmpty()) {
                auto const& call = buffer.compound.last();
                // The frame is shown under the last compound callsign and at the earlier of the
                // two times.
                d.text = QString("%1: %2").arg(call.call, d.text);
                d.utcTimestamp = std::min(d.utcTimestamp, call.utcTimestamp);
            }
        } else if (d.isDirected && isHiddenDirected(d.text)) {
            // Skipped before the heard-station check, so such frames log no call activity.
            continue;
        } else {
            shown = near;
        }

        if (first && !d.isDirected && !d.isCompound) {
            QStringList const calls = Varicode::parseCallsigns(d.text);
            // Only a text that opens with the first parsed callsign and a colon counts as that
            // station heard directly.
            if (!calls.isEmpty() && d.text.startsWith(calls.first() + ':')) {
                CallDetail call;
                call.call = calls.first();
                call.dial = d.dial;
                call.freq = d.offset;
                call.snr = d.snr;
                call.bits = d.bits;
                call.tdrift = d.tdrift;
                call.submode = d.submode;
                call.utcTimestamp = d.utcTimestamp;
                emit callHeard(call, true);
            }
        }

        if (!shown)
            continue;
        // The closing frame gets the configured end-of-transmission mark after its trailing spaces
        // are stripped.
        if (last)
            d.text = QString("%1 %2 ").arg(Varicode::rstrip(d.text), configuration_.stored().eot());
        emit textDisplayed(d.text, d.offset, d.utcTimestamp, false, first, last);
        if (cqLoop_.isActive()) {
            qCDebug(mainwindow_velox) << "Canceling calling CQ loop to priorize incoming messages.";
            cqLoop_.onLoopCancel();
        }
        if (last) {
            emit directedOffsetEnded(d.offset);
            // Only text outside a message buffer ends its display block here.
            if (!d.isBuffered)
                emit textBlockEnded(d.offset);
        }
    }
}
