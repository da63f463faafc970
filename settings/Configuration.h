#pragma once

#include "base/Radio.h"
#include "modem/AudioDevice.h"
#include "rig/Transceiver.h"
#include "settings/IARURegions.h"
#include "settings/StationList.h"

#include <QAudioDevice>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class Bands;
class QDataStream;
class FrequencyList_v3;
class QSettings;
class QStringListModel;
class QWidget;

// The read-only view of the user's settings through which every part of the
// program reads them, with a signal for each change that matters at run time.
// The stored values live in the settings dialog behind it, which also owns the
// data models and the rig connection. The main window asks for rig changes
// through the slots here; only the rig's answer to the newest request comes
// back, as transceiver_update.
class Configuration final : public QObject
{
    Q_OBJECT

public:
    using port_type = quint16;
    using Frequency = Radio::Frequency;

    // How the rig is set for data transmission.
    enum DataMode : int { data_mode_none, data_mode_USB, data_mode_data };
    Q_ENUM(DataMode)

    struct CalibrationParams
    {
        double intercept{0.}; // Hz
        double slope_ppm{0.}; // parts per million
    };

    // Reads every setting from the "Configuration" group of settings. Throws
    // std::runtime_error when the data directories cannot be made.
    Configuration(QDir const& temp_directory, QSettings* settings, QWidget* parent = nullptr);
    ~Configuration() override;

    int exec();
    bool is_active() const;

    QDir writeable_data_dir() const;
    QDir temp_dir() const;

    bool restart_audio_input() const;
    bool restart_audio_output() const;
    bool restart_notification_audio_output() const;

    QString my_callsign() const;
    QString my_grid() const;
    QString my_info() const;
    QString my_status() const;
    QString opCall() const;
    QString eot() const;
    QString mfi() const;
    QString hb_message() const;
    QString cq_message() const;
    QString reply_message() const;
    int callsign_aging() const;
    int activity_aging() const;
    double txDelay() const;
    int heartbeat() const;
    int watchdog() const;
    bool TX_messages() const;

    QSet<QString> my_groups() const;
    QSet<QString> auto_whitelist() const;
    QSet<QString> auto_blacklist() const;
    QSet<QString> hb_blacklist() const;
    QSet<QString> spot_blacklist() const;
    QSet<QString> rx_callsign_blocklist() const;
    QSet<QString> primary_highlight_words() const;
    QSet<QString> secondary_highlight_words() const;

    QFont text_font() const;
    QFont tx_text_font() const;
    QFont rx_text_font() const;
    QFont compose_text_font() const;
    QFont table_font() const;

    QColor color_CQ() const;
    QColor color_primary_highlight() const;
    QColor color_secondary_highlight() const;
    QColor color_MyCall() const;
    QColor color_rx_background() const;
    QColor color_rx_foreground() const;
    QColor color_tx_foreground() const;
    QColor color_compose_background() const;
    QColor color_compose_foreground() const;
    QColor color_table_background() const;
    QColor color_table_highlight() const;
    QColor color_table_foreground() const;
    QColor color_DXCC() const;
    QColor color_NewCall() const;
    bool pills_enabled() const;
    QColor color_pill_recipient_bg() const;
    QColor color_pill_recipient_fg() const;
    QColor color_pill_command_bg() const;
    QColor color_pill_command_fg() const;
    QColor color_pill_group_bg() const;
    QColor color_pill_group_fg() const;
    QColor color_pill_sender_bg() const;
    QColor color_pill_sender_fg() const;

    bool write_logs() const;
    bool reset_activity() const;
    bool check_for_updates() const;
    bool tx_qsy_allowed() const;
    bool transmit_directed() const;
    bool autoreply_on_at_startup() const;
    bool autoreply_confirmation() const;
    bool heartbeat_anywhere() const;
    bool heartbeat_qso_pause() const;
    bool heartbeat_ack_snr() const;
    bool hb_rate_limit() const;
    bool relay_off() const;
    bool monitor_off_at_startup() const;
    bool monitor_last_used() const;
    bool deep_decoding() const;
    bool transmit_off_at_startup() const;
    bool insert_blank() const;
    bool ppfx() const;
    bool DXCC() const;
    bool miles() const;
    bool hold_ptt() const;
    bool avoid_forced_identify() const;
    bool avoid_allcall() const;
    bool spellcheck() const;
    bool use_dynamic_grid() const;
    bool auto_switch_bands() const;
    bool pwrBandTxMemory() const;
    bool pwrBandTuneMemory() const;
    bool notifications_enabled() const;
    QString notification_path(QString const& key) const;

    bool spot_to_reporting_networks() const;
    bool spot_to_aprs() const;
    bool spot_to_aprs_relay() const;
    QString aprs_server_name() const;
    port_type aprs_server_port() const;
    QString udp_server_name() const;
    port_type udp_server_port() const;
    QString tcp_server_name() const;
    port_type tcp_server_port() const;
    int tcp_max_connections() const;
    bool accept_udp_requests() const;
    bool accept_tcp_requests() const;
    bool udpEnabled() const;
    bool tcpEnabled() const;
    bool norvik_protocol_enabled() const;
    QString norvik_server_name() const;
    port_type norvik_server_port() const;
    int norvik_TTL() const;
    bool norvik_accept_requests() const;
    QStringList norvik_interface_names() const;
    QString juniper_server_name() const;
    port_type juniper_server_port() const;
    bool broadcast_to_juniper() const;
    bool valid_juniper_info() const;
    QString cobalt_server_name() const;
    port_type cobalt_server_port() const;
    bool broadcast_to_cobalt() const;
    bool valid_cobalt_info() const;

    IARURegions::Region region() const;
    QString rig_name() const;
    QDir save_directory() const;
    QString ptt_command() const;
    bool split_mode() const;

    QAudioDevice const& audio_input_device() const;
    AudioDevice::Channel audio_input_channel() const;
    QAudioDevice const& audio_output_device() const;
    AudioDevice::Channel audio_output_channel() const;
    QAudioDevice const& notification_audio_output_device() const;

    Bands* bands();
    Bands const* bands() const;
    FrequencyList_v3* frequencies();
    FrequencyList_v3 const* frequencies() const;
    StationList* stations();
    StationList const* stations() const;
    QStringListModel* macros();
    QStringListModel const* macros() const;

    // Writes the settings only when the value changes.
    void set_spot_to_reporting_networks(bool);
    void set_autoreply_confirmation(bool);
    void set_avoid_allcall(bool);

    // Joins a group unless it is reserved or no valid group name, which is
    // refused with a message box.
    void addGroup(QString const& group);
    void removeGroup(QString const& group);
    void setMyGroups(QStringList const& groups);
    void addToHbBlacklist(QString const& call);
    void add_to_rx_callsign_blocklist(QString const& call);

    // Station values set through the APIs; they are never written.
    void set_dynamic_location(QString const&);
    void set_dynamic_station_info(QString const&);
    void set_dynamic_station_status(QString const&);

    // Rig control.
    bool is_transceiver_online() const;
    void transceiver_offline();
    int transceiver_resolution() const;
    bool is_dummy_rig() const;
    void set_calibration(CalibrationParams);
    void enable_calibration(bool on = true);

    Q_SLOT void transceiver_frequency(Frequency);
    Q_SLOT void transceiver_tx_frequency(Frequency = 0);
    Q_SLOT void transceiver_mode(Transceiver::MODE);
    Q_SLOT void transceiver_ptt(bool on = true);
    Q_SLOT void sync_transceiver(bool force_signal = false, bool enforce_mode_and_split = false);

    // Forget a device that failed until the next start; nothing is written.
    Q_SLOT void invalidate_audio_input_device(QString error);
    Q_SLOT void invalidate_audio_output_device(QString error);
    Q_SLOT void invalidate_notification_audio_output_device(QString error);

    Q_SIGNAL void test_notify(QString key);
    Q_SIGNAL void gui_text_font_changed(QFont);
    Q_SIGNAL void tx_text_font_changed(QFont);
    Q_SIGNAL void rx_text_font_changed(QFont);
    Q_SIGNAL void compose_text_font_changed(QFont);
    Q_SIGNAL void table_font_changed(QFont);
    Q_SIGNAL void colors_changed();
    Q_SIGNAL void udp_server_name_changed(QString name);
    Q_SIGNAL void udp_server_port_changed(Configuration::port_type port);
    Q_SIGNAL void tcp_server_changed(QString host);
    Q_SIGNAL void tcp_server_port_changed(Configuration::port_type port);
    Q_SIGNAL void tcp_max_connections_changed(int n);
    Q_SIGNAL void spot_to_aprs_relay_changed(bool enabled);
    Q_SIGNAL void norvik_protocol_enabled_changed(bool) const;
    Q_SIGNAL void norvik_server_changed(QString) const;
    Q_SIGNAL void norvik_server_port_changed(Configuration::port_type) const;
    Q_SIGNAL void norvik_TTL_changed(int) const;
    Q_SIGNAL void norvik_interfaces_changed(QStringList) const;
    Q_SIGNAL void band_schedule_changed(StationList& stations);
    Q_SIGNAL void auto_switch_bands_changed(bool auto_switch_bands);
    Q_SIGNAL void manual_band_hop_requested(StationList::Station station);
    Q_SIGNAL void transceiver_update(Transceiver::TransceiverState) const;
    Q_SIGNAL void transceiver_failure(QString reason) const;
    Q_SIGNAL void enumerating_audio_devices();

private:
    class impl;
    // The dialog is a child of the parent widget as well: whichever of the
    // two owners goes first deletes it.
    QPointer<impl> m_;
};

QString enum_to_qstring(Configuration::DataMode const&);
QDataStream& operator<<(QDataStream&, Configuration::DataMode const&);
QDataStream& operator>>(QDataStream&, Configuration::DataMode&);
