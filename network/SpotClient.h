#pragma once

#include "base/Radio.h"

#include <QObject>
#include <QString>

// Reports what this station hears to the program's spotting service: one JSON
// message per UDP datagram ("RX.LOCAL", "RX.SPOT", "RX.DIRECTED"). Messages
// wait in a queue that a 60 s timer empties once the service's host name has
// been looked up; a failed lookup leaves the client silent for good. It never
// reads from the service. The service takes frequencies as 32-bit signed
// numbers: a station heard where the dial plus the audio offset passes
// 2,147,483,647 Hz (from the 13 cm band up) is not reported to it.
class SpotClient : public QObject
{
    Q_OBJECT

public:
    SpotClient(QString const& host, quint16 port, QString const& programVersion,
               QObject* parent = nullptr);
    ~SpotClient() override;

public slots:
    // The first call looks the host up and arms the send timer; later calls do nothing.
    void start();
    // Queues "RX.LOCAL" when anything changed, and otherwise again every 15th tick.
    void setLocalStation(QString const& callsign, QString const& grid, QString const& info);
    void enqueueCmd(QString const& cmd, QString const& from, QString const& to, QString const& path,
                    QString const& text, QString const& grid, QString const& extra, int submode,
                    Radio::Frequency dial, int offset, int snr);
    void enqueueSpot(QString const& callsign, QString const& grid, int submode,
                     Radio::Frequency dial, int offset, int snr);
    // Sends what is queued now rather than at the timer's next tick, and counts
    // no tick; nothing goes before the service's host has been found.
    void sendQueued();

signals:
    // A socket or host-lookup failure.
    void error(QString const&) const;

private:
    class impl;
    impl* m_impl;
};
