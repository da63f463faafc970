#pragma once

#include "base/Radio.h"
#include "modem/AudioDevice.h"
#include "rig/Transceiver.h"
#include "rig/TransceiverFactory.h"
#include "settings/AudioDeviceSetting.h"
#include "settings/CallsignValidator.h"
#include "settings/FrequencyList.h"
#include "settings/IARURegions.h"
#include "settings/NotificationSounds.h"
#include "settings/StationList.h"
#include "settings/StoredSetting.h"

#include <QAudioDevice>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The store, its rig requests and the settings dialog log to one category.
Q_DECLARE_LOGGING_CATEGORY(configuration_velox)

class Bands;
class ConfigurationPresenter;
class Modes;
class QDataStream;
class SettingsEditor;
class QSettings;
class QStringListModel;

// The read-only view of the user's settings through which every part of the
// program reads them, with a signal for each change that matters at run time.
// The settings are declared in StoredSettings below and read through stored(),
// or through an accessor where the value in use follows a rule; the settings
// dialog behind the facade edits them and owns the data models and the rig
// connection. The main window asks for rig changes through the slots here; only
// the rig's answer to the newest request comes back, as transceiver_update.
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

    // Every setting of the "Configuration" group of the settings file, each
    // declared once here with its type, key and default, and with the widget of
    // the settings dialog that edits it where one does. Reading and writing the
    // file, the accessors below and the settings dialog all work on these
    // declarations.
    struct StoredSettings final : SettingsGroup
    {
        StoredSettings() : SettingsGroup{"Configuration"} {}

        // The settings dialog's own geometry, which the dialog writes when it closes.
        Setting<QByteArray> window_geometry{*this, "WindowGeometry", {}, SettingAccess::ReadOnly};

        // Station, groups and call lists
        Setting<bool> auto_switch_bands{*this, "AutoSwitchBands", false};
        Setting<QString> my_callsign{*this,
                                     "MyCall",
                                     {},
                                     {"callsign_line_edit", Shown::trimmed_capitals},
                                     is_station_callsign};
        Setting<QString> my_grid{*this, "MyGrid", {}, {"grid_line_edit", Shown::trimmed_capitals}};
        Setting<QStringList> my_groups{*this, "MyGroups", {}, {"groups_line_edit", Shown::groups}};
        Setting<QStringList> auto_whitelist{
            *this, "AutoWhitelist", {}, {"auto_whitelist_line_edit", Shown::words}};
        Setting<QStringList> auto_blacklist{
            *this, "AutoBlacklist", {}, {"auto_blacklist_line_edit", Shown::words}};
        Setting<QStringList> hb_blacklist{
            *this, "HBBlacklist", {}, {"hb_blacklist_line_edit", Shown::words}};
        Setting<bool> hb_rate_limit{*this, "HBRateLimit", false, {"hb_rate_limit_check_box"}};
        Setting<QStringList> spot_blacklist{
            *this, "SpotBlacklist", {}, {"spot_blacklist_line_edit", Shown::words}};
        Setting<QStringList> rx_callsign_blocklist{
            *this, "RXCallsignBlocklist", {}, {"rx_blocklist_line_edit", Shown::words}};
        Setting<QStringList> primary_highlight_words{
            *this, "PrimaryHighlightWords", {}, {"primaryHighlightLineEdit", Shown::words}};
        Setting<QStringList> secondary_highlight_words{
            *this, "SecondaryHighlightWords", {}, {"secondaryHighlightLineEdit", Shown::words}};
        // Minutes, 0 never.
        Setting<int> callsign_aging{
            *this, "CallsignAging", 0, {"callsign_aging_spin_box"}, {0, 1440}};
        Setting<int> activity_aging{
            *this, "ActivityAging", 2, {"activity_aging_spin_box"}, {0, 1440}};

        // Texts
        Setting<QString> eot{*this, "EOTCharacter", QString{QChar{0x2662}}, {"eot_line_edit"}};
        Setting<QString> mfi{*this, "MFICharacter", QString{2, QChar{0x2026}}, {"mfi_line_edit"}};
        Setting<QString> my_info{*this, "MyInfo", {}, {"info_message_line_edit", Shown::capitals}};
        Setting<QString> my_status{*this,
                                   "MyStatus",
                                   "IDLE <MYIDLE> VERSION <MYVERSION>",
                                   {"status_message_line_edit", Shown::capitals}};
        Setting<QString> hb_message{
            *this, "HBMessage", "HB <MYGRID4>", {"hb_message_line_edit", Shown::capitals}};
        Setting<QString> cq_message{
            *this, "CQMessage", "CQ CQ CQ <MYGRID4>", {"cq_message_line_edit", Shown::capitals}};
        Setting<QString> reply_message{
            *this, "Reply", "HW CPY?", {"reply_message_line_edit", Shown::capitals}};

        // Colours and fonts
        Setting<QColor> color_CQ{*this, "colorCQ", QColor{"#66ff66"}};
        Setting<QColor> color_primary_highlight{*this, "colorPrimary", QColor{"#f1c40f"}};
        Setting<QColor> color_secondary_highlight{*this, "colorSecondary", QColor{"#ffff66"}};
        Setting<QColor> color_MyCall{*this, "colorMyCall", QColor{"#ff6666"}};
        Setting<QColor> color_rx_background{*this, "color_rx_background", QColor{"#ffeaa7"}};
        Setting<QColor> color_rx_foreground{*this, "color_rx_foreground", QColor{"#000000"}};
        Setting<QColor> color_compose_background{*this, "color_compose_background",
                                                 QColor{"#ffffff"}};
        Setting<QColor> color_compose_foreground{*this, "color_compose_foreground",
                                                 QColor{"#000000"}};
        Setting<QColor> color_tx_foreground{*this, "color_tx_foreground", QColor{"#ff0000"}};
        Setting<QColor> color_DXCC{*this, "colorDXCC", QColor{"#ff00ff"}};
        Setting<QColor> color_NewCall{*this, "colorNewCall", QColor{"#ffaaff"}};
        Setting<QColor> color_table_background{*this, "colorTableBackground", QColor{"#ffffff"}};
        Setting<QColor> color_table_highlight{*this, "colorTableHighlight", QColor{"#3498db"}};
        Setting<QColor> color_table_foreground{*this, "colorTableForeground", QColor{"#000000"}};
        Setting<bool> pills_enabled{*this, "PillsEnabled", true, {"pills_enabled_check_box"}};
        Setting<QColor> color_pill_recipient_bg{*this, "colorPillRecipientBg", QColor{"#2980b9"}};
        Setting<QColor> color_pill_recipient_fg{*this, "colorPillRecipientFg", QColor{"#ffffff"}};
        Setting<QColor> color_pill_command_bg{*this, "colorPillCommandBg", QColor{"#e67e22"}};
        Setting<QColor> color_pill_command_fg{*this, "colorPillCommandFg", QColor{"#ffffff"}};
        Setting<QColor> color_pill_group_bg{*this, "colorPillGroupBg", QColor{"#16a085"}};
        Setting<QColor> color_pill_group_fg{*this, "colorPillGroupFg", QColor{"#ffffff"}};
        Setting<QColor> color_pill_sender_bg{*this, "colorPillSenderBg", QColor{"#7f8c8d"}};
        Setting<QColor> color_pill_sender_fg{*this, "colorPillSenderFg", QColor{"#ffffff"}};
        Setting<QFont> text_font{*this, "Font", application_font()};
        Setting<QFont> tx_text_font{*this, "TXTextFont", application_font()};
        Setting<QFont> rx_text_font{*this, "RXTextFont", application_font()};
        Setting<QFont> compose_text_font{*this, "composeTextFont", application_font()};
        Setting<QFont> table_font{*this, "tableFont", application_font()};

        // Audio and files
        // Seconds from PTT on to audio.
        Setting<double> txDelay{*this, "TxDelay", 0.2, {"sbTxDelay"}, {0.1, 0.5}};
        Setting<QDir> save_directory{*this, "SaveDir", default_save_directory()};
        AudioDeviceSetting audio_input_device{*this, QAudioDevice::Input, "SoundInId",
                                              "SoundInName"};
        AudioDeviceSetting audio_output_device{*this, QAudioDevice::Output, "SoundOutId",
                                               "SoundOutName"};
        AudioDeviceSetting notification_audio_output_device{
            *this, QAudioDevice::Output, "NotificationSoundOutId", "NotificationSoundOutName"};
        // The channels are written also while no device is chosen, unlike the
        // devices: they are settings of their own, and a channel edited while no
        // device was available would otherwise be lost.
        Setting<AudioDevice::Channel> audio_input_channel{*this, "AudioInputChannel",
                                                          AudioDevice::Mono};
        Setting<AudioDevice::Channel> audio_output_channel{*this, "AudioOutputChannel",
                                                           AudioDevice::Mono};

        // Behaviour
        Setting<bool> transmit_directed{
            *this, "TransmitDirected", true, {"transmit_directed_check_box"}};
        Setting<bool> autoreply_on_at_startup{
            *this, "AutoreplyOnAtStartup", true, {"autoreply_on_check_box"}};
        Setting<bool> autoreply_confirmation{
            *this, "AutoreplyConfirmation", true, {"autoreply_confirmation_check_box"}};
        Setting<bool> heartbeat_anywhere{
            *this, "BeaconAnywhere", false, {"heartbeat_anywhere_check_box"}};
        Setting<bool> heartbeat_qso_pause{
            *this, "HeartbeatQSOPause", true, {"heartbeat_qso_pause_check_box"}};
        Setting<bool> heartbeat_ack_snr{
            *this, "HeartbeatAckSNR", false, {"heartbeat_ack_snr_check_box"}};
        Setting<bool> relay_off{*this, "RelayOFF", false, {"relay_disabled_check_box"}};
        Setting<bool> monitor_off_at_startup{*this, "MonitorOFF", false, {"monitor_off_check_box"}};
        Setting<bool> deep_decoding{*this, "DeepDecoding", false, {"deep_decoding_check_box"}};
        Setting<bool> transmit_off_at_startup{
            *this, "TransmitOFF", false, {"transmit_off_check_box"}};
        Setting<bool> monitor_last_used{
            *this, "MonitorLastUsed", false, {"monitor_last_used_check_box"}};
        Setting<bool> spot_to_reporting_networks{
            *this, "PSKReporter", true, {"psk_reporter_check_box"}, WhenUnreadable{false}};
        Setting<bool> spot_to_aprs{
            *this, "SpotToAPRS", true, {"enable_aprs_spotting_check_box"}, WhenUnreadable{false}};
        MirroredSetting<bool> aprs_spotting{*this, "APRSSpotting", spot_to_aprs};
        Setting<bool> spot_to_aprs_relay{
            *this, "APRSISRelay", false, {"enable_aprs_relay_check_box"}};
        Setting<bool> write_logs{*this, "WriteLogs", true, {"write_logs_check_box"}};
        Setting<bool> reset_activity{*this, "ResetActivity", false, {"reset_activity_check_box"}};
        Setting<bool> check_for_updates{
            *this, "CheckForUpdates", true, {"checkForUpdates_checkBox"}, WhenUnreadable{false}};
        Setting<bool> tx_qsy_allowed{*this, "TxQSYAllowed", false, {"tx_qsy_check_box"}};
        Setting<bool> use_dynamic_grid{*this, "AutoGrid", false, {"use_dynamic_grid"}};

        // Saved messages, region, working frequencies and band-hop schedule. The
        // store's list models are loaded from the lists after reading and put
        // back into them before writing.
        Setting<QStringList> macros{*this, "Macros", QStringList{"TNX 73 GL"}};
        Setting<IARURegions::Region> region{*this, "Region", IARURegions::ALL};
        Setting<FrequencyList_v3::FrequencyItems> frequencies{
            *this, "FrequenciesForRegionModes_v3", FrequencyList_v3::default_frequency_list()};
        // Read only to convert the list of older files, once.
        Setting<FrequencyList_v2::FrequencyItems> legacy_frequencies{
            *this, "FrequenciesForRegionModes_01", {}, SettingAccess::ReadOnly};
        Setting<StationList::Stations> stations{*this, "stations"};

        // Rig
        Setting<QString> rig_name{*this, "Rig", TransceiverFactory::basic_transceiver_name_};
        Setting<QString> network_port{*this, "CATNetworkPort"};
        Setting<QString> usb_port{*this, "CATUSBPort"};
        Setting<QString> serial_port{*this, "CATSerialPort"};
        Setting<int> baud{*this, "CATSerialRate", 4800};
        Setting<TransceiverFactory::DataBits> data_bits{*this, "CATDataBits",
                                                        TransceiverFactory::default_data_bits};
        Setting<TransceiverFactory::StopBits> stop_bits{*this, "CATStopBits",
                                                        TransceiverFactory::default_stop_bits};
        Setting<TransceiverFactory::Handshake> handshake{*this, "CATHandshake",
                                                         TransceiverFactory::handshake_default};
        Setting<bool> force_dtr{*this, "CATForceDTR", false};
        Setting<bool> dtr_high{*this, "DTR", false};
        Setting<bool> force_rts{*this, "CATForceRTS", false};
        Setting<bool> rts_high{*this, "RTS", false};
        Setting<TransceiverFactory::PTTMethod> ptt_method{*this, "PTTMethod",
                                                          TransceiverFactory::PTT_method_VOX};
        Setting<TransceiverFactory::TXAudioSource> audio_source{
            *this, "TXAudioSource", TransceiverFactory::TX_audio_source_front};
        Setting<QString> ptt_port{*this, "PTTport"};
        Setting<DataMode> data_mode{*this, "DataMode", data_mode_none, {"TX_mode_button_group"}};

        // Display and transmitting
        Setting<bool> insert_blank{*this, "InsertBlank", false};
        Setting<bool> DXCC{*this, "DXCCEntity", false};
        Setting<bool> ppfx{*this, "PrincipalPrefix", false};
        Setting<bool> miles{*this, "Miles", false, {"miles_check_box"}};
        Setting<bool> hold_ptt{*this, "HoldPTT", false, {"hold_ptt_check_box"}};
        Setting<bool> avoid_forced_identify{
            *this, "AvoidForcedIdentify", false, {"avoid_forced_identify_check_box"}};
        Setting<bool> avoid_allcall{*this, "AvoidAllcall", false, {"avoid_allcall_check_box"}};
        Setting<bool> spellcheck{*this, "Spellcheck", true, {"spellcheck_check_box"}};
        // Minutes, 0 never.
        Setting<int> heartbeat{*this, "TxBeacon", 30, {"heartbeat_spin_box"}, {0, 1440}};
        Setting<int> watchdog{*this, "TxIdleWatchdog", 60, {"tx_watchdog_spin_box"}, {0, 1440}};
        Setting<bool> TX_messages{*this, "Tx2QSO", true};
        // Seconds; 0, the default, polls never.
        Setting<int> poll_interval{*this, "Polling", 0, Range<int>{1, 99}};
        Setting<TransceiverFactory::SplitMode> split_mode{*this, "SplitMode",
                                                          TransceiverFactory::split_mode_none};
        Setting<QString> opCall{*this, "OpCall", {}, {"opCallEntry"}};
        Setting<QString> ptt_command{*this, "PTTCommand", {}, {"ptt_command_line_edit"}};

        // Network
        Setting<QString> aprs_server_name{
            *this, "aprsServer", "rotate.aprs2.net", {"aprs_server_line_edit"}};
        Setting<port_type> aprs_server_port{
            *this, "aprsServerPort", 14580, {"aprs_server_port_spin_box"}, {0, 65534}};
        Setting<QString> udp_server_name{*this, "UDPServer", "127.0.0.1", {"udp_server_line_edit"}};
        Setting<port_type> udp_server_port{
            *this, "UDPServerPort", 2242, {"udp_server_port_spin_box"}, {0, 65535}};
        Setting<bool> norvik_protocol_enabled{
            *this, "NorvikProtocolEnabled", false, {"norvik_enable_check_box"}};
        Setting<QString> norvik_server_name{
            *this, "NorvikServer", "127.0.0.1", {"norvik_server_line_edit"}};
        Setting<port_type> norvik_server_port{
            *this, "NorvikServerPort", 2237, {"norvik_server_port_spin_box"}, {0, 65534}};
        Setting<int> norvik_TTL{*this, "NorvikTTL", 1, {"norvik_TTL_spin_box"}, {1, 255}};
        Setting<bool> norvik_accept_requests{
            *this, "NorvikAcceptRequests", false, {"norvik_accept_requests_check_box"}};
        Setting<QStringList> norvik_interface_names{*this, "NorvikInterfaces"};
        Setting<QString> tcp_server_name{*this, "TCPServer", "127.0.0.1", {"tcp_server_line_edit"}};
        Setting<port_type> tcp_server_port{
            *this, "TCPServerPort", 2442, {"tcp_server_port_spin_box"}, {0, 65534}};
        Setting<QString> juniper_server_name{
            *this, "JuniperServer", "127.0.0.1", {"juniper_server_name_line_edit"}};
        Setting<port_type> juniper_server_port{
            *this, "JuniperServerPort", 1100, {"juniper_server_port_spin_box"}, {0, 65535}};
        Setting<bool> broadcast_to_juniper{
            *this, "BroadcastToJuniper", false, {"enable_juniper_broadcast_check_box"}};
        Setting<QString> cobalt_server_name{
            *this, "CobaltServer", "127.0.0.1", {"cobalt_server_name_line_edit"}};
        Setting<port_type> cobalt_server_port{
            *this, "CobaltServerPort", 2333, {"cobalt_server_port_spin_box"}, {0, 65535}};
        Setting<bool> broadcast_to_cobalt{
            *this, "BroadcastToCobalt", false, {"enable_cobalt_broadcast_check_box"}};
        Setting<bool> accept_udp_requests{
            *this, "AcceptUDPRequests", false, {"accept_udp_requests_check_box"}};
        Setting<bool> accept_tcp_requests{
            *this, "AcceptTCPRequests", false, {"accept_tcp_requests_check_box"}};
        Setting<bool> udpEnabled{*this, "UDPEnabled", false, {"udpEnable"}};
        Setting<bool> tcpEnabled{*this, "TCPEnabled", false, {"tcpEnable"}};
        Setting<int> tcp_max_connections{
            *this, "TCPMaxConnections", 1, {"tcp_max_connections_spin_box"}, {1, 100}};

        // Frequency calibration of the rig, and power memories
        // The intercept in Hz, the slope in parts per million.
        Setting<double> calibration_intercept{*this,
                                              "CalibrationIntercept",
                                              0.,
                                              {"calibration_intercept_spin_box"},
                                              {-99999.99, 99999.99}};
        Setting<double> calibration_slope_ppm{*this,
                                              "CalibrationSlopePPM",
                                              0.,
                                              {"calibration_slope_ppm_spin_box"},
                                              {-999.9999, 999.9999}};
        Setting<bool> pwrBandTxMemory{*this, "pwrBandTxMemory", false, {"checkBoxPwrBandTxMemory"}};
        Setting<bool> pwrBandTuneMemory{
            *this, "pwrBandTuneMemory", false, {"checkBoxPwrBandTuneMemory"}};

        // Alert sounds
        Setting<bool> notifications_enabled{
            *this, "EnableNotifications", false, {"notifications_check_box"}};
        NotificationSounds notifications{*this, "Notifications"};

    private:
        // Defaults that depend on the running program.
        static QFont application_font();
        static QDir default_save_directory();
    };

    // Reads every setting from the "Configuration" group of settings. Throws
    // std::runtime_error when the data directories cannot be made. What the
    // operator is to hear of goes to `presenter`; without one, nothing is
    // shown. The store behind the facade is a child of `parent`.
    Configuration(QDir const& temp_directory, QSettings* settings,
                  ConfigurationPresenter* presenter = nullptr, QObject* parent = nullptr);
    ~Configuration() override;

    // The settings dialog, through the editor the application installed; without
    // one, exec answers SettingsEditor::rejected at once and nothing is active.
    int exec();
    void select_tab(int index);
    bool is_active() const;

    QDir writeable_data_dir() const;
    // The file `name` in the writable data directory, with native separators.
    QString dataFilePath(QString const& name) const;
    // The path of the settings file the store works on.
    QString settings_file() const;
    QDir temp_dir() const;

    bool restart_audio_input() const;
    bool restart_audio_output() const;
    bool restart_notification_audio_output() const;

    // The settings as they are stored, read directly where no rule applies:
    // `config.stored().eot()`. The accessors below add one: a value trimmed, a
    // list as a set, a value that the dummy rig, a closed rig or a station value
    // set through the APIs overrides.
    StoredSettings const& stored() const { return stored_; }

    QString my_grid() const;
    QString my_info() const;
    QString my_status() const;
    QString hb_message() const { return stored_.hb_message().trimmed(); }
    QString cq_message() const;
    QString reply_message() const { return stored_.reply_message().trimmed(); }

    // The stored lists as sets: duplicates collapse and the order is lost.
    QSet<QString> my_groups() const { return as_set(stored_.my_groups()); }
    QSet<QString> auto_whitelist() const { return as_set(stored_.auto_whitelist()); }
    QSet<QString> auto_blacklist() const { return as_set(stored_.auto_blacklist()); }
    QSet<QString> hb_blacklist() const { return as_set(stored_.hb_blacklist()); }
    QSet<QString> spot_blacklist() const { return as_set(stored_.spot_blacklist()); }
    QSet<QString> rx_callsign_blocklist() const { return as_set(stored_.rx_callsign_blocklist()); }
    QSet<QString> primary_highlight_words() const
    {
        return as_set(stored_.primary_highlight_words());
    }
    QSet<QString> secondary_highlight_words() const
    {
        return as_set(stored_.secondary_highlight_words());
    }

    // Automatic replies need a station to answer as: false without callsign or grid.
    bool autoreply_on_at_startup() const;
    // Heartbeats are always acknowledged with a report; the stored choice is not used.
    bool heartbeat_ack_snr() const { return true; }
    // Always true with the dummy rig.
    bool monitor_last_used() const { return is_dummy_rig() || stored_.monitor_last_used(); }
    // The sound file of an event, empty unless alert sounds and the event's sound are on.
    QString notification_path(QString const& key) const;

    // Spotting needs an open rig, and each kind of spot the one before it.
    bool spot_to_reporting_networks() const;
    bool spot_to_aprs() const { return spot_to_reporting_networks() && stored_.spot_to_aprs(); }
    bool spot_to_aprs_relay() const { return spot_to_aprs() && stored_.spot_to_aprs_relay(); }
    // A host (not blank) and a port (not 0) are set.
    bool valid_juniper_info() const;
    bool valid_cobalt_info() const;

    QString ptt_command() const { return stored_.ptt_command().trimmed(); }
    // Never with the dummy rig.
    bool split_mode() const
    {
        return !is_dummy_rig() && stored_.split_mode() != TransceiverFactory::split_mode_none;
    }

    Bands* bands();
    Bands const* bands() const;
    FrequencyList_v3* frequencies();
    FrequencyList_v3 const* frequencies() const;
    StationList* stations();
    StationList const* stations() const;
    QStringListModel* macros();
    QStringListModel const* macros() const;

    // These and the two list additions below write the settings when the value
    // changes, or when an earlier write left them unsaved.
    void set_spot_to_reporting_networks(bool);
    // Announced as well, for the relay to start or stop at once.
    void set_spot_to_aprs_relay(bool);
    void set_autoreply_confirmation(bool);
    void set_avoid_allcall(bool);

    // Joins a group unless it is reserved or no valid group name, which is
    // refused to the presenter.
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
    // Opens the rig if it is not open, reporting to the presenter when that fails;
    // true while a rig connection is open.
    bool transceiver_online();
    bool is_transceiver_online() const;
    void transceiver_offline();
    int transceiver_resolution() const;
    // The built-in rig without CAT control, named exactly "None".
    bool is_dummy_rig() const
    {
        return stored_.rig_name() == TransceiverFactory::basic_transceiver_name_;
    }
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

    // What the settings dialog uses of the store, besides the accessors above.
    // The dialog installs itself as the editor (and removes itself, with null,
    // before it goes); it edits the declared settings directly, within
    // store_edits, which announces what changed and writes them.
    void set_editor(SettingsEditor*);
    StoredSettings& stored_settings() { return stored_; }
    // Runs `edit`, which changes stored settings and lists, as one edit; then
    // announces the changes through the signals below, in a fixed order (the
    // fonts, the colours, the band switching, the API servers, the NORVIK
    // endpoint, the band-hop schedule), and writes the settings. The colours and
    // the band switching are announced after every edit: the window restyles
    // itself, and band hopping follows the stored switch, which the dialog may
    // have announced otherwise while it was open.
    void store_edits(std::function<void()> const& edit);
    void write_settings();
    // Why the settings file did not take the settings last written; empty when it
    // did. Every setter that stores writes the settings.
    QString settings_write_failure() const;
    IARURegions* regions();
    Modes* modes();
    TransceiverFactory const& transceiver_factory() const;
    // The rig keys as one parameter pack, and the pack stored back into them.
    TransceiverFactory::ParameterPack stored_rig_parameters() const;
    void store_rig_parameters(TransceiverFactory::ParameterPack const&);
    // (Re)opens the rig with `params`, unless `force` is false and a rig is
    // open with exactly these; false when it could not be built, which has been
    // reported as a rig failure. Every attempt counts in rig_openings().
    bool open_rig(TransceiverFactory::ParameterPack const& params, bool force);
    unsigned rig_openings() const;
    // Writes the dialog's geometry, alone, as the dialog closes.
    void store_dialog_geometry(QByteArray const& geometry);
    void set_audio_restarts(bool input, bool output, bool notification);
    // The grid set through the APIs, null when none is.
    QString dynamic_location() const;

    // The open rig as the radio page shows it: opened (no verdict yet), closed,
    // every state report (also those on older requests), and a failure.
    // rig_failed comes with every rig failure, while the settings dialog
    // shows too, before the failure is told (by the presenter, or through
    // transceiver_failure): the station takes the rig as gone on it.
    Q_SIGNAL void rig_opened() const;
    Q_SIGNAL void rig_closed() const;
    Q_SIGNAL void rig_reported(Transceiver::TransceiverState) const;
    Q_SIGNAL void rig_failed() const;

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
    static QSet<QString> as_set(QStringList const& list) { return {list.cbegin(), list.cend()}; }

    class impl;
    // The values outlive the store behind the facade, which is a child of the
    // parent as well: whichever of the two owners goes first deletes it.
    StoredSettings stored_;
    QPointer<impl> m_;
};

QString enum_to_qstring(Configuration::DataMode const&);
QDataStream& operator<<(QDataStream&, Configuration::DataMode const&);
QDataStream& operator>>(QDataStream&, Configuration::DataMode&);
