/*
 * Builds a test station for directed-command processing. FakeCommandHost stands in for the window:
 * it records each callback in public lists and answers queries from public fields a test sets.
 * CommandStation wires a real configuration, inbox and heartbeat stores in a temporary folder, the
 * received-activity queue, the transmit queue and the autoreply confirmation into a
 * CommandProcessor. A test sends a CommandDetail, usually built by directed(), through receive(),
 * which queues it, runs the processor and drains the transmit queue into strings. The members are
 * declared in dependency order because later members are constructed from earlier ones.
 */
#pragma once

#include "engine/AutoreplyConfirmation.h"
#include "engine/CommandHost.h"
#include "engine/CommandProcessor.h"
#include "engine/HeartbeatRateLimit.h"
#include "engine/InboxStorage.h"
#include "engine/ReceivedActivity.h"
#include "engine/StationState.h"
#include "engine/TxMessageQueue.h"
#include "tests/engine/StationConfiguration.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// The window's side of directed-command processing as plain values, recording
// what processing did to it.
class FakeCommandHost : public CommandHost
{
public:
    // Every record is kept; spotted counts only the ones the processor asked to spot.
    void logCallActivity(CallDetail const& record, bool spot) override
    {
        logged << record;
        if (spot)
            ++spotted;
    }
    void logHeardGraph(QString const& from, QString const& to) override
    {
        // Kept as "from>to", so a test compares one string per edge.
        heardGraph << from + ">" + to;
    }
    QString callsignSelected() const override { return selected; }
    // A wired-in bufferToMe decides. Otherwise the offset is set to 1500, the offset directed()
    // gives commands, and the answer is openBufferToMe.
    bool hasExistingMessageBufferToMe(int* offset) const override
    {
        if (bufferToMe)
            return bufferToMe(offset);
        *offset = 1500;
        return openBufferToMe;
    }
    void displayDirected(CommandDetail const&, QString const& line) override { shown << line; }
    void tryNotify(QString const& event) override { notified << event; }
    void showNewMessage(QDateTime const&, QString const& from) override { newMessages << from; }
    void writeMsgTxt(QString const& line, int, int) override { directedTxt << line; }
    void sendNetworkMessage(QString const& type, QString const& value,
                            QMap<QString, QVariant> const& params) override
    {
        // Only type and value are kept, joined by a space; lastParams holds the parameters of the
        // most recent call alone.
        events << type + " " + value;
        lastParams = params;
    }
    void spotCmd(CommandDetail const& d) override { spots << d.from; }
    void spotAprsCmd(CommandDetail const& d) override { aprsSpots << d.from; }
    void spotAprsGrid(Radio::Frequency, int, int, QString const& callsign,
                      QString const& grid) override
    {
        aprsSpots << callsign + " " + grid;
    }
    bool heartbeatAcknowledgementsOn() const override { return heartbeatAcks; }
    bool composeBoxEmpty() const override { return compose.isEmpty(); }
    QString lastTxMessage() const override { return lastTx; }
    // Reports whether a CQ loop was running and clears the flag, so a second cancel returns false.
    bool cancelCqLoop() override { return std::exchange(cqLoopActive, false); }
    // Marks the text so that a test sees the macros were expanded.
    QString expandMacros(QString const& text) override { return "[" + text + "]"; }
    int heartbeatAckOffset() override { return hbOffset; }
    void processTxQueue() override { ++txQueueRuns; }

    QList<CallDetail> logged;
    int spotted = 0;
    QStringList heardGraph, shown, notified, newMessages, directedTxt, events, spots, aprsSpots;
    QMap<QString, QVariant> lastParams;
    QString selected, compose, lastTx;
    bool openBufferToMe = false, heartbeatAcks = true, cqLoopActive = false;
    // The window's rule over the message buffers, when a test wires one in
    // place of openBufferToMe.
    std::function<bool(int*)> bufferToMe;
    int hbOffset = -1;
    int txQueueRuns = 0;
};

// One station: its settings (own callsign W9XYZ unless given), automatic
// replies on, the stations it has heard, its inbox in a temporary folder, its
// queues and the processor over them.
class CommandStation
{
public:
    // AutoReply is switched on and the confirmation setting forced off, so the processor replies
    // without asking first.
    explicit CommandStation(StationConfiguration::Values const& values = {})
        : configuration{withConfirmationOff(values)}
    {
        model().setOn(StationState::Switch::AutoReply, true);
    }

    // The station state lives in the configuration's application context.
    StationState& model() { return configuration.context().station(); }

    // Processes one received command and returns what it queued, as
    // "priority text" in the order the transmit queue gives them back.
    QStringList receive(CommandDetail const& d)
    {
        // The command enters the same queue that processCommandActivity consumes, then everything
        // it queued is drained.
        activity.rxCommandQueue << d;
        processor.processCommandActivity();
        return drain();
    }

    QStringList drain()
    {
        QStringList sent;
        // Pops until the queue is empty, so a test sees the queue's own order. Each entry also
        // goes to taken, for checks on fields beyond priority and message.
        while (!queue.isEmpty()) {
            auto entry = queue.pop();
            // Priority p with message m becomes "p m".
            sent << QString{"%1 %2"}.arg(entry.priority).arg(entry.message);
            taken << entry;
        }
        return sent;
    }

    static StationConfiguration::Values withConfirmationOff(StationConfiguration::Values values)
    {
        // The pair goes first; StationConfiguration writes values in order, so a test that sets
        // AutoreplyConfirmation itself still overrides it.
        values.insert(values.begin(), {"AutoreplyConfirmation", false});
        return values;
    }

    // Declared first so the folder exists before inbox and rateLimit take file paths in it, and is
    // destroyed after them.
    QTemporaryDir directory;
    StationConfiguration configuration;
    FakeCommandHost host;
    ReceivedActivity activity;
    QMap<QString, CallDetail> calls;
    TxMessageQueue queue;
    // Built from queue, which is declared above it.
    AutoreplyConfirmation confirmation{queue};
    InboxStorage inbox{configuration.context(), directory.filePath("inbox.db3")};
    HeartbeatRateLimit rateLimit{configuration.context(), directory.filePath("hb.db3")};
    // Declared after everything it holds references to.
    CommandProcessor processor{
        configuration.context(), host, activity, calls, rateLimit, inbox, queue, confirmation};
    QList<TxMessageQueue::QueuedMessage> taken;
};

// A directed command with fixed dial 7078000, offset 1500 and submode 0, SNR −7 unless one is
// given, stamped with the current drifted UTC time.
inline CommandDetail directed(QString const& from, QString const& to, QString const& cmd,
                              QString const& text = {}, int snr = -7)
{
    CommandDetail d;
    d.from = from;
    d.to = to;
    d.cmd = cmd;
    d.text = text;
    d.snr = snr;
    d.dial = 7078000;
    d.offset = 1500;
    d.utc = driftedCurrentDateTimeUtc();
    d.submode = 0;
    return d;
}
