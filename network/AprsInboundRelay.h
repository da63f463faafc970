#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class Configuration;

// Stands in for the relay of APRS-IS messages to stations heard on the air
// until it is built: its construction with the main window's callbacks and the
// slot the APRS-IS client is wired to. It relays and acknowledges nothing.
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

    AprsInboundRelay(Configuration const* configuration, CallActivityLookup lookup,
                     NoticeWriter notice, TransmitEnqueuer enqueue, Acknowledger acknowledge,
                     QObject* parent = nullptr);

public slots:
    void onMessageReceived(QString const& from, QString const& to, QString const& text,
                           QString const& messageId);
};
