#pragma once

// What a controller of the running program may use besides its own state: the
// settings (and through them the rig), the program's clock, the sound-card
// backend, the presenter of modal dialogs, the decoder thread and the addresses
// of the outside services. The main window builds one for its lifetime and
// hands it to every controller it owns; a test builds one around what it
// replaces (a pinned clock, a scripted presenter, a fake audio backend,
// services on loopback). It owns none of them; it owns the station's run
// state, which lives exactly as long as the program it describes.
//
// The rig is reached through Configuration: its rig requests and the
// transceiver_update and transceiver_failure signals.

#include <QString>
#include <QUrl>

#include <memory>

class AudioBackend;
class Configuration;
class DialogPresenter;
class DriftingDateTimeSingleton;
class StationState;

namespace VELOX {
class Decoder;
}

// The hosts and ports of the services the program reports to and asks. The
// ports are those of the services' protocols.
struct NetworkEndpoints
{
    // The program's own spotting service (JSON datagrams). The project runs no
    // such service: an empty host keeps the spotting client quiet.
    QString spotHost;
    quint16 spotPort = 50000;
    // PSK Reporter's collector (IPFIX over UDP).
    QString pskReporterHost = QStringLiteral("report.pskreporter.info");
    quint16 pskReporterPort = 4739;
    // The APRS-IS server the client is built with, before the settings name one.
    QString aprsHost = QStringLiteral("rotate.aprs2.net");
    quint16 aprsPort = 14580;
    // Where the latest version number is published; empty: no update check.
    QUrl updateUrl;
};

class ApplicationContext
{
public:
    ApplicationContext(Configuration& configuration, DriftingDateTimeSingleton& clock,
                       AudioBackend& audio, DialogPresenter& dialogs, VELOX::Decoder& decoder,
                       NetworkEndpoints endpoints = {});
    ~ApplicationContext();

    Configuration& configuration() const { return configuration_; }
    // The drift-corrected clock; its time source is the one tests pin.
    DriftingDateTimeSingleton& clock() const { return clock_; }
    AudioBackend& audio() const { return audio_; }
    // Runs every modal dialog and message box.
    DialogPresenter& dialogs() const { return dialogs_; }
    VELOX::Decoder& decoder() const { return decoder_; }
    NetworkEndpoints const& endpoints() const { return endpoints_; }
    // Monitoring, the switches, the audio offset and the rest of the run
    // state, with the rules by which they change.
    StationState& station() const { return *station_; }

private:
    Configuration& configuration_;
    DriftingDateTimeSingleton& clock_;
    AudioBackend& audio_;
    DialogPresenter& dialogs_;
    VELOX::Decoder& decoder_;
    NetworkEndpoints endpoints_;
    std::unique_ptr<StationState> station_;
};
