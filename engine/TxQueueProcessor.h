#pragma once

#include "engine/TxMessageQueue.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// Takes the top of the queue of automatic messages into the compose box once
// the station is free, and presses send for it when the rules allow: a relayed
// message always, heartbeats and acknowledgements always, anything else only
// while automatic replies are on. A message's delivery hook runs once all of
// it has gone out on the air, never merely because it left the queue.
//
// GUI thread only.
class TxQueueProcessor : public QObject
{
    Q_OBJECT

public:
    // What the processor reads and does of the window.
    class Station
    {
    public:
        virtual ~Station() = default;
        virtual int audioOffset() const = 0;
        // The frame queue still holds frames of a message.
        virtual bool frameQueueHoldsFrames() const = 0;
        virtual bool composeHasText() const = 0;
        virtual bool transmitting() const = 0;
        virtual int txFrameCount() const = 0;
        // Drift-corrected.
        virtual QDateTime lastTxStartTime() const = 0;
        virtual bool autoreplyOn() const = 0;
        virtual void addMessageText(QString const& text, bool clear,
                                    bool selectFirstPlaceholder) = 0;
        virtual void changeFreq(int offset) = 0;
        virtual void toggleTx(bool on) = 0;
    };

    TxQueueProcessor(TxMessageQueue& queue, Station& station);

    // One attempt to take the top entry.
    void processTxQueue();
    // A message is on its way: transmitting, or frames counted for it.
    bool isMessageQueuedForTransmit() const;

    // The offset to return to after a message sent on another one; 0: none.
    int previousFreqOffset() const { return previousFreqOffset_; }
    void clearPreviousFreqOffset() { previousFreqOffset_ = 0; }

    // The message being sent went out in full: the delivery hook of the entry
    // it came from runs.
    void messageSent();
    // The message being sent was stopped or cleared before it went out: its
    // hook is dropped.
    void messageAbandoned();

signals:
    // An entry that can never be sent (its own offset is 0 Hz or below) was
    // taken off the queue so that the entries below it are not held back.
    void messageDropped(QString const& text, int offset);

private:
    TxMessageQueue& queue_;
    Station& station_;
    int previousFreqOffset_ = 0;
    TxMessageQueue::Callback pendingOnAir_;
};
