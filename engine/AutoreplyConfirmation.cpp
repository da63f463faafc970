/*
 * Keeps pending autoreply confirmations in a map keyed by id, each with a single-shot timer.
 * request creates an entry, and expire, boxFinished and respond each settle one through take,
 * which removes the entry and retires its timer. Accepted entries go to the transmit queue through
 * enqueue. Each settling path first checks that the id is still in the map, so only the first
 * settlement acts.
 */
#include "engine/AutoreplyConfirmation.h"

#include "engine/TxMessageQueue.h"

#include <QTimer>

#include <utility>

AutoreplyConfirmation::AutoreplyConfirmation(TxMessageQueue& queue, QObject* parent)
    : QObject{parent}, queue_{queue}
{
}

void AutoreplyConfirmation::confirmThenEnqueueMessage(int timeoutSeconds, int priority,
                                                      QString message, int offset,
                                                      Callback callback, Callback onAir)
{
    // Runs directly on the object's own thread and is posted there from any other, so only that
    // thread touches the map and timers; the lambda holds copies of the arguments.
    QMetaObject::invokeMethod(
        this, [=, this] { request(timeoutSeconds, priority, message, offset, callback, onAir); },
        Qt::AutoConnection);
}

void AutoreplyConfirmation::request(int timeoutSeconds, int priority, QString message, int offset,
                                    Callback callback, Callback onAir)
{
    // Ids count up from 0 and are not reused while the object lives.
    int const id = nextId_++;
    auto* const timer = new QTimer{this};
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id] { expire(id); });
    pending_.insert(
        id, Pending{priority, message, offset, std::move(callback), std::move(onAir), timer});
    // The timer takes milliseconds: 30 s gives 30000.
    timer->start(timeoutSeconds * 1000);
    // The request is announced before the box can be answered, so that API
    // clients never hear of an answer to a request they have not seen.
    emit networkEvent("STATION.AUTOREPLY_CONFIRM_REQUEST", message,
                      {{"_ID", -1},
                       {"CONFIRM_ID", id},
                       {"PRIORITY", priority},
                       {"OFFSET", offset},
                       {"TIMEOUT", timeoutSeconds}});
    emit confirmationRequested(id, message, timeoutSeconds);
}

AutoreplyConfirmation::Pending AutoreplyConfirmation::take(int id)
{
    auto pending = pending_.take(id);
    // Deleted later rather than at once, because take can run inside this timer's own timeout
    // handler through expire.
    pending.timer->stop();
    pending.timer->deleteLater();
    return pending;
}

void AutoreplyConfirmation::enqueue(Pending const& pending)
{
    queue_.enqueueAnswer(pending.priority, pending.message, pending.offset, pending.callback,
                         pending.onAir);
}

void AutoreplyConfirmation::expire(int id)
{
    // A box that is answered after expiry, or a timer that fires after an answer, finds nothing
    // here and does nothing.
    if (!pending_.contains(id))
        return;
    auto const pending = take(id);
    emit networkEvent("STATION.AUTOREPLY_CONFIRM_EXPIRED", "",
                      {{"_ID", -1}, {"CONFIRM_ID", id}, {"MESSAGE", pending.message}});
    emit confirmationExpired(id);
}

void AutoreplyConfirmation::boxFinished(int id, bool yes)
{
    if (!pending_.contains(id))
        return;
    auto const pending = take(id);
    if (yes) {
        enqueue(pending);
        emit networkEvent("STATION.AUTOREPLY_CONFIRM_ACCEPTED", pending.message,
                          {{"_ID", -1},
                           {"CONFIRM_ID", id},
                           {"PRIORITY", pending.priority},
                           {"OFFSET", pending.offset}});
    } else {
        // A No answer is reported to API clients as an expiry, with the message in the params.
        emit networkEvent("STATION.AUTOREPLY_CONFIRM_EXPIRED", "",
                          {{"_ID", -1}, {"CONFIRM_ID", id}, {"MESSAGE", pending.message}});
    }
}

// Unlike boxFinished, this emits no network event and does not close the box.
bool AutoreplyConfirmation::respond(int id, bool accepted)
{
    if (!pending_.contains(id))
        return false;
    auto const pending = take(id);
    if (accepted)
        enqueue(pending);
    return true;
}
