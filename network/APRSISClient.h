#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

// An APRS text message as read from APRS-IS.
struct AprsMessage
{
    QString from;
    QString to;
    QString text;
    QString id;
};

// The captured texts (whole match first) of every successive match of
// `expression` in `text`.
QList<QStringList> findall(QRegularExpression const& expression, QString const& text);

// Connects to APRS-IS and sends frames on behalf of stations heard on the air:
// position reports, third party text frames and message acknowledgements.
// Frames wait in a queue that a 60 s timer drains, connecting on demand and
// disconnecting afterwards. With the inbound relay on it stays logged in with a
// message filter and emits every APRS message it reads. A server that sends a
// line longer than maximumLineLength is dropped, and the relay reconnects as after
// any other error.
class APRSISClient : public QTcpSocket
{
    Q_OBJECT

public:
    // The longest APRS-IS line, without its line end.
    static constexpr qint64 maximumLineLength = 512;

    APRSISClient(QString const& host, quint16 port, QObject* parent = nullptr);
    // The socket's own destructor closes an open connection and signals it; by
    // then this class is gone, so its handlers are disconnected first.
    ~APRSISClient() override;

    // The APRS-IS passcode of a callsign (its SSID ignored): 0 to 32767.
    static quint16 hashCallsign(QString const& callsign);
    static QString loginFrame(QString const& callsign, QString const& filter);
    // The south-west corner of a Maidenhead locator: {latitude, longitude}.
    static QPair<float, float> grid2deg(QString const& locator);
    // APRS latitude and longitude texts of a locator: "4100.00N", "07400.00W".
    static QPair<QString, QString> grid2aprs(QString const& locator);
    static QString stripSSID(QString const& callsign);
    // A compound callsign with a numeric "/" part becomes base-SSID, any other the base.
    static QString replaceCallsignSuffixWithSSID(QString const& callsign, QString const& base);
    // Cuts a trailing "{id" or "{id}" of letters and digits off a trimmed message
    // text and returns the id; otherwise leaves the text as it is and returns "".
    static QString takeMessageId(QString& text);
    // An APRS message line ("FROM>PATH::ADDRESSEE:text{id"), or nothing.
    static std::optional<AprsMessage> parseMessageLine(QString const& line);

signals:
    void messageReceived(QString const& from, QString const& to, QString const& message,
                         QString const& messageId);

public slots:
    void setIncomingRelayEnabled(bool enabled);
    void setSkipPercent(float skipPercent);
    void setServer(QString const& host, quint16 port);
    void setPaused(bool paused);
    void setLocalStation(QString const& mycall, QString const& passcode);
    void enqueueSpot(QString const& by_call, QString const& from_call, QString const& grid,
                     QString const& comment);
    void enqueueThirdParty(QString const& by_call, QString const& from_call, QString const& text);
    void enqueueMessageAck(QString const& from_call, QString const& to_call,
                           QString const& messageId);
    // Drains the queue; without the inbound relay the connection then closes.
    void sendReports();

private slots:
    void onSocketConnected();
    void onSocketReadyRead();
    void onSocketDisconnected();
    void onSocketError(QAbstractSocket::SocketError socketError);

private:
    void enqueueRaw(QString const& frame);
    void dropLongLine();
    void processQueue(bool disconnect);
    bool isPasscodeValid() const;

    struct Frame
    {
        QString text;
        QDateTime enqueued;
    };

    QString m_localCall;
    QString m_localPasscode;
    QList<Frame> m_frameQueue;
    QString m_host;
    quint16 m_port = 0;
    QTimer m_reportTimer;
    bool m_paused = false;
    bool m_incomingRelayEnabled = false;
    bool m_isLoggedIn = false;
    float m_skipPercent = 0;
};
