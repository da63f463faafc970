#pragma once

#include "engine/ActivityDetail.h"
#include "engine/CommandDetail.h"
#include "engine/MessageBuffer.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

// A decoded frame as the duplicate test knows it: its submode and its 12 frame
// characters (compared case-sensitively).
struct FrameKey
{
    int submode = 0;
    QString frame;

    friend bool operator==(FrameKey const&, FrameKey const&) = default;
};
size_t qHash(FrameKey const& key, size_t seed = 0);

// What the receive side knows of the air right now, shared by the intake that
// files decoded frames, the assembly of multi-frame messages, the received-text
// display, the activity views and directed-command processing. GUI thread only.
struct ReceivedActivity
{
    // The most band activity kept per offset.
    static constexpr int maxFramesPerOffset = 10;

    // When each distinct frame was last accepted, UTC without drift correction.
    QHash<FrameKey, QDateTime> frameDupeCache;
    // Recent frames per audio offset, oldest first.
    QMap<int, QList<ActivityDetail>> bandActivity;
    // Frames waiting for the received-text display, first in first out.
    QList<ActivityDetail> rxActivityQueue;
    // Commands waiting for directed-command processing, taken from the front.
    QList<CommandDetail> rxCommandQueue;
    // Open multi-frame messages, at most one per offset.
    QMap<int, MessageBuffer> messageBuffer;
    // A decoder run is under way: frames it has still to report may begin a
    // message. Set while the decode scheduler counts the decoder busy.
    bool decoding = false;

    // Whether a message is being assembled at `offset`, or else at the lowest
    // offset within the submode's receive threshold of it. With `move`, a buffer
    // found nearby is moved to `offset`. The offset where it was found goes to
    // `previousOffset` (when given); unchanged when there is none.
    bool hasExistingMessageBuffer(int submode, int offset, bool move,
                                  int* previousOffset = nullptr);
    // Whether a message to the own station (full or base callsign, compared
    // case-sensitively) is being assembled: its directed frame has arrived.
    // The lowest such offset goes to `offset` (when given), which is left alone
    // when there is none.
    bool hasExistingMessageBufferToMe(QString const& myCallsign, int* offset = nullptr) const;

    // When there is no band activity at `offset`, the list at the lowest offset
    // within the receive threshold moves there (at most one).
    void followBandActivity(int submode, int offset);
    // Appends a frame to the band activity of its offset, dropping the oldest
    // beyond maxFramesPerOffset.
    void addBandActivity(ActivityDetail const& frame);

    // Forgets the frames accepted longer ago than their submode's period
    // (whole seconds, at `utcNow`), so that they are taken again.
    void pruneFrameDupeCache(QDateTime const& utcNow);
};
