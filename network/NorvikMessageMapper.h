#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>

#include <functional>

class NorvikMessageClient;

// Binds the NORVIK client to the station: fills the client's status, decode and
// logged-contact messages from the station's own terms, with the fields this
// program has no value for, and turns the server's free-text and location
// requests into outgoing JSON API messages. A Reply or HaltTx request has no
// effect here.
class NorvikMessageMapper : public QObject
{
    Q_OBJECT

public:
    // Sends a JSON API message of a type and value to the API's peers; empty
    // when there is no station to send through.
    using ApiSender = std::function<void(QString const& type, QString const& value)>;

    NorvikMessageMapper(NorvikMessageClient* client, ApiSender sendApiMessage,
                        QObject* parent = nullptr);

public slots:
    // dialFreq and offset in Hz; mode is the mode name ("VELOX").
    void sendStatusUpdate(quint64 dialFreq, quint64 offset, QString const& mode,
                          QString const& dxCall, QString const& deCall, QString const& deGrid,
                          QString const& dxGrid, bool txEnabled, bool transmitting, bool decoding,
                          QString const& txMessage);
    void sendDecode(bool isNew, QTime time, qint32 snr, float deltaTime, quint32 deltaFrequency,
                    QString const& mode, QString const& message, bool lowConfidence);
    void sendQSOLogged(QDateTime timeOff, QString const& dxCall, QString const& dxGrid,
                       quint64 dialFrequency, QString const& mode, QString const& reportSent,
                       QString const& reportReceived, QString const& myCall, QString const& myGrid);

private slots:
    void handleReply(QTime, qint32 snr, float deltaTime, quint32 deltaFrequency,
                     QString const& mode, QString const& messageText, bool lowConfidence,
                     quint8 modifiers);
    void handleFreeText(QString const& text, bool send);
    void handleHaltTx(bool autoOnly);
    void handleLocation(QString const& location);

private:
    NorvikMessageClient* client_;
    ApiSender sendApiMessage_;
};
