#pragma once

#include "base/Radio.h"

#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

class MulticastPort;

// Speaks the NORVIK UDP protocol (NetworkMessage) with one server, a logging or
// companion program: announces the program with a heartbeat every 15 s and at every
// start, sends its status, decoded lines and logged contacts, and turns the
// server's requests into signals while requests are enabled.
//
// Messages are built at schema 2 until the server sends a higher one (at most 3),
// which is then kept. Nothing is sent while no server address is known or the port
// is 0; a message is never repeated back to back, heartbeats excepted. To a
// multicast group every datagram goes out once per named network interface, or once
// by the system's choice of interface when none is named. The socket binds to
// loopback for a loopback server (otherwise to the interface that reaches it), and
// only datagrams from the server's address are read. Trouble is reported only
// through `error`. Lives on one thread (the GUI thread).
class NorvikMessageClient : public QObject
{
    Q_OBJECT

public:
    using port_type = quint16;
    using Frequency = Radio::Frequency;

    NorvikMessageClient(QString const& id, QString const& version, QString const& revision,
                        QString const& server_name, port_type server_port,
                        QStringList const& network_interface_names, int TTL,
                        QObject* parent = nullptr);
    // Sends a Close to the server.
    ~NorvikMessageClient() override;

    QHostAddress server_address() const;
    port_type server_port() const;

    // Replaces how the client writes to a multicast group (tests).
    void setMulticastPort(std::unique_ptr<MulticastPort> port);

public slots:
    // A literal address starts at once, a host name once it is resolved; unknown
    // interface names are left out.
    void set_server(QString const& server_name, QStringList const& network_interface_names);
    void set_server_port(port_type server_port = 0);
    void set_TTL(int TTL);
    // Whether requests from the server are acted on.
    void enable(bool);

    void status_update(Frequency, QString const& mode, QString const& dx_call,
                       QString const& report, QString const& tx_mode, bool tx_enabled,
                       bool transmitting, bool decoding, quint32 rx_df, quint32 tx_df,
                       QString const& de_call, QString const& de_grid, QString const& dx_grid,
                       bool watchdog_timeout, QString const& sub_mode, bool fast_mode,
                       quint8 special_op_mode, quint32 frequency_tolerance, quint32 tr_period,
                       QString const& configuration_name, QString const& tx_message);
    void decode(bool is_new, QTime time, qint32 snr, float delta_time, quint32 delta_frequency,
                QString const& mode, QString const& message, bool low_confidence, bool off_air);
    void decodes_cleared();
    void qso_logged(QDateTime time_off, QString const& dx_call, QString const& dx_grid,
                    Frequency dial_frequency, QString const& mode, QString const& report_sent,
                    QString const& report_received, QString const& tx_power,
                    QString const& comments, QString const& name, QDateTime time_on,
                    QString const& operator_call, QString const& my_call, QString const& my_grid,
                    QString const& exchange_sent, QString const& exchange_rcvd,
                    QString const& propmode);
    // The record's ADIF fields, without an end-of-record marker.
    void logged_ADIF(QByteArray const& ADIF_record);

signals:
    void clear_decodes(quint8 window);
    void reply(QTime, qint32 snr, float delta_time, quint32 delta_frequency, QString const& mode,
               QString const& message_text, bool low_confidence, quint8 modifiers);
    // The server closed, or a start found no server address.
    void close();
    void replay();
    void halt_tx(bool auto_only);
    void free_text(QString const& text, bool send);
    void location(QString const& location);
    void error(QString const&) const;

private:
    class impl;
    std::unique_ptr<impl> m_;
};
