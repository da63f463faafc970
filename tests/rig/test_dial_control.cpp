/*
 * Checks DialControl, which turns retune and XIT requests into dial commands on a rig and follows
 * the rig's own reports, along with RigFailurePolicy's answer to repeated rig failures.
 * RecordingRig stands in for the rig behind DialControl's Rig interface: its flags steer the
 * answers DialControl gets, and it writes down each tune in order. The cases cover the XIT offset
 * for split transmit audio, which station states let a retune or XIT reach the rig and when the
 * rig gets opened, and how reports move the nominal and transmit dials. They also cover a rig that
 * is lost and comes back.
 */
#include "rig/DialControl.h"
#include "rig/RigFailurePolicy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what reaches the rig, in order; "tx:" marks the transmit dial.
class RecordingRig : public DialControl::Rig
{
public:
    // Flags flipped by each case to steer DialControl. `openings` counts bringOnline calls, so a
    // case can tell whether DialControl tried to open the rig at all.
    bool split = false;
    bool qsyAllowed = false;
    bool online = true;
    int openings = 0;
    std::vector<std::string> sent;

    bool splitMode() const override { return split; }
    bool txQsyAllowed() const override { return qsyAllowed; }
    // Returns `online` as set and never changes it, so a rig marked closed stays closed however
    // often it is asked.
    bool bringOnline() override
    {
        ++openings;
        return online;
    }
    bool isOnline() const override { return online; }
    void tune(Radio::Frequency dial) override { sent.push_back(std::to_string(dial)); }
    void tuneTx(Radio::Frequency dial) override { sent.push_back("tx:" + std::to_string(dial)); }
};

using Strings = std::vector<std::string>;
// The three station states used below. `idle` stands for a station neither monitoring nor
// transmitting, and a retune or XIT change from it never reaches the rig.
constexpr DialControl::Station monitoring{false, true};
constexpr DialControl::Station transmitting{true, true};
constexpr DialControl::Station idle{false, false};

// An online report. By default it is unkeyed, with split off and no transmit dial.
Transceiver::TransceiverState report(Radio::Frequency rx, bool ptt = false,
                                     Transceiver::SplitState split = Transceiver::SplitState::off,
                                     Radio::Frequency tx = 0)
{
    Transceiver::TransceiverState state;
    state.online = true;
    state.frequency = rx;
    state.tx_frequency = tx;
    state.split = split;
    state.ptt = ptt;
    return state;
}

} // namespace

// Transmit audio is offset + XIT, and in split it stays between 1500 and 1999 Hz. For example, 499
// + 1500 = 1999, then 500 + 1000 = 1500, and 2999 − 1000 = 1999. Without split the XIT is always
// 0.
TEST(DialControl, XitKeepsSplitTransmitAudioBetween1500And1999)
{
    struct Case
    {
        int offset;
        int xit;
    };
    for (auto const [offset, xit] :
         {Case{0, 1500}, Case{499, 1500}, Case{500, 1000}, Case{1499, 500}, Case{1500, 0},
          Case{2499, -500}, Case{2999, -1000}, Case{3000, -1500}}) {
        EXPECT_EQ(DialControl::xitFor(offset, true), xit) << offset;
        EXPECT_EQ(DialControl::xitFor(offset, false), 0) << offset;
    }
}

// The transmit dial is the nominal dial minus the XIT. Offset 2999 gives XIT −1000, so the
// transmit dial is 14078000 + 1000 = 14079000, and it is sent as "tx:" because split is on and the
// station is monitoring.
TEST(DialControl, SetXitSendsTheTransmitDialOnlyWithSplitOnAnOnlineRig)
{
    RecordingRig rig;
    rig.split = true;
    DialControl dial(rig);
    dial.frequencies().nominal = 14078000;

    EXPECT_EQ(dial.setXit(2999, monitoring), DialControl::XitChange::SetAndTxDialSent);
    EXPECT_EQ(dial.frequencies().xit, -1000);
    EXPECT_EQ(dial.frequencies().txNominal, 14079000u);
    EXPECT_EQ(rig.sent, Strings{"tx:14079000"});

    // Neither monitoring nor transmitting: the XIT changes, nothing is sent.
    EXPECT_EQ(dial.setXit(500, idle), DialControl::XitChange::Set);
    EXPECT_EQ(dial.frequencies().xit, 1000);
    // A closed rig is not opened for it.
    rig.online = false;
    // Unlike setRig, setXit never calls bringOnline: the XIT is still stored, but nothing is sent
    // and `openings` stays 0.
    EXPECT_EQ(dial.setXit(500, monitoring), DialControl::XitChange::Set);
    EXPECT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.openings, 0);

    // Without split, xitFor gives 0 whatever the offset, so the change is only stored.
    rig.split = false;
    EXPECT_EQ(dial.setXit(2999, monitoring), DialControl::XitChange::Set);
    EXPECT_EQ(dial.frequencies().xit, 0);
}

TEST(DialControl, SetXitWhileTransmittingWithoutTxQsyChangesNothing)
{
    RecordingRig rig;
    rig.split = true;
    DialControl dial(rig);
    // Braces assign nominal, txNominal and xit in that order, as the checks below read them back
    // (14078000 − 1500 = 14076500).
    dial.frequencies() = {14078000, 14076500, 1500};
    EXPECT_EQ(dial.setXit(2999, transmitting), DialControl::XitChange::Refused);
    EXPECT_EQ(dial.frequencies().xit, 1500);
    EXPECT_EQ(dial.frequencies().txNominal, 14076500u);
    EXPECT_TRUE(rig.sent.empty());

    // The same request that was refused goes through once TX QSY is allowed.
    rig.qsyAllowed = true;
    EXPECT_EQ(dial.setXit(2999, transmitting), DialControl::XitChange::SetAndTxDialSent);
}

// The station is checked before the rig is touched: idle, or transmitting without TX QSY, gives 0
// openings. Only then is bringOnline called, once, and a rig that stays closed is not tuned. The
// nominal dial is stored in every case.
TEST(DialControl, RetuneRuleChecksInOrderAndOpensTheRigLast)
{
    struct Case
    {
        char const* name;
        DialControl::Station station;
        bool qsyAllowed;
        bool online;
        int openings;
        bool tuned;
    };
    for (auto const& c : {Case{"monitoring", monitoring, false, true, 1, true},
                          Case{"rig stays closed", monitoring, false, false, 1, false},
                          Case{"idle", idle, false, true, 0, false},
                          Case{"transmitting", transmitting, false, true, 0, false},
                          Case{"transmitting, TX QSY", transmitting, true, true, 1, true}}) {
        RecordingRig rig;
        rig.qsyAllowed = c.qsyAllowed;
        rig.online = c.online;
        DialControl dial(rig);
        EXPECT_EQ(dial.setRig(7078000, c.station), c.tuned) << c.name;
        // The nominal dial follows whether or not the rig does.
        EXPECT_EQ(dial.frequencies().nominal, 7078000u) << c.name;
        EXPECT_EQ(rig.openings, c.openings) << c.name;
        EXPECT_EQ(rig.sent, c.tuned ? Strings{"7078000"} : Strings{}) << c.name;
    }
}

// The transmit dial goes out before the receive dial: XIT −500 puts it at 14078000 + 500 =
// 14078500.
TEST(DialControl, RetuneWithSplitSendsTheTransmitDialFirst)
{
    RecordingRig rig;
    rig.split = true;
    DialControl dial(rig);
    dial.frequencies().xit = -500;
    dial.setRig(14078000, monitoring);
    EXPECT_EQ(rig.sent, (Strings{"tx:14078500", "14078000"}));
}

// shifted clamps any result at or below zero to 0.
TEST(DialControl, DialStepsThatReachZeroOrBelowKeepTheDialAndStillRetune)
{
    EXPECT_EQ(DialControl::shifted(14078000, 250), 14078250u);
    EXPECT_EQ(DialControl::shifted(500, -250), 250u);
    EXPECT_EQ(DialControl::shifted(250, -250), 0u);
    // Below 0 Hz an unsigned dial would wrap to an absurd frequency.
    EXPECT_EQ(DialControl::shifted(100, -250), 0u);

    // setRig takes a dial of 0 as "keep the current dial": the nominal stays 250 and 250 is sent
    // to the rig again.
    RecordingRig rig;
    DialControl dial(rig);
    dial.frequencies() = {250, 250, 0};
    dial.setRig(DialControl::shifted(250, -250), monitoring);
    EXPECT_EQ(dial.frequencies().nominal, 250u);
    EXPECT_EQ(rig.sent, Strings{"250"});
}

// Only the pairing of keyed and split on gives the transmit frequency. Keyed alone, or split
// alone, still gives the receive frequency.
TEST(DialControl, DialFrequencyIsTheTransmitFrequencyOnlyWhileKeyedInSplit)
{
    EXPECT_EQ(DialControl::dialFrequency(report(14078000)), 14078000u);
    EXPECT_EQ(DialControl::dialFrequency(report(14078000, true)), 14078000u);
    EXPECT_EQ(
        DialControl::dialFrequency(report(14078000, false, Transceiver::SplitState::on, 14077000)),
        14078000u);
    EXPECT_EQ(
        DialControl::dialFrequency(report(14078000, true, Transceiver::SplitState::on, 14077000)),
        14077000u);
}

TEST(DialControl, ReportsMoveTheDialAndRecordEachNewReceiveDialOnce)
{
    RecordingRig rig;
    DialControl dial(rig);

    // follow reports what a rig report changed. firstOnline is set on the first online report.
    // dialChangeToRecord is set once per new receive dial, with that dial in receiveDial, which is
    // 0 when there is nothing to record.
    auto first = dial.follow(report(14078000));
    EXPECT_TRUE(first.firstOnline);
    EXPECT_TRUE(first.dialChangeToRecord);
    EXPECT_EQ(dial.frequencies().nominal, 14078000u);
    EXPECT_EQ(dial.frequencies().txNominal, 14078000u);

    // The same dial and split again: kept, nothing to record, not online anew.
    auto same = dial.follow(report(14078000));
    EXPECT_FALSE(same.firstOnline);
    EXPECT_FALSE(same.dialChangeToRecord);
    EXPECT_EQ(same.receiveDial, 0u);

    // Keyed in split on a new transmit dial: only the transmit dial follows.
    auto keyed = dial.follow(report(14078000, true, Transceiver::SplitState::on, 14076500));
    EXPECT_TRUE(keyed.pttTurnedOn);
    EXPECT_FALSE(keyed.dialChangeToRecord);
    EXPECT_TRUE(dial.splitOn());
    EXPECT_EQ(dial.frequencies().nominal, 14078000u);
    EXPECT_EQ(dial.frequencies().txNominal, 14076500u);
    EXPECT_EQ(dial.dialFrequency(), 14076500u);

    // An unkeyed report without split brings txNominal back to the receive dial and turns split
    // off.
    auto moved = dial.follow(report(7078000));
    EXPECT_FALSE(moved.pttTurnedOn);
    EXPECT_TRUE(moved.dialChangeToRecord);
    EXPECT_EQ(moved.receiveDial, 7078000u);
    EXPECT_EQ(dial.frequencies().nominal, 7078000u);
    EXPECT_EQ(dial.frequencies().txNominal, 7078000u);
    EXPECT_FALSE(dial.splitOn());
}

// A rig lost while keyed is offline and unkeyed from then on: when it is back,
// its keying is a new one (which starts the modulator) and a dial it moved to
// while away is followed, but it is not online for the first time: the
// start-up choices are not applied again.
TEST(DialControl, ARigLostWhileKeyedComesBackOnlineAndUnkeyed)
{
    RecordingRig rig;
    DialControl dial(rig);
    dial.follow(report(7078000));
    dial.follow(report(7078000, true));
    // rigLost marks the rig offline and unkeyed but keeps the nominal dial, so the next report can
    // be compared with it.
    dial.rigLost();
    EXPECT_FALSE(dial.rigState().online);
    EXPECT_FALSE(dial.rigState().ptt);
    EXPECT_EQ(dial.frequencies().nominal, 7078000u);

    auto const back = dial.follow(report(145000000));
    EXPECT_FALSE(back.firstOnline);
    EXPECT_TRUE(back.dialChangeToRecord);
    EXPECT_EQ(dial.frequencies().nominal, 145000000u);
    EXPECT_TRUE(dial.follow(report(145000000, true)).pttTurnedOn);

    // Lost again before it reported at all: a keyed first report is a keying.
    dial.rigLost();
    auto const keyed = dial.follow(report(145000000, true));
    EXPECT_FALSE(keyed.firstOnline);
    EXPECT_TRUE(keyed.pttTurnedOn);
}

// Failures alternate between a silent reopen and a question to the operator. While the question is
// open, every further failure gets AlreadyAsking. answered() starts the cycle again at a silent
// reopen.
TEST(RigFailurePolicy, AlternatesSilentReopenAndQuestionAndAsksOnlyOnceAtATime)
{
    using Action = RigFailurePolicy::Action;
    RigFailurePolicy policy;
    EXPECT_EQ(policy.failed(), Action::ReopenSilently);
    EXPECT_EQ(policy.failed(), Action::AskOperator);
    // Failures while the question is still open are not asked again.
    EXPECT_EQ(policy.failed(), Action::AlreadyAsking);
    EXPECT_EQ(policy.failed(), Action::AlreadyAsking);
    policy.answered();
    EXPECT_EQ(policy.failed(), Action::ReopenSilently);
    EXPECT_EQ(policy.failed(), Action::AskOperator);
}
