#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

// The queue of messages the program sends by itself (heartbeats, their
// acknowledgements, automatic replies, API and APRS-IS messages) until the
// station is free to send them. GUI thread only.
//
// An automatic answer to another station (a reply to its directed command, an
// acknowledgement of its heartbeat) goes stale once it has waited
// answerLifetimeSeconds; the transmit path drops it then rather than send it.
// What the operator or an API client asked for, and texts relayed from APRS-IS,
// are kept however long they wait.
//
// The entries form a binary max-heap (index 0 is the top, the children of i are
// 2i+1 and 2i+2) under "a ranks below b when a's priority is lower OR a's time
// stamp is earlier". That relation is not a strict weak ordering, so the order
// in which entries leave is fixed by the two procedures of this class, not by a
// sort: entries of one priority leave newest first, up to three entries leave
// newest first whatever their priorities, and with four or more the walk down
// after a pop lets priority count. Peers and operators see that order on the
// air, so it must not be "improved" into a sorted queue.
class TxMessageQueue
{
public:
    using Callback = std::function<void()>;

    // Heartbeats and their acknowledgements wait behind automatic replies and
    // relays.
    static constexpr int heartbeatPriority = 11;

    struct QueuedMessage
    {
        QDateTime date; // drift-corrected UTC at queuing, to the millisecond
        int priority = 0;
        QString message;   // the text as it goes into the compose box
        int offset = -1;   // audio offset in Hz; -1: the current offset when taken
        Callback callback; // runs when the entry is taken from the queue; may be empty
        // Runs once the text has gone out on the air (for example: marks the
        // stored message it carries as delivered). The transmit path calls it;
        // a message that never goes out never runs it. May be empty.
        Callback onAir;
        // An automatic answer to another station (enqueueAnswer).
        bool answer = false;

        // An answer that has waited answerLifetimeSeconds or longer by `now`.
        bool isStale(QDateTime const& now) const;
    };

    // How long an automatic answer stays worth sending, counted from its
    // queuing (an answer the operator confirmed counts from the consent):
    // the 900 s for which the station lets one answer to a station's call to
    // all or heartbeat stand. It does not answer that station again before,
    // and answers it anew from then on (CommandProcessor reads this constant
    // for that rule). An answer queued longer is one the asking station would
    // already have been given afresh had it asked again, and it tells of the
    // band as it was (a signal report, the stations heard, a heartbeat heard).
    // In ordinary traffic a station free to send holds an answer far shorter:
    // it waits for periods of 4 to 30 s a frame, for a message to the station
    // arriving (given up 91 s after its last frame), for the operator's own
    // message and for the few answers on top of it. A send refused for long
    // (the transmitter switched off, no callsign, an idle operator) reaches
    // it, and so does an answer left at the bottom by a flood of newer ones.
    static constexpr int answerLifetimeSeconds = 900;

    // The most entries the queue holds. Each entry takes at least one transmit
    // period on the air, so this is hours of sending: a queue this long is a
    // flood from outside (API clients, peers asking for replies), not traffic.
    static constexpr std::size_t capacity = 100;

    // Appends an entry stamped with the drift-corrected now and restores the
    // heap. False, with nothing queued and the hooks dropped unrun, when the
    // queue already holds `capacity` entries.
    bool enqueueMessage(int priority, QString message, int offset, Callback callback,
                        Callback onAir = {});
    // As enqueueMessage, for an automatic answer to another station: the entry
    // goes stale answerLifetimeSeconds after it was queued.
    bool enqueueAnswer(int priority, QString message, int offset, Callback callback,
                       Callback onAir = {});
    // Drops every entry with its hooks unrun: the operator halted transmitting.
    void clear() { heap_.clear(); }

    bool isEmpty() const { return heap_.empty(); }
    // Whether an entry of this text waits.
    bool contains(QString const& message) const;
    std::size_t size() const { return heap_.size(); }
    // The entry that leaves next. Only valid when the queue is not empty.
    QueuedMessage const& top() const { return heap_.front(); }
    // Removes and returns the top entry. Only valid when the queue is not empty.
    QueuedMessage pop();

    static bool ranksBelow(QueuedMessage const& a, QueuedMessage const& b);

private:
    bool enqueue(bool answer, int priority, QString message, int offset, Callback callback,
                 Callback onAir);
    void liftFrom(std::size_t hole);

    std::vector<QueuedMessage> heap_;
};
