#include "engine/TxQueueProcessor.h"

#include "base/DriftingDateTime.h"
#include "engine/ApplicationContext.h"
#include "engine/EngineLogging.h"
#include "engine/ReceivedActivity.h"
#include "engine/StationState.h"
#include "engine/TxFrameQueue.h"
#include "engine/TxSequencer.h"

#include <QLoggingCategory>

#include <utility>

namespace {

// Messages the station sends whatever the automatic-reply switch says.
bool alwaysKeyed(TxMessageQueue::QueuedMessage const& entry)
{
    return entry.priority > 999 || entry.message.contains(" HEARTBEAT ") ||
           entry.message.contains(" HB ") || entry.message.contains(" ACK ");
}

} // namespace

TxQueueProcessor::TxQueueProcessor(ApplicationContext const& context, TxMessageQueue& queue,
                                   TxFrameQueue const& frames, TxSequencer const& sequencer,
                                   ReceivedActivity const& activity)
    : station_(context.station()), queue_(queue), frames_(frames), sequencer_(sequencer),
      activity_(activity)
{
}

void TxQueueProcessor::setCompose(Compose compose)
{
    compose_ = std::move(compose);
}

bool TxQueueProcessor::isMessageQueuedForTransmit() const
{
    return station_.transmitting() || frames_.txFrameCount() > 0;
}

bool TxQueueProcessor::heldForReceiving() const
{
    return activity_.decoding || activity_.hasExistingMessageBufferToMe(station_.callsign());
}

bool TxQueueProcessor::holdsKeying(bool whole) const
{
    if (!sendingFromQueue())
        return false;
    return whole ? heldForReceiving() : activity_.hasExistingMessageBufferToMe(station_.callsign());
}

bool TxQueueProcessor::isWaiting(QString const& text) const
{
    return queue_.contains(text) || sendingFromQueue() == text;
}

std::optional<QString> TxQueueProcessor::sendingFromQueue() const
{
    // A message ended on a path that told nothing leaves no frames behind.
    if (!isMessageQueuedForTransmit())
        return std::nullopt;
    return sending_;
}

void TxQueueProcessor::processTxQueue()
{
    auto const now = driftedCurrentDateTimeUtc();
    while (!queue_.isEmpty()) {
        auto const& top = queue_.top();
        // An entry with an offset of its own at 0 Hz or below would stay on
        // top for good and hold back every entry below it.
        if (top.offset != -1 && top.offset <= 0) {
            auto const dropped = queue_.pop();
            qCWarning(mainwindow_velox) << "queued message" << dropped.message << "dropped: offset"
                                        << dropped.offset << "Hz";
            emit messageDropped(dropped.message, dropped.offset);
            continue;
        }
        // An answer held past its lifetime (while sending was refused, say)
        // would tell the station it answers of a band long gone.
        if (top.isStale(now)) {
            auto const dropped = queue_.pop();
            auto const waited = dropped.date.secsTo(now);
            qCWarning(mainwindow_velox)
                << "queued answer" << dropped.message << "dropped: waited" << waited << "s";
            emit answerExpired(dropped.message, waited);
            continue;
        }
        break;
    }
    if (queue_.isEmpty() || !compose_.hasText || heldForReceiving())
        return;

    auto const& top = queue_.top();
    int const offset = top.offset == -1 ? station_.audioOffset() : top.offset;
    if (offset <= 0)
        return; // until the current offset is a real one
    if (!frames_.frames().isEmpty() || compose_.hasText() || isMessageQueuedForTransmit())
        return;
    if (top.priority <= 10 && sequencer_.lastTxStartTime().secsTo(now) < 31)
        return;
    bool const send = alwaysKeyed(top) || station_.isOn(StationState::Switch::AutoReply);
    if (send && compose_.maySend && !compose_.maySend())
        return;

    auto entry = queue_.pop();
    compose_.replaceText(entry.message);
    if (send) {
        if (previousFreqOffset_ == 0)
            previousFreqOffset_ = station_.audioOffset();
        moveOffset(offset);
        // Set before the send button starts the message, which may end at once.
        pendingOnAir_ = std::move(entry.onAir);
        sending_ = entry.message;
        station_.setOn(StationState::Switch::Send, true);
    } else {
        // Left in the compose box for the operator: sent or not is theirs to
        // decide, and a message they send is theirs.
        pendingOnAir_ = {};
        sending_.reset();
    }
    if (entry.callback)
        entry.callback();
}

void TxQueueProcessor::messageSent()
{
    sending_.reset();
    if (auto onAir = std::exchange(pendingOnAir_, {}))
        onAir();
}

void TxQueueProcessor::messageAbandoned()
{
    pendingOnAir_ = {};
    sending_.reset();
}

void TxQueueProcessor::restoreOffset()
{
    if (int const previous = std::exchange(previousFreqOffset_, 0))
        moveOffset(previous);
}

void TxQueueProcessor::moveOffset(int hz)
{
    if (station_.moveAudioOffset(hz))
        emit offsetMoved();
}
