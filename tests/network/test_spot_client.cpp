/*
 * Tests the spot client's JSON datagrams as a loopback server receives them. Nothing is sent until
 * the host lookup finishes and arms the client's send timer. tick then fires that timer once,
 * which sends everything queued so far. The tests check the order and fields of local-station,
 * spot and directed-command messages, the 32-bit frequency limit, an empty sender before any local
 * station is set, how often an unchanged local station repeats, and that a failed lookup stops the
 * client.
 */
#include "network/SpotClient.h"

#include "Loopback.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QTimer* sendTimer(SpotClient& client)
{
    // Takes the client's first QTimer child, which these tests use as the send timer.
    return client.findChild<QTimer*>();
}

// Waits for the host lookup to arm the send timer, then fires it once.
void tick(SpotClient& client)
{
    waitUntil([&] { return sendTimer(client)->isActive(); });
    // Emitting timeout directly avoids waiting out the timer's interval.
    QMetaObject::invokeMethod(sendTimer(client), "timeout");
}

class SpotClientTest : public ::testing::Test
{
protected:
    // The types of the datagrams that arrive before the marker.
    QStringList typesUntilMarker()
    {
        // The marker arrives after the datagrams already sent, so the loop ends there.
        server.mark();
        QStringList types;
        for (QByteArray data = server.nextData(); data != UdpPeer::markerBytes();
             data = server.nextData())
            types << jsonObject(data).value("type").toString();
        return types;
    }

    UdpPeer server;
    SpotClient client{"127.0.0.1", server.port(), "Skyloom 1.0"};
};

TEST_F(SpotClientTest, WhatWaitedForTheLookupLeavesAtTheFirstTickInOrder)
{
    client.setLocalStation("K1ABC", "FN42", "info");
    client.enqueueSpot("W2XYZ", "", 1, 14078000, 1500, -12);
    client.start();
    // The spot was queued before start and this command while the lookup is pending. Both wait for
    // the first tick.
    client.enqueueCmd("SNR?", "W2XYZ", "K1ABC", "", "HELLO", "EM12", "x", 2, 7078000, 900, 3);
    // The lookup has not finished when start returns, so the timer is not yet armed.
    EXPECT_EQ(sendTimer(client)->isActive(), false);
    tick(client);

    auto const local = jsonObject(server.nextData());
    // The local station goes out first, with an empty value.
    EXPECT_EQ(local.value("type"), "RX.LOCAL");
    EXPECT_EQ(local.value("value"), "");
    auto const lp = local.value("params").toObject();
    EXPECT_EQ(lp.value("CALLSIGN"), "K1ABC");
    EXPECT_EQ(lp.value("GRID"), "FN42");
    EXPECT_EQ(lp.value("INFO"), "info");
    EXPECT_EQ(lp.value("VERSION"), "Skyloom 1.0");
    EXPECT_TRUE(lp.contains("_ID"));

    auto const spot = jsonObject(server.nextData());
    EXPECT_EQ(spot.value("type"), "RX.SPOT");
    auto const sp = spot.value("params").toObject();
    EXPECT_EQ(sp.value("BY").toObject(), (QJsonObject{{"CALLSIGN", "K1ABC"}, {"GRID", "FN42"}}));
    EXPECT_EQ(sp.value("CALLSIGN"), "W2XYZ");
    // FREQ is dial plus offset: 14,078,000 + 1,500 = 14,079,500. SPEED comes from the spot's third
    // argument.
    EXPECT_EQ(sp.value("FREQ"), 14079500);
    EXPECT_EQ(sp.value("DIAL"), 14078000);
    EXPECT_EQ(sp.value("OFFSET"), 1500);
    EXPECT_EQ(sp.value("SNR"), -12);
    EXPECT_EQ(sp.value("SPEED"), 1);

    auto const cmd = jsonObject(server.nextData());
    EXPECT_EQ(cmd.value("type"), "RX.DIRECTED");
    auto const cp = cmd.value("params").toObject();
    for (auto [key, value] : {std::pair{"CMD", "SNR?"},
                              {"FROM", "W2XYZ"},
                              {"TO", "K1ABC"},
                              {"PATH", ""},
                              {"TEXT", "HELLO"},
                              {"GRID", "EM12"},
                              {"EXTRA", "x"}})
        EXPECT_EQ(cp.value(key), value) << key;
    // 7,078,000 + 900 = 7,078,900.
    EXPECT_EQ(cp.value("FREQ"), 7078900);
    EXPECT_EQ(cp.value("SPEED"), 2);
    EXPECT_EQ(cp.value("SNR"), 3);

    // Nothing else was sent.
    EXPECT_EQ(typesUntilMarker(), QStringList{});
}

// The service's numbers are 32-bit signed: a station heard where the dial
// plus the offset passes them is not reported, rather than reported wrapped.
TEST_F(SpotClientTest, OnlyFrequenciesTheServiceCanTakeAreReported)
{
    client.start();
    // 2,147,482,147 + 1,500 = 2,147,483,647, the signed 32-bit maximum, so this spot is reported.
    // The next one is a single hertz higher and is not.
    client.enqueueSpot("Q1TOP", "", 0, 2'147'482'147, 1500, 0);
    client.enqueueSpot("Q2OUT", "", 0, 2'147'482'148, 1500, 0);
    client.enqueueSpot("Q3OUT", "", 0, 2'300'000'000, 1500, 0);
    client.enqueueCmd("SNR?", "Q4OUT", "@ALLCALL", "", "", "", "", 0, 10'368'100'000, 1500, 0);
    // A dial at the maximum with zero offset stays in range.
    client.enqueueCmd("SNR?", "Q5TOP", "@ALLCALL", "", "", "", "", 0, 2'147'483'647, 0, 0);
    tick(client);

    QStringList reported;
    server.mark();
    for (QByteArray data = server.nextData(); data != UdpPeer::markerBytes();
         data = server.nextData()) {
        auto const params = jsonObject(data).value("params").toObject();
        // Spots fill CALLSIGN and commands fill FROM, so joining the two names either kind.
        reported << QString{"%1 %2 %3"}.arg(params.value("CALLSIGN").toString() +
                                                params.value("FROM").toString(),
                                            QString::number(params.value("DIAL").toInteger()),
                                            QString::number(params.value("FREQ").toInteger()));
    }
    EXPECT_EQ(reported,
              (QStringList{"Q1TOP 2147482147 2147483647", "Q5TOP 2147483647 2147483647"}));
}

TEST_F(SpotClientTest, SpotBeforeAnyLocalStationIsByNobody)
{
    client.start();
    client.enqueueSpot("W2XYZ", "FN31", 0, 14078000, 1500, 0);
    tick(client);
    auto const by = jsonObject(server.nextData()).value("params").toObject().value("BY").toObject();
    // With no local station set, BY still has both keys, each empty.
    EXPECT_EQ(by, (QJsonObject{{"CALLSIGN", ""}, {"GRID", ""}}));
}

TEST_F(SpotClientTest, UnchangedLocalStationRepeatsOnlyEveryFifteenthTick)
{
    client.start();
    client.setLocalStation("K1ABC", "FN42", "");
    client.setLocalStation("K1ABC", "FN42", "");
    // Both identical copies queued before the first tick go out.
    tick(client); // send count 1
    EXPECT_EQ(typesUntilMarker(), (QStringList{"RX.LOCAL", "RX.LOCAL"}));

    client.setLocalStation("K1ABC", "FN42", "");
    client.setLocalStation("K1ABC", "FN42", "on air");
    for (int i = 1; i < 15; ++i)
        tick(client); // an empty queue still counts: 15 after this
    // The unchanged and the changed station were both queued before tick 2, yet only one message
    // leaves over ticks 2 to 15.
    EXPECT_EQ(typesUntilMarker(), QStringList{"RX.LOCAL"});

    client.setLocalStation("K1ABC", "FN42", "on air");
    tick(client);
    // At tick 16, fifteen ticks after the first, the unchanged station is sent again.
    EXPECT_EQ(typesUntilMarker(), QStringList{"RX.LOCAL"});
}

TEST(SpotClientLookup, FailedLookupSilencesTheClientForGood)
{
    // An empty host makes the lookup fail before start returns.
    SpotClient client{"", 50000, "Skyloom 1.0"};
    QSignalSpy errors(&client, &SpotClient::error);
    client.setLocalStation("K1ABC", "FN42", "");
    client.start();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().startsWith("Host lookup failed: "));
    // A second start reports nothing new, and the send timer stays off.
    client.start();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(client.findChild<QTimer*>()->isActive());
}

} // namespace
