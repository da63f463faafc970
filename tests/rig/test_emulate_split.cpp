/*
 * Tests that EmulateSplitTransceiver keeps the wrapped rig in simplex. While receiving, the rig is
 * asked for the receive frequency; while keyed, it is asked for the transmit frequency. Each
 * report from the rig is rewritten to show split with both frequencies. RecordingRig sits beneath
 * the wrapper: it keeps each request and its sequence number, and emits whatever update a test
 * hands to report, while RigEvents watches the wrapper. A rig that reports split itself yields a
 * failure, and the final test shows start, stop, resolution and failures of a ScriptedRig passing
 * straight through.
 */
#include "rig/EmulateSplitTransceiver.h"

#include "tests/rig/ScriptedRig.h"

#include <gtest/gtest.h>

namespace {

using State = Transceiver::TransceiverState;
using Split = Transceiver::SplitState;

constexpr Radio::Frequency rx = 14074000;
constexpr Radio::Frequency tx = 14075500;

// Keeps every request; reports what the test tells it to.
class RecordingRig final : public Transceiver
{
public:
    // Only records; it emits nothing, so the wrapper answers only after report is called.
    void set(State const& state, unsigned sequence_number) override
    {
        requests << state;
        numbers << sequence_number;
    }
    void start(unsigned) override {}
    void stop() override {}

    // Plays the wrapped rig's answer, which the wrapper turns into its own update.
    void report(State const& state, unsigned sequence_number)
    {
        Q_EMIT update(state, sequence_number);
    }

    QList<State> requests;
    QList<unsigned> numbers;
};

State request(Radio::Frequency frequency, Radio::Frequency tx_frequency, Split split, bool ptt)
{
    State state;
    state.online = true;
    state.frequency = frequency;
    state.tx_frequency = tx_frequency;
    state.split = split;
    state.ptt = ptt;
    state.mode = Transceiver::DIG_U;
    return state;
}

class EmulateSplitTest : public ::testing::Test
{
protected:
    EmulateSplitTest()
    {
        // The raw pointer is kept before ownership moves into the wrapper, so wrapped_ stays
        // usable while split_ lives.
        auto wrapped = std::make_unique<RecordingRig>();
        wrapped_ = wrapped.get();
        split_ = std::make_unique<EmulateSplitTransceiver>(std::move(wrapped));
        events_ = std::make_unique<RigEvents>(split_.get());
    }

    RecordingRig* wrapped_;
    std::unique_ptr<EmulateSplitTransceiver> split_;
    std::unique_ptr<RigEvents> events_;
};

} // namespace

TEST_F(EmulateSplitTest, ReceivingKeepsTheRigInSimplexAndReportsSplit)
{
    split_->set(request(rx, tx, Split::on, false), 4);
    ASSERT_EQ(wrapped_->requests.size(), 1);
    // What reaches the rig has the transmit frequency cleared and split off; the sequence number 4
    // passes unchanged.
    EXPECT_EQ(wrapped_->requests[0], request(rx, 0, Split::off, false));
    EXPECT_EQ(wrapped_->numbers[0], 4u);

    wrapped_->report(request(rx, 0, Split::off, false), 4);
    ASSERT_EQ(events_->updates.size(), 1);
    // The simplex report on 14074000 comes back as split with 14075500, the transmit frequency
    // last requested.
    EXPECT_EQ(events_->updates[0], request(rx, tx, Split::on, false));
    EXPECT_EQ(events_->events, QStringList{"update #4"});
}

TEST_F(EmulateSplitTest, KeyingMovesTheRigToTheTransmitFrequencyAndReportsTheReceiveOne)
{
    split_->set(request(rx, tx, Split::on, true), 5);
    // Keyed, the rig is moved to 14075500 instead of 14074000.
    EXPECT_EQ(wrapped_->requests[0], request(tx, 0, Split::off, true));

    wrapped_->report(request(tx, 0, Split::off, true), 5);
    EXPECT_EQ(events_->updates[0], request(rx, tx, Split::on, true));
}

TEST_F(EmulateSplitTest, KeyingWithoutSplitLeavesTheReceiveFrequency)
{
    split_->set(request(rx, 0, Split::off, true), 6);
    EXPECT_EQ(wrapped_->requests[0], request(rx, 0, Split::off, true));
}

TEST_F(EmulateSplitTest, ARigFoundInSplitFailsWithoutAnUpdate)
{
    split_->set(request(rx, tx, Split::on, false), 7);
    // The rig answers in split itself, which the wrapper reports only as this failure.
    wrapped_->report(request(rx, tx, Split::on, false), 7);
    EXPECT_EQ(events_->events,
              QStringList{"failure: Emulated split mode requires rig to be in simplex mode"});
}

TEST(EmulateSplitPassThrough, StartStopAndFailuresOfTheWrappedRigPassThrough)
{
    auto scripted = std::make_unique<ScriptedRig>();
    auto* const rig = scripted.get();
    EmulateSplitTransceiver split{std::move(scripted)};
    RigEvents events{&split};
    rig->resolution_code = 3;
    split.start(1);
    rig->failures["do_frequency"] = "refused";
    split.set(request(rx, 0, Split::off, false), 2);
    rig->failures.clear();
    split.stop();
    EXPECT_EQ(events.events, (QStringList{"resolution 3", "update #1", "update #1",
                                          "failure: refused", "finished"}));
}
