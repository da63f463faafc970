/*
 * Filters messages arriving from APRS-IS and relays the accepted ones onto the air.
 * onMessageReceived first checks the addressee (relay switched on, not blacklisted, heard and not
 * aged out), then takes a message id token out of the text, drops acknowledgements, acknowledges
 * every arrival that carries an id and skips repeats. Accepted messages are written as a notice
 * and queued for transmission through callbacks given at construction. The dedupe map is the only
 * state kept between calls.
 */
#include "network/AprsInboundRelay.h"

#include "base/DriftingDateTime.h"
#include "base/Radio.h"
#include "engine/EngineLogging.h"
#include "network/APRSISClient.h"
#include "settings/Configuration.h"

#include <QDebug>
#include <QLoggingCategory>

#include <algorithm>

namespace {

// Arrivals with the same sender, addressee and id within this many seconds count as repeats.
constexpr qint64 dedupeWindow = 120; // seconds

// "ack" followed by letters and digits only: an acknowledgement, not a message.
bool isAcknowledgement(QString const& text)
{
    QString const trimmed = text.trimmed();
    // The size of at least 4 requires something after "ack": "ack12" matches, while "ack" alone or
    // "ack 1" (a space is neither letter nor digit) does not.
    return trimmed.size() >= 4 && trimmed.startsWith("ack", Qt::CaseInsensitive) &&
           std::all_of(trimmed.cbegin() + 3, trimmed.cend(),
                       [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

AprsInboundRelay::AprsInboundRelay(Configuration const* configuration, CallActivityLookup lookup,
                                   NoticeWriter notice, TransmitEnqueuer enqueue,
                                   Acknowledger acknowledge, QObject* parent)
    : QObject{parent}, m_config{configuration}, m_lookupCallActivity{std::move(lookup)},
      m_writeNotice{std::move(notice)}, m_enqueueTransmit{std::move(enqueue)},
      m_enqueueAck{std::move(acknowledge)}
{
}

bool AprsInboundRelay::addresseeAccepted(QString const& to) const
{
    if (!m_config || !m_config->spot_to_aprs_relay()) {
        qDebug() << "DEBUG: APRS relay disabled";
        return false;
    }
    QSet<QString> const blacklist = m_config->spot_blacklist();
    // Both the given call and its base call are checked against the blacklist.
    if (blacklist.contains(to) || blacklist.contains(Radio::base_callsign(to))) {
        qDebug() << "DEBUG: Destination in spot blacklist:" << to;
        return false;
    }
    CallActivityInfo const activity =
        m_lookupCallActivity ? m_lookupCallActivity(to) : CallActivityInfo{};
    // Only stations found in the heard list may receive relayed messages.
    if (!activity.heard) {
        qDebug() << "DEBUG: Destination not in heard list:" << to;
        return false;
    }
    int const aging = m_config->stored().callsign_aging();
    // Aging is in minutes and zero or less turns it off: with 30, a station last heard 1801
    // seconds ago is refused.
    if (aging > 0 && activity.lastHeard.secsTo(driftedCurrentDateTimeUtc()) > aging * 60) {
        qDebug() << "DEBUG: Destination aged out:" << to;
        return false;
    }
    return true;
}

bool AprsInboundRelay::isDuplicate(QString const& key)
{
    QDateTime const now = driftedCurrentDateTimeUtc();
    QDateTime const oldest = now.addSecs(-dedupeWindow);
    // Expired entries are purged first, so the map holds only the last two minutes and does not
    // grow without bound.
    m_relayDedupe.removeIf([&oldest](auto const& entry) { return entry.value() < oldest; });
    if (m_relayDedupe.contains(key))
        return true;
    m_relayDedupe.insert(key, now);
    return false;
}

void AprsInboundRelay::onMessageReceived(QString const& from, QString const& to,
                                         QString const& text, QString const& messageId)
{
    qCDebug(mainwindow_velox) << "APRS Message Received from" << from << "to" << to << ":" << text
                              << "id" << messageId;
    qDebug() << "DEBUG: APRS Message Received from" << from << "to" << to << ":" << text << "id"
             << messageId;
    if (!addresseeAccepted(to))
        return;

    QString message = text;
    QString id = messageId;
    QString const token = APRSISClient::takeMessageId(message);
    // An id given with the message wins; the token recovered from the text is used only when none
    // was given.
    if (id.isEmpty() && !token.isEmpty()) {
        id = token;
        qDebug() << "DEBUG: APRS Message ID recovered" << id;
    }
    qDebug() << "DEBUG: APRS Message after checksum strip:" << message;
    if (isAcknowledgement(message))
        return;

    // Messages without any id are neither acknowledged nor checked for repeats.
    if (!id.isEmpty()) {
        // Upper-casing the key makes differently cased calls or ids count as the same arrival.
        bool const duplicate = isDuplicate(QStringLiteral("%1|%2|%3").arg(from, to, id).toUpper());
        // The sender repeats until acknowledged: every arrival is acknowledged.
        if (m_enqueueAck)
            m_enqueueAck(to, from, id);
        if (duplicate) {
            qCDebug(mainwindow_velox) << "APRS relay dedupe skip" << from << to << id;
            return;
        }
    }

    qCDebug(mainwindow_velox) << "Relaying APRS message from" << from << "to" << to << ":"
                              << message;
    if (m_writeNotice)
        m_writeNotice(driftedCurrentDateTimeUtc(),
                      QStringLiteral("APRS-IS Relay: %1 -> %2: %3").arg(from, to, message));
    if (m_enqueueTransmit)
        m_enqueueTransmit(QStringLiteral("@APRSIS MSG to:%1 %2 DE %3").arg(to, message, from));
}
