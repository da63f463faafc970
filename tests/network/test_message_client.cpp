/*
 * Tests MessageClient against a UdpPeer on loopback that plays the server and reads the client's
 * datagrams in the order they were sent. The client's periodic ping is driven by hand: its timer
 * is found among the client's children by its 15 s interval and its timeout signal is invoked
 * directly. resolvedClient() consumes the first PING so that later reads line up with what each
 * test sends. The multicast tests swap in a RecordingMulticastPort, which records each group join
 * and each write, so the results need no real group membership.
 */
#include "network/MessageClient.h"

#include "Loopback.h"
#include "tests/support/PinnedClock.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The conversion to std::string lets gtest compare the bytes against string literals and print
// them when a check fails.
std::string text(QByteArray const& bytes)
{
    return bytes.toStdString();
}

// The client's 15 s ping timer.
QTimer* pingTimer(MessageClient& client)
{
    // The interval is the only thing that tells the ping timer apart from any other QTimer child,
    // so these tests depend on it staying at 15000 ms.
    for (QTimer* timer : client.findChildren<QTimer*>()) {
        if (timer->interval() == 15'000)
            return timer;
    }
    return nullptr;
}

void firePing(MessageClient& client)
{
    // Invoking timeout by name emits the signal at once, so a test can send a ping without waiting
    // 15 s.
    QMetaObject::invokeMethod(pingTimer(client), "timeout");
}

Message event(QString const& type, QString const& value = {})
{
    // Events carry an explicit _ID of -1, and the exact FIRST datagram below shows the client
    // passes it through as the number -1.
    return Message(type, value, {{"_ID", -1}});
}

class MessageClientTest : public ::testing::Test
{
protected:
    // PING carries this application version, which the exact PING string below expects as "1.2.3".
    void SetUp() override { QCoreApplication::setApplicationVersion("1.2.3"); }

    // A client whose first ping has been read, so the server address is known.
    std::unique_ptr<MessageClient> resolvedClient()
    {
        auto client = std::make_unique<MessageClient>("127.0.0.1", server.port());
        // A freshly constructed client sends its PING once the address is resolved, so reading it
        // here leaves the next datagram to be the test's own.
        auto const ping = jsonObject(server.nextData());
        EXPECT_EQ(ping.value("type"), "PING");
        return client;
    }

    UdpPeer server;
};

TEST_F(MessageClientTest, PingsOnResolvingThenSendsWhatWaitedInOrder)
{
    // The pinned clock fixes the UTC field, so the whole PING can be compared byte for byte using
    // clock.now.
    PinnedClock clock(utcAt(12, 30, 15, 250));
    MessageClient client("127.0.0.1", server.port());
    client.send(event("FIRST"));
    client.send(event("SECOND"));
    client.send(Message("THIRD", "x"));

    QByteArray const ping = server.nextData();
    // The ping id cannot be predicted, so it is read back from the datagram and spliced into the
    // expected text, where it appears as a string.
    qint64 const id = Message::fromJson(ping).id();
    EXPECT_GT(id, 0);
    EXPECT_EQ(text(ping), "{\"params\":{\"NAME\":\"skyloom\",\"UTC\":" + std::to_string(clock.now) +
                              ",\"VERSION\":\"1.2.3\",\"_ID\":\"" + std::to_string(id) +
                              "\"},\"type\":\"PING\",\"value\":\"\"}");
    // Messages sent before the address was known were held, and go out after the PING in the order
    // they were sent.
    EXPECT_EQ(text(server.nextData()), R"({"params":{"_ID":-1},"type":"FIRST","value":""})");
    EXPECT_EQ(jsonObject(server.nextData()).value("type"), "SECOND");
    EXPECT_EQ(jsonObject(server.nextData()).value("type"), "THIRD");
    EXPECT_EQ(client.server_host(), QHostAddress::LocalHost);
}

TEST_F(MessageClientTest, PingsEveryFifteenSeconds)
{
    auto client = resolvedClient();
    QTimer* timer = pingTimer(*client);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());

    firePing(*client);
    auto const first = Message::fromJson(server.nextData());
    firePing(*client);
    auto const second = Message::fromJson(server.nextData());
    EXPECT_EQ(first.type(), "PING");
    EXPECT_EQ(second.type(), "PING");
    EXPECT_GT(second.id(), first.id()); // fresh ids, so pings are never suppressed
}

TEST_F(MessageClientTest, NeverRepeatsADatagramBackToBack)
{
    auto client = resolvedClient();
    client->send(event("RX.SPOT", "same"));
    // An identical datagram right after another is not sent. Once the ping comes between them, the
    // same payload is sent again.
    client->send(event("RX.SPOT", "same"));
    firePing(*client);
    client->send(event("RX.SPOT", "same"));

    EXPECT_EQ(jsonObject(server.nextData()).value("type"), "RX.SPOT");
    EXPECT_EQ(jsonObject(server.nextData()).value("type"), "PING");
    EXPECT_EQ(jsonObject(server.nextData()).value("type"), "RX.SPOT");
    // The marker being the next datagram proves that nothing else was sent before it.
    server.mark();
    EXPECT_EQ(server.nextData(), UdpPeer::markerBytes());
}

TEST_F(MessageClientTest, SaysCloseWhenDestroyed)
{
    auto client = resolvedClient();
    // Destroying the client makes it send CLOSE with an id of its own.
    client.reset();
    QByteArray const close = server.nextData();
    EXPECT_EQ(text(close), "{\"params\":{\"_ID\":\"" +
                               std::to_string(Message::fromJson(close).id()) +
                               "\"},\"type\":\"CLOSE\",\"value\":\"\"}");
}

// The UDP API switched off reaches the client as an empty server name.
TEST_F(MessageClientTest, StaysSilentWithoutAServerName)
{
    {
        MessageClient client("", server.port());
        firePing(client);
        client.send(event("RX.SPOT"));
        // With an empty name, no address is ever set.
        EXPECT_TRUE(client.server_host().isNull());
    }
    {
        auto client = resolvedClient();
        // Clearing the name on a resolved client silences it too, including the CLOSE sent on
        // destruction.
        client->set_server_name("");
        firePing(*client);
        client->send(event("RX.SPOT"));
    }
    server.mark();
    EXPECT_EQ(server.nextData(), UdpPeer::markerBytes()) << "no ping, message or close";
}

TEST_F(MessageClientTest, PortZeroDropsMessagesAndPings)
{
    auto client = resolvedClient();
    // Port 0 discards messages rather than queueing them: after the port is restored, only SENT
    // arrives.
    client->set_server_port(0);
    client->send(event("DROPPED"));
    firePing(*client);
    client->set_server_port(server.port());
    client->send(event("SENT"));
    EXPECT_EQ(jsonObject(server.nextData()).value("type"), "SENT");
}

TEST_F(MessageClientTest, AFailedLookupEmptiesTheQueueAndLaterMessagesWaitForTheNextName)
{
    // A multicast server, so that the recorder sees every datagram however many.
    RecordingMulticastPort::Record record;
    // This name cannot be looked up, so the failure is reported through the error signal and the
    // queued LOST is discarded.
    MessageClient client("bad..name", 2242);
    client.setMulticastPort(std::make_unique<RecordingMulticastPort>(record));
    QSignalSpy errors(&client, &MessageClient::error);
    client.send(event("LOST"));
    // The lookup fails asynchronously, so the test spins the event loop until the error arrives.
    waitUntil([&] { return !errors.isEmpty(); });
    EXPECT_TRUE(errors.takeFirst().at(0).toString().startsWith("Host lookup failed: "));

    // Only the newest messages wait while no address is known.
    for (int i = 0; i <= MessageClient::maximumPendingMessages; ++i)
        client.send(event("WAITING", QString::number(i)));
    // A multicast address literal resolves without a lookup.
    client.set_server_name("239.255.42.7");
    waitUntil([&] { return !record.writes.empty(); });

    // One more message than the limit was queued, so the oldest (value "0") is discarded. For
    // example, with a limit of 3, values 0 to 3 are queued and 1 to 3 are written after the PING.
    ASSERT_EQ(record.writes.size(), std::size_t(1 + MessageClient::maximumPendingMessages));
    EXPECT_EQ(Message::fromJson(record.writes[0].datagram).type(), "PING");
    for (int i = 1; i <= MessageClient::maximumPendingMessages; ++i)
        ASSERT_EQ(Message::fromJson(record.writes[i].datagram).value(), QString::number(i));
    // takeFirst emptied the spy earlier, so a count of 0 means the second name raised no error.
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(MessageClientTest, ReadsEveryDatagramAsAMessageWithoutStampingIt)
{
    auto client = resolvedClient();
    QSignalSpy messages(client.get(), &MessageClient::message);
    QSignalSpy errors(client.get(), &MessageClient::error);

    // Four datagrams: an object with an id, a JSON array, a truncated object and an object without
    // params. Two become messages and two become errors.
    server.answer(R"({"type":"RX.GET_TEXT","params":{"_ID":1234}})");
    server.answer("[1,2]");
    server.answer("{");
    server.answer(R"({"type":"STATION.GET_CALLSIGN"})");
    waitUntil([&] { return messages.count() == 2; });

    ASSERT_EQ(messages.count(), 2);
    auto const first = messages.at(0).at(0).value<Message>();
    EXPECT_EQ(first.type(), "RX.GET_TEXT");
    EXPECT_EQ(first.id(), 1234);
    // A message without _ID reads as id 0, which shows the client does not stamp incoming
    // messages.
    EXPECT_EQ(messages.at(1).at(0).value<Message>().id(), 0);
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(0).at(0).toString(), "MessageClient exception: json not an object");
    EXPECT_TRUE(errors.at(1).at(0).toString().startsWith("MessageClient exception: "));
    EXPECT_TRUE(errors.at(1).at(0).toString().endsWith(": json parsing error"));
}

// Another host is played by 127.0.0.2: its datagrams reach the client's port, and
// only the configured server's are acted on.
TEST_F(MessageClientTest, ActsOnlyOnDatagramsFromTheServersAddressOnLoopback)
{
    auto client = resolvedClient();
    auto* socket = client->findChild<QUdpSocket*>();
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->localAddress(), QHostAddress::LocalHost);
    QSignalSpy messages(client.get(), &MessageClient::message);

    QHostAddress const other("127.0.0.2");
    // The client's port is taken from the datagram the server last received, so the forged senders
    // hit the same socket.
    sendFrom(other, R"({"type":"RIG.SET_TUNE","value":"true"})", QHostAddress::LocalHost,
             server.last_sender_port);
    // From the server's address, though not from its port.
    sendFrom(QHostAddress::LocalHost, R"({"type":"RIG.GET_PTT"})", QHostAddress::LocalHost,
             server.last_sender_port);
    sendFrom(other, R"({"type":"RIG.SET_TUNE","value":"true"})", QHostAddress::LocalHost,
             server.last_sender_port);
    // answer() replies from the server's own address and port, the only source whose datagram is
    // acted on here.
    server.answer(R"({"type":"RIG.GET_FREQ"})");
    waitUntil([&] { return messages.count() == 2; });

    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.at(0).at(0).value<Message>().type(), "RIG.GET_PTT");
    EXPECT_EQ(messages.at(1).at(0).value<Message>().type(), "RIG.GET_FREQ");
}

TEST_F(MessageClientTest, AReplyTooLargeForADatagramBecomesAnErrorWithItsId)
{
    auto client = resolvedClient();
    QSignalSpy errors(client.get(), &MessageClient::error);

    Message const fits("INBOX.MESSAGES", "", {{"_ID", "98"}});
    // Each 'a' adds one byte of JSON, so room characters fill the datagram to exactly
    // maximumDatagramSize.
    qsizetype const room = MessageClient::maximumDatagramSize - fits.toJson().size();
    client->send(Message("INBOX.MESSAGES", QString(room, 'a'), {{"_ID", "98"}}));
    QByteArray const whole = server.nextData();
    EXPECT_EQ(whole.size(), MessageClient::maximumDatagramSize);

    // One character more gives 65508 bytes, one past the limit. The client sends API.ERROR with
    // the request's id 99 instead, and emits the same text as an error.
    client->send(Message("INBOX.MESSAGES", QString(room + 1, 'a'), {{"_ID", "99"}}));
    QByteArray const refusal = server.nextData();
    EXPECT_EQ(text(refusal), R"({"params":{"_ID":"99"},"type":"API.ERROR",)"
                             R"("value":"Message too large for a datagram: 65508 bytes"})");
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "Message too large for a datagram: 65508 bytes");
}

TEST_F(MessageClientTest, JoinsAMulticastGroupBeforeItsFirstPing)
{
    RecordingMulticastPort::Record record;
    // The client starts with an empty name and so stays silent until the group address is set.
    MessageClient client("", 2242);
    client.setMulticastPort(std::make_unique<RecordingMulticastPort>(record));
    client.set_server_name("239.255.42.7");
    waitUntil([&] { return !record.writes.empty(); });

    // The group must be joined before the PING is written to it.
    ASSERT_EQ(record.joined.size(), 1u);
    EXPECT_EQ(record.joined[0], QHostAddress("239.255.42.7"));
    ASSERT_EQ(record.writes.size(), 1u);
    EXPECT_EQ(Message::fromJson(record.writes[0].datagram).type(), "PING");
    EXPECT_EQ(record.writes[0].group, QHostAddress("239.255.42.7"));
    EXPECT_EQ(record.writes[0].port, 2242);
    // An empty interface means no particular network interface was requested for the write.
    EXPECT_TRUE(record.writes[0].interface.isEmpty());
}

} // namespace
