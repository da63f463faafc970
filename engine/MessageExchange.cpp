#include "engine/MessageExchange.h"

#include "engine/StationState.h"

#include "base/DriftingDateTime.h"
#include "base/Radio.h"
#include "engine/CommandHost.h"
#include "engine/DirectedCommand.h"
#include "engine/EngineLogging.h"
#include "engine/Inbox.h"
#include "engine/InboxStorage.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

QString const aprsGateway = QStringLiteral("@APRSIS");

// The station a message is answered to and the one whose messages are looked
// up: the sender, or for a relayed command the whole path and its far end.
struct Requester
{
    QString requester;
    QString addressee;
};

Requester requesterOf(CommandDetail const& d)
{
    if (!d.relayPath.contains('>'))
        return {d.from, d.from};
    return {d.relayPath.split('>').last(), d.relayPath};
}

// A new record that keeps only where and how a command was received, and its extra parts.
CommandDetail receptionOf(CommandDetail const& d)
{
    CommandDetail record;
    record.extra = d.extra;
    record.dial = d.dial;
    record.offset = d.offset;
    record.grid = d.grid;
    record.snr = d.snr;
    record.tdrift = d.tdrift;
    record.utc = d.utc;
    record.bits = d.bits;
    record.submode = d.submode;
    return record;
}

QString ackFor(QStringList const& path, QString const& from)
{
    return QString{"%1 ACK"}.arg(path.size() >= 2 ? path.join('>') : from);
}

QString aprsSender(QString const& msg)
{
    static QRegularExpression const de{R"(\s+DE\s+(\S+)\s*$)"};
    auto const match = de.match(msg);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("APRS");
}

} // namespace

MessageExchange::MessageExchange(Configuration& configuration, StationState const& station,
                                 CommandHost& host, InboxStorage& inbox)
    : configuration_{configuration}, station_{station}, host_{host}, inbox_{inbox}
{
}

void MessageExchange::message(DirectedCommand& c)
{
    auto& d = c.d;
    if (d.to == aprsGateway) {
        c.endWithoutReply();
        static QRegularExpression const form{R"(^TO:\s*(\S+)\s+(.*)$)"};
        auto const match = form.match(d.text);
        if (match.hasMatch() && match.captured(1) == station_.callsign())
            aprsMessage(d, match.captured(1), match.captured(2).trimmed());
        return;
    }
    qCDebug(mainwindow_velox) << "adding message to inbox" << d.text;
    auto const path = InboxStorage::parseRelayPathCallsigns(d.from, d.text);
    d.cmd = " MSG ";
    d.relayPath = path.join('>');
    if (inbox_.addCommandToMyInbox(d) < 0)
        return c.endWithoutReply(); // nothing stored: acknowledge nothing
    host_.tryNotify("inbox");
    c.reply = ackFor(path, d.from);
    host_.showNewMessage(d.utc, d.from);
}

void MessageExchange::messageTo(DirectedCommand& c)
{
    auto& d = c.d;
    auto parts = d.text.split(' ');
    auto const target = parts.takeFirst();
    auto const msg = parts.join(' ').trimmed();
    if (d.to == aprsGateway) {
        c.endWithoutReply();
        if (target == station_.callsign()) {
            aprsMessage(receptionOf(d), target, msg);
        }
        return;
    }
    if (configuration_.stored().relay_off())
        return c.endWithoutReply();
    // A message needs someone to hold it for: a blank target would be stored
    // for nobody and never collected.
    auto const to = Radio::base_callsign(target);
    if (to.isEmpty())
        return c.endWithoutReply();
    auto const path = InboxStorage::parseRelayPathCallsigns(d.from, msg);
    d.relayPath = path.join('>');
    auto record = receptionOf(d);
    record.cmd = d.cmd;
    record.from = d.from;
    record.relayPath = d.relayPath;
    record.text = msg;
    record.to = to;
    qCDebug(mainwindow_velox) << "storing message to" << target << ":" << msg;
    if (inbox_.addCommandToStorage("STORE", record) < 0)
        return c.endWithoutReply(); // nothing held: acknowledge nothing
    c.reply = ackFor(path, d.from);
}

void MessageExchange::aprsMessage(CommandDetail record, QString const& target, QString const& msg)
{
    auto const key = QString{"%1|%2|%3"}.arg(target, msg, aprsSender(msg)).toUpper();
    auto const t = driftedCurrentDateTimeUtc();
    for (auto it = aprsInboxDupeCache_.begin(); it != aprsInboxDupeCache_.end();) {
        if (it.value() < t.addSecs(-60))
            it = aprsInboxDupeCache_.erase(it);
        else
            ++it;
    }
    if (aprsInboxDupeCache_.contains(key))
        return;
    record.cmd = " MSG ";
    record.from = "APRS";
    record.relayPath = "APRS";
    record.to = target;
    record.text = msg;
    inbox_.addCommandToMyInbox(record);
    aprsInboxDupeCache_.insert(key, t);
    host_.tryNotify("inbox");
}

void MessageExchange::queryMessages(DirectedCommand& c)
{
    if (!station_.isOn(StationState::Switch::AutoReply))
        return;
    auto const& d = c.d;
    auto const [requester, addressee] = requesterOf(d);
    int id = inbox_.getNextMessageIdForCallsign(requester);
    int total = inbox_.countUnreadForCallsign(requester);
    // Group messages wait for the station at the far end of the path, not for
    // the last relay.
    if (c.isGroup) {
        total += inbox_.countGroupUnreadForCallsign(d.to, requester);
        if (id == -1)
            id = inbox_.getNextGroupMessageIdForCallsign(d.to, requester);
    }
    if (id != -1)
        c.reply = total >= 2 ? QString{"%1 YES MSG ID %2 +%3"}.arg(addressee).arg(id).arg(total - 1)
                             : QString{"%1 YES MSG ID %2"}.arg(addressee).arg(id);
    else if (!c.isAllCall)
        c.reply = QString{"%1 NO"}.arg(addressee);
}

void MessageExchange::queryMessage(DirectedCommand& c)
{
    c.endWithoutReply(); // until a message is found to send
    auto const& d = c.d;
    // Named, not unpacked: a lambda below captures the requester.
    auto const who = requesterOf(d);
    auto const& requester = who.requester;
    auto const& addressee = who.addressee;
    auto parts = d.text.split(' ');
    if (parts.takeFirst() != "MSG" || parts.isEmpty())
        return;
    bool ok = false;
    int const id = parts.first().toInt(&ok);
    if (!ok)
        return;
    Inbox inbox{inbox_.path()};
    if (!inbox.open())
        return;
    auto const message = inbox.value(id);
    inbox.close();
    auto const params = message.params();
    if (params.isEmpty())
        return;
    auto const origin = params.value("FROM").toString().trimmed();
    auto const recipient = params.value("TO").toString().trimmed();
    bool const groupMessage = recipient.startsWith('@');
    // Only a message held here for someone to collect may be sent: one held
    // for the requester, or a group message while groups are offered it.
    // Messages this station received, and those already delivered, stay
    // private whatever id is asked for.
    if (message.type() != "STORE")
        return;
    if (groupMessage) {
        if (params.value("UTC").toString() <= Inbox::groupMessageCutoff())
            return;
    } else if (recipient != requester && recipient != Radio::base_callsign(requester)) {
        return;
    }
    auto const body = params.value("TEXT").toString().trimmed();
    if (body.isEmpty())
        return;
    if (groupMessage)
        c.delivered = [&inbox = inbox_, id, requester = who.requester] {
            inbox.markGroupMsgDeliveredForCallsign(id, requester);
        };
    else
        c.delivered = [&inbox = inbox_, id, message] { inbox.markMsgDelivered(id, message); };
    int remaining = inbox_.countUnreadForCallsign(requester);
    if (c.isGroup)
        remaining += inbox_.countGroupUnreadForCallsign(d.to, requester);
    int next = inbox_.getLookaheadMessageIdForCallsign(requester, id);
    if (next == -1 && groupMessage)
        next = inbox_.getLookaheadGroupMessageIdForCallsign(d.to, requester, id);
    if (next == -1)
        c.reply = QString{"%1 MSG %2 FROM %3"}.arg(addressee, body, origin);
    else if (remaining < 3)
        c.reply =
            QString{"%1 MSG %2 FROM %3 NEXT MSG ID %4"}.arg(addressee, body, origin).arg(next);
    else
        c.reply = QString{"%1 MSG %2 FROM %3 NEXT MSG ID %4 +%5"}
                      .arg(addressee, body, origin)
                      .arg(next)
                      .arg(remaining - 2);
    c.dispatch = true;
}
