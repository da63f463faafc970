#pragma once

#include "base/Radio.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

class Configuration;

// Sends reception reports to PSK Reporter's collector: IPFIX messages in UDP
// datagrams of at most 10,000 bytes, each describing this station and the
// stations heard. A station heard again on the same band within an hour is
// reported once (every time near a solar eclipse). Reports wait in a queue that
// a timer of about two minutes sends; small batches wait for more, every fourth
// tick sends what there is. A frequency is carried in 40 bits: a station heard
// from 2^40 Hz (about 1.1 THz) up is not reported.
class PSKReporter : public QObject
{
    Q_OBJECT

public:
    PSKReporter(Configuration const* configuration, QString const& programVersion,
                QString const& host, quint16 port);
    ~PSKReporter() override;

    // Sets up a fresh socket to the collector and starts the timers.
    void reconnect();

    // A text as IPFIX carries it: a length byte, then at most 254 bytes of UTF-8
    // cut on a character boundary.
    static QByteArray encodeString(QString const& text);

public slots:
    void start();
    void setLocalStation(QString const& callsign, QString const& grid, QString const& antenna);
    void addRemoteStation(QString const& callsign, QString const& grid, Radio::Frequency frequency,
                          QString const& mode, int snr, QDateTime const& time);
    // Sends what is queued; with last also closes the connection and stops the timers.
    void sendReport(bool last = false);

signals:
    void errorOccurred(QString const& reason);

private:
    class impl;
    impl* m_impl;
};
