/*
 * Handles the heartbeats, CQs, acknowledgements and remote commands that reach the
 * directed-command chain, none of them with the ordinary reply. heartbeat() checks the pauses and
 * the blacklist, builds the "MSG ID" suffix from the inbox storage, lets the rate limit judge the
 * sender, and then queues the acknowledgement through sendHeartbeatAck(). cq() records the caller
 * in the call activity and the heard graph. The other handlers only log, and ack() also sends a
 * notification.
 */
#include "engine/HeartbeatReplies.h"

#include "base/DriftingDateTime.h"
#include "base/Radio.h"
#include "codec/Varicode.h"
#include "engine/AutoreplyConfirmation.h"
#include "engine/CommandHost.h"
#include "engine/DirectedCommand.h"
#include "engine/EngineLogging.h"
#include "engine/HeartbeatRateLimit.h"
#include "engine/InboxStorage.h"
#include "engine/ReceivedActivity.h"
#include "engine/StationState.h"
#include "engine/TxMessageQueue.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>

HeartbeatReplies::HeartbeatReplies(Configuration& configuration, StationState const& station,
                                   CommandHost& host, HeartbeatRateLimit& rateLimit,
                                   InboxStorage& inbox, ReceivedActivity& activity,
                                   TxMessageQueue& queue, AutoreplyConfirmation& confirmation,
                                   QCache<QString, QDateTime>& allcallReplyCache)
    : configuration_{configuration}, station_{station}, host_{host},
      rateLimit_{rateLimit}, inbox_{inbox}, activity_{activity}, queue_{queue},
      confirmation_{confirmation}, allcallReplyCache_{allcallReplyCache}
{
}

// Matches the full callsign and also what Radio::base_callsign returns for it, so an entry for the
// base form blocks the full callsign too.
bool HeartbeatReplies::blacklisted(QString const& callsign) const
{
    auto const blacklist = configuration_.hb_blacklist();
    return blacklist.contains(callsign) || blacklist.contains(Radio::base_callsign(callsign));
}

bool HeartbeatReplies::heartbeat(DirectedCommand& c)
{
    // Returning false here, before endWithoutReply(), leaves the command untouched for the next
    // handler.
    if (!host_.heartbeatAcknowledgementsOn() || !station_.isOn(StationState::Switch::AutoReply))
        return false;
    // From here on the command is consumed, and each early return below reports true so that no
    // later handler answers it.
    c.endWithoutReply();
    auto const& d = c.d;
    if (!activity_.messageBuffer.isEmpty()) {
        qCDebug(mainwindow_velox) << "hb paused for messageBuffer";
        return true;
    }
    if (configuration_.stored().heartbeat_qso_pause() && !c.selected.isEmpty()) {
        qCDebug(mainwindow_velox) << "hb paused during qso";
        return true;
    }
    if (blacklisted(d.from)) {
        qCDebug(mainwindow_velox) << "hb blacklist blocking" << d.from;
        return true;
    }

    // A personal message wins the id, and a group message is looked up only when none is waiting,
    // while the counts of both are added. With id 12 and total 3 the suffix is "MSG ID 12 +2)",
    // with total 1 it is "MSG ID 12", and with id -1 it is empty whatever the total.
    int id = inbox_.getNextMessageIdForCallsign(d.from);
    int total = inbox_.countUnreadForCallsign(d.from);
    if (c.isGroup) {
        total += inbox_.countGroupUnreadForCallsign(d.to, d.from);
        if (id == -1)
            id = inbox_.getNextGroupMessageIdForCallsign(d.to, d.from);
    }
    // The lone ")" of the counted form is on the air as peers know it.
    QString const extra = id == -1     ? QString{}
                          : total >= 2 ? QString{"MSG ID %1 +%2)"}.arg(id).arg(total - 1)
                                       : QString{"MSG ID %1"}.arg(id);

    // The rate limit runs before the second blacklist check, so a heartbeat that puts its sender
    // on the blacklist already goes unacknowledged.
    rateLimit_.process(d.from);
    if (!blacklisted(d.from))
        sendHeartbeatAck(d.from, d.snr, extra);
    // An allcall heartbeat records its time in the shared reply cache with a cost of 5.
    if (c.isAllCall)
        allcallReplyCache_.insert(d.from, new QDateTime{c.now}, 5);
    return true;
}

void HeartbeatReplies::sendHeartbeatAck(QString const& callsign, int snr, QString const& extra)
{
    // trimmed() drops the trailing space when `extra` is empty.
    auto const text = QString{"%1 HEARTBEAT SNR %2 %3"}
                          .arg(callsign, Varicode::formatReportSNR(snr), extra)
                          .trimmed();
    int const offset = host_.heartbeatAckOffset();
    // The callback binds a reference to the host, so the host must outlive the pending
    // confirmation.
    if (configuration_.stored().autoreply_confirmation()) {
        confirmation_.confirmThenEnqueueMessage(90, TxMessageQueue::heartbeatPriority, text, offset,
                                                [&host = host_] { host.processTxQueue(); });
        return;
    }
    queue_.enqueueAnswer(TxMessageQueue::heartbeatPriority, text, offset, {});
    host_.processTxQueue();
}

void HeartbeatReplies::heartbeatSnr(DirectedCommand& c)
{
    c.endWithoutReply();
    qCDebug(mainwindow_velox) << "skipping incoming hb snr" << c.d.text;
}

void HeartbeatReplies::cq(DirectedCommand& c)
{
    c.endWithoutReply();
    auto const& d = c.d;
    auto record = stationHeardIn(d);
    // A CQ without a valid decoded time is stamped with the drift-corrected current time.
    record.cqTimestamp = d.utc.isValid() ? d.utc : driftedCurrentDateTimeUtc();
    host_.logCallActivity(record, true);
    host_.logHeardGraph(d.from, d.to);
}

void HeartbeatReplies::ack(DirectedCommand& c)
{
    c.endWithoutReply();
    qCDebug(mainwindow_velox) << "skipping incoming ack" << c.d.text;
    host_.tryNotify("ack");
}

void HeartbeatReplies::remoteCommand(DirectedCommand& c)
{
    c.endWithoutReply();
    qCDebug(mainwindow_velox) << "skipping incoming command" << c.d.text;
}
