/*
 * Builds IPFIX messages of reception reports and sends them over UDP to a collector. PSKReporter
 * forwards each call to its impl, which queues spots and holds back a station already reported on
 * the same band. On each report tick it writes one message: the header, the template sets while
 * the descriptor countdown lasts, the receiver set, then a sender data set of spot records. A
 * message too small to send stays in message_ and dataSet_ and grows at the next tick. A record
 * that would overflow 10,000 bytes is carried in residue_ into the next datagram. start connects
 * the timer handlers and reconnect arms the timers, so both are needed before reports go out on
 * their own.
 */
#include "network/PSKReporter.h"

#include "base/DriftingDateTime.h"
#include "settings/Bands.h"
#include "settings/Configuration.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#include <memory>

Q_LOGGING_CATEGORY(pskreporter_velox, "pskreporter.velox", QtWarningMsg)

namespace {

// A record that would take the padded message past this size is moved into the next datagram.
constexpr int maxDatagram = 10'000;
// Below this a datagram waits for more reports, unless it is flushed.
constexpr int minDatagram = 509;
// The report tick in ms is two minutes, to which reconnect adds 0 to 5 whole seconds of jitter.
constexpr int reportInterval = 120'000;
// Every hour the template sets are sent again, in each of the next three messages.
constexpr int descriptorInterval = 3'600'000;
constexpr int descriptorMessages = 3;
// A station on one band is reported again only after an hour, and its last-report time is
// forgotten after two hours.
constexpr time_t rereportAfter = 3600;
constexpr time_t forgetAfter = 7200;
// Within six hours on either side of a listed eclipse date, every hearing is reported.
constexpr qint64 eclipseWindow = 21'600;
constexpr quint32 enterprise = 30351;
constexpr quint16 senderTemplate = 0x50E3;
constexpr quint16 receiverTemplate = 0x50E2;

// One heard station as queued; PSKReporter::addRemoteStation's brace initialiser follows this
// field order.
struct Spot
{
    QString callsign;
    QString locator;
    int snr;
    Radio::Frequency frequency;
    QString mode;
    QDateTime time;
};

// These append in big-endian (network) order, as IPFIX requires; put16 and put32 overwrite bytes
// already reserved.
void append16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void append32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, int at, quint16 value)
{
    qToBigEndian(value, out.data() + at);
}

void put32(QByteArray& out, int at, quint32 value)
{
    qToBigEndian(value, out.data() + at);
}

int roundUp4(int size)
{
    return (size + 3) & ~3;
}

void pad4(QByteArray& out)
{
    out.append(roundUp4(out.size()) - out.size(), '\0');
}

// Pads a set to a multiple of four bytes and writes its length into its header.
void closeSet(QByteArray& set)
{
    pad4(set);
    put16(set, 2, static_cast<quint16>(set.size()));
}

// An enterprise-specific field specifier, marked by the top bit of the ID (the 0x8000 in each ID
// here) and followed by the enterprise number, eight bytes in all.
void appendEnterpriseField(QByteArray& out, quint16 id, quint16 length)
{
    append16(out, id);
    append16(out, length);
    append32(out, enterprise);
}

// A template field length of 0xFFFF means variable length, so each value carries its own length
// byte, as encodeString writes it.
constexpr quint16 variableLength = 0xFFFF;

// A template set (set ID 2) with one template of seven fields, whose length placeholder is filled
// by closeSet; appendRecord must write its fields in this order and with these sizes.
QByteArray templateSet()
{
    QByteArray set;
    append16(set, 2);
    append16(set, 0);
    append16(set, senderTemplate);
    append16(set, 7);
    appendEnterpriseField(set, 0x8001, variableLength); // sender callsign
    appendEnterpriseField(set, 0x8005, 5);              // frequency
    appendEnterpriseField(set, 0x8006, 1);              // SNR
    appendEnterpriseField(set, 0x800A, variableLength); // mode
    appendEnterpriseField(set, 0x8003, variableLength); // sender locator
    appendEnterpriseField(set, 0x800B, 1);              // information source
    // An IANA element without the enterprise bit, so it takes four bytes and no enterprise number;
    // it is the last field of each record.
    append16(set, 150);                                 // flowStartSeconds
    append16(set, 4);
    closeSet(set);
    return set;
}

// An options template set (set ID 3) with four fields and no scope fields; writePreamble's
// receiver set follows its order.
QByteArray optionsTemplateSet()
{
    QByteArray set;
    append16(set, 3);
    append16(set, 0);
    append16(set, receiverTemplate);
    append16(set, 4);
    append16(set, 0);                                   // scope field count
    appendEnterpriseField(set, 0x8002, variableLength); // receiver callsign
    appendEnterpriseField(set, 0x8004, variableLength); // receiver locator
    appendEnterpriseField(set, 0x8008, variableLength); // decoding software
    appendEnterpriseField(set, 0x8009, variableLength); // antenna information
    closeSet(set);
    return set;
}

// Reads one ISO date-time per line and skips blank lines, '#' lines and lines that don't parse;
// without the file the list is empty and nearEclipse is never true.
QList<QDateTime> loadEclipseDates()
{
    QList<QDateTime> dates;
    QFile file{":/VELOX_Include/eclipse.txt"};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return dates;
    while (!file.atEnd()) {
        QString const line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QDateTime const date = QDateTime::fromString(line, Qt::ISODate);
        if (date.isValid())
            dates.append(date);
    }
    return dates;
}

} // namespace

class PSKReporter::impl : public QObject
{
public:
    // The impl and its timers are Qt children, so they go with the owner; the observation domain
    // is drawn at random once and kept for every message.
    impl(PSKReporter* owner, Configuration const* configuration, QString const& software,
         QString const& host, quint16 port)
        : QObject{owner}, owner_{owner}, configuration_{configuration}, software_{software},
          host_{host}, port_{port}, reportTimer_{new QTimer{this}},
          descriptorTimer_{new QTimer{this}}, eclipseDates_{loadEclipseDates()},
          observationDomain_{QRandomGenerator::global()->generate()}
    {
    }

    // Connects the timer handlers once only; the descriptor tick rearms the countdown only while a
    // socket exists.
    void start()
    {
        if (started_)
            return;
        started_ = true;
        connect(reportTimer_, &QTimer::timeout, this, [this] { sendReport(false); });
        connect(descriptorTimer_, &QTimer::timeout, this, [this] {
            if (socket_)
                descriptorCountdown_ = descriptorMessages;
        });
    }

    void reconnect()
    {
        // A socket being replaced may be inside its own error signal: it goes
        // later, and with this object at the latest.
        socket_.reset(new QUdpSocket{this}, [](QUdpSocket* s) { s->deleteLater(); });
        // A new socket carries the template sets again in its next three messages.
        descriptorCountdown_ = descriptorMessages;
        connect(socket_.get(), &QAbstractSocket::errorOccurred, this, &impl::handleSocketError);
        socket_->connectToHost(host_, port_, QIODevice::WriteOnly, QAbstractSocket::AnyIPProtocol);
        qCDebug(pskreporter_velox) << "[PSK]server:" << host_ << ":" << port_;
        // Timers that are already running keep their phase; the first start adds 0 to 5 s, for
        // example 123,000 ms.
        if (!reportTimer_->isActive())
            reportTimer_->start(reportInterval + 1000 * QRandomGenerator::global()->bounded(6));
        if (!descriptorTimer_->isActive())
            descriptorTimer_->start(descriptorInterval);
    }

    // Runs on each entry point, so a socket that was never made, or that handleSocketError left
    // unconnected, is opened again.
    void checkConnection()
    {
        if (!socket_ || socket_->state() == QAbstractSocket::UnconnectedState)
            reconnect();
    }

    // Only stores the values; writePreamble copies them into the receiver set of each new message.
    void setLocalStation(QString const& callsign, QString const& grid, QString const& antenna)
    {
        checkConnection();
        if (callsign != receiverCall_ || grid != receiverLocator_ || antenna != antenna_) {
            receiverCall_ = callsign;
            receiverLocator_ = grid;
            antenna_ = antenna;
        }
    }

    void addRemoteStation(Spot const& spot)
    {
        checkConnection();
        if (!socket_ || !socket_->isValid())
            return;
        // The record's frequency field has five bytes: a frequency beyond them
        // is not reported rather than cut to another one.
        if (spot.frequency >= Radio::Frequency{1} << 40)
            return;
        // The key is the callsign, '_' and the band name; without a configuration the band is
        // empty, so one key covers all of a station's bands.
        QString const band = bandOf(spot.frequency);
        QString const key = spot.callsign + "_" + band;
        time_t const now = DriftingDateTimeSingleton::currentMSecsSinceEpoch() / 1000;
        auto const last = lastReported_.constFind(key);
        // For example, heard at now = 10,000 after a report at 6,000, the station is due; after a
        // report at 7,000 it is not.
        bool const due = last == lastReported_.cend() || *last < now - rereportAfter;
        if (due || nearEclipse(spot.time)) {
            queue_.append(spot);
            lastReported_[key] = now;
        } else {
            // When the spot is not due, a still-queued spot with the same callsign and band,
            // searched newest first, is replaced so the report carries the latest hearing, and its
            // stored time is refreshed. If that spot was already sent, this hearing is dropped.
            for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
                if (it->callsign == spot.callsign && bandOf(it->frequency) == band) {
                    *it = spot;
                    lastReported_[key] = now;
                    break;
                }
            }
        }
        // Drops entries older than two hours so the table doesn't hold every station ever heard; a
        // dropped station counts as never reported.
        lastReported_.removeIf(
            [now](auto const& entry) { return entry.value() < now - forgetAfter; });
    }

    // Nothing is built without a connected socket, and the queue waits. Every fourth call is a
    // flush, which sends a message even from an empty queue, carrying only the receiver set.
    void sendReport(bool flushRequested)
    {
        if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
            return;
        if (message_.isEmpty())
            writePreamble();
        ++flushCounter_;
        bool flush = flushRequested || flushCounter_ % 4 == 0;
        if (queue_.isEmpty() && !flush)
            return;
        // Each pass sends at most one datagram. The loop goes on while records remain, and each
        // new message starts with the records cut off the last one, under a fresh sender-set
        // header.
        do {
            if (message_.isEmpty())
                writePreamble();
            if (dataSet_.isEmpty() && (!queue_.isEmpty() || !residue_.isEmpty())) {
                append16(dataSet_, senderTemplate);
                append16(dataSet_, 0);
            }
            if (!residue_.isEmpty()) {
                dataSet_.append(residue_);
                residue_.clear();
            }
            qCDebug(pskreporter_velox) << "[PSK]pending spots:" << queue_.size();
            fillAndSend(flush);
            qCDebug(pskreporter_velox) << "[PSK]remaining spots:" << queue_.size();
            // Only the first datagram is forced out; a remainder below 509 bytes stays in dataSet_
            // until a later tick.
            flush = false;
        } while (!queue_.isEmpty());
    }

    void disconnectAndStop()
    {
        if (socket_)
            socket_->disconnectFromHost();
        descriptorTimer_->stop();
        reportTimer_->stop();
    }

    bool isConnected() const
    {
        return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
    }

private:
    QString bandOf(Radio::Frequency frequency) const
    {
        return configuration_ ? configuration_->bands()->find(frequency) : QString{};
    }

    // True when the hearing lies within six hours of any listed date, before or after it.
    bool nearEclipse(QDateTime const& time) const
    {
        for (QDateTime const& date : eclipseDates_) {
            if (qAbs(date.secsTo(time)) <= eclipseWindow)
                return true;
        }
        return false;
    }

    // Takes reports into the data set until the datagram is full, or, when the
    // queue runs dry, sends it if it is big enough or flushed.
    void fillAndSend(bool flush)
    {
        for (;;) {
            if (queue_.isEmpty() && !flush)
                return;
            // The size before this record, so an overflow can cut the set back to it.
            int const savedSize = dataSet_.size();
            if (!queue_.isEmpty())
                appendRecord(queue_.takeFirst());
            // The projected datagram size, with the set padded: a 56-byte message and a 34-byte
            // set give 56 + 36 = 92.
            int const length = roundUp4(message_.size() + roundUp4(dataSet_.size()));
            // Over 10,000 bytes, the set goes only up to savedSize, and the record just added goes
            // to residue_.
            if (length > maxDatagram) {
                send(savedSize);
                return;
            }
            // Once the queue is empty, a datagram of at least 509 bytes goes out, and a smaller
            // one only when flushed; otherwise both wait. A flush with an empty queue runs once
            // without a record.
            if (queue_.isEmpty() && (length >= minDatagram || flush)) {
                send(dataSet_.size());
                return;
            }
        }
    }

    // Sends the message with the first `size` bytes of the data set; the rest
    // leads the next datagram's sender set.
    void send(int size)
    {
        // With no data set (nothing queued or carried over), only the header and the receiver set
        // go out.
        if (!dataSet_.isEmpty()) {
            QByteArray set = dataSet_.left(size);
            closeSet(set);
            message_.append(set);
            residue_ = dataSet_.mid(size);
            dataSet_.clear();
        }
        pad4(message_);
        // Fills the header's length and export-time fields, which writePreamble left zero, just
        // before sending.
        put16(message_, 2, static_cast<quint16>(message_.size()));
        put32(message_, 4, static_cast<quint32>(driftedCurrentMSecsSinceEpoch() / 1000));
        socket_->write(message_);
        qCDebug(pskreporter_velox) << "[PSK]sent spots";
        message_.clear();
    }

    // Writes the IPFIX header: version 10, length and export time as placeholders, a sequence
    // number one higher for each message, and the observation domain.
    void writePreamble()
    {
        append16(message_, 10);
        append16(message_, 0);
        append32(message_, 0);
        append32(message_, ++sequenceNumber_);
        append32(message_, observationDomain_);
        if (descriptorCountdown_ > 0) {
            --descriptorCountdown_;
            message_.append(templateSet());
            message_.append(optionsTemplateSet());
            qCDebug(pskreporter_velox) << "[PSK]sent descriptors";
        }
        QByteArray receiver;
        append16(receiver, receiverTemplate);
        append16(receiver, 0);
        // Must match optionsTemplateSet's order: receiver callsign, locator, software, antenna.
        for (QString const* text : {&receiverCall_, &receiverLocator_, &software_, &antenna_})
            receiver.append(encodeString(*text));
        closeSet(receiver);
        message_.append(receiver);
    }

    void appendRecord(Spot const& spot)
    {
        dataSet_.append(encodeString(spot.callsign));
        char frequency[8];
        // Takes the low five bytes of the 64-bit big-endian value, so 14,078,500 Hz is sent as 00
        // 00 D6 D2 24.
        qToBigEndian(static_cast<quint64>(spot.frequency), frequency);
        dataSet_.append(frequency + 3, 5); // five bytes, to which addRemoteStation keeps
        // The SNR is sent as one signed byte.
        dataSet_.append(static_cast<char>(static_cast<qint8>(spot.snr)));
        dataSet_.append(encodeString(spot.mode));
        dataSet_.append(encodeString(spot.locator));
        dataSet_.append('\1'); // information source: automatic
        // The time of the hearing, in whole seconds since the epoch, fills the four-byte
        // flowStartSeconds field.
        append32(dataSet_, static_cast<quint32>(spot.time.toSecsSinceEpoch()));
    }

    void handleSocketError(QAbstractSocket::SocketError error)
    {
        qCWarning(pskreporter_velox) << "[PSK]socket error:" << socket_->errorString();
        switch (error) {
        // Closes the socket so the next checkConnection finds it unconnected and opens a new one.
        case QAbstractSocket::RemoteHostClosedError:
            socket_->disconnectFromHost();
            break;
        case QAbstractSocket::TemporaryError:
            break;
        // Any other error drops the queued spots and passes the error text to the owner's signal.
        default:
            queue_.clear();
            emit owner_->errorOccurred(socket_->errorString());
        }
    }

    PSKReporter* owner_;
    Configuration const* configuration_;
    QString software_;
    QString host_;
    quint16 port_;
    QTimer* reportTimer_;
    QTimer* descriptorTimer_;
    QList<QDateTime> eclipseDates_;
    std::shared_ptr<QUdpSocket> socket_;
    QString receiverCall_;
    QString receiverLocator_;
    QString antenna_;
    // The sender set being built, with its four-byte header; residue_ holds records cut off a full
    // datagram, without a header.
    QByteArray dataSet_;
    QByteArray residue_;
    // The datagram being built; it is kept between ticks until it is sent.
    QByteArray message_;
    QList<Spot> queue_;
    // The last report time in seconds for each callsign_band key.
    QHash<QString, time_t> lastReported_;
    quint32 observationDomain_;
    quint32 sequenceNumber_ = 0;
    // The number of messages that must still carry the template sets.
    int descriptorCountdown_ = 0;
    // Counts sendReport calls; every fourth one is a flush.
    int flushCounter_ = 0;
    bool started_ = false;
};

// impl is a Qt child of this object and is deleted with it.
PSKReporter::PSKReporter(Configuration const* configuration, QString const& programVersion,
                         QString const& host, quint16 port)
    : m_impl{new impl{this, configuration, programVersion, host, port}}
{
}

PSKReporter::~PSKReporter() = default;

// Cuts at 254 bytes so the length fits in one byte, since IPFIX uses 255 to mark a longer length
// field. If byte 254 is a UTF-8 continuation byte (10xxxxxx), the cut moves back to that
// character's lead byte and drops the character whole.
QByteArray PSKReporter::encodeString(QString const& text)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() > 254) {
        int cut = 254;
        while (cut > 0 && (static_cast<quint8>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    return static_cast<char>(utf8.size()) + utf8;
}

void PSKReporter::reconnect()
{
    m_impl->reconnect();
}

void PSKReporter::start()
{
    m_impl->start();
}

void PSKReporter::setLocalStation(QString const& callsign, QString const& grid,
                                  QString const& antenna)
{
    m_impl->setLocalStation(callsign, grid, antenna);
}

void PSKReporter::addRemoteStation(QString const& callsign, QString const& grid,
                                   Radio::Frequency frequency, QString const& mode, int snr,
                                   QDateTime const& time)
{
    m_impl->addRemoteStation({callsign, grid, snr, frequency, mode, time});
}

// Reopens a closed socket, then sends the queue as a flush; with last it closes the connection and
// stops the timers, but only if the socket was connected at that point.
void PSKReporter::sendReport(bool last)
{
    m_impl->checkConnection();
    if (m_impl->isConnected()) {
        m_impl->sendReport(true);
        if (last)
            m_impl->disconnectAndStop();
    }
}
