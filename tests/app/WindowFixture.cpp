/*
 * Implements the scripted window driver and the test fixture around the window. Each driver method
 * calls a window slot by name with a direct connection, so the slot has run before the call
 * returns. The method reports false when no invokable member matches that name and those
 * arguments. The fixture's constructor clears the data folder and seeds a fresh station. build()
 * creates the settings first, because the window is given a pointer to them, and closeAndDestroy()
 * drops them in the reverse order.
 */
#include "tests/app/WindowFixture.h"

#include "engine/StationClock.h"
#include "network/NetworkController.h"
#include "tests/support/FreePort.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

bool WindowDriver::addMessageText(QString const& text, bool clear,
                                  bool selectFirstPlaceholder) const
{
    return QMetaObject::invokeMethod(&window_, "addMessageText", Qt::DirectConnection,
                                     Q_ARG(QString, text), Q_ARG(bool, clear),
                                     Q_ARG(bool, selectFirstPlaceholder));
}

bool WindowDriver::prependMessageText(QString const& text) const
{
    return QMetaObject::invokeMethod(&window_, "prependMessageText", Qt::DirectConnection,
                                     Q_ARG(QString, text));
}

bool WindowDriver::restoreMessage() const
{
    return QMetaObject::invokeMethod(&window_, "restoreMessage", Qt::DirectConnection);
}

bool WindowDriver::replyMacro() const
{
    // The macro buttons are driven through their clicked handlers, which take no arguments.
    return QMetaObject::invokeMethod(&window_, "on_replyMacroButton_clicked", Qt::DirectConnection);
}

bool WindowDriver::snrMacro() const
{
    return QMetaObject::invokeMethod(&window_, "on_snrMacroButton_clicked", Qt::DirectConnection);
}

bool WindowDriver::infoMacro() const
{
    return QMetaObject::invokeMethod(&window_, "on_infoMacroButton_clicked", Qt::DirectConnection);
}

bool WindowDriver::statusMacro() const
{
    return QMetaObject::invokeMethod(&window_, "on_statusMacroButton_clicked",
                                     Qt::DirectConnection);
}

bool WindowDriver::savedMessagesMenu() const
{
    // The saved messages' button acts on pressed, not on clicked.
    return QMetaObject::invokeMethod(&window_, "on_macrosMacroButton_pressed",
                                     Qt::DirectConnection);
}

bool WindowDriver::monitor(bool on) const
{
    return QMetaObject::invokeMethod(&window_, "on_monitorButton_clicked", Qt::DirectConnection,
                                     Q_ARG(bool, on));
}

bool WindowDriver::dataSink(qint64 frames) const
{
    return QMetaObject::invokeMethod(&window_, "dataSink", Qt::DirectConnection,
                                     Q_ARG(qint64, frames));
}

bool WindowDriver::stationTick() const
{
    // findChild searches the window's whole object tree and takes the first StationClock; false
    // means the window has none.
    auto* const clock = window_.findChild<StationClock*>();
    if (clock == nullptr)
        return false;
    clock->tick();
    return true;
}

bool WindowDriver::sendQueuedReports() const
{
    auto* const network = window_.findChild<NetworkController*>();
    if (network == nullptr)
        return false;
    network->sendQueuedReports();
    return true;
}

bool WindowDriver::rigOpen() const
{
    return QMetaObject::invokeMethod(&window_, "rigOpen", Qt::DirectConnection);
}

bool WindowDriver::rigReports(Transceiver::TransceiverState const& state) const
{
    return QMetaObject::invokeMethod(&window_, "handle_transceiver_update", Qt::DirectConnection,
                                     Q_ARG(Transceiver::TransceiverState, state));
}

bool WindowDriver::rigFails(QString const& reason) const
{
    // The && means rigFailure runs only once rigLost was found and run, keeping the order lost,
    // then reason.
    return QMetaObject::invokeMethod(&window_, "rigLost", Qt::DirectConnection) &&
           QMetaObject::invokeMethod(&window_, "rigFailure", Qt::DirectConnection,
                                     Q_ARG(QString, reason));
}

WindowFixture::WindowFixture()
{
    // Clears a data folder an earlier test may have left before seeding the station.
    dataDir().removeRecursively();
    seedStation();
}

WindowFixture::~WindowFixture()
{
    // The window is null when no test built it or closeAndDestroy() already ran.
    if (window)
        closeAndDestroy();
    multi.reset();
    QFile::remove(settingsFile());
    dataDir().removeRecursively();
}

QVariant WindowFixture::stored(QString const& key)
{
    // A new QSettings each call reads the file as it stands now.
    return QSettings{settingsFile(), QSettings::IniFormat}.value(key);
}

QDir WindowFixture::dataDir()
{
    return QDir{QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)};
}

void WindowFixture::pinClock(QDateTime const& utc)
{
    // emplace replaces any clock pinned before, so the last pin wins.
    clock.emplace(utc);
}

UI_Constructor& WindowFixture::build(NetworkEndpoints const& services)
{
    multi = std::make_unique<MultiSettings>();
    // The window reads the settings file through this MultiSettings, including keys seeded before
    // this call.
    window = loopbackWindow(QDir{temporary.path()}, *multi, services);
    // One pass of the event loop runs what the window queued from its constructor.
    QCoreApplication::processEvents();
    return *window;
}

UI_Constructor& WindowFixture::buildWithApi(NetworkEndpoints const& services)
{
    constexpr int attempts = 5;
    for (int attempt = 1;; ++attempt) {
        // A port free now can still be taken before the window's server binds it, which is why the
        // build is retried.
        apiPort = freePort();
        // Seeded before build() so the new window reads this attempt's port; each attempt
        // overwrites the last one.
        seed({{"Configuration/TCPEnabled", true},
              {"Configuration/AcceptTCPRequests", true},
              {"Configuration/TCPServer", "127.0.0.1"},
              {"Configuration/TCPServerPort", apiPort}});
        build(services);
        // The server starts on the network thread; until it listens, nobody does.
        auto listener = PortListener::Nobody;
        waitUntil([this, &listener] {
            listener = portListener(apiPort);
            return listener != PortListener::Nobody;
        });
        // Only a listener in this process is the window's own server; any other listener means the
        // port was lost.
        if (listener == PortListener::ThisProcess)
            return *window;
        if (attempt == attempts) {
            // ADD_FAILURE is non-fatal, so the test still gets the last window and runs on.
            ADD_FAILURE() << "another program listened on each of " << attempts
                          << " free ports before the window's API server";
            return *window;
        }
        // The window and its settings go before the next attempt builds both afresh.
        closeAndDestroy();
    }
}

void WindowFixture::closeAndDestroy()
{
    // Closed first, as the user does, then destroyed before the settings it was handed.
    window->close();
    window.reset();
    multi.reset();
}
