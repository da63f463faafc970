/*
 * Gives the engine the message store as one object: each method opens a fresh Inbox on path_ for
 * that call alone, and the store closes when it goes out of scope, so no connection is held
 * between calls. Alongside the file it keeps inboxCounts_, a tally per callsign or group name.
 * refreshInboxCounts() rebuilds that tally from the file, and the add methods raise it as they
 * store rows. Callsign lookups try the full callsign first and then its base callsign.
 */
#include "engine/InboxStorage.h"

#include "engine/StationState.h"

#include "base/Radio.h"
#include "engine/ApplicationContext.h"
#include "engine/Inbox.h"
#include "settings/Configuration.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// The stored "UTC" format, which is also used to parse it back in refreshInboxCounts().
QString const utcFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

bool hasText(Message const& message)
{
    return !message.params().value("TEXT").toString().trimmed().isEmpty();
}

} // namespace

InboxStorage::InboxStorage(ApplicationContext const& context, QString path, QObject* parent)
    : QObject{parent},
      configuration_{context.configuration()}, station_{context.station()}, path_{std::move(path)}
{
}

int InboxStorage::addCommandToStorage(QString const& type, CommandDetail const& command,
                                      QString* failure)
{
    Inbox inbox{path_};
    // Copies the store's error text into `failure` when the caller asked for it, and returns -1.
    auto const failed = [&] {
        if (failure)
            *failure = inbox.error();
        return -1;
    };
    if (!inbox.open())
        return failed();
    // "FREQ" is the dial plus the offset. GRID, EXTRA and TEXT are stored only when they are not
    // empty, so an empty text leaves the key out and the message never counts as waiting.
    Message::Params params{
        {"UTC", command.utc.toString(utcFormat)},
        {"TO", command.to},
        {"FROM", command.from},
        {"PATH", command.relayPath},
        {"TDRIFT", command.tdrift},
        {"FREQ", command.dial + command.offset},
        {"DIAL", command.dial},
        {"OFFSET", command.offset},
        {"CMD", command.cmd},
        {"SNR", command.snr},
        {"SUBMODE", command.submode},
    };
    if (!command.grid.isEmpty())
        params["GRID"] = command.grid;
    if (!command.extra.isEmpty())
        params["EXTRA"] = command.extra;
    if (!command.text.isEmpty())
        params["TEXT"] = command.text;
    int const id = inbox.append(Message{type, "", params});
    if (id < 0)
        return failed();
    // Counted as refreshInboxCounts() would count it.
    if (type == "STORE" && command.to.startsWith('@') &&
        params.value("UTC").toString() > Inbox::groupMessageCutoff())
        ++inboxCounts_[command.to];
    // Emitted only after the insert succeeds, with the new row id.
    emit messageAdded(id);
    return id;
}

int InboxStorage::addCommandToMyInbox(CommandDetail const& command)
{
    int const id = addCommandToStorage("UNREAD", command);
    // A message for this station is tallied under its sender.
    if (id >= 0)
        ++inboxCounts_[command.from];
    return id;
}

bool InboxStorage::hasMessageHistory(QString const& callsign)
{
    Inbox inbox{path_};
    if (!inbox.open())
        return false;
    auto const pattern = Inbox::literalPattern(callsign);
    // A failed count (-1) is clamped to 0 so that it adds nothing to the sum.
    auto const count = [&](char const* type, char const* path) {
        return std::max(0, inbox.count(type, path, pattern));
    };
    return count("STORE", "$.params.TO") + count("UNREAD", "$.params.FROM") +
               count("READ", "$.params.FROM") >
           0;
}

int InboxStorage::getNextMessageIdForCallsign(QString const& callsign)
{
    Inbox inbox{path_};
    if (!inbox.open())
        return -1;
    // For each name, only the ten lowest ids held for it are read. A name with no match in those
    // ten falls through to the base callsign.
    for (auto const& name : {callsign, Radio::base_callsign(callsign)}) {
        for (auto const& [id, message] :
             inbox.values("STORE", "$.params.TO", Inbox::literalPattern(name), 0, 10)) {
            if (hasText(message))
                return id;
        }
    }
    return -1;
}

int InboxStorage::getLookaheadMessageIdForCallsign(QString const& callsign, int afterId)
{
    Inbox inbox{path_};
    if (!inbox.open())
        return -1;
    int const id = inbox.getLookaheadMessageIdForCallsign(callsign, afterId);
    // Falls back to the base callsign only when the full callsign has no waiting message.
    return id != -1
               ? id
               : inbox.getLookaheadMessageIdForCallsign(Radio::base_callsign(callsign), afterId);
}

int InboxStorage::getNextGroupMessageIdForCallsign(QString const& group, QString const& callsign)
{
    Inbox inbox{path_};
    return inbox.open() ? inbox.getNextGroupMessageIdForCallsign(group, callsign) : -1;
}

int InboxStorage::getLookaheadGroupMessageIdForCallsign(QString const& group,
                                                        QString const& callsign, int afterId)
{
    Inbox inbox{path_};
    if (!inbox.open())
        return -1;
    int const id = inbox.getLookaheadGroupMessageIdForCallsign(group, callsign, afterId);
    return id != -1 ? id
                    : inbox.getLookaheadGroupMessageIdForCallsign(
                          group, Radio::base_callsign(callsign), afterId);
}

int InboxStorage::countUnreadForCallsign(QString const& callsign)
{
    Inbox inbox{path_};
    return inbox.open() ? inbox.countUnreadForCallsign(callsign) : 0;
}

int InboxStorage::countGroupUnreadForCallsign(QString const& group, QString const& callsign)
{
    Inbox inbox{path_};
    // Clamps the -1 of a store that is not open to 0.
    return inbox.open() ? std::max(0, inbox.countGroupUnreadForCallsign(group, callsign)) : 0;
}

bool InboxStorage::markMsgDelivered(int id, Message message)
{
    Inbox inbox{path_};
    if (!inbox.open())
        return false;
    // The whole row is rewritten with the type "DELIVERED", so it drops out of every "STORE"
    // query.
    message.setType("DELIVERED");
    return inbox.set(id, message);
}

bool InboxStorage::markGroupMsgDeliveredForCallsign(int id, QString const& callsign)
{
    Inbox inbox{path_};
    return inbox.open() && inbox.markGroupMsgDeliveredForCallsign(id, callsign);
}

QList<CallDetail> InboxStorage::refreshInboxCounts()
{
    Inbox inbox{path_};
    if (!inbox.open())
        return {};
    // Cleared only after the open succeeds, so a failed open keeps the old tally.
    inboxCounts_.clear();
    QString const myCall = station_.callsign();
    QString const myBase = Radio::base_callsign(myCall);
    QList<CallDetail> senders;
    // Path "$" with pattern "%" reads every "UNREAD" row, up to 10000, and keeps only those
    // addressed to this station's full or base callsign.
    for (auto const& [id, message] : inbox.values("UNREAD", "$", "%", 0, 10000)) {
        auto const params = message.params();
        auto const to = params.value("TO").toString();
        if (to.isEmpty() || (to != myCall && to != myBase))
            continue;
        auto const from = params.value("FROM").toString();
        if (from.isEmpty())
            continue;
        // The post-increment builds a CallDetail only for a sender's first message. For example,
        // three unread messages from one sender leave a count of 3 and one entry.
        if (inboxCounts_[from]++ > 0)
            continue;
        CallDetail sender;
        sender.call = from;
        sender.dial = Radio::frequency(params.value("DIAL"), 0);
        sender.freq = params.value("OFFSET").toInt();
        sender.snr = params.value("SNR").toInt();
        sender.submode = params.value("SUBMODE").toInt();
        sender.tdrift = params.value("TDRIFT").toFloat();
        // The text is parsed without a zone and then re-stamped as UTC with the same date and
        // time, without converting it.
        auto const utc = QDateTime::fromString(params.value("UTC").toString(), utcFormat);
        sender.utcTimestamp = QDateTime{utc.date(), utc.time(), Qt::UTC};
        sender.ackTimestamp = sender.utcTimestamp;
        senders << sender;
    }
    auto const groups = inbox.getGroupMessageCounts();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        inboxCounts_[it.key()] = it.value();
    return senders;
}

QStringList InboxStorage::parseRelayPathCallsigns(QString const& sender, QString const& text)
{
    static QRegularExpression const marker{
        R"(\s([*]DE[*]|VIA)\s(?<callsign>\b(?<prefix>[A-Z0-9]{1,4}\/)?(?<base>([0-9A-Z])?([0-9A-Z])([0-9])([A-Z])?([A-Z])?([A-Z])?)(?<suffix>\/[A-Z0-9]{1,4})?)\b)"};
    QStringList path;
    // The marker must have whitespace before it. Matches are prepended, and the sender is
    // prepended last, so relays found in text order B and then C give [sender, C, B].
    for (auto it = marker.globalMatch(text); it.hasNext();)
        path.prepend(it.next().captured("callsign"));
    path.prepend(sender);
    return path;
}
