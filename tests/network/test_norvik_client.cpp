/*
 * Runs NorvikMessageClient against a UdpPeer on loopback, or against a RecordingMulticastPort, and
 * reads every datagram field by field with wire::Reader. The tests check the heartbeat sent at
 * construction and on each 15-second timer, the field layout of Status, Decode, QSOLogged,
 * LoggedADIF, Clear and Close, the adoption of a higher server schema, and that incoming requests
 * are acted on only after enable(true) and only from the server's address. They also cover error
 * reporting on damaged input, suppression of repeated messages, an idle client with no usable
 * server, and multicast writes per interface. Timers are fired directly and sockets are drained,
 * so nothing has to wait for real intervals.
 */
#include "network/NorvikMessageClient.h"

#include "Loopback.h"
#include "NorvikWire.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace wire;

// Turns a hex literal into the raw bytes it spells out, for comparing against golden datagrams.
QByteArray hex(char const* text)
{
    return QByteArray::fromHex(text);
}

void fireHeartbeat(NorvikMessageClient& client)
{
    // Finds the heartbeat timer by its 15 000 ms interval and emits timeout at once; if no timer
    // has that interval, nothing is sent.
    for (QTimer* timer : client.findChildren<QTimer*>()) {
        if (timer->interval() == 15'000)
            QMetaObject::invokeMethod(timer, "timeout");
    }
}

// Waits until the client has read every datagram that reached its socket.
void drain(NorvikMessageClient& client)
{
    // The socket is found as the client's child. An empty queue is taken to mean that every
    // datagram has already been handled, so a caller can check signals without a race.
    auto* socket = client.findChild<QUdpSocket*>();
    waitUntil([socket] { return !socket->hasPendingDatagrams(); });
}

// A header at the client's first schema, as the server reads it.
void expectHeader(wire::Reader& in, quint32 type, quint32 schema = 2)
{
    // Schema 2 is the default because a new client writes at that schema until a server's
    // heartbeat raises it.
    auto const header = in.header();
    EXPECT_EQ(header.schema, schema);
    EXPECT_EQ(header.type, type);
    EXPECT_EQ(header.id, "skyloom");
}

class NorvikClientTest : public ::testing::Test
{
protected:
    // A client on a loopback server whose first heartbeat has been read.
    std::unique_ptr<NorvikMessageClient> startedClient()
    {
        // Built with an empty revision and a loopback server. The heartbeat sent on construction
        // is consumed here, so later calls to nextData() start at the next message.
        auto client = std::make_unique<NorvikMessageClient>("skyloom", "1.2.3", "", "127.0.0.1",
                                                            server.port(), QStringList{}, 1);
        wire::Reader in(server.nextData());
        expectHeader(in, Heartbeat);
        return client;
    }
    void sendStatus(NorvikMessageClient& client, QString const& dx_call = "DL1ABC")
    {
        // The frequency is dial plus offset, 14 078 000 + 1 500 = 14 079 500. Changing dx_call is
        // the only way for a caller to make a status differ from the one before it.
        client.status_update(14'078'000 + 1500, "VELOX", dx_call, "", "VELOX", true, false, true,
                             1500, 1500, "N0CALL", "FN42", "JO62", false, "VELOX", false, 0,
                             0xffffffff, 0xffffffff, "", "HELLO");
    }
    quint32 typeOfNext()
    {
        // UdpPeer's marker comes back only after everything sent earlier. Returning 1000, a value
        // no message type uses, shows that nothing else arrived before it.
        QByteArray const datagram = server.nextData();
        if (datagram == UdpPeer::markerBytes())
            return 1000;
        wire::Reader in(datagram);
        return in.header().type;
    }

    UdpPeer server;
};

TEST_F(NorvikClientTest, AnnouncesItselfAtStartAndEveryFifteenSeconds)
{
    NorvikMessageClient client("skyloom", "1.2.3", "", "127.0.0.1", server.port(), {}, 1);
    // The exact bytes of the first heartbeat, with the id "skyloom" and the version "1.2.3"
    // visible among them.
    QByteArray const golden = hex("adbccbda"
                                  "00000002"
                                  "00000000"
                                  "00000007") +
                              "skyloom" +
                              hex("00000003"
                                  "00000005") +
                              "1.2.3" + hex("00000000");
    EXPECT_EQ(server.nextData().toHex(), golden.toHex());
    EXPECT_EQ(client.server_address(), QHostAddress::LocalHost);

    // Heartbeats are repeated as they are.
    fireHeartbeat(client);
    // Heartbeats are exempt from the repeat suppression: an identical second heartbeat still goes
    // out.
    EXPECT_EQ(server.nextData().toHex(), golden.toHex());
}

TEST_F(NorvikClientTest, SendsStatusDecodeAndContactsFieldByField)
{
    auto client = startedClient();

    sendStatus(*client);
    {
        wire::Reader in(server.nextData());
        expectHeader(in, Status);
        // The dial and offset passed to status_update come out as one 64-bit sum.
        EXPECT_EQ(in.u64(), 14'079'500u);
        EXPECT_EQ(in.text(), "VELOX");
        EXPECT_EQ(in.text(), "DL1ABC");
        EXPECT_EQ(in.text(), "");
        EXPECT_EQ(in.text(), "VELOX");
        EXPECT_TRUE(in.boolean());
        EXPECT_FALSE(in.boolean());
        EXPECT_TRUE(in.boolean());
        EXPECT_EQ(in.u32(), 1500u);
        EXPECT_EQ(in.u32(), 1500u);
        EXPECT_EQ(in.text(), "N0CALL");
        EXPECT_EQ(in.text(), "FN42");
        EXPECT_EQ(in.text(), "JO62");
        EXPECT_FALSE(in.boolean());
        EXPECT_EQ(in.text(), "VELOX");
        EXPECT_FALSE(in.boolean());
        EXPECT_EQ(in.u8(), 0u);
        EXPECT_EQ(in.u32(), 0xffffffffu);
        EXPECT_EQ(in.u32(), 0xffffffffu);
        EXPECT_EQ(in.text(), "");
        EXPECT_EQ(in.text(), "HELLO");
        EXPECT_TRUE(in.atEnd());
    }

    client->decode(true, QTime(12, 34, 45), -12, 0.5f, 1234, "VELOX", "CQ N0CALL FN42", false,
                   false);
    {
        wire::Reader in(server.nextData());
        expectHeader(in, Decode);
        EXPECT_TRUE(in.boolean());
        // 12:34:45 is (12 × 3600 + 34 × 60 + 45) × 1000 = 45 285 000 ms after midnight.
        EXPECT_EQ(in.u32(), quint32((12 * 3600 + 34 * 60 + 45) * 1000));
        EXPECT_EQ(in.i32(), -12);
        EXPECT_EQ(in.u64(), 0x3fe0000000000000u); // 0.5 as an 8-byte double
        EXPECT_EQ(in.u32(), 1234u);
        EXPECT_EQ(in.text(), "VELOX");
        EXPECT_EQ(in.text(), "CQ N0CALL FN42");
        EXPECT_FALSE(in.boolean());
        EXPECT_FALSE(in.boolean());
        EXPECT_TRUE(in.atEnd());
    }

    // The same QDateTime is used for both time off and time on, so the two encoded values must
    // match.
    QDateTime const off(QDate(2026, 12, 12), QTime(10, 11, 12), Qt::UTC);
    client->qso_logged(off, "DL1ABC", "JO62", 14'078'000, "VELOX", "-05", "+02", "", "", "", off,
                       "", "N0CALL", "FN42", "", "", "");
    {
        wire::Reader in(server.nextData());
        expectHeader(in, QSOLogged);
        auto const time_off = in.dateTime();
        EXPECT_EQ(time_off.julian_day, QDate(2026, 12, 12).toJulianDay());
        EXPECT_EQ(time_off.ms, quint32((10 * 3600 + 11 * 60 + 12) * 1000));
        EXPECT_EQ(time_off.time_spec, 1); // UTC
        EXPECT_EQ(in.text(), "DL1ABC");
        EXPECT_EQ(in.text(), "JO62");
        EXPECT_EQ(in.u64(), 14'078'000u);
        for (char const* expected : {"VELOX", "-05", "+02", "", "", ""})
            EXPECT_EQ(in.text(), expected);
        auto const time_on = in.dateTime();
        EXPECT_EQ(time_on.julian_day, time_off.julian_day);
        EXPECT_EQ(time_on.ms, time_off.ms);
        for (char const* expected : {"", "N0CALL", "FN42", "", "", ""})
            EXPECT_EQ(in.text(), expected);
        EXPECT_TRUE(in.atEnd());
    }

    client->logged_ADIF("<call:6>DL1ABC <gridsquare:4>JO62");
    {
        wire::Reader in(server.nextData());
        expectHeader(in, LoggedADIF);
        // The record is wrapped in a fixed ADIF header and ended with " <EOR>", and an empty
        // record still gets both.
        EXPECT_EQ(in.bytes().value_or("<null>").toStdString(),
                  "\n<adif_ver:5>3.1.0\n<programid:6>NORVIK\n<EOH>\n"
                  "<call:6>DL1ABC <gridsquare:4>JO62 <EOR>");
        EXPECT_TRUE(in.atEnd());
    }
    client->logged_ADIF("");
    {
        wire::Reader in(server.nextData());
        expectHeader(in, LoggedADIF);
        EXPECT_EQ(in.bytes().value_or("<null>").toStdString(),
                  "\n<adif_ver:5>3.1.0\n<programid:6>NORVIK\n<EOH>\n <EOR>");
    }

    client->decodes_cleared();
    {
        wire::Reader in(server.nextData());
        expectHeader(in, Clear);
        EXPECT_TRUE(in.atEnd());
    }

    // Destroying the client sends a Close as its last datagram.
    client.reset();
    wire::Reader close(server.nextData());
    expectHeader(close, Close);
    EXPECT_TRUE(close.atEnd());
}

TEST_F(NorvikClientTest, RisesToTheServersSchemaAndStaysThere)
{
    auto client = startedClient();
    // Adopted with requests disabled, too.
    server.answer(wire::Writer().header(3, Heartbeat).u32(3).text("9.9").text("").bytes());
    // The datagram must be handled before the status is sent, or the status could still go out at
    // schema 2.
    drain(*client);
    sendStatus(*client);
    {
        wire::Reader in(server.nextData());
        expectHeader(in, Status, 3);
    }
    fireHeartbeat(*client);
    {
        wire::Reader in(server.nextData());
        expectHeader(in, Heartbeat, 3);
        EXPECT_EQ(in.u32(), 3u);
    }

    // A later heartbeat at a lower schema must not lower the client's schema again. "OTHER" makes
    // the next status differ from the last one, so it is sent rather than suppressed.
    server.answer(wire::Writer().header(1, Heartbeat).u32(1).text("1").text("").bytes());
    drain(*client);
    sendStatus(*client, "OTHER");
    wire::Reader in(server.nextData());
    expectHeader(in, Status, 3);
}

TEST_F(NorvikClientTest, ActsOnRequestsOnlyWhileEnabled)
{
    auto client = startedClient();
    QSignalSpy clears(client.get(), &NorvikMessageClient::clear_decodes);
    QSignalSpy replies(client.get(), &NorvikMessageClient::reply);
    QSignalSpy closes(client.get(), &NorvikMessageClient::close);
    QSignalSpy replays(client.get(), &NorvikMessageClient::replay);
    QSignalSpy halts(client.get(), &NorvikMessageClient::halt_tx);
    QSignalSpy texts(client.get(), &NorvikMessageClient::free_text);
    QSignalSpy locations(client.get(), &NorvikMessageClient::location);
    QSignalSpy errors(client.get(), &NorvikMessageClient::error);

    // These datagrams are sent twice, once before and once after enable. Location comes last, so
    // waiting for its signal means that everything earlier has been handled, given that loopback
    // keeps the order.
    QByteArray const requests[] = {
        wire::Writer().header(2, Clear).bytes(),
        wire::Writer().header(2, Clear).u8(7).bytes(),
        wire::snrQueryReply(),
        wire::Writer().header(2, Close).bytes(),
        wire::Writer().header(2, Replay).bytes(),
        wire::Writer().header(2, HaltTx).boolean(true).bytes(),
        wire::Writer().header(2, FreeText).text("HELLO \xc3\x84").boolean(true).bytes(),
        wire::Writer().header(2, FreeText).text("CUT SHORT").bytes(),
        // Neither sent nor acted on.
        wire::Writer().header(2, Status).bytes(),
        wire::Writer().header(2, 10).bytes(),
        wire::Writer().header(2, 17).bytes(),
        wire::Writer().header(2, Location).text("JO62qm").bytes(),
    };
    // While the client is not enabled, each request is read and dropped without emitting any
    // signal.
    for (QByteArray const& request : requests)
        server.answer(request);
    drain(*client);
    for (QSignalSpy* spy : {&clears, &replies, &closes, &replays, &halts, &texts, &locations})
        EXPECT_EQ(spy->count(), 0);

    client->enable(true);
    for (QByteArray const& request : requests)
        server.answer(request);
    waitUntil([&] { return !locations.isEmpty(); });

    // Two Clears were acted on, one with no window byte, which is read as 0, and one with the byte
    // 7.
    ASSERT_EQ(clears.count(), 2);
    EXPECT_EQ(clears.at(0).at(0).toUInt(), 0u); // no window byte
    EXPECT_EQ(clears.at(1).at(0).toUInt(), 7u);
    ASSERT_EQ(replies.count(), 1);
    // Every field of the reply signal carries the value that wire::snrQueryReply encodes.
    QList<QVariant> const reply = replies.at(0);
    EXPECT_EQ(reply.at(0).toTime(), QTime(0, 0, 45));
    EXPECT_EQ(reply.at(1).toInt(), -9);
    EXPECT_FLOAT_EQ(reply.at(2).toFloat(), 0.25f);
    EXPECT_EQ(reply.at(3).toUInt(), 1750u);
    EXPECT_EQ(reply.at(4).toString(), "VELOX");
    EXPECT_EQ(reply.at(5).toString(), "N0CALL: SNR?");
    EXPECT_TRUE(reply.at(6).toBool());
    EXPECT_EQ(reply.at(7).toUInt(), 2u);
    EXPECT_EQ(closes.count(), 1);
    EXPECT_EQ(replays.count(), 1);
    ASSERT_EQ(halts.count(), 1);
    EXPECT_TRUE(halts.at(0).at(0).toBool());
    ASSERT_EQ(texts.count(), 2);
    EXPECT_EQ(texts.at(0).at(0).toString(), QString::fromUtf8("HELLO \xc3\x84"));
    EXPECT_TRUE(texts.at(0).at(1).toBool());
    // A FreeText that has no send flag is still acted on, and the missing flag is read as false.
    EXPECT_EQ(texts.at(1).at(0).toString(), "CUT SHORT"); // acted on, send read as false
    EXPECT_FALSE(texts.at(1).at(1).toBool());
    ASSERT_EQ(locations.count(), 1);
    EXPECT_EQ(locations.at(0).at(0).toString(), "JO62qm");
    // Status, type 10, type 17 and the short FreeText raised no error, so datagrams of unhandled
    // types are not reported as damaged.
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(NorvikClientTest, ActsOnlyOnDatagramsFromTheServersAddressOnLoopback)
{
    auto client = startedClient();
    auto* socket = client->findChild<QUdpSocket*>();
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->localAddress(), QHostAddress::LocalHost);
    client->enable(true);
    QSignalSpy halts(client.get(), &NorvikMessageClient::halt_tx);
    QSignalSpy replays(client.get(), &NorvikMessageClient::replay);

    // 127.0.0.2 stands in for another host.
    sendFrom(QHostAddress("127.0.0.2"), wire::Writer().header(2, HaltTx).boolean(true).bytes(),
             QHostAddress::LocalHost, server.last_sender_port);
    // The Replay from the real server is waited for, and the socket is then drained, so the
    // foreign HaltTx has had its chance to be handled before the check below.
    server.answer(wire::Writer().header(2, Replay).bytes());
    waitUntil([&] { return replays.count() == 1; });
    drain(*client);

    EXPECT_EQ(halts.count(), 0);
}

TEST_F(NorvikClientTest, ReportsDamagedDatagramsAndDropsCutHeadersSilently)
{
    auto client = startedClient();
    client->enable(true);
    QSignalSpy errors(client.get(), &NorvikMessageClient::error);
    QSignalSpy locations(client.get(), &NorvikMessageClient::location);

    // The expected errors come in this order: bad magic (format), schema 4 (schema) and two bytes
    // (format). The cut-short header in between raises no error at all.
    server.answer(wire::Writer().u32(0xdeadbeef).u32(2).u32(Location).text("x").text("JO").bytes());
    server.answer(wire::Writer().header(4, Location).text("JO").bytes());
    server.answer(QByteArray("\xad\xbc"));
    // The id claims more bytes than remain.
    server.answer(wire::Writer().u32(wire::magic).u32(2).u32(Location).u32(50).raw("abc").bytes());
    // A valid Location sent last shows the client kept working after the damaged datagrams.
    server.answer(wire::Writer().header(2, Location).text("FN42").bytes());
    waitUntil([&] { return !locations.isEmpty(); });

    ASSERT_EQ(locations.count(), 1);
    EXPECT_EQ(locations.at(0).at(0).toString(), "FN42");
    ASSERT_EQ(errors.count(), 3);
    EXPECT_EQ(errors.at(0).at(0).toString(),
              "NorvikMessageClient exception: Invalid message format");
    EXPECT_EQ(errors.at(1).at(0).toString(),
              "NorvikMessageClient exception: Unrecognized message schema");
    EXPECT_EQ(errors.at(2).at(0).toString(),
              "NorvikMessageClient exception: Invalid message format");
}

TEST_F(NorvikClientTest, NeverRepeatsAMessageBackToBackUnlessTheServerStartsOver)
{
    auto client = startedClient();
    client->enable(true);
    sendStatus(*client);
    // An identical status right after the last one is not sent. After a heartbeat, the same status
    // goes out again, because suppression only compares each message with the one just before it.
    sendStatus(*client);
    fireHeartbeat(*client);
    sendStatus(*client);
    EXPECT_EQ(typeOfNext(), Status);
    EXPECT_EQ(typeOfNext(), Heartbeat);
    EXPECT_EQ(typeOfNext(), Status);

    // After the server's Close or Replay the same message goes out again.
    for (quint32 request : {quint32(Close), quint32(Replay)}) {
        SCOPED_TRACE(request);
        // The server's Close or Replay clears the memory of the last message, so an identical
        // status is sent once more.
        server.answer(wire::Writer().header(2, request).bytes());
        drain(*client);
        sendStatus(*client);
        EXPECT_EQ(typeOfNext(), Status);
    }
    // Still identical to the status just sent, so it is suppressed, and the marker is the next
    // thing the server receives.
    sendStatus(*client);
    server.mark();
    EXPECT_EQ(typeOfNext(), 1000u) << "the repeated status went out";
}

TEST_F(NorvikClientTest, StaysIdleWithoutAServer)
{
    NorvikMessageClient client("skyloom", "1.2.3", "", "127.0.0.1", server.port(), {}, 1);
    EXPECT_EQ(typeOfNext(), Heartbeat);
    QSignalSpy closes(&client, &NorvikMessageClient::close);
    QSignalSpy errors(&client, &NorvikMessageClient::error);

    // Clearing the host emits close once and leaves a null address, after which status and
    // heartbeats send nothing.
    client.set_server("", {});
    EXPECT_EQ(closes.count(), 1);
    EXPECT_TRUE(client.server_address().isNull());
    sendStatus(client);

    // A broadcast address is refused at once with an error signal, and no server is set.
    client.set_server("255.255.255.255", {});
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(),
              "IPv4 broadcast not supported, please specify the loop-back address, a server host "
              "address, or multicast group address");
    sendStatus(client);
    fireHeartbeat(client);

    // The name lookup runs asynchronously, so its error has to be waited for.
    client.set_server("bad..name", {});
    waitUntil([&] { return errors.count() == 2; });
    EXPECT_TRUE(errors.at(1).at(0).toString().startsWith("UDP server DNS lookup failed: "));
    sendStatus(client);
    fireHeartbeat(client);

    server.mark();
    EXPECT_EQ(typeOfNext(), 1000u) << "nothing was sent";
}

class NorvikMulticastTest : public ::testing::Test
{
protected:
    std::unique_ptr<NorvikMessageClient> multicastClient(QStringList const& interfaces,
                                                         quint16 port = 2237)
    {
        // No host is given at construction, and the recording port is installed before set_server,
        // so the heartbeat that set_server triggers goes only to the record.
        auto client = std::make_unique<NorvikMessageClient>("skyloom", "1.2.3", "", "", port,
                                                            QStringList{}, 1);
        client->setMulticastPort(std::make_unique<RecordingMulticastPort>(record));
        client->set_server("239.255.0.1", interfaces);
        return client;
    }
    std::vector<QString> interfacesWritten() const
    {
        std::vector<QString> names;
        for (auto const& write : record.writes)
            names.push_back(write.interface);
        return names;
    }

    RecordingMulticastPort::Record record;
};

TEST_F(NorvikMulticastTest, WritesEveryDatagramOncePerNamedInterface)
{
    // The unknown interface is skipped and the duplicate "lo" is not merged, so one heartbeat is
    // written twice. No group is joined, because nothing is received by multicast.
    auto client = multicastClient({"lo", "no-such-interface0", "lo"});
    ASSERT_EQ(record.writes.size(), 2u);
    EXPECT_EQ(interfacesWritten(), (std::vector<QString>{"lo", "lo"}));
    for (auto const& write : record.writes) {
        EXPECT_EQ(write.group, QHostAddress("239.255.0.1"));
        EXPECT_EQ(write.port, 2237);
        wire::Reader in(write.datagram);
        expectHeader(in, Heartbeat);
    }
    EXPECT_TRUE(record.joined.empty());
}

TEST_F(NorvikMulticastTest, WithoutNamedInterfacesTheSystemChoosesOne)
{
    // With no interfaces named, one write goes out with an empty interface name, leaving the
    // choice to the system.
    auto client = multicastClient({});
    ASSERT_EQ(record.writes.size(), 1u);
    EXPECT_EQ(interfacesWritten(), (std::vector<QString>{""}));
}

TEST_F(NorvikMulticastTest, ADatagramThatFailedIsNotTakenAsSent)
{
    auto client = multicastClient({"lo"});
    // A failed write is recorded but not counted as sent. The identical Clear that follows is
    // therefore written again, and only a third identical Clear is suppressed.
    record.result = -1;
    client->decodes_cleared();
    record.result = 0;
    client->decodes_cleared();
    ASSERT_EQ(record.writes.size(), 3u);
    wire::Reader retried(record.writes[2].datagram);
    expectHeader(retried, Clear);
    client->decodes_cleared();
    EXPECT_EQ(record.writes.size(), 3u);
}

TEST_F(NorvikMulticastTest, PortZeroSendsNothingUntilAPortIsSet)
{
    // With port 0, neither the heartbeat from set_server nor the fired heartbeat is written, and
    // no later message is either.
    auto client = multicastClient({"lo"}, 0);
    client->decodes_cleared();
    fireHeartbeat(*client);
    EXPECT_TRUE(record.writes.empty());

    // Once a port is set, the next message goes out, and destroying the client then writes a
    // Close.
    client->set_server_port(2237);
    client->decodes_cleared();
    ASSERT_EQ(record.writes.size(), 1u);
    wire::Reader in(record.writes[0].datagram);
    expectHeader(in, Clear);
    client.reset();
    ASSERT_EQ(record.writes.size(), 2u);
    wire::Reader close(record.writes[1].datagram);
    expectHeader(close, Close);
}

// What the client writes to its logging category.
class NorvikDebugLog
{
public:
    NorvikDebugLog()
    {
        // Turns on debug output for the client's category for this object's lifetime and clears
        // the rule afterwards, which would also clear any rules set elsewhere.
        QLoggingCategory::setFilterRules("norvik.velox.debug=true");
        previous_ = qInstallMessageHandler(&NorvikDebugLog::handler);
    }
    ~NorvikDebugLog()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules("");
    }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handler(QtMsgType, QMessageLogContext const& context, QString const& text)
    {
        // Only text from the "norvik.velox" category is kept, so debug lines from other code
        // cannot change the count.
        if (QByteArray(context.category) == "norvik.velox")
            lines() << text;
    }
    QtMessageHandler previous_;
};

TEST_F(NorvikMulticastTest, DebugOutputDumpsEachDatagram)
{
    NorvikDebugLog log;
    NorvikDebugLog::lines().clear();
    auto client = multicastClient({});
    // Each datagram produces two lines: a summary naming the message, the schema, the server and
    // the port, then the magic and size with a hex dump of at most 64 bytes.
    ASSERT_EQ(NorvikDebugLog::lines().size(), 2);
    EXPECT_EQ(NorvikDebugLog::lines().at(0),
              "NORVIK: Sending Heartbeat message id: \"skyloom\" schema: 2 version: \"1.2.3\" "
              "revision: \"\" to: \"239.255.0.1\" port: 2237");
    EXPECT_EQ(NorvikDebugLog::lines().at(1),
              "Magic: 0xadbccbda Size: 40 bytes\n"
              "Hex dump (first 64 bytes):\n"
              "0000: ad bc cb da 00 00 00 02 00 00 00 00 00 00 00 07  | ................\n"
              "0010: 73 6b 79 6c 6f 6f 6d 00 00 00 03 00 00 00 05 31  | skyloom........1\n"
              "0020: 2e 32 2e 33 00 00 00 00  | .2.3....\n");
}

} // namespace
