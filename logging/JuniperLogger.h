#pragma once

#include "base/Radio.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

class Bands;
class TCPClient;

// ADIF field name (upper case) → the Juniper logger's field name; "*1" to "*8"
// name the logger's spare fields that take fields it has no name for.
extern QMap<QString, QString> const ADIF_LOGGER_FIELD_MAP;

// What the Juniper logger needs of one contact.
struct JuniperContact
{
    QDateTime QSO_date_on;
    QString call;
    QString grid;
    Radio::Frequency dial_freq = 0;
    QString operator_call;
    QString name;
    QString comments;
    QString rpt_sent;
    QString rpt_received;
    QVariantMap additionalFields;
};

// The one-line ADDDIRECT command that adds a contact to the Juniper logger's
// log. Values go in as they stand (the logger takes them unescaped); the extra
// fields follow in name order, those without a logger name in the spare
// fields until they run out.
QByteArray juniperAddDirect(JuniperContact const& contact, Bands const& bands);

// Sends contacts to the Juniper logger over the kept-open connection of a
// TCPClient: ADDDIRECT at once, and 300 ms after each one that went out the
// CHECKLOG that makes the logger look at its log. Nothing is read back.
class JuniperLogger : public QObject
{
    Q_OBJECT

public:
    static constexpr int connectWaitMs = 500;
    static constexpr int checkLogWaitMs = 100;
    static constexpr int checkLogDelayMs = 300;

    JuniperLogger(TCPClient& client, QObject* parent = nullptr);

    // False when the command could not be written within the wait; then no
    // CHECKLOG follows.
    bool send(QString const& host, quint16 port, QByteArray const& addDirect);

private:
    TCPClient& client_;
};
