#pragma once

// A settings store over a settings file of the test's own, with the settings
// dialog installed on it, as the main window builds them.

#include "base/Radio.h"
#include "settings/Configuration.h"
#include "settings/MetaDataRegistry.h"
#include "settings_dialog/ConfigurationBoxes.h"
#include "settings_dialog/SettingsDialog.h"
#include "tests/support/PrivatePulseServer.h"
#include "tests/support/ScriptedPresenter.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class DialogFixture : public ::testing::Test
{
public:
    template <typename W> W* find(char const* name) const
    {
        auto* const widget = dialog_->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

protected:
    // The dialog refuses Ok without an input device, so the tests have a sound
    // card: a private PulseAudio server, started before anything lists the
    // devices and kept for the whole test program.
    static void SetUpTestSuite()
    {
        static bool const registered = [] {
            Radio::register_types();
            register_types();
            return true;
        }();
        (void)registered;
        sound_card();
    }

    static PrivatePulseServer const& sound_card()
    {
        static PrivatePulseServer const server;
        return server;
    }

    // A new store and dialog over a new file that holds `keys` in its
    // "Configuration" group, and a station that Ok accepts unless `keys` name
    // another; an open one is closed first.
    SettingsDialog& open(QMap<QString, QVariant> const& keys = {})
    {
        close();
        QFile::remove(ini_path());
        {
            QSettings file{ini_path(), QSettings::IniFormat};
            file.setValue("Configuration/MyCall", "Q1ABC");
            file.setValue("Configuration/MyGrid", "FN42");
            for (auto entry = keys.cbegin(); entry != keys.cend(); ++entry)
                file.setValue("Configuration/" + entry.key(), entry.value());
        }
        return build();
    }

    // The store and the dialog on the file as it is, wired as the window wires them.
    SettingsDialog& build()
    {
        settings_ = std::make_unique<QSettings>(ini_path(), QSettings::IniFormat);
        config_ = std::make_unique<Configuration>(QDir{directory_.path()}, settings_.get(), &boxes_,
                                                  &window_);
        dialog_ = std::make_unique<SettingsDialog>(*config_, &window_);
        boxes_.set_dialog(dialog_.get());
        return *dialog_;
    }

    void close()
    {
        dialog_.reset();
        config_.reset();
        settings_.reset();
    }

    // What the file holds now, read afresh.
    QVariant file_value(QString const& key) const
    {
        return QSettings{ini_path(), QSettings::IniFormat}.value("Configuration/" + key);
    }

    QString ini_path() const { return directory_.filePath("skyloom.ini"); }

    void TearDown() override { close(); }

    QTemporaryDir directory_;
    QWidget window_;
    ConfigurationBoxes boxes_{&window_};
    ScriptedPresenter user_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<Configuration> config_;
    std::unique_ptr<SettingsDialog> dialog_;
};
