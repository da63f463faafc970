/*
 * Holds waiting outgoing messages in a vector laid out as a binary heap. Enqueueing stamps an
 * entry with the drift-corrected time, appends it and lifts it toward the top. Popping moves the
 * top out, walks the hole down to a leaf, then refills that hole from the back. Both public
 * enqueue calls go through one private enqueue that differs only in the answer flag, which isStale
 * reads.
 */
#include "engine/TxMessageQueue.h"

#include "base/DriftingDateTime.h"
#include "engine/EngineLogging.h"

#include <QLoggingCategory>

#include <algorithm>
#include <utility>

bool TxMessageQueue::ranksBelow(QueuedMessage const& a, QueuedMessage const& b)
{
    return a.priority < b.priority || a.date < b.date;
}

bool TxMessageQueue::QueuedMessage::isStale(QDateTime const& now) const
{
    // Only answers go stale. One queued at 10:00:00 is stale from 10:15:00 on, since secsTo gives
    // 900 there.
    return answer && date.secsTo(now) >= answerLifetimeSeconds;
}

bool TxMessageQueue::enqueueMessage(int priority, QString message, int offset, Callback callback,
                                    Callback onAir)
{
    return enqueue(false, priority, std::move(message), offset, std::move(callback),
                   std::move(onAir));
}

bool TxMessageQueue::enqueueAnswer(int priority, QString message, int offset, Callback callback,
                                   Callback onAir)
{
    return enqueue(true, priority, std::move(message), offset, std::move(callback),
                   std::move(onAir));
}

bool TxMessageQueue::enqueue(bool answer, int priority, QString message, int offset,
                             Callback callback, Callback onAir)
{
    // Checked before the push, so the vector never exceeds capacity; a refused entry's hooks are
    // destroyed with the arguments.
    if (heap_.size() >= capacity) {
        qCDebug(mainwindow_velox) << "transmit queue full, message dropped:" << message;
        return false;
    }
    heap_.push_back(QueuedMessage{driftedCurrentDateTimeUtc(), priority, std::move(message), offset,
                                  std::move(callback), std::move(onAir), answer});
    liftFrom(heap_.size() - 1);
    return true;
}

bool TxMessageQueue::contains(QString const& message) const
{
    return std::any_of(heap_.begin(), heap_.end(),
                       [&](QueuedMessage const& entry) { return entry.message == message; });
}

// Moves the entry at `hole` up past every parent that ranks below it. The entries
// after `hole` take no part.
void TxMessageQueue::liftFrom(std::size_t hole)
{
    if (hole == 0) {
        return;
    }
    // Example: hole 5 has parent 2, and hole 2 has parent 0.
    std::size_t parent = (hole - 1) / 2;
    if (!ranksBelow(heap_[parent], heap_[hole])) {
        return;
    }
    // The entry is held aside while parents shift down into the hole, one move per level; an entry
    // that stays put is never moved.
    QueuedMessage lifted = std::move(heap_[hole]);
    heap_[hole] = std::move(heap_[parent]);
    hole = parent;
    while (hole != 0) {
        parent = (hole - 1) / 2;
        if (!ranksBelow(heap_[parent], lifted)) {
            break;
        }
        heap_[hole] = std::move(heap_[parent]);
        hole = parent;
    }
    heap_[hole] = std::move(lifted);
}

TxMessageQueue::QueuedMessage TxMessageQueue::pop()
{
    QueuedMessage result = std::move(heap_.front());
    std::size_t const n = heap_.size();
    if (n == 1) {
        heap_.pop_back();
        return result;
    }
    // Walk the hole down to a leaf, always taking the child that ranks higher.
    std::size_t const lastParent = (n - 2) / 2;
    std::size_t hole = 0;
    do {
        std::size_t child = 2 * hole + 1;
        // child + 1 < n covers a last parent with only a left child.
        if (child + 1 < n && ranksBelow(heap_[child], heap_[child + 1])) {
            ++child;
        }
        heap_[hole] = std::move(heap_[child]);
        hole = child;
    } while (hole <= lastParent);

    // The back entry fills the leaf hole and is lifted, since it may rank above its new parent.
    if (hole != n - 1) {
        heap_[hole] = std::move(heap_.back());
        heap_.pop_back();
        liftFrom(hole);
    } else {
        heap_.pop_back();
    }
    return result;
}
