// The network services without a window: the controller over real settings and
// the station model, every peer and outside service a socket on loopback.

#include "network/NetworkController.h"

#include "FakeApiStation.h"
#include "Loopback.h"
#include "network/MessageClient.h"
#include "network/NorvikMessageMapper.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitUntil.h"

#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A port nothing on loopback listens on at the time of asking.
quint16 unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The window's side of the API requests, whose answers go out through the services.
class LoopbackApiStation final : public FakeApiStation
{
public:
    using FakeApiStation::FakeApiStation;

    void sendApiMessage(QString const& type, QString const& value, Params const& params) override
    {
        network->sendNetworkMessage(type, value, params);
    }

    NetworkController* network = nullptr;
};

class NetworkServices : public ::testing::Test
{
protected:
    using Values = StationConfiguration::Values;

    NetworkServices() { aprsIs.listen(QHostAddress::LocalHost); }
    ~NetworkServices() override { tearDown(); }

    // Each part goes before what it was built on; the settings are written back last.
    void tearDown()
    {
        network.reset();
        inbox.reset();
        window.reset();
        config.reset();
    }

    // The controller over settings with `values` written first: the callsign
    // K1ABC at FN42, an open rig (reporting needs one), the API on loopback.
    // The spotting service, PSK Reporter's collector and APRS-IS are the peers below.
    void build(Values const& values)
    {
        tearDown();
        NetworkEndpoints services;
        services.spotHost = QStringLiteral("127.0.0.1");
        services.spotPort = spotService.port();
        services.pskReporterHost = QStringLiteral("127.0.0.1");
        services.pskReporterPort = collector.port();
        services.aprsHost = QStringLiteral("127.0.0.1");
        services.aprsPort = aprsIs.serverPort();
        Values seeded{{"MyCall", "K1ABC"},
                      {"UDPServer", "127.0.0.1"},
                      {"UDPServerPort", udpPeer.port()},
                      {"TCPServer", "127.0.0.1"},
                      {"TCPServerPort", tcpPort},
                      {"aprsServer", "127.0.0.1"},
                      {"aprsServerPort", aprsIs.serverPort()}};
        seeded.insert(seeded.end(), values.begin(), values.end());
        config.emplace(seeded, services);
        (*config)->transceiver_online();
        auto const& context = config->context();
        window = std::make_unique<LoopbackApiStation>(**config, context.station());
        inbox = std::make_unique<InboxStorage>(context, config->directory() + "/inbox.db3");
        network = std::make_unique<NetworkController>(
            context, QStringLiteral("Skyloom 1.0.1"),
            NetworkController::Parts{
                {activity, calls, queue, confirmation, *inbox}, *window, queue, [] {
                    return ComposeMacros::Values{};
                }});
        window->network = network.get();
    }

    // Builds, then starts as the program does.
    void start(Values const& values)
    {
        build(values);
        network->startNorvikClient();
        network->start();
        network->applySettings();
    }

    // A connection to the TCP API once the server listens, known to the server:
    // a request of it has been answered.
    void connectToApi()
    {
        waitUntil([this] {
            tcpPeer.socket.abort();
            tcpPeer.socket.connectToHost(QHostAddress::LocalHost, tcpPort);
            return tcpPeer.socket.waitForConnected(1000);
        });
        tcpPeer.write(R"({"type":"STATION.GET_CALLSIGN","value":"","params":{"_ID":5}})"
                      "\n");
        EXPECT_EQ(tcpPeer.message()["value"].toString(), "K1ABC");
    }

    // The next message of `type` the UDP peer is sent; others before it are skipped.
    QJsonObject nextUdp(QString const& type)
    {
        for (;;) {
            auto const message = jsonObject(udpPeer.nextData());
            if (message["type"] == type)
                return message;
        }
    }
    // Whether the UDP peer was sent nothing of `type` up to now.
    bool noUdp(QString const& type)
    {
        udpPeer.mark();
        for (;;) {
            auto const data = udpPeer.nextData();
            if (data == UdpPeer::markerBytes())
                return true;
            if (jsonObject(data)["type"] == type)
                return false;
        }
    }

    // The next message of `type` the spotting service is sent, the clients
    // asked to send what they hold at each look.
    QJsonObject nextSpot(QString const& type)
    {
        QJsonObject found;
        waitUntil([&] {
            network->sendQueuedReports();
            while (found.isEmpty() && spotService.socket.hasPendingDatagrams()) {
                auto const message = jsonObject(spotService.socket.receiveDatagram().data());
                if (message["type"] == type)
                    found = message;
            }
            return !found.isEmpty();
        });
        return found;
    }
    // The first report to PSK Reporter's collector that holds `text`, the same way.
    QByteArray nextReport(QByteArray const& text)
    {
        QByteArray found;
        waitUntil([&] {
            network->sendQueuedReports();
            while (found.isEmpty() && collector.socket.hasPendingDatagrams()) {
                auto const report = collector.socket.receiveDatagram().data();
                if (report.contains(text))
                    found = report;
            }
            return !found.isEmpty();
        });
        return found;
    }

    MessageClient& udpClient() const { return *network->findChild<MessageClient*>(); }

    UdpPeer udpPeer;
    TcpPeer tcpPeer;
    quint16 const tcpPort = unusedPort();
    UdpPeer spotService;
    UdpPeer collector;
    QTcpServer aprsIs;
    std::optional<StationConfiguration> config;
    ReceivedActivity activity;
    QMap<QString, CallDetail> calls;
    TxMessageQueue queue;
    AutoreplyConfirmation confirmation{queue};
    std::unique_ptr<LoopbackApiStation> window;
    std::unique_ptr<InboxStorage> inbox;
    std::unique_ptr<NetworkController> network;
};

TEST_F(NetworkServices, ApiEventsGoOutByTheTransportsSwitchedOn)
{
    struct Case
    {
        bool udp;
        bool tcp;
    };
    for (auto const c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{}}) {
        SCOPED_TRACE(testing::Message() << "udp " << c.udp << " tcp " << c.tcp);
        start({{"UDPEnabled", c.udp},
               {"TCPEnabled", c.tcp},
               {"AcceptTCPRequests", true},
               {"PSKReporter", false}});
        if (c.tcp)
            connectToApi();
        network->sendNetworkMessage("RX.SPOT", "", {{"_ID", -1}, {"CALL", "W2XYZ"}});
        if (c.tcp) {
            auto const event = tcpPeer.message();
            EXPECT_EQ(event["type"].toString(), "RX.SPOT");
            EXPECT_EQ(event["params"].toObject()["_ID"].toInt(), -1);
        }
        if (c.udp)
            EXPECT_EQ(nextUdp("RX.SPOT")["params"].toObject()["CALL"].toString(), "W2XYZ");
        else
            EXPECT_TRUE(noUdp("RX.SPOT"));
        tearDown();
        tcpPeer.socket.abort();
    }
}

TEST_F(NetworkServices, RequestsAreAnsweredByTheTransportTheyCameByWhileAccepted)
{
    start({{"UDPEnabled", true},
           {"AcceptUDPRequests", true},
           {"TCPEnabled", true},
           {"AcceptTCPRequests", true},
           {"PSKReporter", false}});
    connectToApi();

    // TCP requests sent together are each answered, in order: the station
    // hands every one back as handled before it is given the next.
    QByteArray requests;
    for (int id : {11, 12, 13})
        requests += R"({"type":"STATION.GET_GRID","value":"","params":{"_ID":)" +
                    QByteArray::number(id) + "}}\n";
    tcpPeer.write(requests);
    for (int id : {11, 12, 13})
        EXPECT_EQ(tcpPeer.message()["params"].toObject()["_ID"].toInt(), id);

    // The UDP peer answers from where the client's datagrams come from.
    network->publishStatus();
    nextUdp("STATION.STATUS");
    udpPeer.answer(R"({"type":"STATION.GET_GRID","value":"","params":{"_ID":9}})");
    auto const reply = nextUdp("STATION.GRID");
    EXPECT_EQ(reply["value"].toString(), "FN42");
    EXPECT_EQ(reply["params"].toObject()["_ID"].toInt(), 9);

    // Not accepted over UDP: the request is read and left.
    (*config)->store_edits([this] { (*config)->stored_settings().accept_udp_requests.set(false); });
    udpPeer.answer(R"({"type":"STATION.GET_GRID","value":"","params":{"_ID":10}})");
    EXPECT_TRUE(noUdp("STATION.GRID"));
}

// A request whose handling waits in an event loop of its own, as one that
// opened a box for the operator to answer does, holds up no other client:
// the others are answered meanwhile, one request at a time, and its own
// answer still reaches its client once it is done.
TEST_F(NetworkServices, ARequestWaitingForTheOperatorHoldsUpNoOtherClient)
{
    start({{"TCPEnabled", true},
           {"AcceptTCPRequests", true},
           {"TCPMaxConnections", 2},
           {"PSKReporter", false}});
    connectToApi();
    TcpPeer other;
    ASSERT_TRUE(other.connectTo(tcpPort));

    QByteArray asked;
    for (int id : {31, 32, 33})
        asked += R"({"type":"STATION.GET_CALLSIGN","value":"","params":{"_ID":)" +
                 QByteArray::number(id) + "}}\n";
    QList<int> answered;
    window->onQueue = [&] {
        other.write(asked);
        waitUntil([&] {
            while (other.socket.canReadLine())
                answered << jsonObject(other.socket.readLine().chopped(1))["params"]
                                .toObject()["_ID"]
                                .toInt();
            return answered.size() == 3;
        });
    };
    window->queueFull = true;
    tcpPeer.write(R"({"type":"TX.SEND_MESSAGE","value":"HELLO","params":{"_ID":21}})"
                  "\n");
    auto const refused = tcpPeer.message();
    EXPECT_EQ(answered, (QList<int>{31, 32, 33}));
    EXPECT_EQ(refused["type"].toString(), "API.ERROR");
    EXPECT_EQ(refused["params"].toObject()["_ID"].toInt(), 21);
}

TEST_F(NetworkServices, ANorvikClientOnTheApiAddressSilencesTheUdpApiUntilTheyDiffer)
{
    build({{"UDPEnabled", true},
           {"PSKReporter", false},
           {"NorvikProtocolEnabled", true},
           {"NorvikServer", "127.0.0.1"},
           {"NorvikServerPort", udpPeer.port()}});
    QSignalSpy notices{network.get(), &NetworkController::notice};
    EXPECT_EQ(network->norvikMapper(), nullptr) << "built only when asked";
    network->startNorvikClient();
    ASSERT_NE(network->norvikMapper(), nullptr);
    EXPECT_EQ(udpClient().server_port(), 0);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "The JSON API sends nothing over UDP: the NORVIK client "
                                        "uses its address 127.0.0.1:" +
                                            QString::number(udpPeer.port()));

    UdpPeer other;
    (*config)->store_edits([&] { (*config)->stored_settings().udp_server_port.set(other.port()); });
    EXPECT_EQ(udpClient().server_port(), other.port());
    (*config)->store_edits(
        [&] { (*config)->stored_settings().norvik_server_port.set(other.port()); });
    EXPECT_EQ(udpClient().server_port(), 0);
    (*config)->store_edits(
        [&] { (*config)->stored_settings().norvik_protocol_enabled.set(false); });
    EXPECT_EQ(udpClient().server_port(), other.port());
    EXPECT_EQ(notices.size(), 2);
}

TEST_F(NetworkServices, WithoutTheNorvikProtocolNoClientIsBuilt)
{
    build({{"UDPEnabled", true}, {"NorvikServerPort", udpPeer.port()}});
    network->startNorvikClient();
    EXPECT_EQ(network->norvikMapper(), nullptr);
    EXPECT_EQ(network->norvikClient(), nullptr);
    EXPECT_EQ(udpClient().server_port(), udpPeer.port());
}

TEST_F(NetworkServices, HeardStationsReachTheReportingNetworksWhileSpottingIsOn)
{
    start({{"UDPEnabled", true}, {"SpotToAPRS", false}, {"SpotBlacklist", QStringList{"N0BAD"}}});
    auto const& station = config->context().station();
    EXPECT_TRUE(station.isOn(StationState::Switch::Spotting));
    EXPECT_EQ(nextSpot("RX.LOCAL")["params"].toObject()["CALLSIGN"].toString(), "K1ABC");

    CallDetail heard;
    heard.call = "W2XYZ";
    heard.grid = "EM73";
    heard.dial = 14078000;
    heard.freq = 1200;
    heard.snr = -7;
    heard.utcTimestamp = driftedCurrentDateTimeUtc();
    CallDetail blacklisted = heard;
    blacklisted.call = "N0BAD/P";
    QList<CallDetail> waiting{blacklisted, heard};
    network->processSpots(waiting);
    EXPECT_TRUE(waiting.isEmpty());

    auto const spot = nextSpot("RX.SPOT")["params"].toObject();
    EXPECT_EQ(spot["CALLSIGN"].toString(), "W2XYZ");
    EXPECT_EQ(spot["SNR"].toInt(), -7);
    auto const event = nextUdp("RX.SPOT")["params"].toObject();
    EXPECT_EQ(event["FREQ"].toInt(), 14079200);
    EXPECT_EQ(event["CALL"].toString(), "W2XYZ");
    EXPECT_FALSE(nextReport("W2XYZ").contains("N0BAD"));

    // Off: the switch follows and what waits is dropped.
    network->setSpotting(false);
    EXPECT_FALSE(station.isOn(StationState::Switch::Spotting));
    waiting = {heard};
    network->processSpots(waiting);
    EXPECT_TRUE(waiting.isEmpty());
    EXPECT_TRUE(noUdp("RX.SPOT"));
}

// A station heard on 13 cm: its dial and frequency reach the API and PSK
// Reporter whole; the spotting service, whose numbers end at 2^31, is not told
// of it, while a station heard below that still is.
TEST_F(NetworkServices, AStationHeardAboveTwoGigahertzIsReportedWhereItFits)
{
    start({{"UDPEnabled", true}, {"SpotToAPRS", false}});
    CallDetail high;
    high.call = "Q2SHF";
    high.dial = 2'300'000'000;
    high.freq = 1200;
    high.utcTimestamp = driftedCurrentDateTimeUtc();
    CallDetail low = high;
    low.call = "Q3HF";
    low.dial = 14'078'000;
    QList<CallDetail> waiting{high, low};
    network->processSpots(waiting);

    auto const event = nextUdp("RX.SPOT")["params"].toObject();
    EXPECT_EQ(event["CALL"].toString(), "Q2SHF");
    EXPECT_EQ(event["DIAL"].toInteger(), 2'300'000'000);
    EXPECT_EQ(event["FREQ"].toInteger(), 2'300'001'200);
    // The frequency as PSK Reporter's record carries it: five bytes after the call.
    QByteArray const frequency = QByteArray::fromHex("0089173bb0");
    EXPECT_TRUE(nextReport("Q2SHF").contains("\x05Q2SHF" + frequency));
    EXPECT_EQ(nextSpot("RX.SPOT")["params"].toObject()["CALLSIGN"].toString(), "Q3HF");
}

TEST_F(NetworkServices, AnAprsIsMessageToAHeardStationIsRelayedAndAcknowledged)
{
    start({{"APRSISRelay", true}});
    CallDetail heard;
    heard.call = "W2XYZ";
    heard.utcTimestamp = driftedCurrentDateTimeUtc();
    calls.insert(heard.call, heard);
    QSignalSpy notices{network.get(), &NetworkController::relayNotice};

    // With the relay on the client connects at once and logs in.
    if (!aprsIs.hasPendingConnections()) {
        ASSERT_TRUE(aprsIs.waitForNewConnection(-1));
    }
    QTcpSocket* const connection = aprsIs.nextPendingConnection();
    waitUntil([connection] { return connection->canReadLine(); });
    EXPECT_TRUE(connection->readLine().startsWith("user APSKLM pass "));
    connection->write("VE3AAA>APRS,TCPIP*::W2XYZ    :hello there{42\r\n");
    waitUntil([this] { return !queue.isEmpty(); });
    EXPECT_TRUE(queue.pop().message.contains("hello there"));
    EXPECT_EQ(notices.size(), 1);

    // The acknowledgement goes out with the next round of reports.
    network->sendQueuedReports();
    QByteArray sent;
    while (!sent.contains("ack42")) {
        waitUntil([connection] { return connection->canReadLine(); });
        sent = connection->readLine();
    }
    EXPECT_TRUE(sent.startsWith("W2XYZ>")) << sent.toStdString();
}

TEST_F(NetworkServices, ClosingTellsThePeersAndStoppingEndsTheThreadWithItsServer)
{
    start({{"UDPEnabled", true},
           {"TCPEnabled", true},
           {"AcceptTCPRequests", true},
           {"PSKReporter", false}});
    auto* const thread = network->findChild<QThread*>("networkThread");
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->isRunning());
    connectToApi();

    // The thread ends once it has sent what it was asked to before.
    network->closing();
    network->stop();
    EXPECT_TRUE(thread->isFinished());
    auto const closing = nextUdp("STATION.CLOSING");
    EXPECT_EQ(closing["params"].toObject()["REASON"].toString(), "User closed application");
    EXPECT_EQ(closing["params"].toObject()["_ID"].toInt(), -1);
    EXPECT_EQ(tcpPeer.message()["type"].toString(), "STATION.CLOSING");
    EXPECT_TRUE(tcpPeer.closedByServer());
    // Nothing is left on the thread to send to; the UDP peer is still told.
    network->sendNetworkMessage("RX.SPOT", "", {{"_ID", -1}});
    EXPECT_FALSE(noUdp("RX.SPOT"));
}

} // namespace
