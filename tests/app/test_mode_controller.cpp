// The rules of the Mode menu, without a window.

#include "app/ModeController.h"

#include "base/DriftingDateTime.h"
#include "engine/ApplicationContext.h"
#include "engine/StationState.h"
#include "modem/AudioStream.h"
#include "modem/VeloxDecoder.h"
#include "settings/Configuration.h"
#include "tests/support/QtPrinters.h"
#include "widgets/DialogPresenter.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

class ModeRules : public ::testing::Test
{
protected:
    // The two settings the captions depend on.
    void configure(bool confirmation, bool qsoPause)
    {
        // A Configuration writes its values back when it goes.
        mode.reset();
        // The controller and context are torn down before the configuration because each is built
        // on the object reset after it, and the configuration must be gone before the new values
        // are written so that its write-back cannot overwrite them.
        context.reset();
        config.reset();
        settings.setValue("Configuration/AutoreplyConfirmation", confirmation);
        settings.setValue("Configuration/HeartbeatQSOPause", qsoPause);
        // The configuration is rebuilt from the settings just written, so the captions see the new
        // confirmation and QSO-pause values.
        config.emplace(QDir{dir.path()}, &settings);
        context.emplace(*config, *DriftingDateTimeSingleton::getSingleton(),
                        AudioBackend::instance(), DialogPresenter::current(), decoder);
        mode.emplace(*context);
    }

    // Declaration order matters: the settings file lives in this directory, and the decoder is
    // declared before the context so that it outlives it.
    QTemporaryDir dir;
    QSettings settings{dir.filePath("mode.ini"), QSettings::IniFormat};
    VELOX::Decoder decoder;
    // Kept in optionals so configure() can destroy and rebuild them in a chosen order for each
    // case.
    std::optional<Configuration> config;
    std::optional<ApplicationContext> context;
    std::optional<ModeController> mode;
};

TEST_F(ModeRules, ModeButtonCaptions)
{
    using Options = ModeController::Options;
    // The expected captions show the submode numbers used here: 0 NORMAL, 1 FAST, 2 VELOX 40, 4
    // SLOW and 8 VELOX 60.
    struct Case
    {
        int submode;
        Options options;
        bool confirmation;
        bool qsoPause;
        char const* caption;
    };
    // Options: multi, auto, heartbeat, acks, message open, callsign selected.
    for (auto const& c : {
             // Options are brace-initialised in field order, so any fields left out keep their
             // defaults.
             Case{0, {}, false, false, "NORMAL"},
             Case{0, {true}, false, false, "NORMAL+MULTI"},
             Case{1, {false, true}, false, false, "FAST+AUTO"},
             Case{1, {false, true}, true, false, "FAST+AUTO+CONF"},
             Case{2, {true, true}, true, false, "VELOX 40+MULTI+AUTO+CONF"},
             Case{8, {}, false, false, "VELOX 60"},
             // Acknowledgements count only with automatic replies on.
             Case{4, {false, false, true, true}, false, false, "SLOW+HB"},
             Case{0, {false, true, true, true}, false, false, "NORMAL+AUTO+HB+ACK"},
             Case{0, {false, true, true, false}, false, false, "NORMAL+AUTO+HB"},
             // No acknowledgements while a multi-frame message comes in.
             Case{0, {false, true, true, true, true}, false, false, "NORMAL+AUTO+HB"},
             // A selected callsign pauses them only when the settings say so.
             Case{0, {false, true, true, true, false, true}, false, true, "NORMAL+AUTO+HB"},
             Case{0, {false, true, true, true, false, true}, false, false, "NORMAL+AUTO+HB+ACK"},
         }) {
        // Each case gets a fresh controller because the two settings are read only when the
        // configuration is built.
        configure(c.confirmation, c.qsoPause);
        EXPECT_EQ(mode->modeButtonCaption(c.submode, c.options), c.caption);
    }
}

// The options are the model's switches and selection; heartbeat networking
// needs a submode that carries heartbeats as well as its switch.
TEST_F(ModeRules, OptionsComeFromTheStationModel)
{
    using Switch = StationState::Switch;
    configure(false, false);
    auto& station = context->station();
    // With no switch turned on, automatic replies start off.
    EXPECT_EQ(mode->options(false).autoreply, false);
    for (auto which :
         {Switch::MultiDecode, Switch::AutoReply, Switch::Heartbeat, Switch::HeartbeatAcks})
        station.setOn(which, true);
    station.selectCallsign("Q1AAA");
    // Passing true sets messageOpen, and the selected callsign sets callsignSelected.
    auto options = mode->options(true);
    EXPECT_TRUE(options.multiDecode && options.autoreply && options.heartbeat &&
                options.heartbeatAcks && options.messageOpen && options.callsignSelected);
    // A submode that carries no heartbeats turns heartbeat off although its switch is still on,
    // while heartbeatAcks still follows its switch.
    station.setSubmode(Varicode::Turbo);
    options = mode->options(false);
    EXPECT_FALSE(options.heartbeat);
    EXPECT_TRUE(options.heartbeatAcks);
    EXPECT_FALSE(options.messageOpen);
}

TEST_F(ModeRules, AutoreplyCaptionFollowsTheConfirmationSetting)
{
    QString const plain = "Enable Autoreply (&AUTO)";
    QString const confirmed = "Enable Autoreply with Confirmation (&AUTO+CONF)";
    configure(true, false);
    // Applying the caption again to its own output leaves it unchanged, and it converts the other
    // form in either direction.
    EXPECT_EQ(mode->autoreplyActionCaption(plain), confirmed);
    EXPECT_EQ(mode->autoreplyActionCaption(confirmed), confirmed);
    configure(false, false);
    EXPECT_EQ(mode->autoreplyActionCaption(confirmed), plain);
    EXPECT_EQ(mode->autoreplyActionCaption(plain), plain);
}

TEST(ModeRulesOfSubmodes, WhatEachSubmodeAllows)
{
    struct Case
    {
        int submode;
        int filter;
    };
    // Each case pairs a submode with the narrowest filter it allows, for example submode 2 needs
    // 224.
    for (auto const& c : {Case{0, 70}, Case{1, 112}, Case{2, 224}, Case{4, 45}, Case{8, 350}}) {
        // The submode is streamed so that a failing case shows which submode it was.
        EXPECT_EQ(ModeController::filterMinimumBandwidth(c.submode), c.filter) << c.submode;
    }
}

} // namespace
