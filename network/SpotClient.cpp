/*
 * Queues JSON messages for the spotting service and writes each one as its own UDP datagram.
 * SpotClient forwards to impl, which is itself the socket. start connects the error and timer
 * handlers and looks the host up asynchronously; hostFound then binds the socket and starts the 60
 * s timer, whose ticks empty the queue and count sends. Until then messages only pile up; a failed
 * lookup clears the queue and turns valid_ off, after which nothing is queued.
 */
#include "network/SpotClient.h"

#include "engine/Message.h"

#include <QHostInfo>
#include <QList>
#include <QLoggingCategory>
#include <QTimer>
#include <QUdpSocket>
#include <QVariantMap>

#include <algorithm>
#include <limits>
#include <utility>

Q_LOGGING_CATEGORY(spotclient_velox, "spotclient.velox", QtWarningMsg)

namespace {

constexpr int sendInterval = 60'000;
// While the send count is a multiple of this, an unchanged local station is queued again.
constexpr int localStationRepeat = 15;

} // namespace

// The impl is the UDP socket itself, a Qt child of the owner, so it is deleted along with it.
class SpotClient::impl : public QUdpSocket
{
public:
    impl(SpotClient* owner, QString const& host, quint16 port, QString const& version)
        : QUdpSocket{owner}, owner_{owner}, host_{host}, port_{port}, version_{version},
          sendTimer_{new QTimer{this}}
    {
    }

    void start()
    {
        if (started_)
            return;
        started_ = true;
        // Every socket error except a refused connection is passed on through the owner's error
        // signal.
        connect(this, &QAbstractSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError e) {
                    if (e != QAbstractSocket::ConnectionRefusedError)
                        emit owner_->error(errorString());
                });
        connect(sendTimer_, &QTimer::timeout, this, &impl::sendQueue);
        // An empty host name fails at once, the same way a failed lookup does.
        if (host_.isEmpty()) {
            lookupFailed(QStringLiteral("no host name"));
            return;
        }
        QHostInfo::lookupHost(host_, this, &impl::hostFound);
    }

    void setLocalStation(QString const& callsign, QString const& grid, QString const& info)
    {
        qCDebug(spotclient_velox) << "SpotClient Set Local Station:" << callsign << "grid:" << grid
                                  << "info:" << info;
        // Each stored field that differs is replaced, so changed is true if any of the three
        // changed.
        bool changed = false;
        for (auto [stored, given] :
             {std::pair{&localCall_, &callsign}, std::pair{&localGrid_, &grid},
              std::pair{&localInfo_, &info}}) {
            if (*stored != *given) {
                *stored = *given;
                changed = true;
            }
        }
        // Before the first tick sendCount_ is 0, so every call queues RX.LOCAL; after that an
        // unchanged station is queued again while the count is 15, 30 and so on. With valid_ off
        // the fields are still stored but nothing is queued.
        if (valid_ && (changed || sendCount_ % localStationRepeat == 0)) {
            queue_.append(Message{
                "RX.LOCAL",
                "",
                {{"CALLSIGN", callsign}, {"GRID", grid}, {"INFO", info}, {"VERSION", version_}}});
        }
    }

    void enqueue(QString const& type, Message::Params params, int submode, Radio::Frequency dial,
                 int offset, int snr)
    {
        if (!valid_)
            return;
        // The service's numbers are 32-bit: a frequency beyond them is left
        // unreported rather than sent wrapped into another one.
        Radio::Frequency const frequency = dial + offset;
        // For example, a 2,400,000,000 Hz dial with a 1,500 Hz offset is dropped, while 14,078,000
        // with 1,500 goes as FREQ 14,079,500. Checking the larger of dial and sum also catches a
        // dial out of range whose sum comes back under the limit.
        if (std::max(dial, frequency) > Radio::Frequency{std::numeric_limits<qint32>::max()}) {
            qCDebug(spotclient_velox) << "SpotClient not reporting" << type << "at" << frequency
                                      << "Hz: beyond the service's frequencies";
            return;
        }
        // BY holds the local station as stored when the message is queued, not when it is sent.
        params["BY"] = QVariantMap{{"CALLSIGN", localCall_}, {"GRID", localGrid_}};
        params["FREQ"] = static_cast<qint32>(frequency);
        params["DIAL"] = static_cast<qint32>(dial);
        params["OFFSET"] = offset;
        params["SNR"] = snr;
        params["SPEED"] = submode;
        queue_.append(Message{type, "", params});
    }

    // No tick: the local station's repetition counts the timer's only.
    void sendNow()
    {
        if (sendTimer_->isActive())
            writeQueue();
    }

private:
    // Takes the first address the lookup gives; the socket binds to the matching address family,
    // and port 0 lets the system choose the local port.
    void hostFound(QHostInfo const& info)
    {
        if (info.addresses().isEmpty()) {
            lookupFailed(info.errorString());
            return;
        }
        address_ = info.addresses().constFirst();
        qCDebug(spotclient_velox) << "SpotClient Host:" << host_ << address_.toString();
        bind(address_.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6
                                                                  : QHostAddress::AnyIPv4,
             0);
        // The timer starts only here, so nothing is sent before the host is known.
        sendTimer_->start(sendInterval);
    }

    void lookupFailed(QString const& reason)
    {
        emit owner_->error(QStringLiteral("Host lookup failed: %1").arg(reason));
        valid_ = false;
        queue_.clear();
    }

    // Only timer ticks advance sendCount_, which setLocalStation's repetition reads.
    void sendQueue()
    {
        writeQueue();
        ++sendCount_;
    }

    void writeQueue()
    {
        // Sends each message as one JSON datagram to the looked-up address and port, oldest first.
        while (!queue_.isEmpty())
            writeDatagram(queue_.takeFirst().toJson(), address_, port_);
    }

    SpotClient* owner_;
    QString host_;
    quint16 port_;
    QString version_;
    QTimer* sendTimer_;
    QHostAddress address_;
    QList<Message> queue_;
    bool valid_ = true;
    bool started_ = false;
    int sendCount_ = 0;
    QString localCall_;
    QString localGrid_;
    QString localInfo_;
};

SpotClient::SpotClient(QString const& host, quint16 port, QString const& programVersion,
                       QObject* parent)
    : QObject{parent}, m_impl{new impl{this, host, port, programVersion}}
{
}

SpotClient::~SpotClient() = default;

void SpotClient::start()
{
    m_impl->start();
}

void SpotClient::setLocalStation(QString const& callsign, QString const& grid, QString const& info)
{
    m_impl->setLocalStation(callsign, grid, info);
}

void SpotClient::enqueueCmd(QString const& cmd, QString const& from, QString const& to,
                            QString const& path, QString const& text, QString const& grid,
                            QString const& extra, int submode, Radio::Frequency dial, int offset,
                            int snr)
{
    m_impl->enqueue("RX.DIRECTED",
                    {{"CMD", cmd},
                     {"FROM", from},
                     {"TO", to},
                     {"PATH", path},
                     {"TEXT", text},
                     {"GRID", grid},
                     {"EXTRA", extra}},
                    submode, dial, offset, snr);
}

void SpotClient::sendQueued()
{
    m_impl->sendNow();
}

void SpotClient::enqueueSpot(QString const& callsign, QString const& grid, int submode,
                             Radio::Frequency dial, int offset, int snr)
{
    m_impl->enqueue("RX.SPOT", {{"CALLSIGN", callsign}, {"GRID", grid}}, submode, dial, offset,
                    snr);
}
