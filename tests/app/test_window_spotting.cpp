// The window's reports to the outside services, offscreen, each service a
// stand-in on loopback: what a station is heard sending goes to the spotting
// service, to PSK Reporter's collector and, sent to @APRSIS, to APRS-IS. The
// reporting clients send what they queued when asked rather than at their
// timers' next tick.

#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "codec/Varicode.h"
#include "modem/VeloxDecoder.h"
#include "settings/MetaDataRegistry.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitUntil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

// A message the spotting service must be sent: its type and the parameters
// it must carry (others may come with them).
struct Spot
{
    QString type;
    QJsonObject params;
};

struct Heard
{
    char const* name;
    char const* text; // what K1ABC sends, at 1200 Hz and -7 dB
    QList<Spot> spots;
    // The start of the frame APRS-IS is sent on K1ABC's behalf; none when empty.
    QString aprs;
};

void PrintTo(Heard const& heard, std::ostream* os)
{
    *os << heard.text;
}

// Every case's station: Q1TST in FN42.
Spot const thisStation{"RX.LOCAL", {{"CALLSIGN", "Q1TST"}, {"GRID", "FN42"}}};

// A connection to the APRS-IS stand-in and the lines read from it.
struct AprsConnection
{
    QTcpSocket* socket;
    QStringList lines;
};

bool carries(QJsonObject const& message, Spot const& spot)
{
    if (message["type"].toString() != spot.type)
        return false;
    auto const params = message["params"].toObject();
    for (auto param = spot.params.begin(); param != spot.params.end(); ++param) {
        if (params[param.key()] != param.value())
            return false;
    }
    return true;
}

class WindowSpotting : public ::testing::TestWithParam<Heard>, public WindowFixture
{
protected:
    WindowSpotting()
    {
        register_types();
        pinClock(utcAt(12, 0, 10));
        EXPECT_TRUE(spotService.bind(QHostAddress::LocalHost));
        EXPECT_TRUE(collector.bind(QHostAddress::LocalHost));
        EXPECT_TRUE(aprsIs.listen(QHostAddress::LocalHost));
        seed({{"Configuration/PSKReporter", true},
              {"Configuration/SpotToAPRS", true},
              {"Configuration/aprsServer", "127.0.0.1"},
              {"Configuration/aprsServerPort", aprsIs.serverPort()}});
        auto services = loopbackServices();
        services.spotHost = QStringLiteral("127.0.0.1");
        services.spotPort = spotService.localPort();
        services.pskReporterPort = collector.localPort();
        build(services);
        // A station is reported once the dial has settled: the rig (none)
        // reports the dial the window tunes it to before the clock moves on.
        waitForTheRigsStartDial(*window);
    }

    // K1ABC's line, decoded at 1200 Hz and -7 dB, then the window's passes
    // over what it heard a period later, once the dial has settled.
    void hear(QString const& text)
    {
        auto* const decoder = window->findChild<VELOX::Decoder*>();
        ASSERT_NE(decoder, nullptr);
        for (auto const& frame : Varicode::buildMessageFrames("K1ABC", "FN42", "", text, false,
                                                              false, Varicode::Normal))
            emit decoder->decodeEvent(VELOX::Event::Decoded{120030, -7, 0.2f, 1200.f,
                                                            frame.first.toStdString(), frame.second,
                                                            1.f, Varicode::Normal});
        for (int second = 31; second <= 46; ++second) {
            clock->set(utcAt(12, 0, second));
            ASSERT_TRUE(drive().stationTick());
        }
    }

    // Waits for `arrived`, asking the clients to send at each look and taking
    // in all the stand-ins were sent: a client that is not ready yet sends at
    // a later look, and PSK Reporter's client sends at each, more than a
    // socket's buffer holds on a slow machine.
    template <class Arrived> void waitFor(Arrived&& arrived)
    {
        waitUntil([this, &arrived] {
            EXPECT_TRUE(drive().sendQueuedReports());
            takeIn();
            return arrived();
        });
    }

    void takeIn()
    {
        while (spotService.hasPendingDatagrams())
            spots.append(QJsonDocument::fromJson(spotService.receiveDatagram().data()).object());
        while (collector.hasPendingDatagrams()) {
            auto const datagram = collector.receiveDatagram().data();
            if (datagram.contains("K1ABC"))
                report = datagram;
        }
        // APRS-IS's client connects for each round of frames and holds a share
        // of them back at random for a later round: on a new connection.
        while (aprsIs.hasPendingConnections())
            aprsConnections.append(AprsConnection{aprsIs.nextPendingConnection(), {}});
        for (auto& connection : aprsConnections) {
            while (connection.socket->canReadLine())
                connection.lines.append(QString::fromUtf8(connection.socket->readLine()).trimmed());
        }
    }

    bool aprsSent(QString const& start) const
    {
        return std::any_of(aprsConnections.begin(), aprsConnections.end(),
                           [&start](AprsConnection const& connection) {
                               return std::any_of(connection.lines.begin(), connection.lines.end(),
                                                  [&start](QString const& line) {
                                                      return line.startsWith(start);
                                                  });
                           });
    }

    QUdpSocket spotService;
    QUdpSocket collector;
    QTcpServer aprsIs;
    QList<QJsonObject> spots;
    QByteArray report;
    QList<AprsConnection> aprsConnections;
};

TEST_P(WindowSpotting, ReachesEveryService)
{
    auto const& heard = GetParam();
    hear(heard.text);

    for (auto const& spot : QList<Spot>{thisStation} + heard.spots) {
        waitFor([this, &spot] {
            return std::any_of(spots.begin(), spots.end(), [&spot](QJsonObject const& message) {
                return carries(message, spot);
            });
        });
    }

    // This station's report of K1ABC.
    waitFor([this] { return !report.isEmpty(); });
    EXPECT_TRUE(report.contains("Q1TST"));
    EXPECT_TRUE(report.contains("VELOX"));

    if (heard.aprs.isEmpty())
        return;
    waitFor([this, &heard] { return aprsSent(heard.aprs); });
    // Each connection logs in first.
    for (auto const& connection : aprsConnections) {
        if (!connection.lines.isEmpty()) {
            EXPECT_TRUE(connection.lines.first().startsWith("user APSKLM pass "))
                << connection.lines.first().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    , WindowSpotting,
    ::testing::Values(
        Heard{"ADecode",
              "K2DEF HELLO",
              {{"RX.SPOT", {{"CALLSIGN", "K1ABC"}, {"GRID", ""}, {"SNR", -7}, {"OFFSET", 1200}}}},
              {}},
        Heard{"AHeardGrid",
              "@APRSIS GRID FN42",
              {{"RX.DIRECTED", {{"FROM", "K1ABC"}, {"TO", "@APRSIS"}, {"CMD", "GRID"}}},
               {"RX.SPOT", {{"CALLSIGN", "K1ABC"}, {"GRID", "FN42"}, {"SNR", -7}}}},
              "K1ABC>APSKLM,qAS,Q1TST:=4200.00N/07200.00WG#VELOX "},
        Heard{"AnAprsCommand",
              "@APRSIS CMD HELLO",
              {{"RX.DIRECTED",
                {{"FROM", "K1ABC"}, {"TO", "@APRSIS"}, {"CMD", "CMD"}, {"TEXT", "HELLO"}}}},
              "K1ABC>APSKLM,qAS,Q1TST:HELLO"}),
    [](auto const& info) { return std::string{info.param.name}; });

} // namespace
