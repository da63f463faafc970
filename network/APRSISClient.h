#pragma once

#include <QObject>
#include <QString>

// Stands in for the APRS-IS client until it is built: the slots and the signal
// the main window is wired to. It sends nothing and opens no connection.
class APRSISClient : public QObject
{
    Q_OBJECT

public:
    APRSISClient(QString const& host, quint16 port, QObject* parent = nullptr);

public slots:
    void enqueueSpot(QString const& by_call, QString const& from_call, QString const& grid,
                     QString const& comment);
    void enqueueThirdParty(QString const& by_call, QString const& from_call, QString const& text);
    void enqueueMessageAck(QString const& from_call, QString const& to_call,
                           QString const& messageId);
    void setLocalStation(QString const& mycall, QString const& passcode);
    void setPaused(bool paused);
    void setServer(QString const& host, quint16 port);
    void setSkipPercent(float skipPercent);
    void setIncomingRelayEnabled(bool enabled);

signals:
    // An APRS-IS message for a station: sender, addressee, text and message id.
    void messageReceived(QString const& from, QString const& to, QString const& text,
                         QString const& messageId);
};
