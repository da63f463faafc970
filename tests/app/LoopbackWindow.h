#pragma once

// The main window as a test builds it: every outside service it reports to or
// asks is on loopback, so that no test looks up or reaches another host. The
// services are at the discard port, where nothing listens; a test that listens
// for one names its own. The spotting service and the update check have no
// address by default, as in the program.

#include "app/UI_Constructor.h"
#include "settings/MultiSettings.h"

#include <QDir>
#include <QSettings>
#include <QString>

#include <memory>

inline constexpr quint16 loopbackDiscardPort = 9;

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
