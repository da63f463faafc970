// The main window, built offscreen on a private configuration: its form, its
// keys, its settings, the Mode menu, start-up without sound card or rig, and
// the order of its shutdown.

#include "app/ElidingPushButton.h"
#include "app/OffsetSliderWidget.h"
#include "app/Program.h"
#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "codec/Varicode.h"
#include "engine/ReceivedAudio.h"
#include "modem/AudioController.h"
#include "modem/DecodeData.h"
#include "modem/SoundOutput.h"
#include "modem/VeloxDecoder.h"

#include "network/MessageClient.h"
#include "settings/MultiSettings.h"
#include "tests/network/Loopback.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/velox_signal.h"
#include "waterfall/CPlotter.h"
#include "waterfall/WideGraph.h"
#include "widgets/AttenuationSlider.h"
#include "widgets/SignalMeter.h"
#include "widgets/TransmitTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMutex>
#include <QPixmap>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QWidgetItem>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Joins gtest with WindowFixture, which supplies the window, the scripted user and the build,
// seed, stored and closeAndDestroy helpers used below. child finds a named object of type T
// anywhere under the window. If it finds none, it records a non-fatal failure naming the object
// and returns null.
class MainWindow : public ::testing::Test, public WindowFixture
{
protected:
    template <class T = QObject> T* child(QString const& name) const
    {
        auto* const found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QAction* action(QString const& name) const { return child<QAction>(name); }
};

// True when the object is a T or derives from one. A null pointer gives false, because
// dynamic_cast of null yields null.
template <class T> bool isA(QObject* object)
{
    return dynamic_cast<T*>(object) != nullptr;
}

TEST_F(MainWindow, EveryFormObjectIsThereWithItsClass)
{
    build();
    // Pairs an object name with a type check, so one table can hold checks for many different
    // classes.
    struct Entry
    {
        char const* name;
        bool (*is)(QObject*);
    };
    std::vector<Entry> const form{
        {"centralWidget", isA<QWidget>},
        {"mainSplitter", isA<QSplitter>},
        {"logHorizontalWidget", isA<QWidget>},
        {"frame", isA<QFrame>},
        {"currentFreq", isA<QLabel>},
        {"dialFreqUpButton", isA<QPushButton>},
        {"dialFreqDownButton", isA<QPushButton>},
        {"labDialFreqOffset", isA<QLabel>},
        {"frame_6", isA<QFrame>},
        {"labCallsign", isA<QLabel>},
        {"labUTC", isA<QLabel>},
        {"buttonGrid", isA<QWidget>},
        {"monitorButton", isA<QPushButton>},
        {"monitorTxButton", isA<QPushButton>},
        {"modeButton", isA<QPushButton>},
        {"spotButton", isA<QPushButton>},
        {"logQSOButton", isA<QPushButton>},
        {"tuneButton", isA<QPushButton>},
        {"textHorizontalSplitter", isA<QSplitter>},
        {"tableWidgetRXAll", isA<QTableWidget>},
        {"textVerticalSplitter", isA<QSplitter>},
        {"textEditRX", isA<QTextEdit>},
        {"extFreeTextMsgEdit", isA<TransmitTextEdit>},
        {"callsVerticalSplitter", isA<QSplitter>},
        {"callDetailTextBrowser", isA<QTextBrowser>},
        {"tableWidgetCalls", isA<QTableWidget>},
        {"macroHorizonalWidget", isA<QWidget>},
        {"hbMacroButton", isA<QPushButton>},
        {"cqMacroButton", isA<QPushButton>},
        {"replyMacroButton", isA<QPushButton>},
        {"snrMacroButton", isA<QPushButton>},
        {"infoMacroButton", isA<QPushButton>},
        {"statusMacroButton", isA<QPushButton>},
        {"macrosMacroButton", isA<QPushButton>},
        {"queryButton", isA<QPushButton>},
        {"deselectButton", isA<QPushButton>},
        {"startTxButton", isA<QPushButton>},
        {"stopTxButton", isA<QPushButton>},
        {"frame_5", isA<QFrame>},
        {"bandHorizontalWidget", isA<QWidget>},
        {"horizontalLayoutBand", isA<QHBoxLayout>},
        {"widget_3", isA<QWidget>},
        {"readFreq", isA<QPushButton>},
        {"signal_meter_widget", isA<SignalMeter>},
        {"outAttenuation", isA<AttenuationSlider>},
        {"menuBar", isA<QMenuBar>},
        {"statusBar", isA<QStatusBar>},
        {"messageInboxDock", isA<QDockWidget>},
    };
    // child already reports a missing name. entry.is then gets null and fails again, so a missing
    // object shows up under its name.
    for (auto const& entry : form)
        EXPECT_TRUE(entry.is(child(entry.name))) << entry.name;

    for (auto const* name : {"menuFile", "menuConfig", "menuModeVELOX", "menu_Log", "menuWindow",
                             "menuControl", "menuFocus", "menuClear_Activity", "menuHelp"})
        EXPECT_TRUE(isA<QMenu>(child(name))) << name;

    for (auto const* name : {"actionSettings",
                             "actionExit",
                             "actionModeVELOXSlow",
                             "actionModeVELOXNormal",
                             "actionModeVELOXFast",
                             "actionModeVELOXTurbo",
                             "actionModeVELOXUltra",
                             "actionModeMultiDecoder",
                             "actionModeAutoreply",
                             "actionModeVELOXHB",
                             "actionHeartbeatAcknowledgements",
                             "actionAdd_Log_Entry",
                             "actionOpen_log_directory",
                             "actionErase_ALL_TXT",
                             "actionErase_skyloom_log_adi",
                             "actionShow_Frequency_Clock",
                             "actionShow_Band_Activity",
                             "actionShow_Band_Heartbeats_and_ACKs",
                             "actionShow_Band_Activity_Columns",
                             "actionSort_Band_Activity",
                             "actionShow_Call_Activity",
                             "actionShow_Call_Activity_Columns",
                             "actionSort_Call_Activity",
                             "actionShow_Waterfall",
                             "actionShow_Waterfall_Controls",
                             "actionShow_Waterfall_Time_Drift_Controls",
                             "actionShow_Fullscreen",
                             "actionShow_Statusbar",
                             "actionShow_Tooltips",
                             "actionShow_Message_Inbox",
                             "actionReset_Window_Sizes",
                             "actionEnable_Monitor_RX",
                             "actionEnable_Transmitter_TX",
                             "actionEnable_Reporting_SPOT",
                             "actionEnable_Tuning_Tone_TUNE",
                             "actionSetFrequency",
                             "actionSetOffset",
                             "actionFocus_Message_Receive_Area",
                             "actionFocus_Message_Reply_Area",
                             "actionFocus_Band_Activity_Table",
                             "actionFocus_Call_Activity_Table",
                             "actionHeartbeat",
                             "actionCQ",
                             "actionClear_All_Activity",
                             "actionClear_Band_Activity",
                             "actionClear_RX_Activity",
                             "actionClear_Call_Activity",
                             "actionCopyright_Notice",
                             "actionCheck_for_Updates",
                             "actionAbout",
                             "actionUser_Guide"})
        EXPECT_TRUE(isA<QAction>(child(name))) << name;

    EXPECT_EQ(window->objectName(), "UI_Constructor");
    EXPECT_EQ(child<QTableWidget>("tableWidgetRXAll")->columnCount(), 6);
    EXPECT_EQ(child<QTableWidget>("tableWidgetCalls")->columnCount(), 13);
    // The offset slider took the offset label's place in its layout.
    auto* const slider = window->findChild<Styles::OffsetSliderWidget*>();
    // This is an assertion, so the test stops here if there is no slider, because the following
    // lines dereference it.
    ASSERT_NE(slider, nullptr);
    // (The settings dialog, a child of the window too, has a "frame" of its own.)
    EXPECT_EQ(slider->parentWidget(), window->centralWidget()->findChild<QWidget*>("frame"));
    EXPECT_TRUE(child<QLabel>("labDialFreqOffset")->isHidden());
    // The waterfall sits between the level meter and the output slider.
    auto* const band = child<QHBoxLayout>("horizontalLayoutBand");
    // In the band layout, widget_3 is at index 0, the waterfall at 2 and the output slider at 4.
    // The items at 1 and 3 are not checked.
    EXPECT_EQ(band->indexOf(child<QWidget>("widget_3")), 0);
    // The waterfall is identified by its class name from the meta-object, not by its object name.
    EXPECT_EQ(band->itemAt(2)->widget()->metaObject()->className(), QString{"WideGraph"});
    EXPECT_EQ(band->indexOf(child<QWidget>("outAttenuation")), 4);
}

// The form's pane around the dial is styled, not a widget of the same name in
// one of the window's dialogs.
TEST_F(MainWindow, TheFormsOwnWidgetsGetTheirStyles)
{
    build();
    // The search is limited to the central widget, so a dialog's own "frame" can never be the one
    // tested.
    auto* const frame = window->centralWidget()->findChild<QFrame*>("frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->styleSheet().contains("QLabel#currentFreq"));
    // The clock label must carry this colour in its own style sheet, not only get it from a
    // parent.
    EXPECT_TRUE(child<QWidget>("labUTC")->styleSheet().contains("#39FF14"));
}

TEST_F(MainWindow, ShortcutsReachTheirActions)
{
    build();
    // The window is shown and activated first: shortcuts with window context fire only while their
    // window is active.
    window->show();
    window->activateWindow();
    // Polls until the platform reports the window active. Key sequences sent before that could be
    // lost.
    waitUntil([this] { return window->isActiveWindow(); });

    struct Case
    {
        QKeySequence keys;
        char const* action;
    };
    for (auto const& c :
         {Case{Qt::Key_F2, "actionSettings"}, Case{Qt::Key_F3, "actionShow_Frequency_Clock"},
          Case{Qt::Key_F4, "actionShow_Waterfall"},
          Case{Qt::SHIFT | Qt::Key_F4, "actionShow_Waterfall_Controls"},
          Case{Qt::Key_F5, "actionAdd_Log_Entry"}, Case{Qt::Key_F7, "actionShow_Band_Activity"},
          Case{Qt::Key_F8, "actionShow_Call_Activity"}, Case{Qt::Key_F11, "actionShow_Fullscreen"},
          Case{Qt::CTRL | Qt::ALT | Qt::Key_R, "actionFocus_Message_Receive_Area"},
          Case{Qt::CTRL | Qt::ALT | Qt::Key_M, "actionFocus_Message_Reply_Area"},
          Case{Qt::CTRL | Qt::ALT | Qt::Key_B, "actionFocus_Band_Activity_Table"},
          Case{Qt::CTRL | Qt::ALT | Qt::Key_A, "actionFocus_Call_Activity_Table"}}) {
        // A new spy is made for each case, so every key sequence must trigger its own action
        // exactly once.
        QSignalSpy triggered{action(c.action), &QAction::triggered};
        QTest::keySequence(window.get(), c.keys);
        EXPECT_EQ(triggered.count(), 1) << c.action;
    }
    // The settings dialog runs through the presenter; nothing else was shown.
    ASSERT_EQ(user.shown().size(), 1u);
    // Of all the shortcuts, only F2 opens a dialog. It goes through the scripted presenter, so the
    // test does not block on it.
    EXPECT_EQ(user.shown().front().class_name, "SettingsDialog");
}

TEST_F(MainWindow, AnEmptyConfigurationStartsWithTheDefaults)
{
    build();
    // With nothing seeded, the window's built-in defaults show.
    EXPECT_TRUE(action("actionModeVELOXNormal")->isChecked());
    EXPECT_FALSE(action("actionModeVELOXHB")->isChecked());
    EXPECT_FALSE(action("actionHeartbeatAcknowledgements")->isChecked());
    EXPECT_TRUE(action("actionModeMultiDecoder")->isChecked());
    EXPECT_TRUE(action("actionShow_Tooltips")->isChecked());
    EXPECT_TRUE(action("actionShow_Band_Heartbeats_and_ACKs")->isChecked());
    EXPECT_FALSE(child<QWidget>("statusBar")->isHidden());
    EXPECT_FALSE(child<QWidget>("tableWidgetRXAll")->isHidden());
    EXPECT_EQ(child<QSlider>("outAttenuation")->value(), 0);
    // The offset slider has no object name to look up, so it is found by type. Its default offset
    // is 1500.
    EXPECT_EQ(window->findChild<Styles::OffsetSliderWidget*>()->slider()->value(), 1500);
    EXPECT_EQ(window->minimumSize(), QSize(800, 400));
}

TEST_F(MainWindow, WindowSettingsComeBackThroughTheFile)
{
    // seed writes into the private configuration before build reads it. After closeAndDestroy,
    // stored reads back what the window wrote.
    seed("Common/Freq", 1234);
    seed("Common/SubMode", 4);
    seed("Common/SubModeHB", true);
    seed("Common/SubModeHBAck", true);
    seed("Common/SubModeMultiDecode", false);
    seed("Common/OutAttenuation", 200);
    seed("Common/DialFreq", QVariant::fromValue(Radio::Frequency{7078000}));
    seed("Common/HBInterval", 30);
    seed("UI_Constructor/ShowTooltips", false);
    seed("UI_Constructor/BandActivityVisible", false);
    seed("UI_Constructor/RXActivity", "<p>Q2ABC: HELLO</p>");
    seed("CallActivity/Q2ABC", QVariantMap{{"snr", -7}, {"grid", "EM10"}});
    // The rig comes online with the window: the dial kept is the one it is put
    // back to, once the rig reports it.
    seed("Configuration/MonitorLastUsed", true);
    build();
    // Waits until the dial label shows 7078000 Hz, formatted the same way as the window formats
    // it. This proves that the rig reported the kept dial before the other checks run.
    waitUntil([this] {
        return child<QLabel>("currentFreq")->text() ==
               Radio::pretty_frequency_MHz_string(Radio::Frequency{7078000});
    });

    EXPECT_TRUE(action("actionModeVELOXSlow")->isChecked());
    EXPECT_FALSE(action("actionModeVELOXNormal")->isChecked());
    EXPECT_TRUE(action("actionModeVELOXHB")->isChecked());
    EXPECT_TRUE(action("actionHeartbeatAcknowledgements")->isChecked());
    EXPECT_FALSE(action("actionModeMultiDecoder")->isChecked());
    EXPECT_FALSE(action("actionShow_Tooltips")->isChecked());
    EXPECT_TRUE(child<QWidget>("tableWidgetRXAll")->isHidden());
    EXPECT_EQ(child<QSlider>("outAttenuation")->value(), 200);
    EXPECT_EQ(window->findChild<Styles::OffsetSliderWidget*>()->slider()->value(), 1234);
    EXPECT_TRUE(child<QTextEdit>("textEditRX")->toPlainText().contains("Q2ABC: HELLO"));
    // Closing and destroying the window makes it write its settings. Every check that follows
    // reads the file, not the window.
    closeAndDestroy();

    EXPECT_EQ(stored("Common/Freq").toInt(), 1234);
    EXPECT_EQ(stored("Common/SubMode").toInt(), 4);
    EXPECT_TRUE(stored("Common/SubModeHB").toBool());
    EXPECT_TRUE(stored("Common/SubModeHBAck").toBool());
    EXPECT_FALSE(stored("Common/SubModeMultiDecode").toBool());
    EXPECT_EQ(stored("Common/OutAttenuation").toInt(), 200);
    EXPECT_EQ(stored("Common/DialFreq").toULongLong(), 7078000u);
    EXPECT_EQ(stored("Common/HBInterval").toInt(), 30);
    EXPECT_FALSE(stored("UI_Constructor/ShowTooltips").toBool());
    EXPECT_FALSE(stored("UI_Constructor/BandActivityVisible").toBool());
    // Geometry was never seeded, so a non-empty value proves that the window saved it on close.
    EXPECT_FALSE(stored("UI_Constructor/geometry").toByteArray().isEmpty());
    EXPECT_TRUE(stored("UI_Constructor/RXActivity").toString().contains("Q2ABC: HELLO"));
    EXPECT_EQ(stored("CallActivity/Q2ABC").toMap().value("grid"), "EM10");

    // A second window starts where the first one ended.
    build();
    EXPECT_TRUE(action("actionModeVELOXSlow")->isChecked());
    EXPECT_EQ(child<QSlider>("outAttenuation")->value(), 200);
}

// The sound output plays at the level the slider shows, from the start: also
// at the level the form's slider starts from (10 dB), and after every move.
TEST_F(MainWindow, TheSoundOutputPlaysAtTheLevelTheSliderShows)
{
    // BlockingQueuedConnection holds the test thread until the audio thread has run the lambda, so
    // dB is filled in when the call returns. If the call cannot be made, -1 stays, and no level
    // expected here matches it.
    auto const playing = [this] {
        auto* const output = window->findChild<AudioController*>()->soundOutput();
        // Read on the audio thread, after what the window sent it before.
        double dB = -1;
        EXPECT_TRUE(QMetaObject::invokeMethod(
            output, [&] { dB = output->attenuation(); }, Qt::BlockingQueuedConnection));
        return dB;
    };
    // The slider counts tenths of a dB: 100 means 10 dB, 0 means 0 dB and 250 means 25 dB. After
    // the move to level plus 50, 250 becomes 300, which is 30 dB.
    for (int const level : {100, 0, 250}) {
        SCOPED_TRACE(level);
        seed("Common/OutAttenuation", level);
        build();
        auto* const slider = child<QSlider>("outAttenuation");
        EXPECT_EQ(slider->value(), level);
        EXPECT_NEAR(playing(), level / 10., 1e-9);
        slider->setValue(level + 50);
        EXPECT_NEAR(playing(), (level + 50) / 10., 1e-9);
        // Each level gets a fresh window, so the first reading comes from the seeded value and not
        // from a previous move.
        closeAndDestroy();
    }
}

// Values that would once have stopped the program at every start.
TEST_F(MainWindow, ADamagedConfigurationStillStarts)
{
    // Values of odd types and sizes that the window has to take without stopping. SubMode 3 must
    // fall back to Normal.
    seed("Common/SubMode", 3);
    seed("Configuration/TxDelay", 2.5);
    seed("Tune/Audio/ThreadPriority", 9);
    build();
    EXPECT_TRUE(action("actionModeVELOXNormal")->isChecked());
    // No box may have been shown for any of these values.
    EXPECT_TRUE(user.shown().empty());
}

// With no web browser and no update service, the Help menu says so in a box
// instead of doing nothing, and the start-up update check is not offered.
TEST_F(MainWindow, HelpTellsWhyNoGuideOrUpdateCheckOpens)
{
    build();
    auto const* const startupCheck = child<QCheckBox>("checkForUpdates_checkBox");
    // The start-up check box is disabled, and it explains why in its tooltip.
    EXPECT_FALSE(startupCheck->isEnabled());
    EXPECT_FALSE(startupCheck->toolTip().isEmpty());

    // Nothing on the search path and no browser named: none can be started.
    QTemporaryDir emptyPath;
    // The variables are saved so they can be put back. qgetenv returns a null array for a variable
    // that is not set, so BROWSER and DEFAULT_BROWSER are restored only if they had a value.
    auto const path = qgetenv("PATH");
    auto const browser = qgetenv("BROWSER");
    auto const defaultBrowser = qgetenv("DEFAULT_BROWSER");
    // PATH points at an empty temporary directory, so no browser program can be found on it.
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    action("actionUser_Guide")->trigger();
    // The environment is restored right after the trigger, before any assertion can end the test.
    qputenv("PATH", path);
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    if (!defaultBrowser.isNull())
        qputenv("DEFAULT_BROWSER", defaultBrowser);
    ASSERT_EQ(user.shown().size(), 1u);
    EXPECT_EQ(user.shown()[0].text, "No web browser could be started to show the User Guide.");
    // The informative text must carry an https address the user can open by hand.
    EXPECT_TRUE(user.shown()[0].informative.contains("https://"));

    // The update check shows the second box, so exactly two boxes have been shown in all.
    action("actionCheck_for_Updates")->trigger();
    ASSERT_EQ(user.shown().size(), 2u);
    EXPECT_EQ(user.shown()[1].text, "This build of Skyloom has no update service to ask.");
}

TEST_F(MainWindow, NoSoundCardIsANoticeInTheWindowNotAnErrorBox)
{
    build();
    // The notice is posted from the event loop, so events must be processed before it appears in
    // the receive pane.
    QCoreApplication::processEvents();
    EXPECT_TRUE(child<QTextEdit>("textEditRX")
                    ->toPlainText()
                    .contains("No audio input or output device chosen"));
    // No device is a notice in the pane, not a dialog, so the presenter saw nothing.
    EXPECT_TRUE(user.shown().empty());
}

TEST_F(MainWindow, TheModeMenuSetsSubmodeCaptionsAndHeartbeatControls)
{
    seed("Common/SubModeHB", true);
    seed("Configuration/AutoreplyConfirmation", true);
    build();
    auto* const modeButton = child<ElidingPushButton>("modeButton");
    auto* const heartbeatButton = child<QPushButton>("hbMacroButton");
    // The caption joins the submode name and MULTI, AUTO, CONF and HB, in that order, for the
    // flags that are on.
    EXPECT_EQ(modeButton->caption(), "NORMAL+MULTI+AUTO+CONF+HB");
    EXPECT_FALSE(heartbeatButton->isHidden());

    // Both spies are made before the first menu trigger, so they count only what the four triggers
    // below cause.
    QSignalSpy fftSize{window->findChild<AudioController*>(), &AudioController::FFTSize};
    QSignalSpy submode{window.get(), &UI_Constructor::submodeChanged};
    action("actionModeVELOXTurbo")->trigger();
    // In Turbo the submode part reads "VELOX 40" and HB drops out of the caption.
    EXPECT_EQ(modeButton->caption(), "VELOX 40+MULTI+AUTO+CONF");
    EXPECT_TRUE(heartbeatButton->isHidden());
    EXPECT_FALSE(action("actionHeartbeat")->isEnabled());
    EXPECT_FALSE(action("actionModeVELOXHB")->isEnabled());
    EXPECT_FALSE(action("actionHeartbeatAcknowledgements")->isEnabled());
    // HB stays checked although it is disabled. That is why HB comes back in the caption once Slow
    // is chosen.
    EXPECT_TRUE(action("actionModeVELOXHB")->isChecked());
    EXPECT_FALSE(action("actionModeVELOXNormal")->isChecked());

    action("actionModeVELOXSlow")->trigger();
    EXPECT_EQ(modeButton->caption(), "SLOW+MULTI+AUTO+CONF+HB");
    EXPECT_FALSE(heartbeatButton->isHidden());
    // The multi-decoder action is checkable, so the trigger switches it off and MULTI leaves the
    // caption.
    action("actionModeMultiDecoder")->trigger();
    EXPECT_EQ(modeButton->caption(), "SLOW+AUTO+CONF+HB");
    // Switching autoreply off removes AUTO and CONF together, leaving only the submode and HB.
    action("actionModeAutoreply")->trigger();
    EXPECT_EQ(modeButton->caption(), "SLOW+HB");
    // With autoreply off, the acknowledgement action stays disabled even in a submode that has
    // heartbeats.
    EXPECT_FALSE(action("actionHeartbeatAcknowledgements")->isEnabled());

    // One block size for every submode.
    ASSERT_EQ(fftSize.count(), 4);
    for (auto const& emitted : fftSize)
        EXPECT_EQ(emitted.at(0).toUInt(), 3096u);
    // The transmit loops learn of each new submode once.
    ASSERT_EQ(submode.count(), 2);
    EXPECT_EQ(submode.at(0).at(0).value<Varicode::SubmodeType>(), Varicode::Turbo);
    EXPECT_EQ(submode.at(1).at(0).value<Varicode::SubmodeType>(), Varicode::Slow);
    // Only one submode is ever checked.
    int checked = 0;
    // The five submode actions must behave as one exclusive group. The sum of their checked states
    // is exactly one.
    for (auto const* name : {"actionModeVELOXNormal", "actionModeVELOXFast", "actionModeVELOXTurbo",
                             "actionModeVELOXSlow", "actionModeVELOXUltra"})
        checked += action(name)->isChecked();
    EXPECT_EQ(checked, 1);
}

TEST_F(MainWindow, HeartbeatAcknowledgementsLeaveTheCaptionWhileAMessageComesIn)
{
    seed("Common/SubModeHB", true);
    seed("Common/SubModeHBAck", true);
    build();
    auto* const modeButton = child<ElidingPushButton>("modeButton");
    // With HB and HBAck seeded, the full caption ends in ACK.
    ASSERT_EQ(modeButton->caption(), "NORMAL+MULTI+AUTO+CONF+HB+ACK");

    // The first of two frames opens a message at 1500 Hz; the caption is
    // drawn again when the multi-decoder is switched off.
    auto const frames = Varicode::buildMessageFrames("K1ABC", "FN42", "Q1TST", "MSG HELLO THERE",
                                                     false, false, Varicode::Normal);
    // The message is built into exactly two frames. Only the first is fed below, so the message
    // stays open.
    ASSERT_EQ(frames.size(), 2);
    auto* const decoder = window->findChild<VELOX::Decoder*>();
    ASSERT_NE(decoder, nullptr);
    // The decode is emitted straight from the decoder's own signal, so it reaches the window the
    // same way a real decode would.
    emit decoder->decodeEvent(VELOX::Event::Decoded{120000, -10, 0.2f, 1500.f,
                                                    frames[0].first.toStdString(), frames[0].second,
                                                    1.f, Varicode::Normal});
    action("actionModeMultiDecoder")->trigger();
    // Redrawing the caption while the message is open drops ACK, although HBAck is still seeded
    // on.
    EXPECT_EQ(modeButton->caption(), "NORMAL+AUTO+CONF+HB");
}

TEST_F(MainWindow, TheAutoreplyCaptionFollowsConfirmationWhenTheMenuOpens)
{
    seed("Configuration/AutoreplyConfirmation", true);
    build();
    // Emitting aboutToShow runs the menu's update code without opening the menu. The autoreply
    // text then reflects the confirmation setting.
    emit child<QMenu>("menuModeVELOX")->aboutToShow();
    EXPECT_EQ(action("actionModeAutoreply")->text(),
              "Enable Autoreply with Confirmation (&AUTO+CONF)");
}

TEST_F(MainWindow, OpeningMenusAgainAndAgainKeepsOneSubmenuEach)
{
    build();
    auto const submenus = [this] {
        // Menus scheduled with deleteLater are deleted first, so only submenus that really remain
        // are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return child<QMenuBar>("menuBar")->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size();
    };
    emit child<QMenu>("menuWindow")->aboutToShow();
    emit child<QMenu>("menuControl")->aboutToShow();
    auto const once = submenus();
    // Five more openings of each menu must leave the count as it was after the first. Each opening
    // replaces its submenus rather than adding to them.
    for (int i = 0; i < 5; ++i) {
        emit child<QMenu>("menuWindow")->aboutToShow();
        emit child<QMenu>("menuControl")->aboutToShow();
    }
    EXPECT_EQ(submenus(), once);
    // After all these rebuilds, the sort action still has a submenu attached.
    EXPECT_NE(action("actionSort_Band_Activity")->menu(), nullptr);
}

TEST_F(MainWindow, EnterSendsNothingForBlanksAndShiftEnterBreaksTheLine)
{
    build();
    auto* const compose = child<TransmitTextEdit>("extFreeTextMsgEdit");
    compose->setFocus();
    QTest::keyClicks(compose, "  ");
    // Return after only blanks sends nothing and puts no line break into the text.
    QTest::keyClick(compose, Qt::Key_Return);
    EXPECT_FALSE(compose->toPlainText().contains('\n'));
    QTest::keyClicks(compose, "HI");
    // Shift+Return inserts a line break instead of sending.
    QTest::keyClick(compose, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(compose->toPlainText().contains('\n'));
}

TEST_F(MainWindow, HidingAndShowingTheBandPaneKeepsItsWidth)
{
    build();
    window->resize(1280, 800);
    window->show();
    // The test waits until the window is exposed, so the splitter has its real size before the
    // sizes are set.
    waitUntil([this] { return window->windowHandle()->isExposed(); });
    auto* const splitter = child<QSplitter>("textHorizontalSplitter");
    splitter->setSizes({300, 600, 300});
    auto const before = splitter->sizes();
    // The first trigger hides the band pane, which leaves it width 0. The second trigger must
    // bring back exactly the sizes there were before.
    action("actionShow_Band_Activity")->trigger();
    EXPECT_EQ(splitter->sizes().at(0), 0);
    action("actionShow_Band_Activity")->trigger();
    EXPECT_EQ(splitter->sizes(), before);
}

TEST_F(MainWindow, ClosingTellsTheApiListenerAndStopsTheThreadsInOrder)
{
    // A local UDP peer acts as the API listener that the window is configured to send to.
    UdpPeer listener;
    seed("Configuration/UDPEnabled", true);
    seed("Configuration/UDPServer", "127.0.0.1");
    seed("Configuration/UDPServerPort", listener.port());
    build();

    // finished is emitted on the thread that is stopping. The direct connection therefore appends
    // from that thread, and the mutex guards the shared list.
    std::mutex mutex;
    std::vector<QString> stopped;
    for (auto const* name : {"networkThread", "audioThread", "notificationAudioThread"}) {
        auto* const thread = child<QThread>(name);
        ASSERT_TRUE(thread->isRunning()) << name;
        QObject::connect(
            thread, &QThread::finished, thread,
            [&, name] {
                std::lock_guard const lock{mutex};
                stopped.emplace_back(name);
            },
            Qt::DirectConnection);
    }
    auto const wisdom =
        QDir{QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)}.filePath(
            "skyloom_wisdom.dat");
    // The wisdom file is removed first, so its non-zero size at the end shows that shutdown wrote
    // it.
    QFile::remove(wisdom);
    // The client knows its server's address once the event loop has run.
    waitUntil([this] { return !window->findChild<MessageClient*>()->server_host().isNull(); });

    window->close();
    // Status events and pings may come first.
    QJsonObject closing;
    // Reads datagrams one after another, skipping every message until the first one of type
    // STATION.CLOSING.
    while (closing.isEmpty()) {
        auto const message = jsonObject(listener.nextData());
        if (message.value("type") == "STATION.CLOSING")
            closing = message;
    }
    EXPECT_EQ(closing.value("value").toString(), "");
    EXPECT_EQ(closing.value("params").toObject().value("REASON").toString(),
              "User closed application");
    // The closing message carries _ID -1, with an empty value and the reason as a parameter.
    EXPECT_EQ(closing.value("params").toObject().value("_ID").toInt(), -1);

    // Destroying the window stops the threads. The expected order is network, then audio, then
    // notification audio.
    window.reset();
    EXPECT_EQ(stopped,
              (std::vector<QString>{"networkThread", "audioThread", "notificationAudioThread"}));
    // A file that exists with data proves it was written during this shutdown, since it was
    // deleted before.
    EXPECT_TRUE(QFileInfo{wisdom}.size() > 0);
}

TEST_F(MainWindow, ANorvikClientOnTheApiAddressSilencesTheApiVisibly)
{
    UdpPeer server;
    seed("Configuration/UDPEnabled", true);
    seed("Configuration/UDPServer", "127.0.0.1");
    // The API and the NORVIK client are given the same address and port.
    seed("Configuration/UDPServerPort", server.port());
    seed("Configuration/NorvikProtocolEnabled", true);
    seed("Configuration/NorvikServer", "127.0.0.1");
    seed("Configuration/NorvikServerPort", server.port());
    build();
    QCoreApplication::processEvents();
    // Port 0 means the API client has no server to send to. The receive pane names the clash with
    // the address and port.
    EXPECT_EQ(window->findChild<MessageClient*>()->server_port(), 0);
    EXPECT_TRUE(child<QTextEdit>("textEditRX")
                    ->toPlainText()
                    .contains(QString{"the NORVIK client uses its address 127.0.0.1:%1"}.arg(
                        server.port())));
}

// The heartbeat and CQ buttons' captions, with the longest countdowns of
// their loops, show whole at the window's usual size, in the bold of a
// checked button.
TEST_F(MainWindow, TheBeaconCaptionsFitTheirButtons)
{
    // The shared application style sheet is saved here and set back at the end, because later
    // tests use the same qApp.
    auto const sheet = qApp->styleSheet();
    qApp->setStyleSheet(application_style_sheet());
    seed("Common/SubModeHB", true);
    seed("Common/SubModeHBAck", true);
    // The intervals count minutes: 60 times 60 is 3600 s, which matches the four digits 36dd, and
    // 15 times 60 is 900 s, which matches the three digits 9dd.
    seed("Common/HBInterval", 60);
    seed("Common/CQInterval", 15);
    seed("Configuration/AutoreplyOnAtStartup", true);
    build();
    window->resize(1280, 800);
    window->show();
    waitUntil([this] { return window->windowHandle()->isExposed(); });

    // The countdowns start a few seconds above the interval: four and three digits.
    for (auto const& [name, caption] : {std::pair{"hbMacroButton", R"(HB \+ ACK \(36\d\d\))"},
                                        std::pair{"cqMacroButton", R"(CQ \(9\d\d\))"}}) {
        auto* const button = child<QPushButton>(name);
        // Checking the button starts its countdown. Processing events lets the caption show the
        // countdown before the pattern is matched.
        button->setChecked(true);
        QCoreApplication::processEvents();
        ASSERT_TRUE(QRegularExpression{caption}.match(button->text()).hasMatch())
            << button->text().toStdString();

        // The room is the style's content rectangle for a checked button (State_On). The text is
        // measured in bold, because a checked button is drawn in bold.
        QStyleOptionButton option;
        option.initFrom(button);
        option.state |= QStyle::State_On;
        option.text = button->text();
        int const room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        auto font = button->font();
        font.setBold(true);
        EXPECT_LE(QFontMetrics{font}.horizontalAdvance(button->text()), room)
            << name << ", " << button->width() << " pixels wide";
    }
    qApp->setStyleSheet(sheet);
}

// The mode button shows its longest caption whole at the window's usual size,
// and cuts it only in a window too narrow for it.
TEST_F(MainWindow, TheModeCaptionShowsWholeWhereTheWindowHasRoom)
{
    auto const sheet = qApp->styleSheet();
    qApp->setStyleSheet(application_style_sheet());
    seed("Common/SubModeHB", true);
    seed("Common/SubModeHBAck", true);
    seed("Configuration/AutoreplyOnAtStartup", true);
    build();
    window->resize(1280, 800);
    window->show();
    waitUntil([this] { return window->windowHandle()->isExposed(); });
    QCoreApplication::processEvents();
    auto* const modeButton = child<ElidingPushButton>("modeButton");
    ASSERT_EQ(modeButton->caption(), "NORMAL+MULTI+AUTO+CONF+HB+ACK");
    // At 1280x800 the shown text must be the whole caption, with nothing cut.
    EXPECT_EQ(modeButton->text(), modeButton->caption());

    // At the window's minimum size, the same caption must end in the ellipsis.
    window->resize(window->minimumSize());
    QCoreApplication::processEvents();
    EXPECT_TRUE(modeButton->text().endsWith(QChar{0x2026})) << modeButton->text().toStdString();
    qApp->setStyleSheet(sheet);
}

// A window may be any size from its minimum up: nothing of the form lies
// outside its parent, sits on a neighbour in its layout or gets less room than
// its layout asks for. The level meter scales its drawing to the room it has.
TEST_F(MainWindow, TheFormFitsAtTheUsualAndTheSmallestSize)
{
    auto const sheet = qApp->styleSheet();
    qApp->setStyleSheet(application_style_sheet());
    build();
    window->show();
    waitUntil([this] { return window->windowHandle()->isExposed(); });
    // The clock has its text after the first tick.
    waitUntil([this] { return !child<QLabel>("labUTC")->text().isEmpty(); });

    // True for any widget nested inside the signal meter. These are skipped, because the meter
    // scales its own drawing to its room.
    auto const inMeter = [](QWidget* widget) {
        for (auto* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            if (qobject_cast<SignalMeter*>(parent))
                return true;
        return false;
    };
    // Two sizes are checked: the usual 1280x800 and whatever minimum size the window reports.
    for (QSize const size : {QSize{1280, 800}, window->minimumSize()}) {
        window->resize(size);
        QCoreApplication::processEvents();
        // This is an assertion: if the window did not take the size, every check below would
        // measure the wrong layout.
        ASSERT_EQ(window->size(), size);
        auto const where = QString{" at %1x%2"}.arg(size.width()).arg(size.height()).toStdString();
        for (auto* const widget : window->findChildren<QWidget*>()) {
            // Hidden widgets, top-level windows, unnamed widgets and Qt's internal qt_ widgets are
            // skipped.
            if (!widget->isVisible() || widget->isWindow() || widget->objectName().isEmpty() ||
                widget->objectName().startsWith("qt_") || inMeter(widget))
                continue;
            auto const name = widget->objectName().toStdString();
            // A scroll area's contents may be larger than its view: they scroll.
            if (widget->parentWidget()->objectName() != "qt_scrollarea_viewport") {
                EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()))
                    << name << where;
            }
            // QWidgetItem gives the minimum size a layout would grant the widget, which takes its
            // size policy and minimum size hint into account.
            auto const least = QWidgetItem{widget}.minimumSize();
            EXPECT_GE(widget->width(), least.width()) << name << where;
            EXPECT_GE(widget->height(), least.height()) << name << where;
        }
        // In each layout, the visible widget items are compared in pairs, each pair once, and no
        // two of them may overlap.
        for (auto* const layout : window->findChildren<QLayout*>()) {
            std::vector<QWidget*> items;
            for (int i = 0; i < layout->count(); ++i)
                if (auto* const item = layout->itemAt(i)->widget(); item && item->isVisible())
                    items.push_back(item);
            for (std::size_t a = 0; a < items.size(); ++a)
                for (std::size_t b = a + 1; b < items.size(); ++b)
                    EXPECT_FALSE(items[a]->geometry().intersects(items[b]->geometry()))
                        << items[a]->objectName().toStdString() << " overlaps "
                        << items[b]->objectName().toStdString() << where;
        }
        // When SKYLOOM_SCREENSHOTS names a directory, a picture is saved there for each size.
        if (auto const screens = qEnvironmentVariable("SKYLOOM_SCREENSHOTS"); !screens.isEmpty())
            window->grab().save(QString{"%1/main-window-%2x%3.png"}
                                    .arg(screens)
                                    .arg(size.width())
                                    .arg(size.height()));
    }
    qApp->setStyleSheet(sheet);
}

// The frequency and clock pane is drawn in its light grey around its parts.
TEST_F(MainWindow, TheFrequencyAndClockPaneHasItsBackground)
{
    build();
    window->show();
    waitUntil([this] { return window->windowHandle()->isExposed(); });
    auto* const pane = child<QWidget>("logHorizontalWidget");
    auto const image = pane->grab().toImage();
    // True where no visible direct child covers the point. Only such points show the pane's own
    // background.
    auto const free = [pane](QPoint point) {
        for (auto* const part : pane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->isVisible() && part->geometry().contains(point))
                return false;
        return true;
    };
    int checked = 0;
    // Every third pixel in each direction is sampled. Widget coordinates are scaled to image
    // coordinates, because the grab may be larger than the widget on a high-density screen.
    for (int y = 0; y < pane->height(); y += 3)
        for (int x = 0; x < pane->width(); x += 3)
            if (free({x, y})) {
                ++checked;
                ASSERT_EQ(QColor{image.pixel(x * image.width() / pane->width(),
                                             y * image.height() / pane->height())},
                          QColor{"#F2F2F0"})
                    << x << "," << y;
            }
    // At least one free point must have been checked, or the loop would have proved nothing.
    EXPECT_GT(checked, 0);
}

// A minute of synthesised signals in noise, turned into spectra block by block
// as the receive side computes them, reaches the waterfall panel through its
// intake and draw ticks: the columns of the signals stand out from the noise.
// The clock stands still inside a period, so no period's time label is drawn
// over the noise bands however long the drawing takes.
TEST_F(MainWindow, TheWaterfallShowsTheSignalsItIsFed)
{
    using namespace skyloom::test;
    // Pins the clock at 12:00:05, inside a period.
    pinClock(utcAt(12, 0, 5));
    auto const sheet = qApp->styleSheet();
    qApp->setStyleSheet(application_style_sheet());
    build();
    window->resize(1280, 800);
    window->show();
    waitUntil([this] { return window->windowHandle()->isExposed(); });
    auto* const panel = child<WideGraph>("WideGraph");
    auto* const plot = child<CPlotter>("widePlot");
    ASSERT_TRUE(panel && plot);
    child<QSpinBox>("sbPercent2dPlot")->setValue(25);
    child<QSpinBox>("bppSpinBox")->setValue(3); // 500 Hz and up, across the plot
    // The resize is applied right away, so the plot has its final size before the first spectrum
    // reaches it.
    plot->resize();                             // at once, not 100 ms after the last resize event

    SignalBlock air;
    air.add_noise(300, 7);
    // The noise level passed to add_noise is used as sigma, so tone_amplitude sets each frame's
    // strength for its SNR against that noise.
    double const sigma = 300;
    struct Placed
    {
        veloxcore::Submode submode;
        double hz;
        double start;
        double snr;
    };
    // The signals sit at 800, 1150, 1450 and 1700 Hz. The bands at 650, 1000 and 1300 Hz carry
    // only noise and serve as the reference.
    std::vector<Placed> const placed{
        {veloxcore::Submode::Normal, 800, 0.5, 0},     {veloxcore::Submode::Normal, 1150, 15.5, -6},
        {veloxcore::Submode::Normal, 800, 30.5, -3},   {veloxcore::Submode::Fast, 1450, 2, -2},
        {veloxcore::Submode::Fast, 1450, 22, -2},      {veloxcore::Submode::Slow, 1700, 31, -8},
        {veloxcore::Submode::Normal, 1150, 45.5, -10},
    };
    for (auto const& p : placed)
        air.add_frame(
            FrameSignal{"K1ABCDEFGHIJ", 0, p.submode, p.hz, p.start, tone_amplitude(p.snr, sigma)});
    auto const samples = air.samples();
    auto block = std::make_unique<DecodeData>();
    // The whole minute of samples is placed into one block, which ReceivedAudio then reads.
    std::copy(samples.begin(), samples.end(), block->samples);
    QMutex blockMutex;
    ReceivedAudio audio{*block, blockMutex};
    panel->setSpectrumAverages(audio.averageSpectrum(), audio.flatSpectrum());

    // The samples are fed in steps of 3096 up to RX_SAMPLE_COUNT. Every step that yields a
    // spectrum passes it to the panel, and draw_tick is invoked by name on each step, as its timer
    // would invoke it.
    for (qint64 k = 3096; k <= RX_SAMPLE_COUNT; k += 3096) {
        if (audio.dataSink(k, 0, 15, panel->smoothYellow()))
            panel->dataSink(audio.blockSpectrum(), ReceivedAudio::binWidth);
        QMetaObject::invokeMethod(panel, "draw_tick");
    }

    // Brightness of the 40 Hz from hz up in one row of the waterfall.
    auto const picture = plot->grab().toImage();
    auto const brightness = [&](float hz, int row) {
        double sum = 0;
        int count = 0;
        // Averages R+G+B over the plot columns from hz to hz plus 40 Hz, in one row counted from
        // just below the scale.
        for (int x = plot->xFromFreq(hz); x < plot->xFromFreq(hz + 40.f); ++x, ++count) {
            auto const pixel = picture.pixel(x, CPlotter::scaleHeight + row);
            sum += qRed(pixel) + qGreen(pixel) + qBlue(pixel);
        }
        return sum / count;
    };
    // The rows in which a band stands out from the noise floor, the mean of
    // three bands of noise alone.
    constexpr int rows = 200;
    // The floor is the mean over 3 bands times 200 rows: each sample is divided by 600.
    double floor = 0;
    for (float const noise : {650.f, 1000.f, 1300.f})
        for (int row = 0; row < rows; ++row)
            floor += brightness(noise, row) / (3 * rows);
    auto const brightRows = [&](float hz) {
        int count = 0;
        // A row counts as bright when its band is more than 1.5 times the noise floor.
        for (int row = 0; row < rows; ++row)
            count += brightness(hz, row) > 1.5 * floor;
        return count;
    };
    // Each signal band must stand out in more than 20 of the 200 rows, and each noise band in
    // fewer than 5. The 1700 Hz signal is not tested.
    for (float const hz : {800.f, 1150.f, 1450.f})
        EXPECT_GT(brightRows(hz), 20) << hz;
    for (float const hz : {650.f, 1000.f, 1300.f})
        EXPECT_LT(brightRows(hz), 5) << hz;

    if (auto const screens = qEnvironmentVariable("SKYLOOM_SCREENSHOTS"); !screens.isEmpty())
        window->grab().save(screens + "/main-window-waterfall.png");
    qApp->setStyleSheet(sheet);
}

// The minute timer's first wait is 60 s plus this: up to the next whole minute
// in the first half of a minute, to the one after in the second.
TEST(MinuteTimer, FirstWaitEndsOnAWholeMinute)
{
    struct Case
    {
        QTime time;
        int error;
    };
    // The clock is pinned once and then moved to each case's time with set.
    PinnedClock clock{utcAt(12, 0, 0)};
    for (auto const& c :
         {Case{{12, 0, 10, 250}, -10250}, Case{{12, 0, 30, 0}, -30000}, Case{{12, 0, 31, 0}, 29000},
          Case{{12, 0, 45, 500}, 14500}, Case{{12, 0, 0, 0}, 0}}) {
        clock.set(QDateTime{QDate{2026, 12, 12}, c.time, Qt::UTC});
        EXPECT_EQ(ms_minute_error(), c.error) << c.time.toString("ss.zzz").toStdString();
    }
}

// The window loop over named configurations with the real window; File > Exit ends it.
TEST(MainWindowLoop, AConfigurationSwitchRebuildsTheWindowTwiceInARow)
{
    ScriptedPresenter user;
    auto const name = QCoreApplication::applicationName();
    auto const rig = QString{"window %1"}.arg(QCoreApplication::applicationPid());
    auto const instance = "Skyloom - " + rig + " - test";
    // The ini file is named after the instance built from the rig name, so run_application finds
    // these values.
    auto const settingsFile =
        QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + '/' + instance + ".ini";
    {
        QSettings settings{settingsFile, QSettings::IniFormat};
        // Two named configurations are set up, Portable and Home, besides the current one, and
        // each has a callsign and a grid.
        settings.setValue("MultiSettings/Portable/Configuration/MyCall", "Q1ABC/P");
        settings.setValue("MultiSettings/Home/Configuration/MyCall", "Q1ABC");
        // With callsign and grid set, no window asks for them in the settings dialog.
        settings.setValue("Configuration/MyCall", "Q1ABC");
        settings.setValue("Configuration/MyGrid", "FN42");
        settings.setValue("MultiSettings/Portable/Configuration/MyGrid", "FN42");
        settings.setValue("MultiSettings/Home/Configuration/MyGrid", "FN42");
    }

    QStringList const switches{"Portable", "Home"};
    int built = 0;
    // run_application calls this for every window it builds. Each window schedules a step for when
    // the event loop first runs: a switch to the next named configuration, or File > Exit after
    // the last one.
    auto const factory = [&](QString const& version, QDir const& temporary, bool multiple,
                             MultiSettings& settings) -> std::unique_ptr<QWidget> {
        auto window = loopbackWindow(temporary, settings, loopbackServices(), version, multiple);
        // Turn 0 switches to Portable and turn 1 to Home. Turn 2 exits, so exactly three windows
        // are built.
        int const turn = built++;
        QTimer::singleShot(0, window.get(), [w = window.get(), &settings, &switches, turn] {
            if (turn < switches.size())
                settings.select_configuration(switches[turn]);
            else
                w->findChild<QAction*>("actionExit")->trigger();
        });
        return window;
    };
    // -r gives the rig name the instance and file are named from. The loop must end with exit code
    // 0.
    EXPECT_EQ(run_application({"skyloom", "-r", rig, "--test-mode"}, factory), 0);
    EXPECT_EQ(built, 3);
    EXPECT_TRUE(user.shown().empty());

    // The application name and the standard-paths test mode are set back for the tests that
    // follow, and then the ini file is removed.
    QCoreApplication::setApplicationName(name);
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(settingsFile);
}

} // namespace
