/*
 * The constructor wires every part to the others by reference, then adds the two links the parts
 * cannot make themselves: the keying hold and the end of a decoder run. sendHeartbeat asks the
 * beacon sender for a heartbeat, letting it search the offset bookkeeping for a free slot. Unless
 * the same text is still waiting, it queues that heartbeat at heartbeat priority and has the
 * dispatch try it straight away.
 */
#include "engine/MessageEngine.h"

#include "base/DriftingDateTime.h"
#include "base/SubmodeType.h"
#include "engine/EngineLogging.h"

#include <QLoggingCategory>

// Members are built in their declaration order in the header, not in this list's order, so a
// reference handed to a part must name a member declared before it; bandHop is default-built.
MessageEngine::MessageEngine(ApplicationContext const& context, Inputs inputs, QObject* parent)
    : QObject{parent}, cqLoop{QStringLiteral("CQ calls")}, hbLoop{QStringLiteral("HB calls")},
      receivedAudio{inputs.block, inputs.blockMutex}, decodeIntake{receivedActivity, context},
      messageAssembler{receivedActivity}, rxActivityDisplay{receivedActivity, context, cqLoop},
      heartbeatRateLimit{context, inputs.heartbeatBlockingPath}, frameQueue{context},
      composeFrameCount{context}, beacons{context, hbLoop, cqLoop},
      decodeScheduler{context, inputs.blockMutex, inputs.block}, inboxStorage{context,
                                                                              inputs.inboxPath},
      autoreplyConfirmation{txMessageQueue}, txSequencer{context, frameQueue, Varicode::Normal},
      txControls{context, txSequencer}, txQueueProcessor{context, txMessageQueue, frameQueue,
                                                         txSequencer, receivedActivity},
      offsets{receivedActivity.bandActivity},
      commandProcessor{context,        inputs.commandHost,   receivedActivity,
                       inputs.calls,   heartbeatRateLimit,   inboxStorage,
                       txMessageQueue, autoreplyConfirmation},
      stationClock{context,
                   {txSequencer, receivedActivity, rxActivityDisplay, messageAssembler,
                    commandProcessor, txQueueProcessor, bandHop, txControls},
                   this}
{
    // The lambda captures this; the engine owns both the sequencer and the dispatch, so the
    // callback lives no longer than either.
    txSequencer.setKeyingHold([this](bool whole) { return txQueueProcessor.holdsKeying(whole); });
    // The run ends for the scheduler once the intake has filed its last
    // frame; the frames seen longer ago than their period may come again.
    connect(&decodeIntake, &DecodeIntake::decodeFinished, this, [this] {
        decodeScheduler.decodeDone();
        receivedActivity.pruneFrameDupeCache(DriftingDateTimeSingleton::currentDateTimeUtc());
    });
}

bool MessageEngine::sendHeartbeat(int audioOffset)
{
    auto const heartbeat = beacons.heartbeat(audioOffset, [&](int fmin, int fmax, int bw) {
        return offsets.findFree(fmin, fmax, bw, audioOffset);
    });
    // Only the text is compared, so a waiting heartbeat on another offset still blocks this one.
    if (txQueueProcessor.isWaiting(heartbeat.text)) {
        qCDebug(mainwindow_velox) << "heartbeat not queued: one is still waiting";
        return false;
    }
    // The queued offset is heartbeat.offset, the one the beacon sender settled on, not audioOffset
    // as passed.
    txMessageQueue.enqueueMessage(TxMessageQueue::heartbeatPriority, heartbeat.text,
                                  heartbeat.offset, {});
    txQueueProcessor.processTxQueue();
    // True means queued, not sent: processTxQueue may still hold it.
    return true;
}
