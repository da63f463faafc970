/*
 * Drains the directed commands that the decode side queues and runs each one through the same
 * fixed steps. First it drops commands that name a placeholder callsign or a disallowed command.
 * Next it records the sender, its grids and the stations it hears, then writes the line to the
 * text log and the network API. Only commands for this station, its groups or a call to all go on
 * to the whitelist, blacklist, all-call answer cache and idle checks. handle() then picks the one
 * helper that may fill in a reply, and dispatch() queues that reply when nothing else claims the
 * transmit side. The answer cache is shared with the station-reply and heartbeat helpers.
 */
#include "engine/CommandProcessor.h"

#include "engine/StationState.h"

#include "base/DriftingDateTime.h"
#include "base/Radio.h"
#include "codec/Varicode.h"
#include "engine/ApplicationContext.h"
#include "engine/AutoreplyConfirmation.h"
#include "engine/CommandHost.h"
#include "engine/DirectedCommand.h"
#include "engine/EngineLogging.h"
#include "engine/ReceivedActivity.h"
#include "engine/TxMessageQueue.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>

namespace {

// A command whose sender or addressee is still this unresolved callsign is dropped before anything
// is logged.
QString const placeholder = QStringLiteral("<....>");
// Both the confirmation path and the direct enqueue in dispatch use this priority.
int const replyPriority = 100;

} // namespace

// allcallReplyCache_ is declared before the helpers that take a reference to it, so it is built
// first; moving that member below them would hand them an unconstructed cache.
CommandProcessor::CommandProcessor(ApplicationContext const& context, CommandHost& host,
                                   ReceivedActivity& activity,
                                   QMap<QString, CallDetail> const& calls,
                                   HeartbeatRateLimit& rateLimit, InboxStorage& inbox,
                                   TxMessageQueue& queue, AutoreplyConfirmation& confirmation)
    : configuration_{context.configuration()}, station_{context.station()}, host_{host},
      activity_{activity}, queue_{queue}, confirmation_{confirmation},
      stationReplies_{configuration_, station_, calls, host, allcallReplyCache_},
      messages_{configuration_, station_, host, inbox},
      heartbeats_{configuration_, station_, host,         rateLimit,         inbox,
                  activity,       queue,    confirmation, allcallReplyCache_},
      relay_{host, activity}
{
}

bool CommandProcessor::isAllCallIncluded(QString const& to)
{
    // This is a substring test, so any addressee text that contains either token counts as a call
    // to all.
    return to.contains("@ALLCALL") || to.contains("@HB");
}

void CommandProcessor::processCommandActivity()
{
    // One timestamp serves the whole batch, so every command drained here is judged against the
    // same "now" by the all-call cache check.
    if (activity_.rxCommandQueue.isEmpty())
        return;
    auto const now = driftedCurrentDateTimeUtc();
    // Emptiness is tested again on every pass, so commands that a handler puts back at the front
    // during this loop are processed in the same call.
    while (!activity_.rxCommandQueue.isEmpty())
        process(activity_.rxCommandQueue.takeFirst(), now);
}

// The command is taken by value because a copy goes into c.d, where the sender may later be
// rewritten to the relay path.
void CommandProcessor::process(CommandDetail d, QDateTime const& now)
{
    DirectedCommand c;
    c.now = now;
    c.selected = host_.callsignSelected();
    c.isAllCall = isAllCallIncluded(d.to);
    // A command counts as a group command when it is addressed to a configured group or to
    // @APRSIS.
    c.isGroup = configuration_.my_groups().contains(d.to) || d.to == "@APRSIS";
    qCDebug(mainwindow_velox) << "try processing command" << d.from << d.to << d.cmd << d.dial
                              << d.offset << d.grid << d.extra << c.isAllCall << c.isGroup;
    if (d.from == placeholder || d.to == placeholder || !Varicode::isCommandAllowed(d.cmd))
        return;
    auto const myCall = station_.callsign();
    // The command is for this station when it is addressed to the full callsign or to its trimmed
    // base callsign.
    c.toMe = d.to == myCall || d.to == Radio::base_callsign(myCall).trimmed();

    auto heard = stationHeardIn(d);
    // The acknowledgement time is stamped when the text carries ": ACK" or when the command is
    // addressed to this station.
    if (d.text.contains(": ACK") || c.toMe)
        heard.ackTimestamp = d.utc;
    host_.logCallActivity(heard, true);
    host_.logHeardGraph(d.from, d.to);
    // The HEARING text lists the stations the sender hears, so one graph edge is logged from the
    // sender to each of them.
    if (d.cmd == " HEARING") {
        for (auto const& callsign : Varicode::parseCallsigns(d.text))
            host_.logHeardGraph(d.from, callsign);
    }
    if (d.cmd == " GRID") {
        // Each grid in the text gets its own heard record. When the command is addressed to
        // @APRSIS, that grid is also spotted to APRS.
        for (auto const& grid : Varicode::parseGrids(d.text)) {
            auto record = stationHeardIn(d);
            record.grid = grid;
            if (d.to == "@APRSIS")
                host_.spotAprsGrid(d.dial, d.offset, d.snr, d.from, grid);
            host_.logCallActivity(record, true);
        }
    }
    if (d.to.startsWith('@'))
        host_.spotCmd(d);
    if (d.to == "@APRSIS")
        host_.spotAprsCmd(d);

    // The logged text is built as addressee plus command, then extra, then text, all joined by
    // spaces. Because the command carries its own leading space, "@HB" with " HEARTBEAT" and
    // nothing else gives "@HB HEARTBEAT", and the line becomes "FROM: @HB HEARTBEAT".
    QStringList words{d.to + d.cmd};
    if (!d.extra.isEmpty())
        words << d.extra;
    if (!d.text.isEmpty())
        words << d.text;
    auto text = words.join(' ');
    // When bit value 2 of `bits` is set, trailing space is stripped and the configured
    // end-of-transmission marker is appended, followed by a space.
    if (d.bits & 2)
        text = QString{"%1 %2 "}.arg(Varicode::rstrip(text), configuration_.stored().eot());
    auto const line = QString{"%1: %2"}.arg(d.from, text);
    host_.writeMsgTxt(line, d.snr, d.offset);
    // This event is sent for every accepted command, including ones not addressed to this station.
    // FREQ is the sum of dial and offset.
    host_.sendNetworkMessage("RX.DIRECTED", text,
                             {{"_ID", -1},
                              {"FROM", d.from},
                              {"TO", d.to},
                              {"CMD", d.cmd},
                              {"GRID", d.grid},
                              {"EXTRA", d.extra},
                              {"TEXT", text},
                              {"FREQ", d.dial + d.offset},
                              {"DIAL", d.dial},
                              {"OFFSET", d.offset},
                              {"SNR", d.snr},
                              {"SPEED", d.submode},
                              {"TDRIFT", d.tdrift},
                              {"UTC", d.utc.toMSecsSinceEpoch()}});

    // When avoid_allcall is on, only CQ and heartbeat commands get past a call to all. Traffic
    // that is not an all-call must be for this station or one of its groups.
    if (c.isAllCall) {
        if (configuration_.stored().avoid_allcall() && d.cmd != " CQ" && d.cmd != " HB" &&
            d.cmd != " HEARTBEAT")
            return;
    } else if (!c.toMe && !c.isGroup) {
        return;
    }

    // All direct and group lines are shown. Of the all-calls, only a bare " " command is shown,
    // and then only when it is not an @HB heartbeat.
    if (!c.isAllCall || (d.cmd == " " && !line.contains("@HB HEARTBEAT")))
        host_.displayDirected(d, line);
    // Direct or group traffic stops a running CQ loop, so that the reply takes precedence, and
    // raises a "directed" notification.
    if (!c.isAllCall) {
        if (host_.cancelCqLoop())
            qCDebug(mainwindow_velox)
                << "Canceling CQ loop to prioritize incoming messages, case II";
        host_.tryNotify("directed");
    }

    c.d = d;
    if (filtered(c))
        return;
    // For relayed autoreply commands other than MSG and QUERY, the sender is replaced by the relay
    // path. The reply then goes back along that path. The filters above have already checked the
    // original sender.
    if (Varicode::isCommandAutoreply(d.cmd) && !d.relayPath.isEmpty() &&
        !d.cmd.startsWith(" MSG") && !d.cmd.startsWith(" QUERY"))
        c.d.from = d.relayPath;
    // A handler may fill in c.reply and set c.dispatch. A reply is queued only when it does both.
    handle(c);
    if (c.dispatch)
        dispatch(c);
}

bool CommandProcessor::filtered(DirectedCommand const& c)
{
    auto const& from = c.d.from;
    auto const base = Radio::base_callsign(from);
    auto const whitelist = configuration_.auto_whitelist();
    // An empty whitelist admits everyone. Otherwise the full callsign or its base callsign must be
    // listed.
    if (!whitelist.isEmpty() && !whitelist.contains(from) && !whitelist.contains(base)) {
        qCDebug(mainwindow_velox) << "skipping command for whitelist" << from;
        return true;
    }
    auto const blacklist = configuration_.auto_blacklist();
    if (blacklist.contains(from) || blacklist.contains(base)) {
        qCDebug(mainwindow_velox) << "skipping command for blacklist" << from;
        return true;
    }
    // A station answered on a call to all keeps that answer for as long as an
    // answer is worth sending; from then on it is answered anew.
    if (c.isAllCall) {
        // An entry can also disappear before this lifetime runs out. With every entry costing 25
        // of 100, at most four answered stations fit, and QCache evicts the least recently used
        // entry to make room for a fifth.
        if (auto const* answered = allcallReplyCache_.object(from);
            answered && answered->secsTo(c.now) < TxMessageQueue::answerLifetimeSeconds) {
            qCDebug(mainwindow_velox) << "skipping command for allcall timeout" << from;
            return true;
        }
    }
    if (station_.idleTimedOut()) {
        qCDebug(mainwindow_velox) << "skipping command for idle timeout" << from;
        return true;
    }
    return false;
}

// Only the first matching test runs. Most queries are answered only to direct or group traffic,
// never to a call to all. When heartbeat() returns false, none of the later tests match HB or
// HEARTBEAT, so nothing more is done.
void CommandProcessor::handle(DirectedCommand& c)
{
    auto const& cmd = c.d.cmd;
    bool const direct = !c.isAllCall;
    if (cmd == " SNR?" && direct)
        return stationReplies_.snr(c);
    if (cmd == " INFO?" && direct)
        return stationReplies_.info(c);
    if (cmd == " STATUS?" && direct)
        return stationReplies_.status(c);
    if (cmd == " GRID?" && direct)
        return stationReplies_.grid(c);
    if (cmd == " HEARING?" && direct)
        return stationReplies_.hearing(c);
    if (cmd == ">" && direct && !configuration_.stored().relay_off())
        return relay_.relay(c);
    if (cmd == " MSG TO:" && direct)
        return messages_.messageTo(c);
    if (cmd == " AGN?" && direct && !c.isGroup && !host_.lastTxMessage().isEmpty())
        return stationReplies_.again(c);
    if ((cmd == " HB" || cmd == " HEARTBEAT") && heartbeats_.heartbeat(c))
        return;
    if (cmd == " HEARTBEAT SNR")
        return heartbeats_.heartbeatSnr(c);
    if (cmd == " CQ")
        return heartbeats_.cq(c);
    if (cmd == " MSG" && direct)
        return messages_.message(c);
    if (cmd == " ACK" && direct)
        return heartbeats_.ack(c);
    if (cmd == " CMD" && direct)
        return heartbeats_.remoteCommand(c);
    if (cmd == " QUERY" && direct)
        return messages_.queryMessage(c);
    if (cmd == " QUERY MSGS")
        return messages_.queryMessages(c);
    if (cmd == " QUERY CALL")
        return stationReplies_.queryCall(c);
}

void CommandProcessor::dispatch(DirectedCommand& c)
{
    if (c.reply.isEmpty())
        return;
    // A reply to a call to all also needs the AutoReply switch. A non-empty compose box or an open
    // multi-frame message to this station holds back any reply.
    if (c.isAllCall && !station_.isOn(StationState::Switch::AutoReply))
        return;
    if (!host_.composeBoxEmpty())
        return;
    if (int offset = 0; host_.hasExistingMessageBufferToMe(&offset)) {
        qCDebug(mainwindow_velox) << "skipping reply due to open buffer" << offset
                                  << activity_.messageBuffer.size();
        return;
    }
    // The answer time is stored at cost 25 before the reply is queued. Further all-calls from this
    // sender are then skipped in filtered() until answerLifetimeSeconds have passed.
    if (c.isAllCall)
        allcallReplyCache_.insert(c.d.from, new QDateTime{c.now}, 25);
    // An offset of -1 queues the reply on the current offset.
    if (configuration_.stored().autoreply_confirmation())
        confirmation_.confirmThenEnqueueMessage(90, replyPriority, c.reply, -1, {}, c.delivered);
    else
        queue_.enqueueAnswer(replyPriority, c.reply, -1, {}, c.delivered);
}
