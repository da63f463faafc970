/*
 * Passes one logged contact to every destination the configuration enables, in a fixed order. The
 * contact first goes into the worked-before book, then to the API outlet, to Cobalt as a UDP
 * datagram, to Juniper through JuniperLogger and to the Norvik outlet, and finally logBook_.init()
 * runs. Configuration is only read, and LogBook and JuniperLogger are held by reference, so both
 * must outlive the object. A failure to reach Cobalt or Juniper goes to the warn outlet and does
 * not stop the destinations after it.
 */
#include "logging/ContactFanOut.h"

#include "logging/JuniperLogger.h"
#include "logging/LogBook.h"
#include "settings/Bands.h"
#include "settings/Configuration.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>

ContactFanOut::ContactFanOut(Configuration const& configuration, LogBook& logBook,
                             JuniperLogger& juniper, Outlets outlets)
    : configuration_(configuration), logBook_(logBook), juniper_(juniper),
      outlets_(std::move(outlets))
{
}

QVariantMap ContactFanOut::apiParameters(LoggedContact const& c)
{
    // Times go out as milliseconds since the epoch, and the dial frequency as an unsigned 64-bit
    // number. "_ID" is always -1 here.
    return {
        {"_ID", -1},
        {"UTC.ON", c.QSO_date_on.toMSecsSinceEpoch()},
        {"UTC.OFF", c.QSO_date_off.toMSecsSinceEpoch()},
        {"CALL", c.call},
        {"GRID", c.grid},
        {"FREQ", QVariant::fromValue<quint64>(c.dial_freq)},
        {"MODE", c.mode},
        {"SUBMODE", c.submode},
        {"RPT.SENT", c.rpt_sent},
        {"RPT.RECV", c.rpt_received},
        {"NAME", c.name},
        {"COMMENTS", c.comments},
        {"STATION.OP", c.operator_call},
        {"STATION.CALL", c.my_call},
        {"STATION.GRID", c.my_grid},
        {"EXTRA", c.additionalFields},
    };
}

qint64 ContactFanOut::sendToCobalt(QString const& host, quint16 port, QByteArray const& adif)
{
    // A null address would go out as the unspecified one, which the system
    // delivers to this machine: a host name must fail instead.
    QHostAddress const address{host.trimmed()};
    if (address.isNull())
        return -1;
    QUdpSocket socket;
    // The datagram closes the record with " <eor>". writeDatagram returns -1 on failure, as does
    // the null-address case above.
    return socket.writeDatagram(adif + " <eor>", address, port);
}

void ContactFanOut::fanOut(LoggedContact const& c, Radio::Frequency dial)
{
    auto const tr = [](char const* text) {
        return QCoreApplication::translate("UI_Constructor", text);
    };

    // The band is looked up from the dial frequency, not taken from the contact.
    logBook_.addAsWorked(c.call, configuration_.bands()->find(dial), c.mode, c.submode, c.grid,
                         c.QSO_date_on.toString(QStringLiteral("yyyyMMdd")), c.name, c.comments);

    // The api outlet is called only when it is set. With UDP and TCP both off, nothing goes to it.
    if ((configuration_.stored().udpEnabled() || configuration_.stored().tcpEnabled()) &&
        outlets_.api)
        outlets_.api(QStringLiteral("LOG.QSO"), QString::fromUtf8(c.ADIF), apiParameters(c));

    if (configuration_.stored().broadcast_to_cobalt() && configuration_.valid_cobalt_info()) {
        qint64 const written = sendToCobalt(configuration_.stored().cobalt_server_name(),
                                            configuration_.stored().cobalt_server_port(), c.ADIF);
        if (written == -1)
            outlets_.warn(tr("Error sending log to Cobalt"),
                          tr("Write returned \"%1\"").arg(written));
    }

    if (configuration_.stored().broadcast_to_juniper() && configuration_.valid_juniper_info()) {
        QString const host = configuration_.stored().juniper_server_name();
        quint16 const port = configuration_.stored().juniper_server_port();
        JuniperContact const contact{
            c.QSO_date_on, c.call,     c.grid,     c.dial_freq,    c.operator_call,
            c.name,        c.comments, c.rpt_sent, c.rpt_received, c.additionalFields};
        // The Juniper message is built from a subset of the contact and the configured band table.
        if (!juniper_.send(host, port, juniperAddDirect(contact, *configuration_.bands())))
            outlets_.warn(tr("Error sending log to Juniper"),
                          tr("Write failed for \"%1:%2\"").arg(host).arg(port));
    }

    if (configuration_.stored().norvik_protocol_enabled() && outlets_.norvik)
        outlets_.norvik(c);

    // Runs after every outlet, whatever their outcome.
    logBook_.init();
}
