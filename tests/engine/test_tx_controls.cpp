// The tune tone with its output-level memory, the idle watchdog and the texts
// of the transmit controls.

#include "engine/TxControls.h"

#include "engine/StationState.h"
#include "engine/TxSequencer.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/WaitUntil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct NoFrames : TxSequencer::FrameSource
{
    bool prepareNextMessageFrame() override { return false; }
    QString nextFrameText() const override { return {}; }
    int nextFrameBits() const override { return 0; }
    int txFrameCount() const override { return 0; }
};

// The station on 20 m, as once the rig reported its dial.
StationState& on20m(StationState& station)
{
    Transceiver::TransceiverState rig;
    rig.online = true;
    rig.frequency = 14078000;
    station.rigHeardFrom();
    station.followRig(rig);
    station.updateBand();
    return station;
}

// The controls over a sequencer on 20 m, the station's output level at 100.
class Controls
{
public:
    explicit Controls(StationConfiguration::Values const& settings = {}) : station(settings)
    {
        QObject::connect(&sequencer, &TxSequencer::stopTuningRequested, &controls,
                         &TxControls::stopTuning);
        model.setOutputLevel(100);
    }

    std::optional<int> txLevel() const { return model.bandLevel(Memory::Transmit, "20m"); }
    std::optional<int> tuneLevel() const { return model.bandLevel(Memory::Tune, "20m"); }
    int level() const { return model.outputLevel(); }

    using Memory = StationState::LevelMemory;
    PinnedClock clock{utcAt(12, 0, 0)};
    StationConfiguration station;
    StationState& model = on20m(station.context().station());
    NoFrames frames;
    TxSequencer sequencer{station.context(), frames, 0};
    TxControls controls{station.context(), sequencer};
};

// With the tune memory on, tuning moves the level to the band's tune level and
// ending it moves it back to the transmit level, each remembered.
TEST(TuneTone, LevelMemory)
{
    Controls c{{{"pwrBandTuneMemory", true}}};
    c.model.rememberBandLevel(Controls::Memory::Tune, "20m", 30);
    QSignalSpy tones{&c.controls, &TxControls::tune};
    c.controls.tuneClicked(true);
    EXPECT_TRUE(c.sequencer.tuning());
    EXPECT_EQ(c.txLevel(), 100);
    EXPECT_EQ(c.level(), 30);

    c.model.setOutputLevel(40);
    c.controls.tuneClicked(false);
    // The tone ends 250 ms later.
    EXPECT_TRUE(c.sequencer.tuning());
    waitUntil([&] { return !c.sequencer.tuning(); });
    EXPECT_EQ(c.tuneLevel(), 40);
    EXPECT_EQ(c.level(), 100);
    ASSERT_EQ(tones.size(), 2);
    EXPECT_EQ(tones.at(1).at(0).toBool(), false);
}

// A band with no transmit level remembered goes back to the level the tune
// started from, never to no attenuation (full drive).
TEST(TuneTone, EndWithoutTransmitLevelKeepsTheLevelBefore)
{
    Controls c{{{"pwrBandTxMemory", true}}};
    c.controls.tuneClicked(true);
    c.model.setOutputLevel(0);
    c.controls.endTuning();
    EXPECT_EQ(c.level(), 100);
    EXPECT_EQ(c.txLevel(), std::nullopt);
    EXPECT_EQ(c.tuneLevel(), 0);
}

// The tune state is the controls' own, whoever asks for it (the JSON API does
// not click the button): the button shows every change, the API's answer reads
// the same state, push-to-talk follows it, and the operator's one click on the
// button then ends the tone and releases push-to-talk.
TEST(TuneTone, ARequestFromAnywhereShowsOnTheButtonAndOneClickEndsIt)
{
    Controls c;
    bool button = false;
    QObject::connect(&c.model, &StationState::tuningChanged, [&](bool on) { button = on; });
    QStringList ptt;
    QObject::connect(&c.sequencer, &TxSequencer::networkMessage,
                     [&](QString const& type, QString const& value) {
                         if (type == "RIG.PTT")
                             ptt << value;
                     });
    TxSequencer::Station const station{0, 0.2, 14078000, 1500};

    c.controls.tuneClicked(true); // as the API asks
    EXPECT_TRUE(button);
    EXPECT_TRUE(c.model.tuning());
    c.sequencer.tick(c.clock.now, station);
    EXPECT_EQ(ptt, QStringList{"on"});

    c.controls.tuneClicked(!button); // the click unchecks the checked button
    EXPECT_FALSE(button);
    EXPECT_FALSE(c.model.tuning());
    waitUntil([&] { return !c.sequencer.tuning(); });
    c.sequencer.tick(c.clock.now + 100, station);
    waitUntil([&] { return ptt.size() == 2; });
    EXPECT_EQ(ptt, (QStringList{"on", "off"}));
    EXPECT_FALSE(button);
}

// A second request for the state already asked for does nothing.
TEST(TuneTone, RepeatedRequestIgnored)
{
    Controls c;
    QSignalSpy tones{&c.controls, &TxControls::tune};
    c.controls.tuneClicked(true);
    c.controls.tuneClicked(true);
    EXPECT_EQ(tones.size(), 1);
    c.controls.tuneClicked(false);
    c.controls.tuneClicked(false);
    EXPECT_EQ(tones.size(), 2);
}

// At the limit the watchdog fires once, stops automatic transmission, and
// fires again only after the operator closed its box; a message started at the
// limit is refused and fires it too. With the limit at 0 nothing is counted
// and an idle timeout shown is over.
TEST(IdleWatchdog, FiresAtTheLimitOnce)
{
    using Refusal = TxControls::SendRefusal;
    Controls c{{{"TxIdleWatchdog", 60}}};
    c.model.setOn(StationState::Switch::TransmitterEnabled, true);
    QSignalSpy fired{&c.controls, &TxControls::watchdogFired};
    c.sequencer.autoTxMode(true);
    for (int minute = 1; minute < 60; ++minute)
        c.controls.minuteTick();
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(c.controls.refusalToStart(), Refusal::None);
    c.controls.minuteTick();
    ASSERT_EQ(fired.size(), 1);
    EXPECT_EQ(fired.front().at(0).toInt(), 60);
    EXPECT_TRUE(c.model.idleTimedOut());
    EXPECT_FALSE(c.sequencer.autoTx());
    c.controls.minuteTick();
    EXPECT_EQ(fired.size(), 1);
    c.controls.txWatchdog(false);
    c.controls.minuteTick();
    EXPECT_EQ(fired.size(), 2);
    EXPECT_EQ(c.controls.refusalToStart(), Refusal::OperatorIdle);
    EXPECT_EQ(fired.size(), 3);

    Controls off{{{"TxIdleWatchdog", 0}}};
    off.model.setOn(StationState::Switch::TransmitterEnabled, true);
    QSignalSpy offFired{&off.controls, &TxControls::watchdogFired};
    off.model.setIdleTimedOut(true);
    for (int minute = 0; minute < 100; ++minute)
        off.controls.minuteTick();
    EXPECT_EQ(off.model.idleMinutes(), 0);
    EXPECT_FALSE(off.model.idleTimedOut());
    EXPECT_EQ(off.controls.refusalToStart(), Refusal::None);
    EXPECT_TRUE(offFired.isEmpty());
}

// The one rule that refuses a send, read by the queue of automatic messages
// (sendRefusal) and by the send button (refusalToStart): each condition alone,
// and the first of them named when several hold. Only an idle operator fires
// the watchdog, and only when the operator starts a message.
TEST(SendRefusal, EachCondition)
{
    using Refusal = TxControls::SendRefusal;
    struct Case
    {
        char const* name;
        bool transmitter;
        char const* callsign;
        char const* grid;
        int idleMinutes; // of a watchdog limit of 5
        Refusal refusal;
    };
    for (auto const& t : {
             Case{"may send", true, "W9XYZ", "FN42", 4, Refusal::None},
             Case{"transmitter off", false, "W9XYZ", "FN42", 0, Refusal::TransmitterOff},
             Case{"no callsign", true, "", "FN42", 0, Refusal::NoCallsign},
             Case{"blank callsign", true, "  ", "FN42", 0, Refusal::NoCallsign},
             Case{"no grid", true, "W9XYZ", "", 0, Refusal::NoCallsign},
             Case{"blank grid", true, "W9XYZ", " ", 0, Refusal::NoCallsign},
             Case{"operator idle", true, "W9XYZ", "FN42", 5, Refusal::OperatorIdle},
             Case{"off before no callsign", false, "", "", 5, Refusal::TransmitterOff},
             Case{"no callsign before idle", true, "W9XYZ", "", 5, Refusal::NoCallsign},
         }) {
        SCOPED_TRACE(t.name);
        Controls c{{{"MyCall", t.callsign}, {"MyGrid", t.grid}, {"TxIdleWatchdog", 5}}};
        c.model.setOn(StationState::Switch::TransmitterEnabled, t.transmitter);
        for (int minute = 0; minute < t.idleMinutes; ++minute)
            c.model.countIdleMinute();
        QSignalSpy fired{&c.controls, &TxControls::watchdogFired};
        EXPECT_EQ(c.controls.sendRefusal(), t.refusal);
        EXPECT_TRUE(fired.isEmpty());
        EXPECT_EQ(c.controls.refusalToStart(), t.refusal);
        EXPECT_EQ(fired.size(), t.refusal == Refusal::OperatorIdle ? 1 : 0);
    }
}

TEST(TxControlTexts, MinuteTimerRealignment)
{
    EXPECT_EQ(TxControls::minuteTimerRealignment(-5300), std::optional<int>{54700});
    EXPECT_EQ(TxControls::minuteTimerRealignment(2000), std::optional<int>{62000});
    EXPECT_EQ(TxControls::minuteTimerRealignment(-900), std::nullopt);
    EXPECT_EQ(TxControls::minuteTimerRealignment(1000), std::nullopt);
}

TEST(TxControlTexts, SendButton)
{
    struct Case
    {
        qint64 second;
        int framesLeft, txFrameCount, composeFrames;
        bool transmitting, tuning, txEnabled;
        char const* text;
        bool enabled, flat;
    };
    // Normal, 15 s periods.
    for (auto const& c : {
             Case{0, 0, 0, 3, false, false, true, "Send (45s)", true, false},
             Case{0, 0, 0, 10, false, false, true, "Send (2m 30s)", true, false},
             Case{0, 0, 0, 4, false, false, true, "Send (1m)", true, false},
             Case{0, 0, 0, 4, false, false, false, "Send (1m)", false, false},
             Case{0, 0, 0, 0, false, false, true, "Send", false, false},
             // 4 s into a period with 2 frames left.
             Case{4, 2, 3, 0, true, false, true, "Sending (40s)", false, true},
             Case{4, 2, 3, 0, false, false, true, "Ready (45s)", false, true},
             Case{4, 2, 4, 0, false, false, true, "Ready (55s)", false, true},
             Case{4, 0, 1, 0, false, false, true, "Ready (15s)", false, true},
             Case{4, 0, 0, 0, true, true, true, "Tuning", false, true},
         }) {
        SCOPED_TRACE(c.text);
        auto const button =
            TxControls::txButton(15, c.second, c.framesLeft, c.txFrameCount, c.composeFrames,
                                 c.transmitting, c.tuning, c.txEnabled);
        EXPECT_EQ(button.text, c.text);
        EXPECT_EQ(button.enabled, c.enabled);
        EXPECT_EQ(button.flat, c.flat);
    }
}

TEST(TxControlTexts, TypingSpeed)
{
    QString const text =
        "ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE TEN A B C D E F G H I " + QString(33, 'X');
    ASSERT_EQ(text.size(), 100);
    EXPECT_EQ(TxControls::textStats(text, 4, 15), "20.0wpm / 100.0cpm");
    EXPECT_EQ(TxControls::textStats("HI  THERE", 2, 10), "6.0wpm / 27.0cpm");
    EXPECT_EQ(TxControls::textStats(text, 0, 15), "");
}

} // namespace

// Outside tuning a band remembers the transmit level in use the first time and
// gives it back after; the operator's changes are remembered as the band's tune
// or transmit level by what is going on.
TEST(LevelMemory, EachBandKeepsTheOperatorsLevels)
{
    Controls c{{{"pwrBandTxMemory", true}, {"pwrBandTuneMemory", true}}};
    c.controls.bandChanged();
    EXPECT_EQ(c.txLevel(), 100);
    c.controls.levelChanged(70);
    EXPECT_EQ(c.txLevel(), 70);
    c.model.setOutputLevel(10);
    c.controls.bandChanged();
    EXPECT_EQ(c.level(), 70);

    c.model.rememberBandLevel(Controls::Memory::Tune, "20m", 30);
    c.controls.tuneClicked(true);
    c.controls.levelChanged(35);
    EXPECT_EQ(c.tuneLevel(), 35);
    EXPECT_EQ(c.txLevel(), 70);
    // A band change while tuning leaves the tune level on.
    c.controls.bandChanged();
    EXPECT_EQ(c.level(), 35);
}

// The slider reports every value set on it, the controls' own too; those are
// not remembered: a tune ended on a band with no transmit level leaves it so.
TEST(LevelMemory, LevelsTheControlsSetAreNotRemembered)
{
    Controls c{{{"pwrBandTxMemory", true}}};
    QObject::connect(&c.model, &StationState::outputLevelChanged, &c.controls,
                     [&c](int value) { c.controls.levelChanged(value); });
    c.controls.tuneClicked(true);
    c.model.setOutputLevel(0);
    c.controls.endTuning();
    EXPECT_EQ(c.level(), 100);
    EXPECT_EQ(c.txLevel(), std::nullopt);

    c.controls.levelChanged(60);
    EXPECT_EQ(c.txLevel(), 60);
}
