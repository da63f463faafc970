/*
 * Tests the relay that passes APRS-IS messages on to stations heard on air. The fixture builds the
 * relay over a StationConfiguration that starts with MyCall and APRSISRelay set. It captures the
 * relay's four callbacks: a lookup into `heard` that says when a call was last heard, and lists of
 * notices, sent texts and acks. configure() rebuilds both the configuration and the relay, so
 * tests call it after every settings change. The clock is pinned at 12:00 UTC, so every age is
 * exact.
 */
#include "network/AprsInboundRelay.h"

#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A relay over a real Configuration, recording what it does through its callbacks.
class AprsInboundRelayTest : public ::testing::Test
{
protected:
    using Values = StationConfiguration::Values;

    void configure(Values const& values)
    {
        // Drop the relay first: it holds a pointer into the configuration that emplace is about to
        // replace.
        relay.reset();
        // The test's values are appended after these two defaults, so each test lists only what it
        // changes.
        Values seeded{{"MyCall", "K1ABC"}, {"APRSISRelay", true}};
        seeded.insert(seeded.end(), values.begin(), values.end());
        configuration.emplace(seeded);
        // Reporting to the networks needs an open rig; the built-in one without CAT will do.
        (*configuration)->transceiver_online();
        relay = std::make_unique<AprsInboundRelay>(
            &**configuration,
            [this](QString const& call) {
                auto const found = heard.find(call);
                // A call missing from `heard` gives the default info (not heard); a present one
                // gives true and its last-heard time.
                return found == heard.end()
                           ? AprsInboundRelay::CallActivityInfo{}
                           : AprsInboundRelay::CallActivityInfo{true, found->second};
            },
            [this](QDateTime const&, QString const& text) { notices << text; },
            [this](QString const& text) { sent << text; },
            [this](QString const& from, QString const& to, QString const& id) {
                acks << from + " " + to + " " + id;
            });
    }

    void SetUp() override
    {
        // One hour before the pinned clock.
        heard["W2XYZ"] = utcAt(11, 0, 0);
        configure({});
    }

    void receive(QString const& text, QString const& id = {}, QString const& to = "W2XYZ",
                 QString const& from = "VE3AAA")
    {
        relay->onMessageReceived(from, to, text, id);
    }

    PinnedClock clock{utcAt(12, 0, 0)};
    std::optional<StationConfiguration> configuration;
    std::map<QString, QDateTime> heard;
    std::unique_ptr<AprsInboundRelay> relay;
    QStringList notices;
    QStringList sent;
    QStringList acks;
};

TEST_F(AprsInboundRelayTest, MessageToAHeardStationGoesOnAir)
{
    receive("TEST");
    EXPECT_EQ(sent, QStringList{"@APRSIS MSG to:W2XYZ TEST DE VE3AAA"});
    EXPECT_EQ(notices, QStringList{"APRS-IS Relay: VE3AAA -> W2XYZ: TEST"});
    receive("TEST");
    EXPECT_EQ(sent.size(), 2); // no id: relayed every time, never acknowledged
    EXPECT_TRUE(acks.isEmpty());

    // N0NE was never heard, so nothing more goes on air.
    receive("TEST", {}, "N0NE");
    EXPECT_EQ(sent.size(), 2);
}

TEST_F(AprsInboundRelayTest, RelaySwitchBlacklistAndAging)
{
    configure({{"APRSISRelay", false}, {"SpotBlacklist", QStringList{"W2XYZ"}}});
    receive("TEST");
    // The blacklisted W2XYZ also keeps its compound call W2XYZ/P from being relayed.
    configure({{"SpotBlacklist", QStringList{"W2XYZ"}}});
    heard["W2XYZ/P"] = utcAt(11, 0, 0);
    receive("TEST", {}, "W2XYZ/P");
    EXPECT_TRUE(sent.isEmpty());

    heard["W2XYZ"] = utcAt(10, 0, 0);
    // A zero age limit accepts a call heard two hours ago.
    configure({{"CallsignAging", 0}});
    receive("days");
    EXPECT_EQ(sent.size(), 1);

    configure({{"CallsignAging", 10}});
    // With a 10-minute limit, 11:49:59 is 10 min 1 s old and is refused, while 11:50:00 is exactly
    // 10 min old and is relayed.
    heard["W2XYZ"] = utcAt(11, 49, 59);
    receive("aged");
    heard["W2XYZ"] = utcAt(11, 50, 0);
    receive("fresh");
    EXPECT_EQ(sent.last(), "@APRSIS MSG to:W2XYZ fresh DE VE3AAA");
    EXPECT_EQ(sent.size(), 2);
}

TEST_F(AprsInboundRelayTest, AcknowledgementsAreNotRelayed)
{
    // Matching ignores case and surrounding spaces, and takes "ack" followed directly by letters
    // or digits.
    for (char const* ack : {"ack7", "ACK7", "Ack0a", "acknowledged", " ack12 "})
        receive(ack);
    EXPECT_TRUE(sent.isEmpty());
    for (char const* text : {"ack", "ack 7", "ack!"})
        receive(text);
    EXPECT_EQ(sent.size(), 3);
}

TEST_F(AprsInboundRelayTest, RepeatedMessageIsSentOnceAndAcknowledgedEachTime)
{
    // A repeated id is relayed once but acked each time, even when the sender's case differs or
    // the id only trails the text after "{". Each ack is sent from the addressee back to the
    // sender, spelled as the sender arrived.
    receive("hello", "42");
    clock.advance(60'000);
    relay->onMessageReceived("ve3aaa", "W2XYZ", "hello", "42");
    receive("hello{42"); // the id only in the text
    EXPECT_EQ(sent, QStringList{"@APRSIS MSG to:W2XYZ hello DE VE3AAA"});
    EXPECT_EQ(acks, (QStringList{"W2XYZ VE3AAA 42", "W2XYZ ve3aaa 42", "W2XYZ VE3AAA 42"}));

    // Past the repeat window, the same id is relayed again.
    clock.advance(61'000); // 121 s after the first relay
    receive("hello", "42");
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(acks.size(), 4);

    // A trailing "{5}" is cut from the text, and the ack uses the id that was passed in.
    receive("hi{5}", "77");
    EXPECT_EQ(sent.last(), "@APRSIS MSG to:W2XYZ hi DE VE3AAA");
    EXPECT_EQ(acks.last(), "W2XYZ VE3AAA 77");
}

TEST(AprsInboundRelayWithout, ConfigurationOrCallbacksRelaysNothingAndDoesNotCrash)
{
    // A null configuration and empty callbacks.
    AprsInboundRelay relay{nullptr, {}, {}, {}, {}};
    relay.onMessageReceived("VE3AAA", "W2XYZ", "hello", "1");
}

} // namespace
