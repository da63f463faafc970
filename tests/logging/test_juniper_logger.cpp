// The Juniper logger's ADDDIRECT command and its delivery, with a loopback
// server standing in for the logger.

#include "logging/JuniperLogger.h"

#include "network/TCPClient.h"
#include "settings/Bands.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

JuniperContact contact()
{
    JuniperContact c;
    // The seconds, 42, and the hour's leading zero are expected to be missing from fldTimeOnStr,
    // which reads 9:05.
    c.QSO_date_on = QDateTime(QDate(2024, 3, 1), QTime(9, 5, 42), Qt::UTC);
    c.call = u"K1ABC"_s;
    c.grid = u"FN42"_s;
    c.dial_freq = 14079500;
    c.operator_call = u"W2XYZ"_s;
    c.name = u"Ann"_s;
    c.comments = u"tnx"_s;
    c.rpt_sent = u"-05"_s;
    c.rpt_received = u"+02"_s;
    return c;
}

QString command(JuniperContact const& c)
{
    Bands const bands;
    // Builds the command with a default Bands table and decodes it from the local 8-bit encoding.
    return QString::fromLocal8Bit(juniperAddDirect(c, bands));
}

QString extras(QString const& cmd)
{
    QString const tail = u"<fldRstR>+02</fldRstR>"_s;
    int const at = cmd.indexOf(tail);
    // Returns what follows fldRstR, the last fixed element, with </CMD> (6 characters) cut off. It
    // returns "?" when fldRstR is missing.
    return at < 0 ? u"?"_s : cmd.mid(at + tail.size()).chopped(int(qstrlen("</CMD>")));
}

TEST(JuniperCommand, PlainContact)
{
    // The MHz text uses the current locale, so the expected string does not fix a decimal
    // separator.
    QString const mhz = Radio::frequency_MHz_string(Radio::Frequency{14079500}, QLocale());
    EXPECT_EQ(
        command(contact()),
        u"<CMD><ADDDIRECT><EXCLUDEDUPES>TRUE</EXCLUDEDUPES><STAYOPEN>FALSE</STAYOPEN>"
        "<fldDateStr>2024/03/01</fldDateStr><fldTimeOnStr>9:05</fldTimeOnStr>"
        "<fldCall>K1ABC</fldCall><fldGridR>FN42</fldGridR><fldBand>20</fldBand>"
        "<fldFrequency>"_s +
            mhz +
            u"</fldFrequency><fldMode>VELOX</fldMode>"
            "<fldOperator>W2XYZ</fldOperator><fldNameR>Ann</fldNameR>"
            "<fldComments>tnx</fldComments><fldRstS>-05</fldRstS><fldRstR>+02</fldRstR></CMD>"_s);
}

TEST(JuniperCommand, ValuesGoInAsTheyStand)
{
    auto c = contact();
    // Angle brackets, '&' and %-sequences are expected in the command unchanged. In particular, %1
    // and %2 are not filled in as placeholders.
    c.comments = u"<b> & %11 %1"_s;
    c.name = u"%2"_s;
    QString const cmd = command(c);
    EXPECT_TRUE(cmd.contains(u"<fldComments><b> & %11 %1</fldComments>"_s)) << cmd.toStdString();
    EXPECT_TRUE(cmd.contains(u"<fldNameR>%2</fldNameR>"_s)) << cmd.toStdString();
}

TEST(JuniperCommand, BandNamesLoseTheirMetreSign)
{
    struct Case
    {
        Radio::Frequency f;
        QString band;
    };
    // 137000 Hz gives 2190 and 432.1 MHz gives 70c: each band name without its trailing 'm'.
    // 1234567 Hz is expected to give an empty band.
    for (auto const& c : {Case{137000, u"2190"_s}, Case{432100000, u"70c"_s},
                          Case{24048000000ull, u"1.25c"_s}, Case{1234567, u""_s}}) {
        auto con = contact();
        con.dial_freq = c.f;
        EXPECT_TRUE(command(con).contains("<fldBand>" + c.band + "</fldBand>")) << c.f;
    }
}

TEST(JuniperCommand, ExtraFieldsInNameOrderWithSpareFieldsForTheRest)
{
    struct Case
    {
        QVariantMap fields;
        QString elements;
    };
    QVariantMap tenFields;
    for (char n = 'a'; n <= 'i'; ++n)
        tenFields.insert(QString(QChar(n)), QString(QChar(n)));
    // There are eleven keys: a to i, z and zz. Only a to h come out, as fldOther1 to fldOther8.
    // The keys i, z and zz are left out.
    tenFields.insert(u"zz"_s, 1); // sorts after the nine unmapped ones
    tenFields.insert(u"z"_s, u"9th"_s);
    QString spare;
    for (int i = 1; i <= 8; ++i)
        spare += u"<fldOther%1>%2</fldOther%1>"_s.arg(i).arg(QChar('a' + i - 1));
    Case const cases[] = {
        {{}, u""_s},
        {{{u"AGE"_s, 42}, {u"age"_s, 7}}, u"<fldAge>42</fldAge><fldOther1>7</fldOther1>"_s},
        {{{u"NAME"_s, u"Bob"_s}, {u"CONTEST_ID"_s, u"CQ-WW"_s}, {u"SRX"_s, 12}},
         u"<fldModeContest>CQ-WW</fldModeContest><fldNameR>Bob</fldNameR><fldSPCNum>12</fldSPCNum>"_s},
        {{{u"QTH"_s, u""_s}}, u"<fldQTHGroup></fldQTHGroup>"_s},
        {tenFields, spare},
    };
    for (auto const& c : cases) {
        auto con = contact();
        con.additionalFields = c.fields;
        EXPECT_EQ(extras(command(con)), c.elements) << c.fields.keys().join(',').toStdString();
    }
    // A mapped name after the spare fields ran out is left out as well.
    QVariantMap nine = tenFields;
    nine.remove(u"zz"_s);
    // ~ sorts after every letter, so this key comes after the eight spare fields are used up. The
    // output still holds only those eight.
    nine.insert(u"~AGE"_s, 1);
    auto con = contact();
    con.additionalFields = nine;
    EXPECT_EQ(extras(command(con)), spare);
}

// A loopback listener that collects the bytes from every accepted connection into one buffer.
class LoggerServer
{
public:
    LoggerServer()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // The loop drains every pending connection, not only the first.
            while (auto* socket = server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead,
                                 [this, socket] { received += socket->readAll(); });
        });
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QByteArray received;
};

TEST(JuniperLogger, AddDirectThenCheckLogOverOneConnection)
{
    LoggerServer logger;
    TCPClient client;
    JuniperLogger juniper{client};
    QElapsedTimer sent;
    sent.start();
    ASSERT_TRUE(juniper.send(u"127.0.0.1"_s, logger.port(), "<CMD>first</CMD>"));
    ASSERT_TRUE(juniper.send(u"127.0.0.1"_s, logger.port(), "<CMD>second</CMD>"));
    QByteArray const checkLog = "<CMD><CHECKLOG></CMD>\r\n\r\n\r\n";
    // Each command ends with \r\n. Each of the two sends is followed by its own CHECKLOG command,
    // which ends with three \r\n pairs.
    QByteArray const expected = "<CMD>first</CMD>\r\n<CMD>second</CMD>\r\n" + checkLog + checkLog;
    waitUntil([&] { return logger.received.size() >= expected.size(); });
    // The follow-ups wait for their timer: never earlier than its delay.
    EXPECT_GE(sent.elapsed(), JuniperLogger::checkLogDelayMs);
    EXPECT_EQ(logger.received, expected);
    // Sockets from nextPendingConnection are children of the server. Finding exactly one child
    // socket shows that both sends shared a single connection.
    EXPECT_EQ(logger.server.findChildren<QTcpSocket*>().size(), 1);
}

TEST(JuniperLogger, UnreachableLoggerFailsWithoutFollowUp)
{
    quint16 port;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        // The server closes at the end of this scope, so nothing listens on the port by the time
        // of the send.
        port = closed.serverPort();
    }
    TCPClient client;
    JuniperLogger juniper{client};
    EXPECT_FALSE(juniper.send(u"127.0.0.1"_s, port, "<CMD>lost</CMD>"));
}

} // namespace
