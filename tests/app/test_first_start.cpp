// The operator's first start: with an empty settings file the window asks for
// the station in the settings dialog, where the operator also picks the sound
// card; after Ok the window opens exactly those devices and shows the callsign,
// and the next start finds the devices again from the settings file.

#include "app/UI_Constructor.h"
#include "modem/AudioController.h"
#include "settings/Configuration.h"
#include "settings/MultiSettings.h"
#include "tests/app/LoopbackWindow.h"
#include "tests/support/PrivatePulseServer.h"
#include "tests/support/ScriptedPresenter.h"
#include "tests/support/WaitUntil.h"

#include <QAudioDevice>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

void choose_device(QComboBox* combo, QByteArray const& id)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).value<QAudioDevice>().id() == id)
            return combo->setCurrentIndex(i);
    ADD_FAILURE() << "no device " << id.toStdString() << " in "
                  << combo->objectName().toStdString();
}

TEST(FirstStart, TheStationAndSoundCardChosenInTheSettingsAreUsed)
{
    PrivatePulseServer sound_card;
    if (!sound_card.running())
        GTEST_SKIP() << "no private PulseAudio server: " << sound_card.failure;
    if (!deviceNamed(QMediaDevices::audioInputs(), PrivatePulseServer::sourceName))
        GTEST_SKIP() << "this process listed its sound devices before the private server ran";
    QFile::remove(settingsFile());

    ScriptedPresenter user;
    QString page;
    std::unique_ptr<UI_Constructor> window;
    QString const noDevices = "No audio input or output device chosen";
    bool noticeShown = false;
    user.then([&](QDialog& dialog) {
        // Let the notice of the start without devices reach the pane first.
        QCoreApplication::processEvents();
        noticeShown =
            window->findChild<QTextEdit*>("textEditRX")->toPlainText().contains(noDevices);
        page = dialog.findChild<QTabWidget*>("configuration_tabs")->currentWidget()->objectName();
        dialog.findChild<QLineEdit*>("callsign_line_edit")->setText("q1new");
        dialog.findChild<QLineEdit*>("grid_line_edit")->setText("FN42hn");
        choose_device(dialog.findChild<QComboBox*>("sound_input_combo_box"),
                      PrivatePulseServer::sourceName);
        choose_device(dialog.findChild<QComboBox*>("sound_output_combo_box"),
                      PrivatePulseServer::sinkName);
        dialog.accept();
        return dialog.result();
    });

    QTemporaryDir temporary;
    auto multi = std::make_unique<MultiSettings>();
    window = loopbackWindow(QDir{temporary.path()}, *multi);
    auto* const audio = window->findChild<AudioController*>();
    QSignalSpy inputs{audio, &AudioController::startAudioInputStream};
    QSignalSpy outputs{audio, &AudioController::initializeAudioOutputStream};
    ASSERT_TRUE(inputs.isValid());
    ASSERT_TRUE(outputs.isValid());

    // The start-up checks run from the event loop and find no station.
    waitUntil([&] { return !user.shown().empty(); });
    ASSERT_EQ(user.shown().front().class_name, "SettingsDialog");
    EXPECT_EQ(page, "general_tab");
    EXPECT_TRUE(user.script_used_up()) << "Ok was refused";

    ASSERT_EQ(inputs.size(), 1);
    EXPECT_EQ(inputs.front().front().value<QAudioDevice>().id(), PrivatePulseServer::sourceName);
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(outputs.front().front().value<QAudioDevice>().id(), PrivatePulseServer::sinkName);
    auto* const callsign = window->findChild<QLabel*>("labCallsign");
    waitUntil([&] { return callsign->text().contains("Q1NEW"); });
    // The devices are open: the notice that there were none has gone.
    EXPECT_TRUE(noticeShown);
    auto* const pane = window->findChild<QTextEdit*>("textEditRX");
    waitUntil([&] { return !pane->toPlainText().contains(noDevices); });
    EXPECT_FALSE(pane->toPlainText().contains(noDevices)) << pane->toPlainText().toStdString();

    window.reset();
    multi.reset();

    // The next start reads the devices back from the file and finds them.
    QSettings file{settingsFile(), QSettings::IniFormat};
    EXPECT_EQ(file.value("Configuration/SoundInId").toByteArray(), PrivatePulseServer::sourceName);
    Configuration next{QDir{temporary.path()}, &file};
    EXPECT_EQ(next.stored().audio_input_device().id(), PrivatePulseServer::sourceName);
    EXPECT_EQ(next.stored().audio_output_device().id(), PrivatePulseServer::sinkName);
    EXPECT_EQ(next.stored().my_callsign(), "Q1NEW");
    QFile::remove(settingsFile());
}

} // namespace
