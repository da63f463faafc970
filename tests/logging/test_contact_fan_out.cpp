// A logged contact handed on to the worked-before store, the API, and the
// outside loggers on loopback.

#include "logging/ContactFanOut.h"

#include "logging/JuniperLogger.h"
#include "logging/LogBook.h"
#include "network/TCPClient.h"

#include "tests/engine/StationConfiguration.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The record carries a Latin-1 e-acute, which is not UTF-8.
QByteArray const record = "<call:5>K1ABC <name:4>Ren\xe9";

// The end time is 90 s after the start. dial_freq is 14079500, which the API parameters are
// expected to carry.
LoggedContact contact()
{
    LoggedContact c;
    c.QSO_date_on = QDateTime(QDate(2024, 3, 1), QTime(9, 5), Qt::UTC);
    c.QSO_date_off = c.QSO_date_on.addSecs(90);
    c.call = u"K1ABC"_s;
    c.grid = u"FN42"_s;
    c.dial_freq = 14079500;
    c.mode = u"MFSK"_s;
    c.submode = u"VELOX"_s;
    c.ADIF = record;
    c.additionalFields = {{u"AGE"_s, u"42"_s}};
    return c;
}

// Each test starts with an empty, newly created app data directory, which is where the log file
// skyloom_log.adi is read from.
class ContactFanOutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dataDir.setPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
        ASSERT_TRUE(dataDir.removeRecursively());
        ASSERT_TRUE(dataDir.mkpath(u"."_s));
    }
    void TearDown() override { dataDir.removeRecursively(); }

    // Each call builds a new configuration, TCP client, Juniper logger and fan-out. The outlets
    // append to steps, so tests can check which outlets ran and in what order. With norvikClient
    // false, the norvik outlet stays unset.
    void run(StationConfiguration::Values const& settings, bool norvikClient = true)
    {
        StationConfiguration config{settings};
        TCPClient client;
        JuniperLogger juniper{client};
        ContactFanOut::Outlets outlets;
        outlets.api = [this](QString const& type, QString const& value, QVariantMap const& params) {
            steps << "api " + type;
            apiValue = value;
            apiParams = params;
        };
        if (norvikClient)
            outlets.norvik = [this](LoggedContact const& c) {
                steps << u"norvik"_s;
                norvikAdif = c.ADIF;
            };
        outlets.warn = [this](QString const& text, QString const& informative) {
            steps << text + " / " + informative;
        };
        ContactFanOut{*config, book, juniper, outlets}.fanOut(contact(), 14078000);
    }

    QDir dataDir;
    LogBook book;
    QStringList steps;
    QString apiValue;
    QVariantMap apiParams;
    QByteArray norvikAdif;
};

TEST_F(ContactFanOutTest, WithEverythingOffOnlyTheStoreIsRebuiltFromTheFiles)
{
    // The dialog has written the record before the contact is handed on.
    QFile log{dataDir.filePath(u"skyloom_log.adi"_s)};
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    // A header and one record with a band, enough for hasWorkedBefore to find K1ABC on 20m.
    log.write("<eoh>\n<call:5>K1ABC <band:3>20m <eor>\n");
    log.close();
    // With Norvik off and the other settings at their defaults, no outlet runs at all.
    run({{"NorvikProtocolEnabled", false}});
    EXPECT_TRUE(steps.isEmpty()) << steps.join('|').toStdString();
    EXPECT_TRUE(book.hasWorkedBefore(u"K1ABC"_s, u"20m"_s));

    // A contact missing from the file is gone once the store is read again.
    dataDir.remove(u"skyloom_log.adi"_s);
    // The contact itself is not added to the store. Once the file is gone, a rebuild leaves K1ABC
    // unworked.
    run({});
    EXPECT_FALSE(book.hasWorkedBefore(u"K1ABC"_s, {}));
}

TEST_F(ContactFanOutTest, ApiGetsTypedParametersAndTheRecordAsText)
{
    // Turning on UDP calls the api outlet exactly once, with type LOG.QSO.
    run({{"UDPEnabled", true}});
    ASSERT_EQ(steps, QStringList{u"api LOG.QSO"_s});
    EXPECT_EQ(apiValue, QString::fromUtf8(record));
    // The record is decoded as UTF-8, so the Latin-1 byte 0xE9 becomes U+FFFD.
    EXPECT_TRUE(apiValue.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(apiParams.value(u"_ID"_s), QVariant(-1));
    EXPECT_EQ(apiParams.value(u"FREQ"_s).typeId(), QMetaType::ULongLong);
    // FREQ comes from the contact's dial_freq, 14079500, not from the 14078000 passed to fanOut.
    EXPECT_EQ(apiParams.value(u"FREQ"_s).toULongLong(), 14079500u);
    EXPECT_EQ(apiParams.value(u"UTC.ON"_s).typeId(), QMetaType::LongLong);
    // UTC.ON and UTC.OFF are millisecond counts: the 90 s between them gives 90000.
    EXPECT_EQ(apiParams.value(u"UTC.OFF"_s).toLongLong() -
                  apiParams.value(u"UTC.ON"_s).toLongLong(),
              90000);
    EXPECT_EQ(apiParams.value(u"EXTRA"_s).toMap(), (QVariantMap{{u"AGE"_s, u"42"_s}}));
    EXPECT_EQ(apiParams.size(), 16);
}

TEST_F(ContactFanOutTest, CobaltGetsTheRecordBytesInOneDatagram)
{
    QUdpSocket cobalt;
    ASSERT_TRUE(cobalt.bind(QHostAddress::LocalHost));
    // The host string has spaces around it, and the datagram still arrives.
    run({{"BroadcastToCobalt", true},
         {"CobaltServer", u" 127.0.0.1 "_s},
         {"CobaltServerPort", cobalt.localPort()},
         {"NorvikProtocolEnabled", true}});
    waitUntil([&] { return cobalt.hasPendingDatagrams(); });
    // One datagram holds the record bytes as they are, followed by " <eor>".
    EXPECT_EQ(cobalt.receiveDatagram().data(), record + " <eor>");
    // A successful Cobalt send adds no step; only the norvik outlet shows.
    EXPECT_EQ(steps, QStringList{u"norvik"_s});
    EXPECT_EQ(norvikAdif, record);
}

TEST_F(ContactFanOutTest, FailedSendsAreReportedAndTheLaterStepsStillRun)
{
    QTcpServer juniper;
    ASSERT_TRUE(juniper.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&juniper, &QTcpServer::newConnection, [&] {
        auto* socket = juniper.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead,
                         [&, socket] { received += socket->readAll(); });
    });
    // A host name is not looked up, so the datagram cannot be written.
    run({{"BroadcastToCobalt", true},
         {"CobaltServer", u"localhost"_s},
         {"BroadcastToJuniper", true},
         {"JuniperServerPort", juniper.serverPort()},
         {"NorvikProtocolEnabled", true}});
    // The warning for Cobalt comes before the norvik step, so a failed send does not stop the
    // later outlets.
    EXPECT_EQ(steps,
              (QStringList{u"Error sending log to Cobalt / Write returned \"-1\""_s, u"norvik"_s}));
    waitUntil([&] { return received.endsWith("</CMD>\r\n"); });
    EXPECT_TRUE(received.startsWith("<CMD><ADDDIRECT>")) << received.toStdString();
    // The AGE extra field reaches the logger as fldAge.
    EXPECT_TRUE(received.contains("<fldAge>42</fldAge>"));

    // A logger that refuses the connection.
    quint16 const refused = juniper.serverPort();
    juniper.close();
    steps.clear();
    run({{"BroadcastToJuniper", true},
         {"JuniperServer", u"127.0.0.1"_s},
         {"JuniperServerPort", refused}},
        false);
    EXPECT_EQ(steps,
              QStringList{u"Error sending log to Juniper / Write failed for \"127.0.0.1:%1\""_s.arg(
                  refused)});
}

TEST_F(ContactFanOutTest, SwitchedOnWithoutHostOrPortIsSkippedSilently)
{
    // A host of only spaces, or port 0, skips the send without any warning.
    run({{"BroadcastToCobalt", true},
         {"CobaltServer", u"  "_s},
         {"BroadcastToJuniper", true},
         {"JuniperServerPort", 0}});
    EXPECT_TRUE(steps.isEmpty()) << steps.join('|').toStdString();
}

} // namespace
