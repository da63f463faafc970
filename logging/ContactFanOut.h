#pragma once

#include "base/Radio.h"
#include "logging/LoggedContact.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>

class Configuration;
class JuniperLogger;
class LogBook;

// Hands a logged contact to everyone the settings ask for, in a fixed order:
// the worked-before store, the JSON API, the Cobalt contest logger over UDP,
// the Juniper logger over TCP and the NORVIK protocol; then the worked-before
// store is read again from the files. Each switch is read at its own step. A
// failed send to an outside logger is reported and does not stop the steps
// after it.
class ContactFanOut
{
public:
    struct Outlets
    {
        // The JSON API's send (type, value, parameters).
        std::function<void(QString const&, QString const&, QVariantMap const&)> api;
        // The NORVIK protocol's messages of a logged contact; empty while the
        // protocol's client does not exist.
        std::function<void(LoggedContact const&)> norvik;
        // A warning for the operator: text and informative text.
        std::function<void(QString const&, QString const&)> warn;
    };

    ContactFanOut(Configuration const& configuration, LogBook& logBook, JuniperLogger& juniper,
                  Outlets outlets);

    // `dial` is the rig's dial frequency now, which names the band the
    // worked-before store files the contact under.
    void fanOut(LoggedContact const& contact, Radio::Frequency dial);

    // The parameters of the "LOG.QSO" API message.
    static QVariantMap apiParameters(LoggedContact const& contact);
    // One datagram of the record and " <eor>" to a numeric address, from a
    // socket of its own; the write's result, -1 for a host name, which is
    // not looked up.
    static qint64 sendToCobalt(QString const& host, quint16 port, QByteArray const& adif);

private:
    Configuration const& configuration_;
    LogBook& logBook_;
    JuniperLogger& juniper_;
    Outlets outlets_;
};
