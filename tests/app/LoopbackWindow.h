#pragma once

// The main window as a test builds it: every outside service it reports to or
// asks is on loopback, so that no test looks up or reaches another host. The
// services are at the discard port, where nothing listens; a test that listens
// for one names its own. The spotting service and the update check have no
// address by default, as in the program.

#include "app/UI_Constructor.h"
#include "base/Radio.h"
#include "settings/MultiSettings.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include <memory>

inline constexpr quint16 loopbackDiscardPort = 9;

// The settings file the window reads and writes: the one the application's name
// gives in the test configuration location.
inline QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + '/' +
           QCoreApplication::applicationName() + ".ini";
}

// Settings by their whole keys ("Configuration/MyCall").
using SettingsKeys = QMap<QString, QVariant>;

// Writes `keys` into the settings file, beside what it holds.
inline void seedSettings(SettingsKeys const& keys)
{
    QSettings settings{settingsFile(), QSettings::IniFormat};
    for (auto key = keys.cbegin(); key != keys.cend(); ++key)
        settings.setValue(key.key(), key.value());
}

// A fresh settings file of a station that is set up, Q1TST in FN42, with
// `keys` besides: with a callsign and a grid the window asks for no settings
// at its start.
inline void seedStation(SettingsKeys const& keys = {})
{
    QFile::remove(settingsFile());
    seedSettings({{"Configuration/MyCall", "Q1TST"}, {"Configuration/MyGrid", "FN42"}});
    seedSettings(keys);
}

inline NetworkEndpoints loopbackServices()
{
    NetworkEndpoints services;
    services.pskReporterHost = QStringLiteral("127.0.0.1");
    services.pskReporterPort = loopbackDiscardPort;
    services.aprsHost = QStringLiteral("127.0.0.1");
    services.aprsPort = loopbackDiscardPort;
    return services;
}

// Builds the window around the active configuration of `settings` and
// `services`. The APRS-IS server is also a setting, by default an outside
// host: unless the test names one, it is the discard port too.
inline std::unique_ptr<UI_Constructor>
loopbackWindow(QDir const& temporary, MultiSettings& settings,
               NetworkEndpoints const& services = loopbackServices(),
               QString const& version = QStringLiteral("Skyloom 1.0.1"), bool multiple = false)
{
    QSettings& stored = *settings.settings();
    stored.sync();
    if (!stored.contains("Configuration/aprsServer")) {
        stored.setValue("Configuration/aprsServer", QStringLiteral("127.0.0.1"));
        stored.setValue("Configuration/aprsServerPort", loopbackDiscardPort);
    }
    return std::make_unique<UI_Constructor>(version, temporary, multiple, &settings, services);
}

// Waits until the configured rig (none) has reported on its own at start, last
// the dial the window tunes it to (14.078 MHz), so that what a test reports
// comes after it.
inline void waitForTheRigsStartDial(UI_Constructor& window)
{
    auto* const cat = window.findChild<QPushButton*>("readFreq");
    auto* const dial = window.findChild<QLabel*>("currentFreq");
    auto const startDial = Radio::pretty_frequency_MHz_string(Radio::Frequency{14078000});
    waitUntil([cat, dial, &startDial] {
        return cat->property("state").toString() == "ok" && dial->text() == startDial;
    });
}
