#include "network/MessageServer.h"

#include "Loopback.h"
#include "tests/support/PinnedClock.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <utility>

#include <sys/socket.h>

namespace {

// Listens on 127.0.0.1 at a port found free just before.
quint16 startOnFreePort(MessageServer& server)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            continue;
        quint16 const port = probe.serverPort();
        probe.close();
        server.setServer("127.0.0.1", port);
        if (server.start())
            return port;
    }
    return 0;
}

// The connections a server still holds, each with its socket.
int liveClients(MessageServer& server)
{
    runDeferredDeletes();
    return int(server.findChildren<QTcpSocket*>().size());
}

class MessageServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.setMaxConnections(0);
        port = startOnFreePort(server);
        ASSERT_NE(port, 0);
    }

    TcpPeer& connectPeer()
    {
        peers.emplace_back();
        EXPECT_TRUE(peers.back().connectTo(port));
        return peers.back();
    }
    // Waits until the server has taken every connection made so far.
    void settle(int active)
    {
        waitUntil([&] { return server.activeConnections() == active; });
    }
    // The next request the station is given.
    Message nextRequest()
    {
        waitUntil([&] { return !requests.isEmpty(); });
        return requests.takeFirst().at(0).value<Message>();
    }
    // The next request, which the station is done with at once, with no reply.
    Message handleNextRequest()
    {
        Message const request = nextRequest();
        server.requestHandled(request.id());
        return request;
    }
    // Sends an event to everyone and checks that it is the next line each peer reads:
    // nothing else reached them before it.
    void expectOnlyMarkerNext(std::initializer_list<TcpPeer*> who)
    {
        server.send(Message("MARK", "", {{"_ID", -1}}));
        for (TcpPeer* peer : who)
            EXPECT_EQ(peer->message().value("type"), "MARK");
    }

    MessageServer server;
    quint16 port = 0;
    QSignalSpy requests{&server, &MessageServer::message};
    std::list<TcpPeer> peers;
};

TEST_F(MessageServerTest, RefusesConnectionsBeyondTheLimitAndDeletesThem)
{
    server.setMaxConnections(1);
    TcpPeer& first = connectPeer();
    settle(1);

    TcpPeer& second = connectPeer();
    QJsonObject const full = second.message();
    EXPECT_EQ(full.value("type"), "API.ERROR");
    EXPECT_EQ(full.value("value"), "Connections Full");
    EXPECT_GT(full.value("params").toObject().value("_ID").toString().toLongLong(), 0);
    EXPECT_TRUE(second.closedByServer());
    EXPECT_EQ(server.activeConnections(), 1);
    EXPECT_EQ(liveClients(server), 1);

    first.socket.disconnectFromHost();
    settle(0);
    EXPECT_EQ(liveClients(server), 0);

    TcpPeer& third = connectPeer();
    settle(1);
    third.write(R"({"type":"PING","params":{"_ID":5}})"
                "\n");
    server.send(nextRequest());
    EXPECT_EQ(third.message().value("type"), "PING");
}

TEST_F(MessageServerTest, ALoweredLimitClosesTheOldestConnections)
{
    TcpPeer& oldest = connectPeer();
    settle(1);
    TcpPeer& older = connectPeer();
    settle(2);
    TcpPeer& newest = connectPeer();
    settle(3);

    server.setMaxConnections(1);
    EXPECT_EQ(server.activeConnections(), 1);
    EXPECT_TRUE(oldest.closedByServer());
    EXPECT_TRUE(older.closedByServer());
    EXPECT_EQ(liveClients(server), 1);
    expectOnlyMarkerNext({&newest});
}

TEST_F(MessageServerTest, RoutesRepliesToTheConnectionThatAsked)
{
    TcpPeer& a = connectPeer();
    TcpPeer& b = connectPeer();
    settle(2);

    // A reply settles its request: a second reply with the same id goes nowhere.
    a.write(R"({"type":"RX.GET_TEXT","params":{"_ID":77}})"
            "\n");
    Message const request = nextRequest();
    EXPECT_EQ(request.id(), 77);
    server.send(Message("RX.TEXT", "first", {{"_ID", 77}}));
    server.send(Message("RX.TEXT", "second", {{"_ID", 77}}));
    EXPECT_EQ(a.message().value("value"), "first");
    expectOnlyMarkerNext({&a, &b});
    server.requestHandled(77);

    // A request without an id is given one; the reply that echoes it finds the asker.
    b.write(R"({"type":"STATION.GET_CALLSIGN"})"
            "\n");
    Message const unnamed = nextRequest();
    EXPECT_GT(unnamed.id(), 0);
    server.send(Message("STATION.CALLSIGN", "N0CALL", {{"_ID", unnamed.params().value("_ID")}}));
    EXPECT_EQ(b.message().value("value"), "N0CALL");
    expectOnlyMarkerNext({&a, &b});

    // A reply nobody waits for is written nowhere.
    server.send(Message("STATION.STATUS", ""));
    expectOnlyMarkerNext({&a, &b});
}

// An id below 1 marks a broadcast: a request that gives a negative one keeps it,
// and the reply that echoes it reaches every connection.
TEST_F(MessageServerTest, ARequestWithANegativeIdKeepsItAndItsReplyReachesEveryone)
{
    TcpPeer& a = connectPeer();
    TcpPeer& b = connectPeer();
    settle(2);

    a.write(R"({"type":"RX.GET_TEXT","params":{"_ID":-5}})"
            "\n");
    Message const request = nextRequest();
    EXPECT_EQ(request.id(), -5);
    server.send(Message("RX.TEXT", "for all", {{"_ID", request.id()}}));
    for (TcpPeer* peer : {&a, &b}) {
        QJsonObject const reply = peer->message();
        EXPECT_EQ(reply.value("value"), "for all");
        EXPECT_EQ(reply.value("params").toObject().value("_ID").toInteger(), -5);
    }
    expectOnlyMarkerNext({&a, &b});
}

TEST_F(MessageServerTest, RequestsInTheSameMillisecondGetRepliesOfTheirOwn)
{
    PinnedClock clock(utcAt(10, 0, 0));
    TcpPeer& a = connectPeer();
    TcpPeer& b = connectPeer();
    settle(2);

    a.write("{\"type\":\"ONE\"}\n{\"type\":\"TWO\"}\n");
    b.write("{\"type\":\"THREE\"}\n");
    QSet<qint64> ids;
    for (int i = 0; i < 3; ++i) {
        Message const request = nextRequest();
        ids.insert(request.id());
        server.send(Message(request.type() + ".REPLY", "", {{"_ID", request.id()}}));
        server.requestHandled(request.id());
    }
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(a.message().value("type"), "ONE.REPLY");
    EXPECT_EQ(a.message().value("type"), "TWO.REPLY");
    EXPECT_EQ(b.message().value("type"), "THREE.REPLY");
    expectOnlyMarkerNext({&a, &b});
}

TEST_F(MessageServerTest, ReadsLinesHoweverTheyArriveAndSkipsEmptyOnes)
{
    TcpPeer& peer = connectPeer();
    settle(1);

    peer.write("{\"type\":\"ONE\"}\n{\"type\":\"TWO\"}\n");
    EXPECT_EQ(handleNextRequest().type(), "ONE");
    EXPECT_EQ(handleNextRequest().type(), "TWO");

    peer.write("{\"type\":\"SPL");
    QTest::qWait(50);
    EXPECT_EQ(requests.count(), 0);
    peer.write("IT\"}\n");
    EXPECT_EQ(handleNextRequest().type(), "SPLIT");

    peer.write("{\"type\":\"CRLF\"}\r\n");
    EXPECT_EQ(handleNextRequest().type(), "CRLF");

    // Neither an empty line nor a blank one holds up the complete line behind it.
    peer.write("\n  \r\n{\"type\":\"AFTER.EMPTY\"}\n");
    EXPECT_EQ(handleNextRequest().type(), "AFTER.EMPTY");
    expectOnlyMarkerNext({&peer});
}

TEST_F(MessageServerTest, AnswersUnreadableLinesWithAnErrorAndReadsOn)
{
    TcpPeer& peer = connectPeer();
    settle(1);

    // Well-formed JSON that is no object, a lone number or string too.
    peer.write("[1,2]\n12345\n\"TX.SEND_MESSAGE\"\n{\n{\"type\":\"STILL.READ\"}\n");
    for (char const* line : {"array", "number", "string"}) {
        QJsonObject const error = peer.message();
        EXPECT_EQ(error.value("type"), "API.ERROR") << line;
        EXPECT_EQ(error.value("value"), "json not an object") << line;
    }
    QJsonObject const brace = peer.message();
    EXPECT_EQ(brace.value("type"), "API.ERROR");
    EXPECT_TRUE(brace.value("value").toString().endsWith(": json parsing error"))
        << brace.value("value").toString().toStdString();
    EXPECT_GT(brace.value("value").toString().size(), QString(": json parsing error").size());
    EXPECT_EQ(handleNextRequest().type(), "STILL.READ");

    // Wrong member kinds are no error: the request goes on with empty fields.
    peer.write("{\"type\":5,\"value\":[]}\n");
    EXPECT_TRUE(handleNextRequest().type().isEmpty());
    expectOnlyMarkerNext({&peer});
}

TEST_F(MessageServerTest, DropsAConnectionThatSendsAnOverlongLine)
{
    TcpPeer& polite = connectPeer();
    settle(1);

    QByteArray const overlong[] = {
        QByteArray(MessageServer::maximumLineLength + 1, 'x') + "\n",
        // Not even its line end has come, and the line is already too long.
        QByteArray(MessageServer::maximumLineLength + 2, 'x'),
    };
    for (QByteArray const& bytes : overlong) {
        SCOPED_TRACE(bytes.size());
        TcpPeer& endless = connectPeer();
        settle(2);
        endless.write(bytes);
        QJsonObject const error = endless.message();
        EXPECT_EQ(error.value("type"), "API.ERROR");
        EXPECT_EQ(error.value("value"), "Line too long: more than 65536 bytes");
        EXPECT_TRUE(endless.closedByServer());
        settle(1);
        EXPECT_EQ(liveClients(server), 1);
    }

    // A line of the full length is still read, also when it ends in CR LF.
    QByteArray const longest = "{\"type\":\"LONG\",\"value\":\"" +
                               QByteArray(MessageServer::maximumLineLength - 26, 'x') + "\"}";
    ASSERT_EQ(longest.size(), MessageServer::maximumLineLength);
    polite.write(longest + "\r\n");
    EXPECT_EQ(nextRequest().type(), "LONG");
}

TEST_F(MessageServerTest, DropsAConnectionWithTooManyUnansweredRequests)
{
    TcpPeer& peer = connectPeer();
    settle(1);

    QByteArray flood;
    for (int i = 1; i <= MessageServer::maximumPendingRequests; ++i)
        flood += "{\"type\":\"Q\",\"params\":{\"_ID\":" + QByteArray::number(i) + "}}\n";
    peer.write(flood);
    // The station has the first; the others wait.
    EXPECT_EQ(nextRequest().id(), 1);

    // Handling one makes room for one more; the next is one too many.
    server.send(Message("A", "", {{"_ID", 1}}));
    server.requestHandled(1);
    EXPECT_EQ(peer.message().value("type"), "A");
    peer.write("{\"type\":\"Q\",\"params\":{\"_ID\":5000}}\n{\"type\":\"Q\"}\n");
    QJsonObject const error = peer.message();
    EXPECT_EQ(error.value("type"), "API.ERROR");
    EXPECT_EQ(error.value("value"), "Too many pending requests: more than 1000");
    EXPECT_TRUE(peer.closedByServer());
    EXPECT_EQ(nextRequest().id(), 2);
    EXPECT_EQ(liveClients(server), 0);
}

// A peer that gives every request the same id still has each one counted: the
// bounds hold for the requests the station has not handled, not for their ids.
TEST_F(MessageServerTest, RequestsThatRepeatAnIdAreEachCountedAgainstTheBounds)
{
    struct Case
    {
        QByteArray line;
        qsizetype fits;
        QString error;
    };
    QByteArray const big = "{\"type\":\"BIG\",\"params\":{\"_ID\":7},\"value\":\"" +
                           QByteArray(MessageServer::maximumLineLength - 50, 'a') + "\"}\n";
    Case const cases[] = {
        {"{\"type\":\"Q\",\"params\":{\"_ID\":7}}\n", MessageServer::maximumPendingRequests,
         "Too many pending requests: more than 1000"},
        {big, MessageServer::maximumPendingBytes / (big.size() - 1),
         "Too many pending requests: more than 1048576 bytes"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        requests.clear();
        TcpPeer& peer = connectPeer();
        settle(1);
        for (qsizetype i = 0; i <= c.fits; ++i)
            peer.write(c.line);
        QJsonObject const error = peer.message();
        EXPECT_EQ(error.value("type"), "API.ERROR");
        EXPECT_EQ(error.value("value"), c.error);
        EXPECT_TRUE(peer.closedByServer());
        // The station had one of them; the rest went with the connection.
        EXPECT_EQ(handleNextRequest().id(), 7);
        EXPECT_TRUE(requests.isEmpty());
    }
}

// PING, TX.SEND_MESSAGE, RIG.SET_FREQ and the like are answered by nothing: once
// the station has handled them the connection waits for none of them.
TEST_F(MessageServerTest, ARequestHandledWithoutAReplyLeavesNothingPending)
{
    TcpPeer& peer = connectPeer();
    settle(1);
    // More than the pending bound altogether, in batches the station handles.
    int const batch = MessageServer::maximumPendingRequests / 2;
    QByteArray pings;
    for (int i = 0; i < batch; ++i)
        pings += "{\"type\":\"PING\"}\n";
    for (int round = 0; round < 4; ++round) {
        peer.write(pings);
        for (int handled = 0; handled < batch; ++handled)
            server.requestHandled(nextRequest().id());
    }
    expectOnlyMarkerNext({&peer});
    EXPECT_EQ(server.activeConnections(), 1);
}

// However many connections send, the station is given one request at a time,
// the next once it has handled the one before: the connections with requests
// waiting take turns, each in the order it sent them.
TEST_F(MessageServerTest, GivesTheStationOneRequestAtATimeTakingTheConnectionsInTurn)
{
    TcpPeer& a = connectPeer();
    TcpPeer& b = connectPeer();
    settle(2);
    for (auto [peer, name] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
        QByteArray lines;
        for (int i = 1; i <= 3; ++i)
            lines +=
                QByteArray{"{\"type\":\"Q\",\"value\":\""} + name + QByteArray::number(i) + "\"}\n";
        // The error for the last line tells that the server has read them all.
        peer->write(lines + "not json\n");
        EXPECT_EQ(peer->message().value("type"), "API.ERROR");
    }

    QStringList given;
    for (int i = 0; i < 6; ++i) {
        Message const request = nextRequest();
        EXPECT_TRUE(requests.isEmpty()) << "more than one request at a time";
        given << request.value();
        server.requestHandled(request.id());
    }
    // The two take turns, each with its own in order.
    for (qsizetype i = 1; i < given.size(); ++i)
        EXPECT_NE(given[i][0], given[i - 1][0]) << given.join(" ").toStdString();
    EXPECT_EQ(given.filter("A"), (QStringList{"A1", "A2", "A3"}));
    EXPECT_EQ(given.filter("B"), (QStringList{"B1", "B2", "B3"}));
}

// A request the station has taken holds up no other until it is handled: the
// next is given at once, still one at a time, and the replies to each reach
// the connection that sent it, whichever is done first.
TEST_F(MessageServerTest, ATakenRequestHoldsUpNoOtherAndIsStillAnswered)
{
    TcpPeer& a = connectPeer();
    TcpPeer& b = connectPeer();
    settle(2);
    a.write("{\"type\":\"Q\",\"value\":\"A\",\"params\":{\"_ID\":1}}\n");
    Message const first = nextRequest();
    b.write("{\"type\":\"Q\",\"value\":\"B1\",\"params\":{\"_ID\":2}}\n"
            "{\"type\":\"Q\",\"value\":\"B2\",\"params\":{\"_ID\":3}}\n"
            "not json\n");
    EXPECT_EQ(b.message().value("type"), "API.ERROR");
    EXPECT_TRUE(requests.isEmpty()) << "given before the station took the first";

    server.requestTaken(first.id());
    Message const second = nextRequest();
    EXPECT_EQ(second.value(), "B1");
    EXPECT_TRUE(requests.isEmpty()) << "more than one request at a time";
    server.send(Message("R", "B1", {{"_ID", 2}}));
    server.requestHandled(second.id());
    EXPECT_EQ(b.message().value("value"), "B1");
    Message const third = nextRequest();
    EXPECT_EQ(third.value(), "B2");
    server.requestHandled(third.id());

    server.send(Message("R", "A", {{"_ID", 1}}));
    server.requestHandled(first.id());
    EXPECT_EQ(a.message().value("value"), "A");
    expectOnlyMarkerNext({&a, &b});
}

// What a connection leaves waiting when it goes, dropped or closed by its
// peer, never reaches the station: a peer that connects again and again gets
// nothing more handled than one connection would.
TEST_F(MessageServerTest, RequestsAConnectionLeftWaitingGoWithIt)
{
    struct Case
    {
        char const* how;
        std::function<void(TcpPeer&)> end;
    };
    Case const cases[] = {
        {"dropped for an overlong line",
         [](TcpPeer& peer) {
             peer.write(QByteArray(MessageServer::maximumLineLength + 1, 'x') + "\n");
         }},
        {"closed by its peer", [](TcpPeer& peer) { peer.socket.disconnectFromHost(); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.how);
        TcpPeer& leaving = connectPeer();
        TcpPeer& staying = connectPeer();
        settle(2);
        QByteArray lines;
        for (int i = 0; i < 10; ++i)
            lines += "{\"type\":\"LEFT\"}\n";
        leaving.write(lines + "not json\n");
        EXPECT_EQ(leaving.message().value("type"), "API.ERROR");
        Message const first = nextRequest();
        EXPECT_EQ(first.type(), "LEFT");

        c.end(leaving);
        settle(1);
        staying.write("{\"type\":\"STAYED\"}\n");
        server.requestHandled(first.id());
        EXPECT_EQ(handleNextRequest().type(), "STAYED");
        EXPECT_TRUE(requests.isEmpty());

        staying.socket.disconnectFromHost();
        settle(0);
    }
}

TEST_F(MessageServerTest, DropsAConnectionWhosePendingRequestsPassTheByteBound)
{
    TcpPeer& peer = connectPeer();
    settle(1);
    QByteArray const big = "{\"type\":\"BIG\",\"value\":\"" +
                           QByteArray(MessageServer::maximumLineLength - 30, 'a') + "\"}\n";
    qsizetype const fits = MessageServer::maximumPendingBytes / (big.size() - 1);
    for (qsizetype i = 0; i < fits; ++i)
        peer.write(big);
    EXPECT_EQ(nextRequest().type(), "BIG");
    EXPECT_EQ(server.activeConnections(), 1);

    peer.write(big);
    QJsonObject const error = peer.message();
    EXPECT_EQ(error.value("type"), "API.ERROR");
    EXPECT_EQ(error.value("value"), "Too many pending requests: more than 1048576 bytes");
    EXPECT_TRUE(peer.closedByServer());
    EXPECT_TRUE(requests.isEmpty());
}

// A peer that never reads what it is sent is dropped before the replies it
// leaves unread pass the bound.
TEST_F(MessageServerTest, DropsAConnectionThatLeavesItsRepliesUnread)
{
    TcpPeer& peer = connectPeer();
    peer.socket.setReadBufferSize(4096);
    settle(1);
    Message const event("EVENT", QString(1024 * 1024, 'e'), {{"_ID", -1}});
    // The system's buffers on both sides take some megabytes before anything waits.
    for (int i = 0; i < 256 && server.activeConnections() == 1; ++i)
        server.send(event);
    EXPECT_EQ(server.activeConnections(), 0);
    EXPECT_EQ(liveClients(server), 0);
}

TEST_F(MessageServerTest, ReadsNothingWhileRequestsAreNotAccepted)
{
    server.setAcceptRequests(false);
    TcpPeer& peer = connectPeer();
    settle(1);
    peer.write("{\"type\":\"RIG.SET_TUNE\",\"value\":\"true\"}\nnot json\n" +
               QByteArray(3 * MessageServer::maximumLineLength, 'x') + "\n{\"type\":\"PING\"}\n");
    waitUntil([&] { return peer.socket.bytesToWrite() == 0; });
    // The server reads everything before it sees the end of what the peer sends.
    ::shutdown(int(peer.socket.socketDescriptor()), SHUT_WR);
    settle(0);

    waitUntil([&] { return peer.socket.state() == QAbstractSocket::UnconnectedState; });
    EXPECT_EQ(peer.socket.bytesAvailable(), 0) << "no error line, no reply";
    EXPECT_EQ(requests.count(), 0);
}

TEST_F(MessageServerTest, NoLimitMeansAtMostTheUpperBound)
{
    server.setMaxConnections(0);
    // One at a time: the system's queue of connections not yet taken is short.
    for (int i = 1; i <= MessageServer::mostConnections; ++i) {
        connectPeer();
        settle(i);
    }
    TcpPeer& beyond = connectPeer();
    EXPECT_EQ(beyond.message().value("value"), "Connections Full");
    EXPECT_TRUE(beyond.closedByServer());
    EXPECT_EQ(server.activeConnections(), MessageServer::mostConnections);
}

TEST_F(MessageServerTest, ChangesAddressOnlyWhenItDiffers)
{
    TcpPeer& peer = connectPeer();
    settle(1);

    server.setServer("127.0.0.1", port);
    EXPECT_TRUE(server.isListening());
    EXPECT_EQ(server.activeConnections(), 1);
    expectOnlyMarkerNext({&peer});

    MessageServer other;
    quint16 const new_port = startOnFreePort(other);
    ASSERT_NE(new_port, 0);
    other.stop();
    server.setServerPort(new_port);
    EXPECT_TRUE(peer.closedByServer());
    EXPECT_TRUE(server.isListening());
    EXPECT_EQ(server.serverPort(), new_port);
    EXPECT_EQ(liveClients(server), 0);

    server.stop();
    EXPECT_FALSE(server.isListening());
    server.setServerHost("localhost"); // not an address literal
    EXPECT_FALSE(server.start());
    server.setServer("127.0.0.1", 0);
    EXPECT_FALSE(server.start());
    EXPECT_FALSE(server.isListening());
}

TEST_F(MessageServerTest, StopClosesEveryConnection)
{
    TcpPeer& a = connectPeer();
    TcpPeer& b = connectPeer();
    settle(2);
    server.stop();
    EXPECT_TRUE(a.closedByServer());
    EXPECT_TRUE(b.closedByServer());
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(liveClients(server), 0);
    EXPECT_TRUE(server.start());
}

} // namespace
