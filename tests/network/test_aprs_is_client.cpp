/*
 * Tests the APRS-IS client. Its static helpers turn locators into APRS positions, hash calls into
 * passcodes, and build login and parse message lines. The rest of the tests run the client against
 * AprsServer, a loopback listener. The fixture's client logs in as APSKLM with that call's own
 * passcode, and the clock is pinned, so frame ages are exact. Outbound tests enqueue frames, call
 * sendReports and read until the client closes. Relay tests enable the incoming relay, read the
 * login line that carries "filter t/m", and then write server lines back to it.
 */
#include "network/APRSISClient.h"

#include "Loopback.h"
#include "tests/support/PinnedClock.h"

#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(AprsHelpers, LocatorsBecomeAprsPositions)
{
    struct Case
    {
        char const* locator;
        char const* latitude;
        char const* longitude;
    };
    // Each position is the locator's southwest corner. For FN31pr: F and N give 80W, 40N; the
    // digits 3 and 1 add 6° and 1°, giving 74W, 41N; p (15×5′) gives 72°45′W and r (17×2.5′) gives
    // 41°42.5′N.
    for (Case const c :
         {Case{"FN31", "4100.00N", "07400.00W"}, Case{"JO01", "5100.00N", "00000.00E"},
          Case{"FN31pr", "4142.50N", "07245.00W"}, Case{"AA00", "9000.00S", "18000.00W"},
          Case{"RR99xx", "8957.50N", "17955.00E"}}) {
        auto const [latitude, longitude] = APRSISClient::grid2aprs(c.locator);
        EXPECT_EQ(latitude, c.latitude) << c.locator;
        EXPECT_EQ(longitude, c.longitude) << c.locator;
    }
    // Unparseable and empty locators fall back to the AA00 corner.
    EXPECT_EQ(APRSISClient::grid2deg("--"), (QPair<float, float>{-90, -180}));
    EXPECT_EQ(APRSISClient::grid2deg(""), (QPair<float, float>{-90, -180}));
}

TEST(AprsHelpers, PasscodeIgnoresCaseAndSsid)
{
    // Case and SSID don't change the passcode, a different call does, and even high Latin-1 bytes
    // stay within 15 bits.
    quint16 const passcode = APRSISClient::hashCallsign("K1ABC");
    EXPECT_EQ(APRSISClient::hashCallsign("k1abc"), passcode);
    EXPECT_EQ(APRSISClient::hashCallsign("K1ABC-7"), passcode);
    EXPECT_NE(APRSISClient::hashCallsign("K1ABD"), passcode);
    for (char const* call : {"K1ABC", "APSKLM", "\xff\xff\xff", "A"})
        EXPECT_LE(APRSISClient::hashCallsign(QString::fromLatin1(call)), 32767);

    // With an empty filter, the version field still ends in a space before the newline.
    EXPECT_EQ(
        APRSISClient::loginFrame("APSKLM", ""),
        QString("user APSKLM pass %1 ver Skyloom \n").arg(APRSISClient::hashCallsign("APSKLM")));
    EXPECT_TRUE(
        APRSISClient::loginFrame("APSKLM", "filter t/m").endsWith(" ver Skyloom filter t/m\n"));
}

TEST(AprsHelpers, CompoundCallsignsTakeTheirNumberAsSsid)
{
    // A numeric suffix becomes the SSID; any other suffix leaves just the base call given as the
    // second argument.
    EXPECT_EQ(APRSISClient::replaceCallsignSuffixWithSSID("K1ABC/7", "K1ABC"), "K1ABC-7");
    EXPECT_EQ(APRSISClient::replaceCallsignSuffixWithSSID("K1ABC/P", "K1ABC"), "K1ABC");
    EXPECT_EQ(APRSISClient::replaceCallsignSuffixWithSSID("K1ABC", "K1ABC"), "K1ABC");
}

TEST(AprsHelpers, MessageLinesAndTheirIds)
{
    struct Case
    {
        char const* line;
        bool matches;
        char const* to;
        char const* text;
        char const* id;
    };
    for (Case const c : {
             // The addressee field is padded to nine characters. A trailing "{id" or "{id}"
             // becomes the id only when it holds just digits here; "{a-b}" and a lone "{" stay in
             // the text. Addressees with an SSID or in lower case don't match.
             Case{"W2XYZ>APRS,TCPIP*,qAC,T2::K1ABC    :hello there {12", true, "K1ABC",
                  "hello there", "12"},
             Case{"W2XYZ>APRS::K1ABC    :hi{5}", true, "K1ABC", "hi", "5"},
             Case{"W2XYZ>APRS::K1ABC    :odd {a-b}", true, "K1ABC", "odd {a-b}", ""},
             Case{"W2XYZ>APRS::K1ABC    :brace {", true, "K1ABC", "brace {", ""},
             Case{"W2XYZ>APRS::K1ABC    :", true, "K1ABC", "", ""},
             Case{"W2XYZ>APRS::K1ABC-7  :hello", false, "", "", ""},
             Case{"W2XYZ>APRS::k1abc    :hello", false, "", "", ""},
             Case{"W2XYZ>APRS:=4100.00N/07400.00WG", false, "", "", ""},
             Case{"no header at all", false, "", "", ""},
         }) {
        auto const message = APRSISClient::parseMessageLine(c.line);
        ASSERT_EQ(message.has_value(), c.matches) << c.line;
        if (!message)
            continue;
        EXPECT_EQ(message->from, "W2XYZ");
        EXPECT_EQ(message->to, c.to) << c.line;
        EXPECT_EQ(message->text, c.text) << c.line;
        EXPECT_EQ(message->id, c.id) << c.line;
    }
}

// An APRS-IS server on loopback: takes one connection at a time.
class AprsServer
{
public:
    // Port 0 lets the system choose a free port.
    AprsServer() { server.listen(QHostAddress::LocalHost, 0); }

    quint16 port() const { return server.serverPort(); }

    QTcpSocket& connection()
    {
        // Keeps one accepted connection in `peer` until linesUntilClosed releases it.
        waitUntil([this] { return peer || server.hasPendingConnections(); });
        if (!peer)
            peer.reset(server.nextPendingConnection());
        return *peer;
    }

    QByteArray line()
    {
        QTcpSocket& socket = connection();
        waitUntil([&] { return socket.canReadLine(); });
        return socket.readLine();
    }

    // Every line until the client closes the connection.
    QList<QByteArray> linesUntilClosed()
    {
        QTcpSocket& socket = connection();
        // Waits for the client to close, then reads whatever it left buffered.
        waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
        QList<QByteArray> lines;
        while (socket.canReadLine())
            lines << socket.readLine();
        // Cleared so the next connection() accepts the client's next login.
        peer.reset();
        return lines;
    }

    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
};

class APRSISClientTest : public ::testing::Test
{
protected:
    APRSISClientTest()
    {
        client.setLocalStation("APSKLM", QString::number(APRSISClient::hashCallsign("APSKLM")));
    }

    PinnedClock clock{utcAt(12, 0, 0)};
    AprsServer server;
    // Declared after `server`, so the port is already bound when the client is built.
    APRSISClient client{"127.0.0.1", server.port()};
};

TEST_F(APRSISClientTest, DrainLogsInSendsTheFramesAndCloses)
{
    // The 50-character comment is cut to 42 characters in the frame.
    client.enqueueSpot("K1ABC", "W2XYZ-7", "FN31", QString(50, 'c'));
    client.enqueueThirdParty("K1ABC", "W2XYZ", "hello {world}");
    client.enqueueMessageAck("K1ABC", "W2XYZ", "12");
    // An addressee longer than nine characters is cut to nine. Acks with an empty addressee or an
    // empty id are never sent.
    client.enqueueMessageAck("K1ABC", "VE3ABCDEFGHI", "13");
    client.enqueueMessageAck("K1ABC", "", "14");
    client.enqueueMessageAck("K1ABC", "W2XYZ", "");
    client.sendReports();

    auto const lines = server.linesUntilClosed();
    EXPECT_EQ(lines, (QList<QByteArray>{
                         APRSISClient::loginFrame("APSKLM", "").toLatin1(),
                         "W2XYZ-7>APSKLM,qAS,K1ABC:=4100.00N/07400.00WG#VELOX " +
                             QByteArray(42, 'c') + "\n",
                         "W2XYZ>APSKLM,qAS,K1ABC:hello {world}\n",
                         "K1ABC>APRS,TCPIP*::W2XYZ    :ack12\n",
                         "K1ABC>APRS,TCPIP*::VE3ABCDEF:ack13\n",
                     }));
}

TEST_F(APRSISClientTest, FramesOlderThanFiveMinutesAreDropped)
{
    client.enqueueThirdParty("K1ABC", "W2XYZ", "old");
    clock.advance(1000);
    client.enqueueThirdParty("K1ABC", "W2XYZ", "fresh");
    // At send time "old" is 301 s old and is dropped, while "fresh" is exactly 300 s old and is
    // kept.
    clock.advance(300'000);
    client.sendReports();
    auto const lines = server.linesUntilClosed();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], "W2XYZ>APSKLM,qAS,K1ABC:fresh\n");
}

TEST_F(APRSISClientTest, NothingIsSentWithoutAMatchingPasscodeOrWhilePaused)
{
    client.setPaused(true);
    client.setLocalStation("APSKLM", "12345");
    // A frame enqueued while the passcode doesn't match is dropped, not held for later.
    client.enqueueThirdParty("K1ABC", "W2XYZ", "dropped");
    client.setLocalStation("APSKLM", QString::number(APRSISClient::hashCallsign("APSKLM")));
    client.enqueueThirdParty("K1ABC", "W2XYZ", "kept");
    client.sendReports();
    // While paused, sendReports doesn't even connect.
    EXPECT_EQ(client.state(), QAbstractSocket::UnconnectedState);
    client.setPaused(false);
    client.sendReports();
    auto const lines = server.linesUntilClosed();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], "W2XYZ>APSKLM,qAS,K1ABC:kept\n");
}

TEST_F(APRSISClientTest, RelayLogsInWithTheFilterAndPassesMessagesOn)
{
    QSignalSpy received(&client, &APRSISClient::messageReceived);
    client.setIncomingRelayEnabled(true);
    EXPECT_EQ(server.line(), APRSISClient::loginFrame("APSKLM", "filter t/m").toLatin1());
    // Comment lines starting with '#', blank lines and addressees with an SSID are skipped. A CR
    // before the newline is stripped, and the text is decoded as UTF-8.
    server.connection().write("# aprsc 2.1\r\n"
                              "#W2XYZ>APRS::K1ABC    :comment\n"
                              "\n"
                              "W2XYZ>APRS,TCPIP*::K1ABC    :hello{7\r\n"
                              "W2XYZ>APRS::K1ABC-1  :to an ssid\n"
                              "W3AAA>APRS::K1ABC    :caf\xc3\xa9\n");
    waitUntil([&] { return received.size() == 2; });
    EXPECT_EQ(received.at(0), (QVariantList{"W2XYZ", "K1ABC", "hello", "7"}));
    EXPECT_EQ(received.at(1),
              (QVariantList{"W3AAA", "K1ABC", QString::fromUtf8("caf\xc3\xa9"), ""}));
    EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);

    // Disabling the relay closes its connection.
    client.setIncomingRelayEnabled(false);
    server.linesUntilClosed();
}

// A server that sends a line longer than 512 bytes, with or without its end, is
// dropped, and the relay logs in again as after any other error.
TEST_F(APRSISClientTest, ALineLongerThan512BytesDropsTheConnectionAndTheRelayReconnects)
{
    QSignalSpy received(&client, &APRSISClient::messageReceived);
    QByteArray const login = APRSISClient::loginFrame("APSKLM", "filter t/m").toLatin1();
    QByteArray const header = "W3AAA>APRS::K1ABC    :";
    // Exactly 512 bytes; the header is 22 bytes, so the text is 490 characters.
    QByteArray const longest = header + QByteArray(512 - header.size(), 'a');
    client.setIncomingRelayEnabled(true);

    EXPECT_EQ(server.line(), login);
    // The 512-byte line is delivered, while the 513-byte one drops the connection, so the line
    // after it never arrives.
    server.connection().write("W2XYZ>APRS::K1ABC    :first\n" + longest + "\r\n" + longest +
                              "a\r\nW2XYZ>APRS::K1ABC    :after the long line\n");
    server.linesUntilClosed();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0).at(2), "first");
    EXPECT_EQ(received.at(1).at(2).toString().size(), 512 - header.size());

    EXPECT_EQ(server.line(), login);
    // Far more than any buffer holds, and never a line end.
    QByteArray const endless(1 << 20, 'x');
    QTcpSocket& peer = server.connection();
    for (int i = 0; i < 64 && peer.state() == QAbstractSocket::ConnectedState; ++i) {
        peer.write(endless);
        waitUntil([&] {
            return peer.bytesToWrite() == 0 || peer.state() != QAbstractSocket::ConnectedState;
        });
    }
    server.linesUntilClosed();
    // After the endless line, the relay logs in again without emitting a message.
    EXPECT_EQ(server.line(), login);
    EXPECT_EQ(received.size(), 2);
    client.setIncomingRelayEnabled(false);
    server.linesUntilClosed();
}

} // namespace

// Deleting a logged-in client closes its connection from the socket's own
// destructor; the client's handlers must not run then (sanitizer builds stop at
// a handler that does).
TEST(APRSISClientLife, DeletedWhileLoggedInItClosesTheConnection)
{
    AprsServer server;
    auto client = std::make_unique<APRSISClient>("127.0.0.1", server.port());
    client->setLocalStation("APSKLM", QString::number(APRSISClient::hashCallsign("APSKLM")));
    client->setIncomingRelayEnabled(true);
    EXPECT_EQ(server.line(), APRSISClient::loginFrame("APSKLM", "filter t/m").toLatin1());
    // Destroying the client must close its connection, which the server then sees as closed.
    client.reset();
    server.linesUntilClosed();
}
