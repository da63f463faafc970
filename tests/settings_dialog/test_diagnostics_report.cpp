/*
 * Checks the plain-text diagnostics report and the page that shows it. A fixed set of facts from
 * facts() is turned into text by build_diagnostics_text and compared line by line with the whole
 * expected report. Environment pins the environment variables the report lists and puts them back
 * when the test ends. DiagnosticsFacts::gather is checked on combo boxes that hold no real device,
 * and DiagnosticsPage is driven through its run and copy buttons with a fact builder that counts
 * its calls.
 */
#include "settings_dialog/DiagnosticsReport.h"

#include "settings/AudioDeviceMatch.h"
#include "settings_dialog/AudioDeviceList.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

// Sets environment variables for the test's time and restores them after.
class Environment
{
public:
    void set(char const* name, std::optional<QByteArray> value)
    {
        // Only the first set() of a name saves the value, so setting the same variable twice still
        // restores the value from before the test. An unset variable is saved as nullopt so that
        // it can be unset again, not set to empty.
        if (!saved_.count(name))
            saved_[name] =
                qEnvironmentVariableIsSet(name) ? std::optional{qgetenv(name)} : std::nullopt;
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~Environment()
    {
        // Runs when the test's scope ends, after the expectations, so no later test sees the
        // pinned values.
        for (auto const& [name, value] : saved_) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

DiagnosticsFacts facts()
{
    DiagnosticsFacts f;
    f.timestamp = "2026-12-12T15:00:00";
    f.app_name = "Skyloom";
    f.org_name = "Org";
    f.org_domain = "";
    f.config_file = "/home/op/.config/Skyloom.ini";
    f.config_dir = "/home/op/.config";
    f.data_dir = "/home/op/.local/share/Skyloom";
    f.qt_version = "6.4.2";
    f.os = "Debian GNU/Linux 12 (bookworm)";
    f.kernel = "linux 6.1.0";
    f.cpu_arch = "x86_64";
    f.plugins_path = "/usr/lib/qt6/plugins";
    f.library_path = "/usr/lib";
    f.binaries_path = "/usr/lib/qt6/bin";
    f.library_paths = {"/usr/lib/qt6/plugins", "/opt/skyloom"};
    f.default_input = "<none>";
    f.default_output = "Speakers | alsa.out";
    f.selected_input = "<none>";
    f.selected_output = "Speakers | alsa.out";
    f.selected_notification = "<none>";
    // The second output has zeros and no formats; it pins how an empty format list and a zero
    // preferred format are written.
    f.outputs = {{"Speakers", "alsa.out", 2, 3, 48000, 2, 2, {2, 4}},
                 {"Odd", "x", 2, 0, 0, 0, 0, {}}};
    return f;
}

TEST(DiagnosticsReport, WritesEveryLineInItsPlace)
{
    Environment env;
    env.set("QT_PLUGIN_PATH", "/plugins");
    env.set("QT_QPA_PLATFORM_PLUGIN_PATH", std::nullopt);
    env.set("QT_QPA_PLATFORM", "offscreen");
    // Set but empty: the expected report shows it as <unset>, like a variable that is not set at
    // all.
    env.set("QT_DEBUG_PLUGINS", "");
    env.set("QT_LOGGING_RULES", std::nullopt);
    env.set("QT_AUDIO_BACKEND", "pulseaudio");

    // The report's whole text. An unset fact such as the AppImage line still keeps its caption,
    // and an empty input list still writes its heading with a count of 0.
    QString const expected = R"(Skyloom Diagnostics
Timestamp: 2026-12-12T15:00:00

Application
  App name:     Skyloom
  Org name:     Org
  Org domain:   
  Config file:  /home/op/.config/Skyloom.ini
  Config dir:   /home/op/.config
  Data directory:    /home/op/.local/share/Skyloom

System
  Qt:           6.4.2
  OS:           Debian GNU/Linux 12 (bookworm)
  Kernel:       linux 6.1.0
  CPU arch:     x86_64
  AppImage:     

Qt Plugin Paths
  PluginsPath:  /usr/lib/qt6/plugins
  LibraryPath:  /usr/lib
  BinariesPath: /usr/lib/qt6/bin

Qt Runtime Plugin Search Paths
  /usr/lib/qt6/plugins
  /opt/skyloom

Environment
  Qt / Cross-platform
     QT_PLUGIN_PATH=/plugins
     QT_QPA_PLATFORM_PLUGIN_PATH=<unset>
     QT_QPA_PLATFORM=offscreen
     QT_DEBUG_PLUGINS=<unset>
     QT_LOGGING_RULES=<unset>
     QT_AUDIO_BACKEND=pulseaudio


Qt Defaults
  Default input:  <none>
  Default output: Speakers | alsa.out

Selected (from dialog)
  Input:        <none>
  Output:       Speakers | alsa.out
  Notification: <none>

QMediaDevices::audioInputs() (0)

QMediaDevices::audioOutputs() (2)
  - description: Speakers
    id:          alsa.out
    mode:        2
    chConfig:    3
    prefFmt:     48000 Hz, 2 ch, 2
    formats:     2 4 
  - description: Odd
    id:          x
    mode:        2
    chConfig:    0
    prefFmt:     0 Hz, 0 ch, 0
    formats:     

Hints
  - If your system shows a device but QMediaDevices does not, suspect QtMultimedia backend/plugin mismatch.
  - If QT_DEBUG_PLUGINS=1 is set before launch, plugin load failures will print to stderr.
)";
    auto const text = build_diagnostics_text(facts());
    // Comparing lists of lines lets a failure point at the lines that differ, not at one long
    // string.
    EXPECT_EQ(text.split('\n'), expected.split('\n'));
}

TEST(DiagnosticsReport, ShowsANotFoundEntryAsNoDevice)
{
    QComboBox input, output, notification;
    // With an empty device list, the match for the output entry is not found, and that entry is
    // what the combo box holds.
    put_audio_match(&output, match_audio_device({}, QAudioDevice::Output, "", "USB Audio"));
    auto const f =
        DiagnosticsFacts::gather("/tmp/x/Skyloom.ini", "/tmp/data", &input, &output, &notification);
    EXPECT_EQ(f.selected_input, "<none>");
    EXPECT_EQ(f.selected_output, "<none>");
    // The config dir is taken from the config file's path: "/tmp/x/Skyloom.ini" gives "/tmp/x".
    EXPECT_EQ(f.config_dir, "/tmp/x");
    EXPECT_EQ(diagnostics_device_text(QAudioDevice{}), "<none>");
}

TEST(DiagnosticsPage, RunReplacesTheReportShowsItsTopAndEnablesCopying)
{
    QWidget page;
    auto* const run = new QPushButton{&page};
    auto* const copy = new QPushButton{&page};
    copy->setEnabled(false);
    auto* const view = new QPlainTextEdit{&page};
    // A view smaller than the report, so the cursor position decides which part is shown.
    view->resize(200, 60);
    int runs = 0;
    DiagnosticsPage diagnostics{run, copy, view, [&runs] {
                                    auto f = facts();
                                    // Each run gets a new timestamp, 1 then 2, so the text shows
                                    // which run filled the view.
                                    f.timestamp = QString::number(++runs);
                                    return f;
                                }};
    run->click();
    run->click();
    // After two clicks the view starts with the second run's timestamp, so a run replaces the text
    // rather than adding to it.
    EXPECT_TRUE(view->toPlainText().startsWith("Skyloom Diagnostics\nTimestamp: 2\n"));
    // Cursor at position 0 keeps the top of the report in view.
    EXPECT_EQ(view->textCursor().position(), 0);
    EXPECT_TRUE(run->isEnabled());
    ASSERT_TRUE(copy->isEnabled());
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), view->toPlainText());
}

} // namespace
