/*
 * Collects facts about the running program, the system, the Qt installation and the sound devices
 * into a DiagnosticsFacts value, then writes that value out as a fixed plain-text report.
 * Gathering and formatting are kept apart, so build_diagnostics_text works on whatever facts it is
 * given; only the environment variables are read while the text is written. DiagnosticsPage joins
 * the two steps: its run button calls the stored gather function and shows the text built from the
 * result, and its copy button puts whatever the view holds on the clipboard.
 */
#include "settings_dialog/DiagnosticsReport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMediaDevices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTextStream>

// The device's own fields and its preferred format are copied; the enums are stored as plain ints,
// so the report prints their numbers, not their names.
DiagnosticsDevice DiagnosticsDevice::of(QAudioDevice const& device)
{
    DiagnosticsDevice d;
    d.description = device.description();
    d.id = device.id();
    d.mode = int(device.mode());
    d.channel_config = int(device.channelConfiguration());
    auto const preferred = device.preferredFormat();
    d.preferred_rate = preferred.sampleRate();
    d.preferred_channels = preferred.channelCount();
    d.preferred_format = int(preferred.sampleFormat());
    // One entry per supported sample format, in the order the device gives them.
    for (auto const format : device.supportedSampleFormats())
        d.formats << int(format);
    return d;
}

namespace {

QString selected_device_text(QComboBox const* combo)
{
    return diagnostics_device_text(combo->currentData(Qt::UserRole).value<QAudioDevice>());
}

QList<DiagnosticsDevice> described(QList<QAudioDevice> const& devices)
{
    // Keeps the order of the device list it is given.
    QList<DiagnosticsDevice> result;
    for (auto const& device : devices)
        result << DiagnosticsDevice::of(device);
    return result;
}

} // namespace

DiagnosticsFacts DiagnosticsFacts::gather(QString const& settings_file, QString const& data_dir,
                                          QComboBox const* input, QComboBox const* output,
                                          QComboBox const* notification)
{
    DiagnosticsFacts f;
    // The local time at gathering, in ISO 8601 form.
    f.timestamp = QDateTime::currentDateTime().toString(Qt::ISODate);
    f.app_name = QCoreApplication::applicationName();
    f.org_name = QCoreApplication::organizationName();
    f.org_domain = QCoreApplication::organizationDomain();
    f.config_file = settings_file;
    // The folder that holds the settings file; a relative settings path is made absolute against
    // the current directory.
    f.config_dir = QFileInfo{settings_file}.absolutePath();
    f.data_dir = QDir{data_dir}.absolutePath();
    f.qt_version = QString::fromLatin1(qVersion());
    f.os = QSysInfo::prettyProductName();
    // Kernel type and version joined by one space.
    f.kernel = QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion();
    f.cpu_arch = QSysInfo::currentCpuArchitecture();
    // Empty when the variable is unset; unlike the environment section, the report then shows an
    // empty value, not "<unset>".
    f.app_image = qEnvironmentVariable("APPIMAGE");
    f.plugins_path = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    f.library_path = QLibraryInfo::path(QLibraryInfo::LibrariesPath);
    f.binaries_path = QLibraryInfo::path(QLibraryInfo::BinariesPath);
    f.library_paths = QCoreApplication::libraryPaths();
    // Qt's defaults are recorded next to the dialog's current choices so the two can be compared
    // in the report.
    f.default_input = diagnostics_device_text(QMediaDevices::defaultAudioInput());
    f.default_output = diagnostics_device_text(QMediaDevices::defaultAudioOutput());
    f.selected_input = selected_device_text(input);
    f.selected_output = selected_device_text(output);
    f.selected_notification = selected_device_text(notification);
    f.inputs = described(QMediaDevices::audioInputs());
    f.outputs = described(QMediaDevices::audioOutputs());
    return f;
}

QString diagnostics_device_text(QAudioDevice const& device)
{
    // A null device gets readable text instead of an empty description and id.
    if (device.isNull())
        return QStringLiteral("<none>");
    // The id is raw bytes and is read as UTF-8.
    return device.description() + QStringLiteral(" | ") + QString::fromUtf8(device.id());
}

void append_env(QTextStream& stream, char const* name)
{
    auto const value = qEnvironmentVariable(name);
    // The five-space indent nests the line under the two-space "Qt / Cross-platform" heading.
    stream << "     " << name << '=' << (value.isEmpty() ? QStringLiteral("<unset>") : value)
           << '\n';
}

QString dump_devices(QString const& title, QList<DiagnosticsDevice> const& devices)
{
    // The block is built in its own string so the caller can append it whole; the flush before
    // returning matters because QTextStream buffers what it writes into the string.
    QString text;
    QTextStream out{&text};
    // The count follows the title, e.g. "title (2)" for two devices.
    out << title << " (" << devices.size() << ")\n";
    for (auto const& d : devices) {
        out << "  - description: " << d.description << '\n';
        out << "    id:          " << QString::fromUtf8(d.id) << '\n';
        out << "    mode:        " << d.mode << '\n';
        out << "    chConfig:    " << d.channel_config << '\n';
        out << "    prefFmt:     " << d.preferred_rate << " Hz, " << d.preferred_channels << " ch, "
            << d.preferred_format << '\n';
        out << "    formats:     ";
        // Formats are separated by spaces, with one trailing space.
        for (auto const format : d.formats)
            out << format << ' ';
        out << '\n';
    }
    // Each block ends with a blank line, so the next section needs none.
    out << '\n';
    out.flush();
    return text;
}

QString build_diagnostics_text(DiagnosticsFacts const& f)
{
    QString text;
    // Every write goes to this buffered stream; the flush at the end is what puts the text into
    // the returned string.
    QTextStream out{&text};
    out << "Skyloom Diagnostics\n";
    out << "Timestamp: " << f.timestamp << "\n\n";

    out << "Application\n";
    out << "  App name:     " << f.app_name << '\n';
    out << "  Org name:     " << f.org_name << '\n';
    out << "  Org domain:   " << f.org_domain << '\n';
    out << "  Config file:  " << f.config_file << '\n';
    out << "  Config dir:   " << f.config_dir << '\n';
    out << "  Data directory:    " << f.data_dir << "\n\n";

    out << "System\n";
    out << "  Qt:           " << f.qt_version << '\n';
    out << "  OS:           " << f.os << '\n';
    out << "  Kernel:       " << f.kernel << '\n';
    out << "  CPU arch:     " << f.cpu_arch << '\n';
    out << "  AppImage:     " << f.app_image << "\n\n";

    out << "Qt Plugin Paths\n";
    out << "  PluginsPath:  " << f.plugins_path << '\n';
    out << "  LibraryPath:  " << f.library_path << '\n';
    out << "  BinariesPath: " << f.binaries_path << "\n\n";

    out << "Qt Runtime Plugin Search Paths\n";
    for (auto const& path : f.library_paths)
        out << "  " << path << '\n';
    out << '\n';

    out << "Environment\n";
    out << "  Qt / Cross-platform\n";
    // A fixed list of variables; each one gets a line whether it is set or not.
    for (auto const* name : {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_PLATFORM",
                             "QT_DEBUG_PLUGINS", "QT_LOGGING_RULES", "QT_AUDIO_BACKEND"})
        append_env(out, name);
    out << "\n\n";

    out << "Qt Defaults\n";
    out << "  Default input:  " << f.default_input << '\n';
    out << "  Default output: " << f.default_output << "\n\n";

    out << "Selected (from dialog)\n";
    out << "  Input:        " << f.selected_input << '\n';
    out << "  Output:       " << f.selected_output << '\n';
    out << "  Notification: " << f.selected_notification << "\n\n";

    // The two device blocks bring their own trailing blank lines, so "Hints" follows directly.
    out << dump_devices(QStringLiteral("QMediaDevices::audioInputs()"), f.inputs);
    out << dump_devices(QStringLiteral("QMediaDevices::audioOutputs()"), f.outputs);

    out << "Hints\n";
    out << "  - If your system shows a device but QMediaDevices does not, suspect QtMultimedia "
           "backend/plugin mismatch.\n";
    out << "  - If QT_DEBUG_PLUGINS=1 is set before launch, plugin load failures will print to "
           "stderr.\n";
    out.flush();
    return text;
}

DiagnosticsPage::DiagnosticsPage(QPushButton* run, QPushButton* copy, QPlainTextEdit* view,
                                 Gather gather)
    : QObject{view}, run_{run}, copy_{copy}, view_{view}, gather_{std::move(gather)}
{
    connect(run_, &QPushButton::clicked, this, &DiagnosticsPage::run);
    connect(copy_, &QPushButton::clicked, this, &DiagnosticsPage::copy);
}

void DiagnosticsPage::run()
{
    // Both buttons are disabled and the wait cursor is shown while the facts are gathered and the
    // text is built; all are put back once the view holds the new text.
    run_->setEnabled(false);
    copy_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    view_->setPlainText(build_diagnostics_text(gather_()));
    // Puts the caret at the start so the report is shown from its top.
    view_->moveCursor(QTextCursor::Start);
    QApplication::restoreOverrideCursor();
    run_->setEnabled(true);
    copy_->setEnabled(true);
}

void DiagnosticsPage::copy() const
{
    // Copies the view's current text, so before any run it copies whatever the view started with.
    QGuiApplication::clipboard()->setText(view_->document()->toPlainText(), QClipboard::Clipboard);
}
