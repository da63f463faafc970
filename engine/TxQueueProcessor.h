#pragma once

#include "engine/TxMessageQueue.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ApplicationContext;
class StationState;
struct ReceivedActivity;
class TxFrameQueue;
class TxSequencer;

// Takes the top of the queue of automatic messages into the compose box once
// the station is free, and presses send for it when the rules allow: a relayed
// message always, heartbeats and acknowledgements always, anything else only
// while automatic replies are on. A message's delivery hook runs once all of
// it has gone out on the air, never merely because it left the queue. A
// message sent on an offset of its own moves the station there; the offset it
// left is kept to return to once the message has ended.
//
// The station is free when the station model is not transmitting, the frame
// queue holds and counts no frames and the compose box is empty; entries of
// priority 10 or lower also wait 31 s after the sequencer last started a
// transmission.
//
// An entry that would be sent is not taken while the send button's checks
// would refuse it (TxControls::sendRefusal): refused, it would be lost; it
// waits in the queue instead. An automatic answer that has waited so long
// that it no longer means anything to the station it answers is dropped, with
// a notice, once it is on top, whether or not the station is free: it would
// never be sent, and the entries below it go on as if it had not been there.
//
// Nothing is taken while a multi-frame message to this station is being
// received, nor while a decoder run is under way (a message may begin in the
// frames it has still to report): the station cannot hear while it sends, so
// an automatic message keyed over an incoming one would lose it. The entries
// wait in the queue; none is dropped for it. A message already taken waits
// where it is keyed (holdsKeying, which the sequencer asks before every
// frame): a message to this station may begin to arrive between the moment it
// left the queue and the period it would go out in. Its frames wait until that
// message has ended, and then go as they would have. A decoder run holds them
// only while the wait costs the frame nothing: a frame keyed later than that
// loses its first symbols, and a run is often under way at the lead-in.
//
// GUI thread only.
class TxQueueProcessor : public QObject
{
    Q_OBJECT

public:
    // The compose box, which the window's compose view holds. Until it is set
    // nothing is taken.
    struct Compose
    {
        // The operator has text in the box.
        std::function<bool()> hasText;
        // The box's text becomes `text`.
        std::function<void(QString const&)> replaceText;
        // The checks of the send button would let a message go now
        // (TxControls::sendRefusal names none). Unset: always.
        std::function<bool()> maySend;
    };

    TxQueueProcessor(ApplicationContext const& context, TxMessageQueue& queue,
                     TxFrameQueue const& frames, TxSequencer const& sequencer,
                     ReceivedActivity const& activity);

    void setCompose(Compose compose);

    // One attempt to take the top entry.
    void processTxQueue();
    // A message is on its way: transmitting, or frames counted for it.
    bool isMessageQueuedForTransmit() const;
    // The queue waits for what is being received: a message to this station,
    // or a decoder run.
    bool heldForReceiving() const;
    // None of the frames of a message taken from the queue and sent on is to
    // be keyed while a message to this station is being received, nor while
    // a decoder run is under way and the frame would still go out `whole`.
    bool holdsKeying(bool whole) const;
    // The queue holds an entry of this text, or a message of it taken from
    // the queue is on its way and has not gone out in full.
    bool isWaiting(QString const& text) const;

    // The message being sent went out in full: the delivery hook of the entry
    // it came from runs.
    void messageSent();
    // The message being sent was stopped or cleared before it went out: its
    // hook is dropped.
    void messageAbandoned();
    // The message has ended: the station goes back to the offset a queued
    // message was sent away from, if any, as far as the offset may move.
    void restoreOffset();

signals:
    // An entry that can never be sent (its own offset is 0 Hz or below) was
    // taken off the queue so that the entries below it are not held back.
    void messageDropped(QString const& text, int offset);
    // An automatic answer reached the top of the queue after waiting
    // `waitedSeconds`, past its lifetime (TxMessageQueue::answerLifetimeSeconds),
    // and was taken off unsent, its hooks unrun.
    void answerExpired(QString const& text, qint64 waitedSeconds);
    // The station's audio offset was moved for a message, or back after it:
    // what shows it and the modulator are to follow.
    void offsetMoved();

private:
    void moveOffset(int hz);
    // The text of the message taken and sent on, while it is on its way.
    std::optional<QString> sendingFromQueue() const;

    StationState& station_;
    TxMessageQueue& queue_;
    TxFrameQueue const& frames_;
    TxSequencer const& sequencer_;
    ReceivedActivity const& activity_;
    Compose compose_;
    // The offset to return to after a message sent on another one; 0: none.
    int previousFreqOffset_ = 0;
    TxMessageQueue::Callback pendingOnAir_;
    // The text of the message taken and sent on, until it has gone out or
    // was stopped.
    std::optional<QString> sending_;
};
