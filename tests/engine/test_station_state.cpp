/*
 * Tests the StationState reached through a StationConfiguration's context, which each test builds
 * with its own settings. They cover the guarded and unguarded audio offset, the switches,
 * monitoring, submode and period, the band followed from the rig, the monitored dial, heartbeat
 * availability, and how selecting a callsign pauses the heartbeat and CQ repetition. QSignalSpy
 * counts announcements, so most tests check that a repeated or unchanged value emits nothing. A
 * second PinnedClock test pins time so that first-selection times can be compared exactly.
 */
#include "engine/StationState.h"

#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One row: whether a message is being sent, the TxQSYAllowed setting, the offset asked for, and
// the expected return value and resulting offset.
struct OffsetMove
{
    bool sending;
    bool txQsyAllowed;
    int requested;
    bool moved;
    int offset;
};

// An empty fixture that only binds OffsetMove rows to the parameterized test.
class StationStateOffset : public ::testing::TestWithParam<OffsetMove>
{
};

} // namespace

TEST_P(StationStateOffset, OperatorMovesItUnlessAMessageIsOnItsWayWithoutTxQsy)
{
    auto const c = GetParam();
    StationConfiguration config{{{"TxQSYAllowed", c.txQsyAllowed}}};
    StationState& station = config.context().station();
    // The query is read when the move is attempted, so the row decides whether the guard applies.
    station.setSendingQuery([&] { return c.sending; });
    QSignalSpy changes{&station, &StationState::audioOffsetChanged};

    EXPECT_EQ(station.moveAudioOffset(c.requested), c.moved);
    EXPECT_EQ(station.audioOffset(), c.offset);
    // The offset starts at 1500, so ending there means no announcement, even for the row that asks
    // for 1500 and gets true.
    EXPECT_EQ(changes.size(), c.offset == 1500 ? 0 : 1);
}

// Sending without TxQSY refuses the move and keeps 1500; TxQSY lets it through; -40 is raised to
// 0.
INSTANTIATE_TEST_SUITE_P(Guard, StationStateOffset,
                         ::testing::Values(OffsetMove{false, false, 1200, true, 1200},
                                           OffsetMove{true, false, 1200, false, 1500},
                                           OffsetMove{true, true, 1200, true, 1200},
                                           OffsetMove{false, false, -40, true, 0},
                                           OffsetMove{false, false, 1500, true, 1500}));

// setAudioOffset skips the sending guard; 0 and then -1, which is raised to 0, give one
// announcement, and 2100 gives the second.
TEST(StationState, ProgramSetsTheOffsetWhileSendingButNeverBelowZero)
{
    StationConfiguration config;
    StationState& station = config.context().station();
    station.setSendingQuery([] { return true; });
    QSignalSpy changes{&station, &StationState::audioOffsetChanged};

    station.setAudioOffset(0);
    station.setAudioOffset(station.audioOffset() - 1);
    EXPECT_EQ(station.audioOffset(), 0);
    station.setAudioOffset(2100);

    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][0].toInt(), 0);
    EXPECT_EQ(changes[1][0].toInt(), 2100);
}

// With no sending query installed, a move is always allowed.
TEST(StationState, NothingIsOnItsWayUntilTheQueueIsKnown)
{
    StationConfiguration config;
    EXPECT_TRUE(config.context().station().moveAudioOffset(900));
}

// A repeated true and a false for a switch already off are not announced, leaving three changes.
TEST(StationState, ASwitchAnnouncesOnlyARealChange)
{
    StationConfiguration config;
    StationState& station = config.context().station();
    QSignalSpy changes{&station, &StationState::switchChanged};
    using Switch = StationState::Switch;

    station.setOn(Switch::AutoReply, true);
    station.setOn(Switch::AutoReply, true);
    station.setOn(Switch::CqTimer, false);
    station.setOn(Switch::Spotting, true);
    station.setOn(Switch::AutoReply, false);

    EXPECT_FALSE(station.isOn(Switch::AutoReply));
    EXPECT_TRUE(station.isOn(Switch::Spotting));
    EXPECT_FALSE(station.isOn(Switch::Heartbeat));
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0][0].value<Switch>(), Switch::AutoReply);
    EXPECT_TRUE(changes[0][1].toBool());
    EXPECT_EQ(changes[1][0].value<Switch>(), Switch::Spotting);
    EXPECT_EQ(changes[2][0].value<Switch>(), Switch::AutoReply);
    EXPECT_FALSE(changes[2][1].toBool());
}

TEST(StationState, TheCallsignIsTheSettingsOneWithoutBlanks)
{
    StationConfiguration config{{{"MyCall", " W9XYZ  "}}};
    EXPECT_EQ(config.context().station().callsign(), "W9XYZ");
}

// Sharing needs the protocol on and the same host text and port: "localhost" is not taken as
// 127.0.0.1.
TEST(StationState, NorvikSharesTheUdpEndpointOnlyWhenOnAtTheSameHostAndPort)
{
    struct Case
    {
        bool norvikOn;
        QString norvikHost;
        int norvikPort;
        bool shared;
    };
    for (auto const& c :
         {Case{true, "127.0.0.1", 2237, true}, Case{false, "127.0.0.1", 2237, false},
          Case{true, "127.0.0.1", 2238, false}, Case{true, "localhost", 2237, false}}) {
        StationConfiguration config{{{"NorvikProtocolEnabled", c.norvikOn},
                                     {"NorvikServer", c.norvikHost},
                                     {"NorvikServerPort", c.norvikPort},
                                     {"UDPServer", "127.0.0.1"},
                                     {"UDPServerPort", 2237}}};
        EXPECT_EQ(config.context().station().norvikSharesUdpEndpoint(), c.shared)
            << c.norvikHost.toStdString() << ':' << c.norvikPort;
    }
}

TEST(StationState, MonitoringAnnouncesOnlyARealChange)
{
    StationConfiguration config;
    StationState& station = config.context().station();
    QSignalSpy changes{&station, &StationState::monitoringChanged};
    // Monitoring starts off, so only the switch to true is announced.
    station.setMonitoring(false);
    station.setMonitoring(true);
    station.setMonitoring(true);
    EXPECT_TRUE(station.monitoring());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes[0][0].toBool());
}

TEST(StationState, TheSubmodeIsOneOfTheFiveAndSetsThePeriod)
{
    StationConfiguration config;
    StationState& station = config.context().station();
    QSignalSpy changes{&station, &StationState::submodeChanged};
    EXPECT_EQ(station.submode(), Varicode::Normal);
    EXPECT_EQ(station.period(), 15);

    // Numbers that are not a submode are refused; setting Normal again succeeds without an
    // announcement.
    for (int number : {-1, 3, 5, 16})
        EXPECT_FALSE(station.setSubmode(number)) << number;
    EXPECT_TRUE(station.setSubmode(Varicode::Normal));
    EXPECT_TRUE(changes.isEmpty());

    struct Case
    {
        Varicode::SubmodeType submode;
        int period;
    };
    // Each submode sets its period: Slow 30, Fast 10, Turbo 6 and Ultra 4 seconds, beside Normal's
    // 15.
    for (auto const& c : {Case{Varicode::Slow, 30}, Case{Varicode::Fast, 10},
                          Case{Varicode::Turbo, 6}, Case{Varicode::Ultra, 4}}) {
        EXPECT_TRUE(station.setSubmode(c.submode));
        EXPECT_EQ(station.submode(), c.submode);
        EXPECT_EQ(station.period(), c.period) << c.submode;
    }
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes[0][0].value<Varicode::SubmodeType>(), Varicode::Slow);
    EXPECT_EQ(changes[3][0].value<Varicode::SubmodeType>(), Varicode::Ultra);
}

namespace {

// An online rig state at the given dial, which is all followRig needs here.
Transceiver::TransceiverState rigAt(Radio::Frequency dial)
{
    Transceiver::TransceiverState state;
    state.online = true;
    state.frequency = dial;
    return state;
}

} // namespace

TEST(StationState, TheBandFollowsTheDialOnceTheRigWasHeardFromAndAnnouncesOnlyAChange)
{
    StationConfiguration config;
    StationState& station = config.context().station();
    QSignalSpy changes{&station, &StationState::bandChanged};

    // The first report of a rig not heard from before sets no band.
    station.followRig(rigAt(14078000));
    // Until rigHeardFrom is called, updateBand leaves the band empty.
    station.updateBand();
    EXPECT_TRUE(station.band().isEmpty());
    station.rigHeardFrom();

    struct Step
    {
        Radio::Frequency dial;
        char const* band;
        char const* previous; // nullptr: no announcement
    };
    // The first band is announced against an empty previous one; 14080000 stays in 20m and is not
    // announced.
    for (auto const& step : {Step{14078000, "20m", ""}, Step{14080000, "20m", nullptr},
                             Step{7078000, "40m", "20m"}, Step{14078000, "20m", "40m"}}) {
        SCOPED_TRACE(step.dial);
        changes.clear();
        station.followRig(rigAt(step.dial));
        station.updateBand();
        EXPECT_EQ(station.band(), step.band);
        if (!step.previous) {
            EXPECT_TRUE(changes.isEmpty());
            continue;
        }
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes[0][0].toString(), step.band);
        // Announcements carry the new band first and the previous one second.
        EXPECT_EQ(changes[0][1].toString(), step.previous);
    }
}

TEST(StationState, TheMonitoredDialIsTheReceiveDialFollowedWhileMonitoring)
{
    StationConfiguration config;
    StationState& station = config.context().station();
    // The default comes from the configuration; while not monitoring, a kept dial is ignored, and
    // so is zero while monitoring.
    EXPECT_EQ(station.monitoredDial(), 14078000u);

    station.keepMonitoredDial(7078000);
    EXPECT_EQ(station.monitoredDial(), 14078000u);
    station.setMonitoring(true);
    station.keepMonitoredDial(0);
    EXPECT_EQ(station.monitoredDial(), 14078000u);
    station.keepMonitoredDial(7078000);
    EXPECT_EQ(station.monitoredDial(), 7078000u);
}

// Heartbeats are possible in Normal, Fast and Slow only, and networking needs
// the switch as well; both follow a change of submode.
TEST(StationState, HeartbeatsGoWithTheSubmodeAndTheSwitch)
{
    StationConfiguration config;
    StationState& station = config.context().station();
    struct Case
    {
        Varicode::SubmodeType submode;
        bool possible;
    };
    // heartbeatsPossible ignores the switch, while networking needs both the switch and a submode
    // that allows heartbeats.
    for (bool const on : {false, true}) {
        station.setOn(StationState::Switch::Heartbeat, on);
        for (auto const& c : {Case{Varicode::Normal, true}, Case{Varicode::Fast, true},
                              Case{Varicode::Turbo, false}, Case{Varicode::Slow, true},
                              Case{Varicode::Ultra, false}}) {
            station.setSubmode(c.submode);
            EXPECT_EQ(station.heartbeatsPossible(), c.possible) << c.submode;
            EXPECT_EQ(station.heartbeatNetworking(), on && c.possible) << c.submode << on;
        }
    }
}

// While the settings pause heartbeats during a contact, a selection turns the
// heartbeat and CQ repetition off, and clearing it turns the heartbeat
// repetition back on; without the pause the switches stay as they are.
TEST(StationState, ASelectionPausesTheHeartbeatUntilItIsCleared)
{
    using Switch = StationState::Switch;
    for (bool const pause : {true, false}) {
        SCOPED_TRACE(pause ? "paused in a contact" : "never paused");
        // A fresh configuration for each setting, so the switches start from their defaults.
        StationConfiguration config{{{"HeartbeatQSOPause", pause}}};
        StationState& station = config.context().station();
        QSignalSpy selections{&station, &StationState::selectedCallsignChanged};
        station.setOn(Switch::HeartbeatTimer, true);
        station.setOn(Switch::CqTimer, true);

        station.selectCallsign("Q1AAA");
        // Selecting the same callsign twice is announced once, giving three announcements in all:
        // Q1AAA, Q2BBB and the empty selection.
        station.selectCallsign("Q1AAA");
        EXPECT_EQ(station.isOn(Switch::HeartbeatTimer), !pause);
        EXPECT_EQ(station.isOn(Switch::CqTimer), !pause);
        station.selectCallsign("Q2BBB");
        station.selectCallsign("");
        EXPECT_TRUE(station.isOn(Switch::HeartbeatTimer));
        // Clearing brings back only the heartbeat repetition; a paused CQ repetition stays off.
        EXPECT_EQ(station.isOn(Switch::CqTimer), !pause);
        EXPECT_EQ(selections.size(), 3);
        EXPECT_EQ(station.selectedCallsign(), "");

        // A heartbeat repetition that was off is not turned on by clearing.
        station.setOn(Switch::HeartbeatTimer, false);
        station.selectCallsign("Q1AAA");
        station.selectCallsign("");
        EXPECT_FALSE(station.isOn(Switch::HeartbeatTimer));
    }
}

// The first selection of a callsign is kept until forgotten; forgetting while
// a cleared selection turns the heartbeat back on drops the callsign that was
// selected, not the empty one.
TEST(StationState, TheFirstSelectionOfACallsignIsKeptUntilForgotten)
{
    PinnedClock clock{utcAt(12, 0, 0)};
    StationConfiguration config{{{"HeartbeatQSOPause", true}}};
    StationState& station = config.context().station();
    station.selectCallsign("Q1AAA");
    clock.set(utcAt(12, 1, 0));
    station.selectCallsign("Q2BBB");
    station.selectCallsign("Q1AAA");
    // The time of the first selection is kept: reselecting Q1AAA at 12:01 leaves 12:00.
    EXPECT_EQ(station.firstSelected("Q1AAA"), utcAt(12, 0, 0));
    EXPECT_EQ(station.firstSelected("Q2BBB"), utcAt(12, 1, 0));
    EXPECT_FALSE(station.firstSelected("Q3CCC").isValid());

    station.forgetSelectionTime();
    EXPECT_FALSE(station.firstSelected("Q1AAA").isValid());
    station.selectCallsign("Q1AAA");
    // Reselecting the current callsign does not record a new time.
    EXPECT_FALSE(station.firstSelected("Q1AAA").isValid()) << "still the same selection";

    // The window forgets the selection time whenever the heartbeat repetition
    // is turned on.
    QObject::connect(&station, &StationState::switchChanged,
                     [&](StationState::Switch which, bool on) {
                         if (which == StationState::Switch::HeartbeatTimer && on)
                             station.forgetSelectionTime();
                     });
    station.selectCallsign("Q2BBB");
    station.setOn(StationState::Switch::HeartbeatTimer, true);
    EXPECT_FALSE(station.firstSelected("Q2BBB").isValid());
    station.selectCallsign("Q2BBB");
    station.selectCallsign("Q1AAA");
    // Clearing turns the heartbeat repetition on, whose announcement makes the handler forget the
    // time recorded for Q1AAA.
    station.selectCallsign("");
    EXPECT_TRUE(station.isOn(StationState::Switch::HeartbeatTimer));
    EXPECT_FALSE(station.firstSelected("Q1AAA").isValid());
}
