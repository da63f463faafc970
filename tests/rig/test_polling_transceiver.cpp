/*
 * Drives a polling back end through ScriptedRig and checks, through the event strings RigEvents
 * records, when it publishes state. With an interval of 3600 the timer runs at 3600000 ms from
 * start until stop; with 0 there is no timer at all. After a command the back end polls silently
 * until the rig reads back the commanded state or until the third poll since that command,
 * whichever comes first. After that, each change at the radio is published once. A failing poll
 * reports the failure, closes the rig and stops the timer.
 */
#include "tests/rig/ScriptedRig.h"

#include <gtest/gtest.h>

namespace {

using State = Transceiver::TransceiverState;

constexpr Radio::Frequency old_dial = 7074000;
constexpr Radio::Frequency new_dial = 14074000;

// Builds an online request that sets only the dial frequency; every other field keeps its default.
State request(Radio::Frequency frequency)
{
    State state;
    state.online = true;
    state.frequency = frequency;
    return state;
}

class PollingTransceiverTest : public ::testing::Test
{
protected:
    // Started on the old dial, with the settling period of the first start over.
    void SetUp() override
    {
        rig_.radio.frequency = old_dial;
        rig_.radio.mode = Transceiver::USB;
        rig_.start(1);
        // Three polls end the settling period that start(1) opened, which is why a second "update
        // #1" follows the one that start itself published.
        for (int poll = 0; poll < 3; ++poll)
            rig_.run_poll();
        ASSERT_EQ(events_.events, (QStringList{"resolution 0", "update #1", "update #1"}));
        events_.events.clear();
        events_.updates.clear();
    }

    ScriptedRig rig_{3600}; // a timer that never fires during a test
    RigEvents events_{&rig_};
};

} // namespace

// With interval 0 only start and set publish, so the two updates are just the answers to requests
// 1 and 2.
TEST(PollingTransceiverInterval, NoIntervalMeansNoTimerAndNoUnaskedReports)
{
    ScriptedRig rig{0};
    RigEvents events{&rig};
    rig.start(1);
    rig.set(request(new_dial), 2);
    EXPECT_EQ(rig.timer(), nullptr);
    EXPECT_EQ(events.events, (QStringList{"resolution 0", "update #1", "update #2"}));
}

TEST_F(PollingTransceiverTest, TheTimerRunsFromStartToStop)
{
    ASSERT_NE(rig_.timer(), nullptr);
    EXPECT_TRUE(rig_.timer()->isActive());
    EXPECT_EQ(rig_.timer()->interval(), 3600 * 1000);
    rig_.stop();
    EXPECT_FALSE(rig_.timer()->isActive());
}

TEST_F(PollingTransceiverTest, ASlowRigIsPublishedOnceWhenItReachesTheCommand)
{
    rig_.compliant = false;
    rig_.set(request(new_dial), 2);
    ASSERT_EQ(events_.events, QStringList{"update #2"}); // the answer always goes out
    // These two polls, while the rig still reads the old dial, must stay silent.
    rig_.run_poll();
    rig_.run_poll();
    EXPECT_EQ(events_.events.size(), 1);
    // Once the rig reports the commanded dial, the next poll publishes it, still under request
    // number 2.
    rig_.radio.frequency = new_dial;
    rig_.run_poll();
    EXPECT_EQ(events_.events, (QStringList{"update #2", "update #2"}));
    EXPECT_EQ(events_.updates.last().frequency, new_dial);
    rig_.run_poll();
    EXPECT_EQ(events_.events.size(), 2);
}

TEST_F(PollingTransceiverTest, ARigThatNeverGetsThereIsPublishedOnTheThirdPoll)
{
    rig_.compliant = false;
    rig_.set(request(new_dial), 2);
    rig_.run_poll();
    rig_.run_poll();
    EXPECT_EQ(events_.events.size(), 1);
    // The third poll since the command ends the settling period, so the unchanged old dial is
    // published even though the rig never reached the command.
    rig_.run_poll();
    ASSERT_EQ(events_.events.size(), 2);
    EXPECT_EQ(events_.updates.last().frequency, old_dial);
}

TEST_F(PollingTransceiverTest, AChangeAtTheRadioIsPublishedOnTheNextPoll)
{
    rig_.set(request(new_dial), 2);
    rig_.run_poll(); // reads the command: the settling period ends
    events_.events.clear();

    rig_.radio.frequency = 14080000;
    rig_.run_poll();
    EXPECT_EQ(events_.events, QStringList{"update #2"});
    EXPECT_EQ(events_.updates.last().frequency, 14080000u);
    rig_.run_poll();
    EXPECT_EQ(events_.events.size(), 1) << "an unchanged poll stays silent";
}

TEST_F(PollingTransceiverTest, RepeatingAnExpectedCommandOpensNoNewSettlingPeriod)
{
    rig_.compliant = false;
    rig_.set(request(new_dial), 2);
    rig_.run_poll();
    rig_.set(request(new_dial), 3); // the rig still reads the old dial, so it is sent again
    // This is only the second poll since request 2, so it stays silent; the only new event is the
    // answer to request 3.
    rig_.run_poll();
    EXPECT_EQ(events_.events, (QStringList{"update #2", "update #3"}));
    rig_.run_poll(); // the third poll since the first command ends the period
    EXPECT_EQ(events_.events, (QStringList{"update #2", "update #3", "update #3"}));
}

TEST_F(PollingTransceiverTest, AFailingPollReportsClosesTheRigAndStopsPolling)
{
    // The text given here must reach the failure event verbatim.
    rig_.failures["poll"] = "Hamlib error: IO error while getting current VFO";
    rig_.run_poll();
    EXPECT_EQ(events_.events,
              QStringList{"failure: Hamlib error: IO error while getting current VFO"});
    EXPECT_EQ(rig_.journal.last(), "do_stop");
    EXPECT_FALSE(rig_.timer()->isActive());
}
