#pragma once

// What a window test stands on: a scripted user in front of every box, the
// clock pinned when the test asks, a temporary folder, a settings file seeded
// with a station and the test's own keys, the window built on loopback, and at
// the end the window closed and the settings file and the data folder gone. A
// GoogleTest fixture derives from its test base and from WindowFixture; it
// seeds its keys and builds the window in its constructor, or leaves that to
// each test.

#include "app/UI_Constructor.h"
#include "settings/MultiSettings.h"
#include "tests/app/LoopbackWindow.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/ScriptedPresenter.h"

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <optional>

// What tests call as the window's own signals and timers do: its slots, each
// by its name here alone, and the station clock's tick. Each returns whether
// it was found.
class WindowDriver
{
public:
    explicit WindowDriver(UI_Constructor& window) : window_{window} {}

    // The compose box.
    [[nodiscard]] bool addMessageText(QString const& text, bool clear = false,
                                      bool selectFirstPlaceholder = false) const;
    [[nodiscard]] bool prependMessageText(QString const& text) const;
    [[nodiscard]] bool restoreMessage() const;
    [[nodiscard]] bool replyMacro() const;
    [[nodiscard]] bool snrMacro() const;
    [[nodiscard]] bool infoMacro() const;
    [[nodiscard]] bool statusMacro() const;
    // Opens the saved messages' menu under its button.
    [[nodiscard]] bool savedMessagesMenu() const;

    // Receiving: the monitor button, and the detector's count of samples in
    // the minute buffer.
    [[nodiscard]] bool monitor(bool on) const;
    [[nodiscard]] bool dataSink(qint64 frames) const;

    // The station clock's tick, as its timer runs it, and the reporting
    // clients sending what they queued.
    [[nodiscard]] bool stationTick() const;
    [[nodiscard]] bool sendQueuedReports() const;

    // The rig: opened, reporting its state, failing (as the settings store
    // tells the window of a failure: the rig lost, then the reason).
    [[nodiscard]] bool rigOpen() const;
    [[nodiscard]] bool rigReports(Transceiver::TransceiverState const& state) const;
    [[nodiscard]] bool rigFails(QString const& reason) const;

private:
    UI_Constructor& window_;
};

class WindowFixture
{
public:
    // A fresh settings file with the station in it, and no data folder.
    WindowFixture();
    // Closes the window as the user does, lets it go, and removes the
    // settings file and the data folder.
    ~WindowFixture();
    WindowFixture(WindowFixture const&) = delete;
    WindowFixture& operator=(WindowFixture const&) = delete;

    // Adds keys to the settings file; before build() the window reads them.
    static void seed(SettingsKeys const& keys) { seedSettings(keys); }
    static void seed(QString const& key, QVariant const& value) { seedSettings({{key, value}}); }
    static QVariant stored(QString const& key);

    // The folder of the inbox, the logs and ALL.TXT.
    static QDir dataDir();

    // Pins the program's clock at `utc` until the window is gone.
    void pinClock(QDateTime const& utc);

    // Builds the window on the settings file and `services`, and runs the
    // steps it starts from the event loop right after construction.
    UI_Constructor& build(NetworkEndpoints const& services = loopbackServices());
    // Builds the window with its JSON API on loopback at `apiPort`, a port
    // its own server listens on: when another program took the free port
    // first, the window is built again on another.
    UI_Constructor& buildWithApi(NetworkEndpoints const& services = loopbackServices());
    // Closes the window as the user does and lets it go, as the window loop does.
    void closeAndDestroy();

    WindowDriver drive() const { return WindowDriver{*window}; }

    ScriptedPresenter user;
    std::optional<PinnedClock> clock;
    QTemporaryDir temporary;
    std::unique_ptr<MultiSettings> multi;
    std::unique_ptr<UI_Constructor> window;
    quint16 apiPort = 0;
};
