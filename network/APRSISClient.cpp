/*
 * Sends APRS-IS frames for stations heard on the air and, while the inbound relay is on, reads
 * APRS messages back. The enqueue methods check the passcode and append time-stamped frames. The
 * report timer calls sendReports(), whose processQueue() connects on demand, waits for
 * onSocketConnected() to log in and then writes frames in order. Socket signals feed
 * onSocketReadyRead(), which parses message lines and emits them, and onSocketDisconnected(),
 * which clears the login and schedules a reconnect while the relay is on. Static helpers turn
 * Maidenhead locators into APRS coordinates.
 */
#include "network/APRSISClient.h"

#include "base/DriftingDateTime.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>

Q_LOGGING_CATEGORY(aprsisclient_velox, "aprsisclient.velox", QtWarningMsg)

namespace {

constexpr int reportInterval = 60'000;
constexpr int reconnectDelay = 5'000;
constexpr qint64 frameLifetime = 300; // seconds
constexpr int maxCommentLength = 42;
constexpr int addresseeWidth = 9;
constexpr int maxLocatorPairs = 11;

QString const messageFilter = QStringLiteral("filter t/m");

// Degrees as APRS writes them: DDMM.mm (latitude) or DDDMM.mm (longitude), with
// the hemisphere letter.
QString aprsDegrees(double value, int width, char positive, char negative)
{
    // Minutes are split into whole minutes and rounded seconds, then written back as hundredths of
    // a minute, with carries. For example, 40.99999 gives 59 minutes and 60 seconds, which carry
    // to 41 degrees 0 minutes, "4100.00N"; 40.5 at width 7 gives "4030.00N".
    char const hemisphere = value < 0 ? negative : positive;
    value = std::fabs(value);
    int degrees = static_cast<int>(value);
    double const fractionMinutes = (value - degrees) * 60;
    int minutes = static_cast<int>(fractionMinutes);
    int seconds = static_cast<int>(std::round((fractionMinutes - minutes) * 60));
    if (seconds == 60) {
        ++minutes;
        seconds = 0;
    }
    if (minutes == 60) {
        ++degrees;
        minutes = 0;
    }
    double const aprs = degrees * 100 + minutes + seconds / 60.0;
    return QStringLiteral("%1%2").arg(aprs, width, 'f', 2, QChar('0')).arg(QChar(hemisphere));
}

// 10^a × 24^b with whole, possibly negative exponents.
double scale(int k)
{
    // floorHalf rounds n / 2 down, so position 0 weighs 10, position 1 weighs 1, 2 weighs 1/24, 3
    // weighs 1/240 and 4 weighs 1/5760.
    auto floorHalf = [](int n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); };
    return std::pow(10.0, floorHalf(2 - k)) * std::pow(24.0, floorHalf(1 - k));
}

} // namespace

QList<QStringList> findall(QRegularExpression const& expression, QString const& text)
{
    QList<QStringList> matches;
    if (text.isEmpty())
        return matches;
    qsizetype position = 0;
    while (position < text.size()) {
        // Searching on from the previous end keeps matches from overlapping: "ABCD" with a
        // two-letter pattern gives "AB" and then "CD".
        QRegularExpressionMatch const match = expression.match(text, position);
        if (!match.hasMatch())
            break;
        matches.append(match.capturedTexts());
        // An empty match would not move on.
        position = qMax(match.capturedEnd(), position + 1);
    }
    return matches;
}

APRSISClient::APRSISClient(QString const& host, quint16 port, QObject* parent)
    : QTcpSocket{parent}, m_reportTimer{this}
{
    setServer(host, port);
    // The timer runs from construction and fires once a minute even with nothing queued;
    // sendReports() does nothing while paused.
    m_reportTimer.setInterval(reportInterval);
    connect(&m_reportTimer, &QTimer::timeout, this, &APRSISClient::sendReports);
    m_reportTimer.start();
    connect(this, &QTcpSocket::connected, this, &APRSISClient::onSocketConnected);
    // Only whole lines are taken out; what waits for its line end stays bounded.
    setReadBufferSize(16 * 1024);
    connect(this, &QTcpSocket::readyRead, this, &APRSISClient::onSocketReadyRead);
    connect(this, &QTcpSocket::disconnected, this, &APRSISClient::onSocketDisconnected);
    connect(this, &QTcpSocket::errorOccurred, this, &APRSISClient::onSocketError);
}

APRSISClient::~APRSISClient()
{
    disconnect(this, nullptr, this, nullptr);
}

quint16 APRSISClient::hashCallsign(QString const& callsign)
{
    // The callsign without its SSID, upper-cased, is taken two bytes at a time: the first byte is
    // XORed into the high byte and the second into the low byte, and an odd last byte touches only
    // the high byte. Clearing the top bit keeps the result within 0 to 32767.
    QByteArray const call = stripSSID(callsign).toLocal8Bit();
    quint16 hash = 0x73e2;
    for (qsizetype i = 0; i < call.size(); i += 2) {
        hash ^= static_cast<quint8>(call[i]) << 8;
        if (i + 1 < call.size())
            hash ^= static_cast<quint8>(call[i + 1]);
    }
    return hash & 0x7fff;
}

QString APRSISClient::loginFrame(QString const& callsign, QString const& filter)
{
    // The passcode sent is computed from the callsign, not the one given to setLocalStation();
    // with an empty filter the line ends in a space before its newline.
    return QStringLiteral("user %1 pass %2 ver %3 %4\n")
        .arg(callsign, QString::number(hashCallsign(callsign)), QStringLiteral("Skyloom"), filter);
}

QPair<float, float> APRSISClient::grid2deg(QString const& locator)
{
    static QRegularExpression const letters{QStringLiteral("([A-X])([A-X])")};
    static QRegularExpression const digits{QStringLiteral("(\\d)(\\d)")};
    QString const upper = locator.toUpper();
    // Letter and digit pairs are found anywhere in the text and capped at 11 each. For "FN20",
    // F=5, N=13, then 2 and 0, so latitude is −90 + 13×10 + 0 = 40 and half-longitude is −90 +
    // 5×10 + 2 = −38, giving {40, −76}.
    auto const letterPairs = findall(letters, upper).mid(0, maxLocatorPairs);
    auto const digitPairs = findall(digits, upper).mid(0, maxLocatorPairs);
    int const used = letterPairs.size() + digitPairs.size();
    // Text with no pair at all yields the corner at −90, −180.
    if (used == 0)
        return {-90, -180};

    // Letter pairs at even positions, digit pairs at odd ones; a position that
    // no pair fills adds nothing.
    std::array<int, 2 * maxLocatorPairs> lon{};
    std::array<int, 2 * maxLocatorPairs> lat{};
    for (int i = 0; i < letterPairs.size(); ++i) {
        lon[2 * i] = letterPairs[i][1][0].unicode() - 'A';
        lat[2 * i] = letterPairs[i][2][0].unicode() - 'A';
    }
    for (int i = 0; i < digitPairs.size(); ++i) {
        lon[2 * i + 1] = digitPairs[i][1][0].digitValue();
        lat[2 * i + 1] = digitPairs[i][2][0].digitValue();
    }
    double latitude = -90;
    double halfLongitude = -90;
    for (int k = 0; k < used; ++k) {
        latitude += lat[k] * scale(k);
        halfLongitude += lon[k] * scale(k);
    }
    return {static_cast<float>(latitude), static_cast<float>(2 * halfLongitude)};
}

QPair<QString, QString> APRSISClient::grid2aprs(QString const& locator)
{
    auto const [latitude, longitude] = grid2deg(locator);
    return {aprsDegrees(latitude, 7, 'N', 'S'), aprsDegrees(longitude, 8, 'E', 'W')};
}

QString APRSISClient::stripSSID(QString const& callsign)
{
    // "n0call-9" becomes "N0CALL"; text without "-" is only upper-cased.
    return callsign.section('-', 0, 0).toUpper();
}

QString APRSISClient::replaceCallsignSuffixWithSSID(QString const& callsign, QString const& base)
{
    if (callsign == base)
        return callsign;
    // "K1ABC/7" with base "K1ABC" gives "K1ABC-7", while "K1ABC/P" gives plain "K1ABC".
    static QRegularExpression const suffix{QStringLiteral("[/](?<ssid>(\\d+))")};
    QRegularExpressionMatch const match = suffix.match(callsign);
    return match.hasMatch() ? base + "-" + match.captured("ssid") : base;
}

QString APRSISClient::takeMessageId(QString& text)
{
    text = text.trimmed();
    // The last brace decides: "hello {42}" gives id "42" and text "hello", while "a{b c" returns
    // "" and keeps the whole trimmed text.
    qsizetype const brace = text.lastIndexOf('{');
    if (brace < 0)
        return {};
    QString id = text.mid(brace + 1);
    if (id.endsWith('}'))
        id.chop(1);
    if (id.isEmpty() ||
        !std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
        return {};
    text = text.left(brace).trimmed();
    return id;
}

std::optional<AprsMessage> APRSISClient::parseMessageLine(QString const& line)
{
    // The addressee is exactly nine upper-case letters, digits or spaces.
    // "N0CALL>APRS,TCPIP*::K1ABC    :hi{7" gives from N0CALL, to K1ABC, text "hi" and id "7"; a
    // lower-case addressee does not match.
    static QRegularExpression const message{QStringLiteral("^([^>]+)>[^:]+::([A-Z0-9 ]{9}):(.*)$")};
    QRegularExpressionMatch const match = message.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    AprsMessage parsed{match.captured(1), match.captured(2).trimmed(), match.captured(3), {}};
    parsed.id = takeMessageId(parsed.text);
    return parsed;
}

void APRSISClient::setIncomingRelayEnabled(bool enabled)
{
    qCDebug(aprsisclient_velox) << "APRSISClient::setIncomingRelayEnabled("
                                << (enabled ? "true" : "false") << ")";
    // Setting the same value again does nothing. Turning the relay off closes only an idle
    // connection; with frames still queued, the next sendReports() drains them and then
    // disconnects.
    if (enabled == m_incomingRelayEnabled)
        return;
    m_incomingRelayEnabled = enabled;
    if (enabled) {
        if (!m_paused)
            processQueue(false);
    } else if (state() == ConnectedState && m_frameQueue.isEmpty()) {
        disconnectFromHost();
    }
}

void APRSISClient::setSkipPercent(float skipPercent)
{
    m_skipPercent = skipPercent;
}

void APRSISClient::setServer(QString const& host, quint16 port)
{
    // Only an established connection is closed; the new host and port take effect at the next
    // connectToHost().
    if (state() == ConnectedState)
        disconnectFromHost();
    m_host = host;
    m_port = port;
    qCDebug(aprsisclient_velox) << "APRSISClient Server Change:" << host << port;
}

void APRSISClient::setPaused(bool paused)
{
    m_paused = paused;
}

void APRSISClient::setLocalStation(QString const& mycall, QString const& passcode)
{
    m_localCall = mycall;
    m_localPasscode = passcode;
}

bool APRSISClient::isPasscodeValid() const
{
    // A plain text comparison with the decimal passcode, so "0123" never matches 123.
    return m_localPasscode == QString::number(hashCallsign(m_localCall));
}

void APRSISClient::enqueueSpot(QString const& by_call, QString const& from_call,
                               QString const& grid, QString const& comment)
{
    if (!isPasscodeValid())
        return;
    auto const [latitude, longitude] = grid2aprs(grid);
    // The comment is cut to 42 characters; from_call is the source, and by_call goes into the path
    // after qAS.
    enqueueRaw(QStringLiteral("%1>APSKLM,qAS,%2:=%3/%4G#VELOX %5\n")
                   .arg(from_call, by_call, latitude, longitude, comment.left(maxCommentLength)));
}

void APRSISClient::enqueueThirdParty(QString const& by_call, QString const& from_call,
                                     QString const& text)
{
    if (!isPasscodeValid())
        return;
    enqueueRaw(QStringLiteral("%1>APSKLM,qAS,%2:%3\n").arg(from_call, by_call, text));
}

void APRSISClient::enqueueMessageAck(QString const& from_call, QString const& to_call,
                                     QString const& messageId)
{
    if (!isPasscodeValid() || from_call.isEmpty() || to_call.isEmpty() || messageId.isEmpty())
        return;
    // The addressee is cut or padded to nine characters: "K1ABC" becomes "K1ABC    ".
    QString const addressee = to_call.left(addresseeWidth).leftJustified(addresseeWidth, ' ');
    QString const frame =
        QStringLiteral("%1>APRS,TCPIP*::%2:ack%3\n").arg(from_call, addressee, messageId);
    qDebug() << "DEBUG: APRS ACK Frame:" << frame.chopped(1);
    enqueueRaw(frame);
}

void APRSISClient::sendReports()
{
    if (!m_paused)
        processQueue(!m_incomingRelayEnabled);
}

void APRSISClient::enqueueRaw(QString const& frame)
{
    // processQueue() measures the 300 s lifetime from this drifted time stamp.
    m_frameQueue.append({frame, driftedCurrentDateTimeUtc()});
}

void APRSISClient::processQueue(bool disconnect)
{
    // Without a local call the queue is kept for later.
    if (m_localCall.isEmpty()) {
        qCDebug(aprsisclient_velox) << "APRSISClient Abort ProcessQueue: No Local Call";
        return;
    }
    if (!m_incomingRelayEnabled && m_frameQueue.isEmpty())
        return;
    // With no server set, every queued frame is dropped.
    if (m_host.isEmpty() || m_port == 0) {
        m_frameQueue.clear();
        return;
    }
    if (state() != ConnectedState) {
        // A connection under way logs in and drains when it is made.
        if (state() == UnconnectedState) {
            qCDebug(aprsisclient_velox) << "APRSISClient Connecting:" << m_host << m_port;
            connectToHost(m_host, m_port);
        }
        return;
    }
    if (!m_isLoggedIn)
        return;

    QDateTime const now = driftedCurrentDateTimeUtc();
    QList<Frame> held;
    bool writeFailed = false;
    while (!m_frameQueue.isEmpty()) {
        Frame const& frame = m_frameQueue.constFirst();
        // Frames older than 300 s are discarded from the head, one by one, before anything is
        // written.
        if (frame.enqueued.secsTo(now) > frameLifetime) {
            qCDebug(aprsisclient_velox) << "APRSISClient Packet Timeout:" << frame.text;
            m_frameQueue.removeFirst();
            continue;
        }
        // A frame is held back when m_skipPercent × 100 is at least a random number from 0 to 99;
        // with 0.25 that happens in 26 draws out of 100.
        if (m_skipPercent > 0 &&
            m_skipPercent * 100 >= QRandomGenerator::global()->generate() % 100) {
            qCDebug(aprsisclient_velox) << "APRSISClient Throttle: Skipping Frame";
            held.append(m_frameQueue.takeFirst());
            continue;
        }
        QByteArray const bytes = frame.text.toLocal8Bit();
        // On a failed write the frame stays at the head, the loop stops and the connection is left
        // open.
        if (write(bytes) == -1) {
            qCDebug(aprsisclient_velox) << "APRSISClient Write Error:" << errorString();
            writeFailed = true;
            break;
        }
        qCDebug(aprsisclient_velox) << "APRSISClient Write:" << bytes;
        m_frameQueue.removeFirst();
    }
    // Held frames go back to the tail, so they are not retried in this pass and keep their first
    // time stamp toward expiry.
    m_frameQueue.append(held);
    if (!writeFailed && disconnect && !m_incomingRelayEnabled)
        disconnectFromHost();
}

void APRSISClient::onSocketConnected()
{
    qCDebug(aprsisclient_velox) << "APRSISClient Connected";
    QString filter;
    if (m_incomingRelayEnabled) {
        filter = messageFilter;
        qCDebug(aprsisclient_velox) << "APRSISClient Login with filter t/m";
    }
    // The t/m filter is asked for only while the relay is on. If the login cannot be written,
    // m_isLoggedIn stays false and queued frames wait.
    if (write(loginFrame(m_localCall, filter).toLocal8Bit()) == -1) {
        qCDebug(aprsisclient_velox) << "APRSISClient Write Login Error:" << errorString();
        return;
    }
    m_isLoggedIn = true;
    processQueue(!m_incomingRelayEnabled);
}

void APRSISClient::onSocketReadyRead()
{
    // A line with its "\r\n".
    qint64 const longestLine = maximumLineLength + 2;
    while (canReadLine()) {
        // Whole, as the read buffer holds it.
        QByteArray const bytes = readLine();
        // A line may be up to 512 bytes plus "\r\n"; a longer one aborts the connection, and lines
        // still buffered are not read.
        if (bytes.size() > longestLine) {
            dropLongLine();
            return;
        }
        QString const line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty())
            continue;
        qCDebug(aprsisclient_velox) << "APRSISClient Read:" << line;
        if (line.startsWith('#'))
            continue;
        auto const message = parseMessageLine(line);
        if (!message) {
            qCDebug(aprsisclient_velox) << "APRSISClient: No Regex Match for:" << line;
            continue;
        }
        qCDebug(aprsisclient_velox) << "APRSISClient Parsed Message:"
                                    << "From:" << message->from << "To:" << message->to
                                    << "Msg:" << message->text << "Id:" << message->id;
        qDebug() << "DEBUG: APRS Parsed Message" << message->from << message->to << message->text
                 << "Id:" << message->id;
        emit messageReceived(message->from, message->to, message->text, message->id);
    }
    // Bytes still waiting for a line end that already exceed 514 can never form an acceptable
    // line, so the connection is dropped now.
    if (bytesAvailable() > longestLine)
        dropLongLine();
}

void APRSISClient::dropLongLine()
{
    qCWarning(aprsisclient_velox) << "APRSISClient: the server sent a line longer than"
                                  << maximumLineLength << "bytes; dropping the connection";
    abort();
}

void APRSISClient::onSocketDisconnected()
{
    qCDebug(aprsisclient_velox) << "APRSISClient Disconnected";
    m_isLoggedIn = false;
    if (!m_incomingRelayEnabled)
        return;
    // The retry runs after 5 s only if the relay is still on and no connection has been made
    // meanwhile; processQueue(false) keeps the new connection open.
    QTimer::singleShot(reconnectDelay, Qt::CoarseTimer, this, [this] {
        if (m_incomingRelayEnabled && state() != ConnectedState)
            processQueue(false);
    });
}

void APRSISClient::onSocketError(QAbstractSocket::SocketError)
{
    qCDebug(aprsisclient_velox) << "APRSISClient Error:" << errorString();
}
