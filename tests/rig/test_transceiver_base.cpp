/*
 * Exercises TransceiverBase's request handling through ScriptedRig, whose journal lists the hook
 * calls and whose failures map makes a named hook throw. A successful set() answers with its own
 * number even when nothing at the rig changes. A failed set() answers with the last good number,
 * then reports the failure and closes the rig, and the next request reopens it. PTT is dropped
 * before a retune, and the split frequency is re-sent before keying. A failed PTT release always
 * reaches the owner. open, apply and close throw instead of reporting.
 */
#include "tests/rig/ScriptedRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using State = Transceiver::TransceiverState;

constexpr Radio::Frequency dial = 14074000;
constexpr Radio::Frequency split_tx = 14075500;

// A non-zero tx turns split on and zero turns it off, so request(dial) asks for simplex.
State request(Radio::Frequency frequency, Radio::Frequency tx = 0, bool ptt = false,
              Transceiver::MODE mode = Transceiver::UNK)
{
    State state;
    state.online = true;
    state.frequency = frequency;
    state.tx_frequency = tx;
    state.split = tx ? Transceiver::SplitState::on : Transceiver::SplitState::off;
    state.mode = mode;
    state.ptt = ptt;
    return state;
}

class TransceiverBaseTest : public ::testing::Test
{
protected:
    // Starts the rig and applies `first` as request 2; journal and events start empty.
    void started(State const& first = request(dial))
    {
        rig_.start(1);
        rig_.set(first, 2);
        rig_.journal.clear();
        events_.events.clear();
    }

    ScriptedRig rig_;
    RigEvents events_{&rig_};
};

} // namespace

TEST_F(TransceiverBaseTest, StartOpensAnnouncesResolutionAndReportsTheRig)
{
    // The resolution code from opening is published as it is, before the first update.
    rig_.resolution_code = -2;
    rig_.radio.frequency = 7074000;
    rig_.start(1);
    EXPECT_EQ(events_.events, (QStringList{"resolution -2", "update #1"}));
    EXPECT_EQ(events_.updates.last().frequency, 7074000u);
    EXPECT_TRUE(events_.updates.last().online);
}

TEST_F(TransceiverBaseTest, OfflineRequestOnAClosedRigTouchesNothingAndStillAnswers)
{
    rig_.set(State{}, 5);
    EXPECT_TRUE(rig_.journal.isEmpty());
    EXPECT_EQ(events_.events, QStringList{"update #5 offline"});
}

TEST_F(TransceiverBaseTest, OnlineRequestOpensAClosedRigFirst)
{
    rig_.set(request(dial, 0, false, Transceiver::USB), 3);
    EXPECT_EQ(rig_.journal,
              (QStringList{"do_stop", "do_start", QString{"do_frequency(%1,USB,0)"}.arg(dial)}));
    EXPECT_EQ(events_.events, (QStringList{"resolution 0", "update #3"}));
}

TEST_F(TransceiverBaseTest, RepeatedRequestCallsNoRigChangingHookAndStillAnswers)
{
    started();
    rig_.set(request(dial), 3);
    // A state equal to the last applied one calls no hook, yet it is still answered under its new
    // number, 3.
    EXPECT_TRUE(rig_.journal.isEmpty());
    EXPECT_EQ(events_.events, QStringList{"update #3"});
}

TEST_F(TransceiverBaseTest, PttIsReleasedBeforeRetuningAndTheRetuneIsForced)
{
    started(request(dial, 0, true));
    rig_.set(request(dial), 3);
    // Dropping PTT on the same dial releases PTT first and then re-sends the dial with force set,
    // shown by the 1.
    EXPECT_EQ(rig_.journal,
              (QStringList{"do_ptt(false)", QString{"do_frequency(%1,UNK,1)"}.arg(dial)}));
}

TEST_F(TransceiverBaseTest, KeyingResendsTheSplitFrequencyFirst)
{
    started(request(dial, split_tx));
    rig_.set(request(dial, split_tx, true), 3);
    // The split frequency goes out forced ahead of keying, even though it has not changed since
    // request 2.
    EXPECT_EQ(rig_.journal,
              (QStringList{QString{"do_tx_frequency(%1,1)"}.arg(split_tx), "do_ptt(true)"}));
    EXPECT_TRUE(events_.updates.last().ptt);
}

TEST_F(TransceiverBaseTest, SplitFollowsOnlyAPlausibleTransmitFrequency)
{
    // A tx of 10000 Hz or less, or within 10000 Hz of the largest Frequency, is ignored. So 10000
    // and top - 10000 call nothing, while 10001 and top - 10001 are sent. A tx of 0 turns split
    // off and is passed on as do_tx_frequency(0,0).
    constexpr auto top = std::numeric_limits<Radio::Frequency>::max();
    struct Case
    {
        Radio::Frequency tx;
        QStringList calls;
    };
    for (auto const& [tx, calls] : {
             Case{5000, {}},
             Case{10000, {}},
             Case{10001, {"do_tx_frequency(10001,0)"}},
             Case{top - 10001, {QString{"do_tx_frequency(%1,0)"}.arg(top - 10001)}},
             Case{top - 10000, {}},
             Case{0, {"do_tx_frequency(0,0)"}},
         }) {
        SCOPED_TRACE(tx);
        // Each case restarts the same rig with split on at split_tx and clears the journal, so the
        // journal holds only what the change to tx causes.
        started(request(dial, split_tx));
        rig_.set(request(dial, tx), 3);
        EXPECT_EQ(rig_.journal, calls);
    }
}

TEST_F(TransceiverBaseTest, FailedRequestAnswersWithThePreviousNumberThenFails)
{
    for (auto const& [thrown, reason] :
         {std::pair{"no rig", "no rig"}, std::pair{"!", "Unexpected rig error"}}) {
        SCOPED_TRACE(thrown);
        ScriptedRig rig;
        RigEvents events{&rig};
        // Request 6 is the last good answer, so the failing start(7) repeats "update #6 offline"
        // before its failure.
        rig.set(State{}, 6);
        rig.failures["do_start"] = thrown;
        rig.start(7);
        EXPECT_EQ(events.events, (QStringList{"update #6 offline", "update #6 offline",
                                              QString{"failure: "} + reason}));
    }
}

TEST_F(TransceiverBaseTest, AFailureClosesTheRigAndTheNextRequestReopensIt)
{
    started();
    rig_.failures["do_frequency"] = "Hamlib error: IO error while setting frequency";
    // The failed retune is answered as #2, the last request that succeeded, then the failure is
    // reported and the rig is closed.
    rig_.set(request(7074000), 3);
    EXPECT_EQ(
        events_.events,
        (QStringList{"update #2", "failure: Hamlib error: IO error while setting frequency"}));
    EXPECT_TRUE(rig_.journal.contains("do_stop"));

    rig_.failures.clear();
    rig_.journal.clear();
    rig_.set(request(7074000), 4);
    // Reopening follows the same do_stop, then do_start, order as opening a closed rig.
    EXPECT_EQ(rig_.journal.first(), "do_stop");
    EXPECT_EQ(rig_.journal.at(1), "do_start");
    EXPECT_TRUE(events_.updates.last().online);
}

TEST_F(TransceiverBaseTest, StopFinishesAndAFailingCloseReportsAFailureInstead)
{
    started();
    rig_.stop();
    EXPECT_EQ(events_.events.last(), "finished");
    EXPECT_FALSE(events_.events.join(' ').contains("failure"));

    started();
    // When do_stop fails, the failure takes the place of the "finished" event.
    rig_.failures["do_stop"] = "port vanished";
    rig_.stop();
    EXPECT_EQ(events_.events, QStringList{"failure: port vanished"});
}

TEST_F(TransceiverBaseTest, ARigThatStoppedAnsweringCanStillBeClosedWhileNotTransmitting)
{
    started();
    // Even with these hooks failing, a rig that is not keyed still closes, and stop ends with
    // "finished".
    rig_.failures["do_ptt"] = "Hamlib error: IO error while setting PTT off";
    rig_.failures["do_tx_frequency"] = "Hamlib error: IO error while setting split";
    rig_.stop();
    EXPECT_EQ(events_.events.last(), "finished");
    EXPECT_TRUE(rig_.journal.contains("do_stop"));
}

// The transmitter must never be left keyed while the program reports success.
TEST_F(TransceiverBaseTest, AFailedPttReleaseAlwaysReachesTheOwner)
{
    QString const release_error = "Hamlib error: IO error while setting PTT off";
    QString const keyed_warning =
        "PTT could not be released, the transmitter may still be keyed: " + release_error;
    struct Case
    {
        char const* what;
        std::function<void(ScriptedRig&)> act;
        QString expected_failure;
    };
    // Each case starts keyed on dial and makes only the release fail. Whatever the action, no
    // "finished" appears, the last event carries the keyed warning, and the rig is still closed.
    for (auto const& [what, act, expected_failure] : {
             Case{"stop", [](ScriptedRig& rig) { rig.stop(); }, keyed_warning},
             Case{"offline request", [](ScriptedRig& rig) { rig.set(State{}, 3); }, keyed_warning},
             Case{"release request", [](ScriptedRig& rig) { rig.set(request(dial), 3); },
                  keyed_warning},
             Case{"failed retune while keyed",
                  [](ScriptedRig& rig) {
                      rig.failures["do_frequency"] = "frequency refused";
                      rig.set(request(7074000, 0, true), 3);
                  },
                  "frequency refused\n" + keyed_warning},
         }) {
        SCOPED_TRACE(what);
        ScriptedRig rig;
        RigEvents events{&rig};
        rig.start(1);
        rig.set(request(dial, 0, true), 2);
        events.events.clear();
        rig.failures["do_ptt(false)"] = release_error;
        act(rig);
        EXPECT_FALSE(events.events.contains("finished"));
        ASSERT_FALSE(events.events.isEmpty());
        EXPECT_EQ(events.events.last(), "failure: " + expected_failure);
        EXPECT_TRUE(rig.journal.contains("do_stop")); // closed all the same
    }
}

TEST_F(TransceiverBaseTest, AKeyAttemptThatFailedStillCountsAsPossiblyKeyed)
{
    started();
    // A key attempt that failed may still have keyed the rig, so a release is tried, and its
    // failure is appended to the key failure.
    rig_.failures["do_ptt(true)"] = "timeout";
    rig_.failures["do_ptt(false)"] = "timeout";
    rig_.set(request(dial, 0, true), 3);
    EXPECT_EQ(events_.events.last(),
              "failure: timeout\nPTT could not be released, the transmitter may still be keyed: "
              "timeout");
}

// A back end driving a second one (a PTT port beside a rig program) hears its
// failures as exceptions; the driven object reports nothing itself.
TEST_F(TransceiverBaseTest, DrivenOperationsThrowInsteadOfReporting)
{
    rig_.failures["do_start"] = "no PTT port";
    // open() reports a do_start failure as a thrown TransceiverBase::error, not as a failure
    // event.
    EXPECT_THROW(rig_.open(), TransceiverBase::error);

    rig_.failures.clear();
    rig_.open();
    rig_.apply(request(dial, 0, true));
    rig_.failures["do_ptt(false)"] = "Hamlib error: IO error while setting PTT off";
    // The failed release throws the same keyed warning text that set() would report.
    try {
        rig_.apply(request(dial));
        ADD_FAILURE() << "a failed release must throw";
    } catch (TransceiverBase::error const& e) {
        EXPECT_STREQ(e.what(), "PTT could not be released, the transmitter may still be keyed: "
                               "Hamlib error: IO error while setting PTT off");
    }
    EXPECT_THROW(rig_.close(), TransceiverBase::error);
    // None of these throws produced a failure event.
    EXPECT_FALSE(events_.events.join(' ').contains("failure"));
}
