#pragma once

#include "engine/AutoreplyConfirmation.h"
#include "engine/BandHop.h"
#include "engine/BeaconSender.h"
#include "engine/CommandProcessor.h"
#include "engine/ComposeFrameCount.h"
#include "engine/DecodeIntake.h"
#include "engine/DecodeScheduler.h"
#include "engine/HeartbeatRateLimit.h"
#include "engine/InboxStorage.h"
#include "engine/MessageAssembler.h"
#include "engine/OffsetBookkeeping.h"
#include "engine/ReceivedActivity.h"
#include "engine/ReceivedAudio.h"
#include "engine/RxActivityDisplay.h"
#include "engine/StationClock.h"
#include "engine/TxControls.h"
#include "engine/TxFrameQueue.h"
#include "engine/TxMessageQueue.h"
#include "engine/TxQueueProcessor.h"
#include "engine/TxSequencer.h"
#include "modem/TxLoop.h"

#include <QMap>
#include <QObject>
#include <QString>

class ApplicationContext;
class CommandHost;
class QMutex;
struct DecodeData;

// The message engine: every part of it, built in the order they build on one
// another and destroyed in the reverse, the station clock that ticks over
// them first.
//   receive   the received activity, the level and spectrum of the received
//             audio, decode intake, multi-frame assembly, the received-activity
//             display, the heartbeat rate limit;
//   compose   the frames of the message being sent and the compose text's frame
//             count, the heartbeat and CQ beacons with their repeat loops,
//             decode scheduling;
//   commands  the automatic transmit queue, the inbox, the operator's
//             confirmations of automatic replies, directed-command processing;
//   transmit  the sequencer, its controls, the dispatch of the transmit queue;
//   and the audio offsets in use, band hopping, and the station clock.
// The parts are public: the window wires their signals to its widgets and
// calls them for what the operator does; they call one another only through
// the references they are built with; the engine itself lets the sequencer
// ask the transmit queue's dispatch whether a frame it would key is held, and
// tells decode scheduling when the intake has taken a decoder run's end. The
// clock is the engine's child, the engine the child of `parent`. GUI thread
// only.
class MessageEngine : public QObject
{
    Q_OBJECT

public:
    // What the engine is built over besides the application context; all of it
    // outlives the engine.
    struct Inputs
    {
        // The decoder's sample block and the lock the audio thread writes it
        // under.
        DecodeData& block;
        QMutex& blockMutex;
        // The SQLite stores of the inbox and of the heartbeat blocking.
        QString inboxPath;
        QString heartbeatBlockingPath;
        // What directed commands ask of the program's views and windows, and
        // every station heard, by callsign (the activity views keep both).
        CommandHost& commandHost;
        QMap<QString, CallDetail> const& calls;
    };

    MessageEngine(ApplicationContext const& context, Inputs inputs, QObject* parent = nullptr);

    // One heartbeat into the transmit queue, tried at once, for a station on
    // `audioOffset`; none while the same heartbeat still waits in the queue
    // or is on its way (held heartbeats would otherwise go out back to back
    // once the station is free). Whether one was queued.
    bool sendHeartbeat(int audioOffset);

    // The repeat loops of the CQ call and of the heartbeat.
    TxLoop cqLoop;
    TxLoop hbLoop;

    // Receive side.
    ReceivedActivity receivedActivity;
    ReceivedAudio receivedAudio;
    DecodeIntake decodeIntake;
    MessageAssembler messageAssembler;
    RxActivityDisplay rxActivityDisplay;
    HeartbeatRateLimit heartbeatRateLimit;

    // Compose side.
    TxFrameQueue frameQueue;
    ComposeFrameCount composeFrameCount;
    BeaconSender beacons;
    DecodeScheduler decodeScheduler;

    // Command side.
    TxMessageQueue txMessageQueue;
    InboxStorage inboxStorage;
    AutoreplyConfirmation autoreplyConfirmation;

    // Transmit side: the sequencer reads the frames of the message being sent
    // from the frame queue above.
    TxSequencer txSequencer;
    TxControls txControls;
    TxQueueProcessor txQueueProcessor;

    // Band hopping and the audio offsets in use.
    BandHop bandHop;
    OffsetBookkeeping offsets;

    CommandProcessor commandProcessor;
    StationClock stationClock;
};
