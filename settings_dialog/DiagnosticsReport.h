#pragma once

#include <QAudioDevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTextStream;

// The diagnostics page's plain-text report about the program, the system, Qt's
// installation and environment and the sound devices as Qt sees them.

// A sound device as the report writes it.
struct DiagnosticsDevice
{
    QString description;
    QByteArray id;
    int mode{0};
    int channel_config{0};
    int preferred_rate{0};
    int preferred_channels{0};
    int preferred_format{0};
    QList<int> formats;

    static DiagnosticsDevice of(QAudioDevice const&);
};

// Everything the report shows besides the environment, which it reads itself.
struct DiagnosticsFacts
{
    QString timestamp;
    QString app_name, org_name, org_domain;
    QString config_file, config_dir, data_dir;
    QString qt_version, os, kernel, cpu_arch, app_image;
    QString plugins_path, library_path, binaries_path;
    QStringList library_paths;
    QString default_input, default_output; // device texts
    QString selected_input, selected_output, selected_notification;
    QList<DiagnosticsDevice> inputs, outputs;

    // The facts of the running program, with the settings file and data folder
    // it works on and the devices selected in the three lists.
    static DiagnosticsFacts gather(QString const& settings_file, QString const& data_dir,
                                   QComboBox const* input, QComboBox const* output,
                                   QComboBox const* notification);
};

// "<none>" for the null device, else "<description> | <id>".
QString diagnostics_device_text(QAudioDevice const&);

// One environment line: "     NAME=value", "<unset>" for an unset or empty one.
void append_env(QTextStream& stream, char const* name);

// The block of a device list under its title.
QString dump_devices(QString const& title, QList<DiagnosticsDevice> const& devices);

QString build_diagnostics_text(DiagnosticsFacts const&);

// The page's two buttons and its text view.
class DiagnosticsPage final : public QObject
{
    Q_OBJECT

public:
    using Gather = std::function<DiagnosticsFacts()>;

    DiagnosticsPage(QPushButton* run, QPushButton* copy, QPlainTextEdit* view, Gather gather);

    // Builds the report and shows it from its top, both buttons disabled and
    // the wait cursor shown meanwhile.
    void run();
    // Puts the report on the clipboard.
    void copy() const;

private:
    QPushButton* run_;
    QPushButton* copy_;
    QPlainTextEdit* view_;
    Gather gather_;
};
