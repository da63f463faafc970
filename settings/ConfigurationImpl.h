#pragma once

#include "settings/Configuration.h"

#include "rig/TransceiverFactory.h"
#include "settings/Bands.h"
#include "settings/FrequencyList.h"
#include "settings/Modes.h"

#include <QAudioDevice>
#include <QDialog>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QMetaObject>
#include <QStringListModel>

class QThread;

// The store and its rig requests log to one category.
Q_DECLARE_LOGGING_CATEGORY(configuration_velox)

// The receive and transmit channel named by a settings text, ignoring case and
// surrounding blanks; anything unknown is Mono.
AudioDevice::Channel audioChannelFromName(QString const& name);
QString audioChannelName(AudioDevice::Channel channel);

// The settings dialog and, behind the Configuration facade, the store of every
// setting: one member per settings key, the data models, the audio devices in
// use and the rig connection with its cached state.
class Configuration::impl final : public QDialog
{
    Q_OBJECT

public:
    impl(Configuration* self, QDir const& temp_directory, QSettings* settings, QWidget* parent);
    ~impl() override;

    void read_settings();
    void write_settings();

    // Rig requests: each is numbered and sent with the whole cached state.
    void transceiver_frequency(Frequency);
    void transceiver_tx_frequency(Frequency);
    void transceiver_mode(Transceiver::MODE);
    void transceiver_ptt(bool on);
    void sync_transceiver(bool force_signal, bool enforce_mode_and_split);
    void close_rig();
    Frequency apply_calibration(Frequency) const;
    Frequency remove_calibration(Frequency) const;

    Q_SLOT void handle_transceiver_update(Transceiver::TransceiverState const&,
                                          unsigned sequence_number);
    Q_SLOT void handle_transceiver_failure(QString const& reason);

    Q_SIGNAL void start_transceiver(unsigned sequence_number) const;
    Q_SIGNAL void set_transceiver(Transceiver::TransceiverState const&,
                                  unsigned sequence_number) const;
    Q_SIGNAL void stop_transceiver() const;

    Configuration* const self_;
    QSettings* const settings_;
    QDir const temp_dir_;
    QDir writeable_data_dir_;
    QDir default_save_directory_;
    QDir save_directory_;

    QThread* transceiver_thread_{nullptr};
    QList<QMetaObject::Connection> rig_connections_;

    Bands bands_;
    IARURegions regions_;
    Modes modes_;
    FrequencyList_v3 frequencies_{&bands_};
    StationList stations_{&bands_};
    QStringListModel macros_;

    // Station
    QString my_callsign_;
    QString my_grid_;
    QStringList my_groups_;
    QStringList auto_whitelist_;
    QStringList auto_blacklist_;
    QStringList hb_blacklist_;
    bool hb_rate_limit_{false};
    QStringList spot_blacklist_;
    QStringList rx_callsign_blocklist_;
    QStringList primary_highlight_words_;
    QStringList secondary_highlight_words_;
    int callsign_aging_{0};
    int activity_aging_{0};
    QString eot_;
    QString mfi_;
    QString my_info_;
    QString my_status_;
    QString hb_message_;
    QString cq_message_;
    QString reply_message_;
    QString opCall_;

    // Colours and fonts; the next_ fonts are the ones being edited.
    QColor color_CQ_;
    QColor color_primary_highlight_;
    QColor color_secondary_highlight_;
    QColor color_MyCall_;
    QColor color_rx_background_;
    QColor color_rx_foreground_;
    QColor color_compose_background_;
    QColor color_compose_foreground_;
    QColor color_tx_foreground_;
    QColor color_DXCC_;
    QColor color_NewCall_;
    QColor color_table_background_;
    QColor color_table_highlight_;
    QColor color_table_foreground_;
    bool pills_enabled_{true};
    QColor color_pill_recipient_bg_;
    QColor color_pill_recipient_fg_;
    QColor color_pill_command_bg_;
    QColor color_pill_command_fg_;
    QColor color_pill_group_bg_;
    QColor color_pill_group_fg_;
    QColor color_pill_sender_bg_;
    QColor color_pill_sender_fg_;
    QFont font_;
    QFont next_font_;
    QFont tx_text_font_;
    QFont next_tx_text_font_;
    QFont rx_text_font_;
    QFont next_rx_text_font_;
    QFont compose_text_font_;
    QFont next_compose_text_font_;
    QFont table_font_;
    QFont next_table_font_;

    // Audio
    double txDelay_{0.};
    QAudioDevice audio_input_device_;
    AudioDevice::Channel audio_input_channel_{AudioDevice::Mono};
    QAudioDevice audio_output_device_;
    AudioDevice::Channel audio_output_channel_{AudioDevice::Mono};
    QAudioDevice notification_audio_output_device_;
    bool restart_audio_input_{false};
    bool restart_audio_output_{false};
    bool restart_notification_audio_output_{false};

    // Behaviour
    bool transmit_directed_{false};
    bool autoreply_on_at_startup_{false};
    bool autoreply_confirmation_{false};
    bool heartbeat_anywhere_{false};
    bool heartbeat_qso_pause_{false};
    bool heartbeat_ack_snr_{false};
    bool relay_disabled_{false};
    bool monitor_off_at_startup_{false};
    bool deep_decoding_{false};
    bool transmit_off_at_startup_{false};
    bool monitor_last_used_{false};
    bool spot_to_reporting_networks_{false};
    bool spot_to_aprs_{false};
    bool spot_to_aprs_relay_{false};
    bool write_logs_{false};
    bool reset_activity_{false};
    bool check_for_updates_{false};
    bool tx_qsy_allowed_{false};
    bool use_dynamic_grid_{false};
    bool auto_switch_bands_{false};
    IARURegions::Region region_{IARURegions::ALL};
    bool insert_blank_{false};
    bool DXCC_{false};
    bool ppfx_{false};
    bool miles_{false};
    bool hold_ptt_{false};
    bool avoid_forced_identify_{false};
    bool avoid_allcall_{false};
    bool spellcheck_{false};
    int heartbeat_{0};
    int watchdog_{0};
    bool TX_messages_{false};
    bool pwrBandTxMemory_{false};
    bool pwrBandTuneMemory_{false};

    // Rig
    TransceiverFactory::ParameterPack rig_params_;
    DataMode data_mode_{data_mode_none};
    QString ptt_command_;
    CalibrationParams calibration_;

    // Network
    QString aprs_server_name_;
    port_type aprs_server_port_{0};
    QString udp_server_name_;
    port_type udp_server_port_{0};
    bool norvik_protocol_enabled_{false};
    QString norvik_server_name_;
    port_type norvik_server_port_{0};
    int norvik_TTL_{0};
    bool norvik_accept_requests_{false};
    QStringList norvik_interface_names_;
    QString tcp_server_name_;
    port_type tcp_server_port_{0};
    QString juniper_server_name_;
    port_type juniper_server_port_{0};
    bool broadcast_to_juniper_{false};
    QString cobalt_server_name_;
    port_type cobalt_server_port_{0};
    bool broadcast_to_cobalt_{false};
    bool accept_udp_requests_{false};
    bool accept_tcp_requests_{false};
    bool udpEnabled_{false};
    bool tcpEnabled_{false};
    int tcp_max_connections_{0};

    // Notifications: per event key, whether its sound is on and its file.
    bool enable_notifications_{false};
    QMap<QString, bool> notifications_enabled_;
    QMap<QString, QString> notifications_paths_;

    // Run-time values, never written.
    QString dynamic_grid_;
    QString dynamic_info_;
    QString dynamic_status_;
    bool rig_is_dummy_{false};
    bool rig_active_{false};
    int rig_resolution_{0};
    Transceiver::TransceiverState cached_rig_state_;
    unsigned transceiver_command_number_{0};
    bool frequency_calibration_disabled_{false};

private:
    void make_data_directories();
    void read_fonts();
    void read_frequencies();
    void read_notifications();
    void write_audio_bindings();
    void emit_request();
    void run_ptt_command(bool on) const;
    Transceiver::MODE mode_for_data() const;
};
