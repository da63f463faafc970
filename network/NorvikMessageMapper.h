#pragma once

#include <QObject>
#include <QString>
#include <QTime>

class NorvikMessageClient;

// Stands in for the mapper between the NORVIK client and the station until it
// is built: its construction and the decode forwarding the main window calls.
// It forwards nothing.
class NorvikMessageMapper : public QObject
{
    Q_OBJECT

public:
    NorvikMessageMapper(NorvikMessageClient* client, QObject* parent = nullptr);

public slots:
    void sendDecode(bool isNew, QTime time, int snr, float dt, unsigned frequency,
                    QString const& mode, QString const& text, bool lowConfidence);
};
