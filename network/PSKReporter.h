#pragma once

#include "base/Radio.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class Configuration;

// Stands in for the PSK Reporter client until it is built: the slots and the
// signal the main window is wired to. It sends nothing and opens no socket.
class PSKReporter : public QObject
{
    Q_OBJECT

public:
    PSKReporter(Configuration const* configuration, QString const& programVersion);

public slots:
    void start();
    void setLocalStation(QString const& callsign, QString const& grid, QString const& info);
    void addRemoteStation(QString const& callsign, QString const& grid, Radio::Frequency frequency,
                          QString const& mode, int snr, QDateTime const& time);
    // Sends what is queued; with last also closes the connection.
    void sendReport(bool last = false);

signals:
    void errorOccurred(QString const& reason);
};
