#pragma once

#include <QObject>
#include <QString>

// Stands in for the client of the program's spotting service until it is
// built: the slots the main window is wired to. It sends nothing and opens no
// socket.
class SpotClient : public QObject
{
    Q_OBJECT

public:
    SpotClient(QString const& host, quint16 port, QString const& programVersion,
               QObject* parent = nullptr);

public slots:
    void start();
    void setLocalStation(QString const& callsign, QString const& grid, QString const& info);
    void enqueueCmd(QString const& cmd, QString const& from, QString const& to, QString const& path,
                    QString const& text, QString const& grid, QString const& extra, int submode,
                    int dial, int offset, int snr);
    void enqueueSpot(QString const& callsign, QString const& grid, int submode, int dial,
                     int offset, int snr);
};
