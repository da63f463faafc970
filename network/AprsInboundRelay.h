#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class Configuration;

// Passes APRS-IS messages addressed to stations heard on the air on over the
// air ("@APRSIS MSG to:..."), and acknowledges those carrying a message id on
// behalf of the addressee. A message is refused when relaying is off, the
// addressee is blacklisted, not heard or heard too long ago, or it is itself an
// acknowledgement; one that arrives again with the same id within 120 s is
// acknowledged again but sent once.
class AprsInboundRelay : public QObject
{
    Q_OBJECT

public:
    // Whether a callsign was heard on the air, and when last.
    struct CallActivityInfo
    {
        bool heard = false;
        QDateTime lastHeard;
    };

    using CallActivityLookup = std::function<CallActivityInfo(QString const& callsign)>;
    using NoticeWriter = std::function<void(QDateTime const& time, QString const& text)>;
    using TransmitEnqueuer = std::function<void(QString const& text)>;
    using Acknowledger = std::function<void(QString const& from_call, QString const& to_call,
                                            QString const& messageId)>;

    // Any callback may be empty: an empty lookup counts as not heard, the others are skipped.
    AprsInboundRelay(Configuration const* configuration, CallActivityLookup lookup,
                     NoticeWriter notice, TransmitEnqueuer enqueue, Acknowledger acknowledge,
                     QObject* parent = nullptr);

public slots:
    void onMessageReceived(QString const& from, QString const& to, QString const& text,
                           QString const& messageId);

private:
    // Whether the message may be relayed to `to` at all (steps before the id).
    bool addresseeAccepted(QString const& to) const;
    // Records the id and tells whether it was relayed within the last 120 s.
    bool isDuplicate(QString const& key);

    Configuration const* m_config;
    CallActivityLookup m_lookupCallActivity;
    NoticeWriter m_writeNotice;
    TransmitEnqueuer m_enqueueTransmit;
    Acknowledger m_enqueueAck;
    QHash<QString, QDateTime> m_relayDedupe;
};
