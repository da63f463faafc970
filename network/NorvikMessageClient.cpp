/*
 * Implements NorvikMessageClient on a private QUdpSocket subclass, impl, which holds all state:
 * server address and port, the current schema, the last datagram written and the multicast writer.
 * set_server takes a literal address or starts an asynchronous host lookup, and either path ends
 * in start, which binds the socket and sends a heartbeat; a 15 s timer repeats the heartbeat.
 * Outgoing messages are built by NetworkMessage::Builder into a byte array, checked by
 * send_if_complete and written by send_message. Incoming datagrams go readyRead →
 * pending_datagrams → parse_message, which raises the schema and, while enabled, emits the owner's
 * signals.
 */
#include "network/NorvikMessageClient.h"

#include "network/MulticastPort.h"
#include "network/NetworkMessage.h"
#include "network/ServerAddress.h"

#include <QHostInfo>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <exception>
#include <utility>

// Default threshold is warning, so the per-message debug lines and hex dumps only appear when
// debug output for norvik.velox is turned on.
Q_LOGGING_CATEGORY(norvik_velox, "norvik.velox", QtWarningMsg)

namespace {

constexpr int heartbeat_interval_ms = 15'000;
// Outgoing messages use this schema until a server datagram carries a higher one; parse_message
// only ever raises schema_.
constexpr quint32 initial_schema = 2;

// Prepended to every LoggedADIF record so the server gets a complete ADIF document; the 5 and 6
// are the byte counts of "3.1.0" and "NORVIK", so changing a value means changing its count.
QByteArray const adif_header = "\n<adif_ver:5>3.1.0\n<programid:6>NORVIK\n<EOH>\n";
QByteArray const adif_end_of_record = " <EOR>";

// Size, magic and the first 64 bytes in hex and as characters, for debug lines.
QString datagram_dump(QByteArray const& datagram)
{
    QString dump;
    // A datagram shorter than four bytes has no magic to show, only its size and bytes.
    if (datagram.size() >= 4) {
        // Rebuilds the big-endian quint32 by hand; each byte passes through quint8 first so a
        // negative char does not sign-extend into the upper bits.
        quint32 const magic = (quint32(quint8(datagram[0])) << 24) |
                              (quint32(quint8(datagram[1])) << 16) |
                              (quint32(quint8(datagram[2])) << 8) | quint32(quint8(datagram[3]));
        dump += QString("Magic: 0x%1 ").arg(magic, 8, 16, QChar('0'));
    }
    dump += QString("Size: %1 bytes\n").arg(datagram.size());
    dump += "Hex dump (first 64 bytes):\n";
    qsizetype const shown = std::min<qsizetype>(datagram.size(), 64);
    for (qsizetype row = 0; row < shown; row += 16) {
        QString hex;
        QString text;
        // Rows of 16 bytes ending at shown: a 40-byte datagram gives rows at 0, 16 and 32, the
        // last holding 8 bytes.
        for (qsizetype i = row; i < std::min(row + 16, shown); ++i) {
            auto const byte = quint8(datagram[i]);
            hex += QString("%1 ").arg(byte, 2, 16, QChar('0'));
            // Only printable ASCII appears as itself; any other byte becomes a dot, so control
            // bytes cannot break the row.
            text += byte >= 0x20 && byte < 0x7f ? QChar(byte) : QChar('.');
        }
        // Row offset as four hex digits, e.g. the third row starts "0020: ".
        dump += QString("%1: ").arg(row, 4, 16, QChar('0')) + hex + " | " + text + "\n";
    }
    return dump;
}

} // namespace

// impl is itself the socket, parented to the owner, and holds every field; the public slots read
// and write its fields directly.
class NorvikMessageClient::impl : public QUdpSocket
{
    Q_OBJECT

public:
    // Broken means corrupt data or a write failure, already reported through error; Truncated
    // means a read ran past the end; Complete is any other status.
    enum ReadOutcome { Broken, Truncated, Complete };

    impl(NorvikMessageClient* owner, QString const& id, QString const& version,
         QString const& revision, port_type server_port, int TTL);
    ~impl() override;

    void set_server(QString const& server_name, QStringList const& network_interface_names);
    void start();
    void heartbeat();
    void closedown();
    // Sending needs a nonzero port and a known address; either can change at any time through
    // set_server_port or set_server.
    bool can_send() const { return server_port_ && !server_.isNull(); }
    void send_if_complete(QDataStream const& out, QByteArray const& datagram,
                          bool allow_duplicates);

    NorvikMessageClient* owner_;
    // Gates only acting on server requests; datagrams are still read and still raise schema_ while
    // it is false.
    bool enabled_ = false;
    QString id_;
    QString version_;
    QString revision_;
    // Id of the outstanding host lookup, or -1 when none; used to abort it and to ignore results
    // of superseded lookups.
    int lookup_id_ = -1;
    QHostAddress server_;
    port_type server_port_;
    int TTL_;
    QList<QNetworkInterface> interfaces_;
    quint32 schema_ = initial_schema;
    QTimer* heartbeat_timer_;
    // The last datagram actually written, compared byte for byte to drop an identical
    // non-heartbeat message; cleared by the server's Close and Replay.
    QByteArray last_message_;
    // The default wraps this socket; setMulticastPort replaces it.
    std::unique_ptr<MulticastPort> multicast_;

private:
    void host_info_results(QHostInfo const& info);
    void send_message(QByteArray const& datagram, bool allow_duplicates);
    void pending_datagrams();
    void parse_message(QByteArray const& datagram);
    ReadOutcome check_status(QDataStream const& stream) const;
};

NorvikMessageClient::impl::impl(NorvikMessageClient* owner, QString const& id,
                                QString const& version, QString const& revision,
                                port_type server_port, int TTL)
    : QUdpSocket(owner), owner_(owner), id_(id), version_(version), revision_(revision),
      server_port_(server_port), TTL_(TTL), heartbeat_timer_(new QTimer(this)),
      multicast_(std::make_unique<SocketMulticastPort>(*this))
{
    // The timer runs from construction, before any server is known; heartbeat returns at once
    // while can_send is false.
    connect(heartbeat_timer_, &QTimer::timeout, this, &impl::heartbeat);
    heartbeat_timer_->start(heartbeat_interval_ms);
    connect(this, &QUdpSocket::readyRead, this, &impl::pending_datagrams);
}

NorvikMessageClient::impl::~impl()
{
    // Sends the Close while the socket still exists, then drops any pending lookup so its result
    // cannot reach a destroyed object.
    closedown();
    if (lookup_id_ != -1)
        QHostInfo::abortHostLookup(lookup_id_);
}

void NorvikMessageClient::impl::set_server(QString const& server_name,
                                           QStringList const& network_interface_names)
{
    // A literal IPv4 or IPv6 address is used at once; anything else clears server_, which selects
    // the host lookup below.
    if (!server_.setAddress(server_name))
        server_.clear();
    interfaces_.clear();
    for (QString const& name : network_interface_names) {
        QNetworkInterface const interface = QNetworkInterface::interfaceFromName(name);
        // Unknown names are warned about and skipped, so a list of only unknown names behaves like
        // an empty one and multicast falls back to the system's choice.
        if (interface.isValid())
            interfaces_ << interface;
        else
            qCWarning(norvik_velox) << "NORVIK: no network interface named" << name;
    }
    // A lookup still outstanding would otherwise replace the server set now.
    if (lookup_id_ != -1) {
        QHostInfo::abortHostLookup(lookup_id_);
        lookup_id_ = -1;
    }
    // An empty name leaves server_ null and goes straight to start, which then emits close.
    if (server_.isNull() && !server_name.isEmpty())
        lookup_id_ = QHostInfo::lookupHost(server_name, this, &impl::host_info_results);
    else
        start();
}

void NorvikMessageClient::impl::host_info_results(QHostInfo const& info)
{
    // A result from a lookup that a later set_server aborted or replaced is ignored.
    if (info.lookupId() != lookup_id_)
        return;
    lookup_id_ = -1;
    if (info.error() != QHostInfo::NoError) {
        emit owner_->error("UDP server DNS lookup failed: " + info.errorString());
        return;
    }
    // Only the first resolved address is used; with none, server_ stays null and start emits
    // close.
    if (!info.addresses().isEmpty())
        server_ = info.addresses().constFirst();
    start();
}

void NorvikMessageClient::impl::start()
{
    if (server_.isNull()) {
        emit owner_->close();
        return;
    }
    // The broadcast address is refused and cleared, so can_send stays false until the next
    // set_server.
    if (server_ == QHostAddress::Broadcast) {
        server_.clear();
        emit owner_->error("IPv4 broadcast not supported, please specify the loop-back address, "
                           "a server host address, or multicast group address");
        return;
    }
    QHostAddress const local = localAddressFor(server_);
    // Rebinds only on the first start or when the server needs a different local address, so an
    // equivalent server keeps the socket and its port.
    if (state() == UnconnectedState || localAddress() != local) {
        if (state() != UnconnectedState)
            close();
        // Port 0 lets the system pick a free local port; the TTL is set again after every bind
        // because it belongs to the new socket.
        bind(local, 0);
        setSocketOption(MulticastTtlOption, TTL_);
    }
    // Announces the client at once instead of waiting up to 15 s for the timer.
    heartbeat();
}

void NorvikMessageClient::impl::heartbeat()
{
    if (!can_send())
        return;
    QByteArray datagram;
    NetworkMessage::Builder out(&datagram, NetworkMessage::Heartbeat, id_, schema_);
    // The payload advertises maximum_schema while the header still carries the current schema_, so
    // the server can answer at a higher schema.
    out << NetworkMessage::maximum_schema << version_.toUtf8() << revision_.toUtf8();
    qCDebug(norvik_velox) << "NORVIK: Sending Heartbeat message"
                          << "id:" << id_ << "schema:" << schema_ << "version:" << version_
                          << "revision:" << revision_ << "to:" << server_.toString()
                          << "port:" << server_port_;
    qCDebug(norvik_velox).noquote() << datagram_dump(datagram);
    // Heartbeats allow duplicates, so the identical datagram goes out every 15 s; since it also
    // replaces last_message_, the next status after a heartbeat is sent even if unchanged.
    send_if_complete(out, datagram, true);
}

void NorvikMessageClient::impl::closedown()
{
    if (!can_send())
        return;
    QByteArray datagram;
    // Close has a header and no payload.
    NetworkMessage::Builder out(&datagram, NetworkMessage::Close, id_, schema_);
    qCDebug(norvik_velox) << "NORVIK: Sending Close message"
                          << "id:" << id_ << "schema:" << schema_ << "to:" << server_.toString()
                          << "port:" << server_port_;
    qCDebug(norvik_velox).noquote() << datagram_dump(datagram);
    send_if_complete(out, datagram, false);
}

void NorvikMessageClient::impl::send_if_complete(QDataStream const& out, QByteArray const& datagram,
                                                 bool allow_duplicates)
{
    // A failure on the stream is reported twice, once by check_status with its reason and once
    // here.
    if (check_status(out) == Complete)
        send_message(datagram, allow_duplicates);
    else
        emit owner_->error("Error creating UDP message");
}

void NorvikMessageClient::impl::send_message(QByteArray const& datagram, bool allow_duplicates)
{
    if (!can_send())
        return;
    // The comparison covers the header too, so the same content under a new schema is not a
    // duplicate.
    if (!allow_duplicates && datagram == last_message_)
        return;
    bool written = false;
    if (server_.isMulticast()) {
        if (interfaces_.isEmpty()) {
            // No interface named: the system's choice, rather than no datagram at all.
            written = multicast_->writeDatagram(datagram, server_, server_port_, {}) >= 0;
        }
        // Each named interface gets its own copy; one success on any of them counts as written.
        for (QNetworkInterface const& interface : std::as_const(interfaces_)) {
            if (multicast_->writeDatagram(datagram, server_, server_port_, interface) >= 0)
                written = true;
        }
    } else {
        // Unicast and loopback servers go through the socket itself.
        written = writeDatagram(datagram, server_, server_port_) >= 0;
    }
    // Only a datagram that went out suppresses its repetition.
    if (written)
        last_message_ = datagram;
}

void NorvikMessageClient::impl::pending_datagrams()
{
    while (hasPendingDatagrams()) {
        QNetworkDatagram const datagram = receiveDatagram();
        // An invalid datagram ends the loop for this readyRead.
        if (!datagram.isValid())
            break;
        // Filtering is by sender address alone; isFromServer decides how that address must compare
        // with server_.
        if (!isFromServer(datagram.senderAddress(), server_)) {
            qCDebug(norvik_velox) << "NORVIK: dropping a datagram from"
                                  << datagram.senderAddress().toString() << "not the server"
                                  << server_.toString();
            continue;
        }
        parse_message(datagram.data());
    }
}

void NorvikMessageClient::impl::parse_message(QByteArray const& datagram)
{
    using namespace NetworkMessage;
    try {
        // Reader throws for a bad magic or a schema above maximum_schema; the catch blocks below
        // turn that into an error signal.
        Reader in(datagram);
        // A header cut short is dropped silently; corrupt data has already been reported by
        // check_status.
        if (check_status(in) != Complete)
            return;
        // With schema_ 2, a server message at 3 raises it to 3 for every later send; a message at
        // 0 leaves it at 2.
        if (in.schema() > schema_)
            schema_ = in.schema();
        if (!enabled_)
            return;
        // Heartbeat, Status, Decode, QSOLogged, the reserved types and Unrecognized all reach
        // default and are ignored.
        switch (in.type()) {
        case Clear: {
            // Initial values matter: reads past the end leave them, and a Truncated payload still
            // emits, so a Clear with no window byte gives window 0.
            quint8 window = 0;
            in >> window;
            // Only Broken suppresses the signal; a payload cut short emits with the fields read so
            // far and the initial values for the rest.
            if (check_status(in) != Broken)
                emit owner_->clear_decodes(window);
            break;
        }
        case Reply: {
            QTime time;
            qint32 snr = 0;
            float delta_time = 0;
            quint32 delta_frequency = 0;
            QByteArray mode;
            QByteArray message_text;
            bool low_confidence = false;
            quint8 modifiers = 0;
            in >> time >> snr >> delta_time >> delta_frequency >> mode >> message_text >>
                low_confidence >> modifiers;
            if (check_status(in) != Broken)
                emit owner_->reply(time, snr, delta_time, delta_frequency, QString::fromUtf8(mode),
                                   QString::fromUtf8(message_text), low_confidence, modifiers);
            break;
        }
        case Close:
            // Forgetting the last datagram lets the next message go out even if unchanged, so a
            // restarted or replaying server receives the current state.
            last_message_.clear();
            emit owner_->close();
            break;
        case Replay:
            last_message_.clear();
            emit owner_->replay();
            break;
        case HaltTx: {
            bool auto_only = false;
            in >> auto_only;
            if (check_status(in) != Broken)
                emit owner_->halt_tx(auto_only);
            break;
        }
        case FreeText: {
            QByteArray text;
            bool send = false;
            in >> text >> send;
            if (check_status(in) != Broken)
                emit owner_->free_text(QString::fromUtf8(text), send);
            break;
        }
        case Location: {
            QByteArray location;
            in >> location;
            if (check_status(in) != Broken)
                emit owner_->location(QString::fromUtf8(location));
            break;
        }
        default:
            break;
        }
    } catch (std::exception const& e) {
        // Exceptions never leave the readyRead handler; they become error signals.
        emit owner_->error(
            QString("NorvikMessageClient exception: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        emit owner_->error("Unexpected exception in NorvikMessageClient");
    }
}

NorvikMessageClient::impl::ReadOutcome
NorvikMessageClient::impl::check_status(QDataStream const& stream) const
{
    switch (stream.status()) {
    case QDataStream::ReadPastEnd:
        return Truncated;
    case QDataStream::ReadCorruptData:
        emit owner_->error("Message serialization error: read corrupt data");
        return Broken;
    case QDataStream::WriteFailed:
        emit owner_->error("Message serialization error: write error");
        return Broken;
    default:
        // Ok and any other status count as Complete.
        return Complete;
    }
}

NorvikMessageClient::NorvikMessageClient(QString const& id, QString const& version,
                                         QString const& revision, QString const& server_name,
                                         port_type server_port,
                                         QStringList const& network_interface_names, int TTL,
                                         QObject* parent)
    : QObject(parent), m_(std::make_unique<impl>(this, id, version, revision, server_port, TTL))
{
    // Socket errors reach users through the same error signal as protocol trouble.
    connect(m_.get(), &QUdpSocket::errorOccurred, this, [this] { emit error(m_->errorString()); });
    // Runs after the connect, so a socket error during the first start is already reported.
    m_->set_server(server_name, network_interface_names);
}

NorvikMessageClient::~NorvikMessageClient()
{
    // The Close goes out while this object is still whole.
    m_.reset();
}

QHostAddress NorvikMessageClient::server_address() const
{
    return m_->server_;
}

NorvikMessageClient::port_type NorvikMessageClient::server_port() const
{
    return m_->server_port_;
}

// Used from the next multicast write on; the previous port is destroyed here.
void NorvikMessageClient::setMulticastPort(std::unique_ptr<MulticastPort> port)
{
    m_->multicast_ = std::move(port);
}

void NorvikMessageClient::set_server(QString const& server_name,
                                     QStringList const& network_interface_names)
{
    m_->set_server(server_name, network_interface_names);
}

void NorvikMessageClient::set_server_port(port_type server_port)
{
    // Only stored: the new port is used from the next send and triggers no heartbeat.
    m_->server_port_ = server_port;
}

void NorvikMessageClient::set_TTL(int TTL)
{
    m_->TTL_ = TTL;
    // Applies to the current socket now and, through TTL_, to any socket bound later by start.
    m_->setSocketOption(QAbstractSocket::MulticastTtlOption, TTL);
}

void NorvikMessageClient::enable(bool enabled)
{
    m_->enabled_ = enabled;
}

void NorvikMessageClient::status_update(
    Frequency frequency, QString const& mode, QString const& dx_call, QString const& report,
    QString const& tx_mode, bool tx_enabled, bool transmitting, bool decoding, quint32 rx_df,
    quint32 tx_df, QString const& de_call, QString const& de_grid, QString const& dx_grid,
    bool watchdog_timeout, QString const& sub_mode, bool fast_mode, quint8 special_op_mode,
    quint32 frequency_tolerance, quint32 tr_period, QString const& configuration_name,
    QString const& tx_message)
{
    // Checked before building to skip the work; send_message checks again.
    if (!m_->can_send())
        return;
    QByteArray datagram;
    NetworkMessage::Builder out(&datagram, NetworkMessage::Status, m_->id_, m_->schema_);
    // The order and types here are the Status wire layout; the frequency goes out as quint64 and
    // each text as a UTF-8 byte array.
    out << quint64(frequency) << mode.toUtf8() << dx_call.toUtf8() << report.toUtf8()
        << tx_mode.toUtf8() << tx_enabled << transmitting << decoding << rx_df << tx_df
        << de_call.toUtf8() << de_grid.toUtf8() << dx_grid.toUtf8() << watchdog_timeout
        << sub_mode.toUtf8() << fast_mode << special_op_mode << frequency_tolerance << tr_period
        << configuration_name.toUtf8() << tx_message.toUtf8();
    qCDebug(norvik_velox) << "NORVIK: Sending Status message"
                          << "freq:" << frequency << "mode:" << mode << "dx_call:" << dx_call
                          << "tx_enabled:" << tx_enabled << "transmitting:" << transmitting
                          << "decoding:" << decoding << "de_call:" << de_call
                          << "de_grid:" << de_grid << "dx_grid:" << dx_grid
                          << "sub_mode:" << sub_mode << "to:" << m_->server_.toString()
                          << "port:" << m_->server_port_;
    qCDebug(norvik_velox).noquote() << datagram_dump(datagram);
    m_->send_if_complete(out, datagram, false);
}

void NorvikMessageClient::decode(bool is_new, QTime time, qint32 snr, float delta_time,
                                 quint32 delta_frequency, QString const& mode,
                                 QString const& message, bool low_confidence, bool off_air)
{
    if (!m_->can_send())
        return;
    QByteArray datagram;
    NetworkMessage::Builder out(&datagram, NetworkMessage::Decode, m_->id_, m_->schema_);
    // The order here is the Decode wire layout; time goes out as milliseconds since midnight.
    out << is_new << time << snr << delta_time << delta_frequency << mode.toUtf8()
        << message.toUtf8() << low_confidence << off_air;
    qCDebug(norvik_velox) << "NORVIK: Sending Decode message"
                          << "is_new:" << is_new << "time:" << time.toString("hh:mm:ss")
                          << "snr:" << snr << "delta_time:" << delta_time
                          << "delta_frequency:" << delta_frequency << "mode:" << mode
                          << "message:" << message << "low_confidence:" << low_confidence
                          << "off_air:" << off_air << "to:" << m_->server_.toString()
                          << "port:" << m_->server_port_;
    qCDebug(norvik_velox).noquote() << datagram_dump(datagram);
    m_->send_if_complete(out, datagram, false);
}

void NorvikMessageClient::decodes_cleared()
{
    if (!m_->can_send())
        return;
    QByteArray datagram;
    // Sent with no payload; on reading, the window byte of a Clear is optional.
    NetworkMessage::Builder out(&datagram, NetworkMessage::Clear, m_->id_, m_->schema_);
    qCDebug(norvik_velox) << "NORVIK: Sending Clear message"
                          << "id:" << m_->id_ << "schema:" << m_->schema_
                          << "to:" << m_->server_.toString() << "port:" << m_->server_port_;
    qCDebug(norvik_velox).noquote() << datagram_dump(datagram);
    m_->send_if_complete(out, datagram, false);
}

void NorvikMessageClient::qso_logged(
    QDateTime time_off, QString const& dx_call, QString const& dx_grid, Frequency dial_frequency,
    QString const& mode, QString const& report_sent, QString const& report_received,
    QString const& tx_power, QString const& comments, QString const& name, QDateTime time_on,
    QString const& operator_call, QString const& my_call, QString const& my_grid,
    QString const& exchange_sent, QString const& exchange_rcvd, QString const& propmode)
{
    if (!m_->can_send())
        return;
    QByteArray datagram;
    NetworkMessage::Builder out(&datagram, NetworkMessage::QSOLogged, m_->id_, m_->schema_);
    // Both times are written in QDateTime's layout, and the dial frequency as quint64.
    out << time_off << dx_call.toUtf8() << dx_grid.toUtf8() << quint64(dial_frequency)
        << mode.toUtf8() << report_sent.toUtf8() << report_received.toUtf8() << tx_power.toUtf8()
        << comments.toUtf8() << name.toUtf8() << time_on << operator_call.toUtf8()
        << my_call.toUtf8() << my_grid.toUtf8() << exchange_sent.toUtf8() << exchange_rcvd.toUtf8()
        << propmode.toUtf8();
    qCDebug(norvik_velox) << "NORVIK: Sending QSOLogged message"
                          << "time_off:" << time_off.toString(Qt::ISODate) << "dx_call:" << dx_call
                          << "dx_grid:" << dx_grid << "dial_frequency:" << dial_frequency
                          << "mode:" << mode << "report_sent:" << report_sent
                          << "report_received:" << report_received << "my_call:" << my_call
                          << "my_grid:" << my_grid << "to:" << m_->server_.toString()
                          << "port:" << m_->server_port_;
    qCDebug(norvik_velox).noquote() << datagram_dump(datagram);
    m_->send_if_complete(out, datagram, false);
}

void NorvikMessageClient::logged_ADIF(QByteArray const& ADIF_record)
{
    if (!m_->can_send())
        return;
    // A record "<call:4>TEST" becomes the header, then "<call:4>TEST <EOR>", as one byte array.
    QByteArray const adif = adif_header + ADIF_record + adif_end_of_record;
    QByteArray datagram;
    NetworkMessage::Builder out(&datagram, NetworkMessage::LoggedADIF, m_->id_, m_->schema_);
    // Written as one length-prefixed byte array, so the whole document travels as a single field.
    out << adif;
    qCDebug(norvik_velox) << "NORVIK: Sending LoggedADIF message"
                          << "ADIF length:" << adif.size() << "to:" << m_->server_.toString()
                          << "port:" << m_->server_port_;
    qCDebug(norvik_velox).noquote() << datagram_dump(datagram);
    m_->send_if_complete(out, datagram, false);
}

#include "NorvikMessageClient.moc"
