// Reading and writing the "Configuration" group of the settings file.

#include "settings/ConfigurationImpl.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QSettings>

namespace {

QString const configuration_group{"Configuration"};
QString const notifications_group{"Notifications"};

QSize const minimum_dialog_size{800, 400};

// Ports are written as int and narrowed to 16 bits on reading.
Configuration::port_type read_port(QSettings const& settings, QString const& key,
                                   Configuration::port_type default_port)
{
    return static_cast<Configuration::port_type>(settings.value(key, default_port).toUInt());
}

// Colours are written as colour values but read through their text, so that a
// name such as "#66ff66" typed into the file works too; bad text gives an
// invalid colour.
QColor read_colour(QSettings const& settings, QString const& key, char const* default_name)
{
    return QColor{settings.value(key, QColor{default_name}).toString()};
}

// Enumerations are taken as stored when they have their own type, and converted
// otherwise (a number or a key name typed into the file). What names no
// enumerator, a number out of range included, gives the default with a logged
// warning: a value the enumeration lacks would otherwise be used for the whole
// run and written back with an empty key name.
template <typename E> E read_enum(QSettings const& settings, QString const& key, E default_value)
{
    auto const meta = QMetaEnum::fromType<E>();
    QVariant const stored = settings.value(key, QVariant::fromValue(default_value));
    QVariant value = stored;
    if (value.metaType() == QMetaType::fromType<E>() || value.convert(QMetaType::fromType<E>())) {
        auto const enumerator = static_cast<int>(value.value<E>());
        // The conversion cuts a number to the enumeration's 32 bits.
        bool is_number = false;
        auto const number = stored.toLongLong(&is_number);
        if (meta.valueToKey(enumerator) && (!is_number || number == enumerator))
            return static_cast<E>(enumerator);
    }
    qCWarning(configuration_velox).noquote().nospace()
        << "settings key " << settings.group() << '/' << key << " holds " << stored
        << ", which it cannot take; using " << meta.valueToKey(static_cast<int>(default_value))
        << " instead";
    return default_value;
}

} // namespace

AudioDevice::Channel audioChannelFromName(QString const& name)
{
    auto const folded = name.trimmed().toCaseFolded();
    if (folded == "both")
        return AudioDevice::Both;
    if (folded == "right")
        return AudioDevice::Right;
    if (folded == "left")
        return AudioDevice::Left;
    return AudioDevice::Mono;
}

QString audioChannelName(AudioDevice::Channel channel)
{
    switch (channel) {
    case AudioDevice::Left:
        return "Left";
    case AudioDevice::Right:
        return "Right";
    case AudioDevice::Both:
        return "Both";
    default:
        return "Mono";
    }
}

void Configuration::impl::read_settings()
{
    auto& s = *settings_;
    s.beginGroup(configuration_group);

    setMinimumSize(minimum_dialog_size);
    restoreGeometry(s.value("WindowGeometry").toByteArray());
    setMinimumSize(minimum_dialog_size);

    auto_switch_bands_ = s.value("AutoSwitchBands", false).toBool();
    my_callsign_ = s.value("MyCall", QString{}).toString();
    my_grid_ = s.value("MyGrid", QString{}).toString();
    my_groups_ = s.value("MyGroups", QStringList{}).toStringList();
    auto_whitelist_ = s.value("AutoWhitelist", QStringList{}).toStringList();
    auto_blacklist_ = s.value("AutoBlacklist", QStringList{}).toStringList();
    hb_blacklist_ = s.value("HBBlacklist", QStringList{}).toStringList();
    hb_rate_limit_ = s.value("HBRateLimit", false).toBool();
    spot_blacklist_ = s.value("SpotBlacklist", QStringList{}).toStringList();
    rx_callsign_blocklist_ = s.value("RXCallsignBlocklist", QStringList{}).toStringList();
    primary_highlight_words_ = s.value("PrimaryHighlightWords", QStringList{}).toStringList();
    secondary_highlight_words_ = s.value("SecondaryHighlightWords", QStringList{}).toStringList();
    callsign_aging_ = s.value("CallsignAging", 0).toInt();
    activity_aging_ = s.value("ActivityAging", 2).toInt();
    eot_ = s.value("EOTCharacter", QString{QChar{0x2662}}).toString();
    mfi_ = s.value("MFICharacter", QString{2, QChar{0x2026}}).toString();
    my_info_ = s.value("MyInfo", QString{}).toString();
    my_status_ = s.value("MyStatus", "IDLE <MYIDLE> VERSION <MYVERSION>").toString();
    hb_message_ = s.value("HBMessage", "HB <MYGRID4>").toString();
    cq_message_ = s.value("CQMessage", "CQ CQ CQ <MYGRID4>").toString();
    reply_message_ = s.value("Reply", "HW CPY?").toString();
    color_CQ_ = read_colour(s, "colorCQ", "#66ff66");
    color_primary_highlight_ = read_colour(s, "colorPrimary", "#f1c40f");
    color_secondary_highlight_ = read_colour(s, "colorSecondary", "#ffff66");
    color_MyCall_ = read_colour(s, "colorMyCall", "#ff6666");
    color_rx_background_ = read_colour(s, "color_rx_background", "#ffeaa7");
    color_rx_foreground_ = read_colour(s, "color_rx_foreground", "#000000");
    color_compose_background_ = read_colour(s, "color_compose_background", "#ffffff");
    color_compose_foreground_ = read_colour(s, "color_compose_foreground", "#000000");
    color_tx_foreground_ = read_colour(s, "color_tx_foreground", "#ff0000");
    color_DXCC_ = read_colour(s, "colorDXCC", "#ff00ff");
    color_NewCall_ = read_colour(s, "colorNewCall", "#ffaaff");
    color_table_background_ = read_colour(s, "colorTableBackground", "#ffffff");
    color_table_highlight_ = read_colour(s, "colorTableHighlight", "#3498db");
    color_table_foreground_ = read_colour(s, "colorTableForeground", "#000000");
    pills_enabled_ = s.value("PillsEnabled", true).toBool();
    color_pill_recipient_bg_ = read_colour(s, "colorPillRecipientBg", "#2980b9");
    color_pill_recipient_fg_ = read_colour(s, "colorPillRecipientFg", "#ffffff");
    color_pill_command_bg_ = read_colour(s, "colorPillCommandBg", "#e67e22");
    color_pill_command_fg_ = read_colour(s, "colorPillCommandFg", "#ffffff");
    color_pill_group_bg_ = read_colour(s, "colorPillGroupBg", "#16a085");
    color_pill_group_fg_ = read_colour(s, "colorPillGroupFg", "#ffffff");
    color_pill_sender_bg_ = read_colour(s, "colorPillSenderBg", "#7f8c8d");
    color_pill_sender_fg_ = read_colour(s, "colorPillSenderFg", "#ffffff");

    read_fonts();

    txDelay_ = s.value("TxDelay", 0.2).toDouble();
    save_directory_.setPath(s.value("SaveDir", default_save_directory_.absolutePath()).toString());
    audio_input_channel_ = audioChannelFromName(s.value("AudioInputChannel", "Mono").toString());
    audio_output_channel_ = audioChannelFromName(s.value("AudioOutputChannel", "Mono").toString());

    transmit_directed_ = s.value("TransmitDirected", true).toBool();
    autoreply_on_at_startup_ = s.value("AutoreplyOnAtStartup", true).toBool();
    autoreply_confirmation_ = s.value("AutoreplyConfirmation", true).toBool();
    heartbeat_anywhere_ = s.value("BeaconAnywhere", false).toBool();
    heartbeat_qso_pause_ = s.value("HeartbeatQSOPause", true).toBool();
    heartbeat_ack_snr_ = s.value("HeartbeatAckSNR", false).toBool();
    relay_disabled_ = s.value("RelayOFF", false).toBool();
    monitor_off_at_startup_ = s.value("MonitorOFF", false).toBool();
    deep_decoding_ = s.value("DeepDecoding", false).toBool();
    transmit_off_at_startup_ = s.value("TransmitOFF", false).toBool();
    monitor_last_used_ = s.value("MonitorLastUsed", false).toBool();
    spot_to_reporting_networks_ = s.value("PSKReporter", true).toBool();
    spot_to_aprs_ = s.value("SpotToAPRS", true).toBool();
    spot_to_aprs_relay_ = s.value("APRSISRelay", false).toBool();
    write_logs_ = s.value("WriteLogs", true).toBool();
    reset_activity_ = s.value("ResetActivity", false).toBool();
    check_for_updates_ = s.value("CheckForUpdates", true).toBool();
    tx_qsy_allowed_ = s.value("TxQSYAllowed", false).toBool();
    use_dynamic_grid_ = s.value("AutoGrid", false).toBool();
    macros_.setStringList(s.value("Macros", QStringList{"TNX 73 GL"}).toStringList());
    region_ = read_enum(s, "Region", IARURegions::ALL);

    read_frequencies();
    stations_.station_list(s.value("stations").value<StationList::Stations>());

    rig_params_.rig_name = s.value("Rig", TransceiverFactory::basic_transceiver_name_).toString();
    rig_is_dummy_ = rig_params_.rig_name == TransceiverFactory::basic_transceiver_name_;
    rig_params_.network_port = s.value("CATNetworkPort").toString();
    rig_params_.usb_port = s.value("CATUSBPort").toString();
    rig_params_.serial_port = s.value("CATSerialPort").toString();
    rig_params_.baud = s.value("CATSerialRate", 4800).toInt();
    rig_params_.data_bits = read_enum(s, "CATDataBits", TransceiverFactory::default_data_bits);
    rig_params_.stop_bits = read_enum(s, "CATStopBits", TransceiverFactory::default_stop_bits);
    rig_params_.handshake = read_enum(s, "CATHandshake", TransceiverFactory::handshake_default);
    rig_params_.force_dtr = s.value("CATForceDTR", false).toBool();
    rig_params_.dtr_high = s.value("DTR", false).toBool();
    rig_params_.force_rts = s.value("CATForceRTS", false).toBool();
    rig_params_.rts_high = s.value("RTS", false).toBool();
    rig_params_.ptt_type = read_enum(s, "PTTMethod", TransceiverFactory::PTT_method_VOX);
    rig_params_.audio_source =
        read_enum(s, "TXAudioSource", TransceiverFactory::TX_audio_source_front);
    rig_params_.ptt_port = s.value("PTTport").toString();
    data_mode_ = read_enum(s, "DataMode", data_mode_none);
    insert_blank_ = s.value("InsertBlank", false).toBool();
    DXCC_ = s.value("DXCCEntity", false).toBool();
    ppfx_ = s.value("PrincipalPrefix", false).toBool();
    miles_ = s.value("Miles", false).toBool();
    hold_ptt_ = s.value("HoldPTT", false).toBool();
    avoid_forced_identify_ = s.value("AvoidForcedIdentify", false).toBool();
    avoid_allcall_ = s.value("AvoidAllcall", false).toBool();
    spellcheck_ = s.value("Spellcheck", true).toBool();
    heartbeat_ = s.value("TxBeacon", 30).toInt();
    watchdog_ = s.value("TxIdleWatchdog", 60).toInt();
    TX_messages_ = s.value("Tx2QSO", true).toBool();
    rig_params_.poll_interval = s.value("Polling", 0).toInt();
    rig_params_.split_mode = read_enum(s, "SplitMode", TransceiverFactory::split_mode_none);
    opCall_ = s.value("OpCall", QString{}).toString();
    ptt_command_ = s.value("PTTCommand", QString{}).toString();
    aprs_server_name_ = s.value("aprsServer", "rotate.aprs2.net").toString();
    aprs_server_port_ = read_port(s, "aprsServerPort", 14580);
    udp_server_name_ = s.value("UDPServer", "127.0.0.1").toString();
    udp_server_port_ = read_port(s, "UDPServerPort", 2242);
    norvik_protocol_enabled_ = s.value("NorvikProtocolEnabled", false).toBool();
    norvik_server_name_ = s.value("NorvikServer", "127.0.0.1").toString();
    norvik_server_port_ = read_port(s, "NorvikServerPort", 2237);
    norvik_TTL_ = s.value("NorvikTTL", 1).toInt();
    norvik_accept_requests_ = s.value("NorvikAcceptRequests", false).toBool();
    norvik_interface_names_ = s.value("NorvikInterfaces", QStringList{}).toStringList();
    tcp_server_name_ = s.value("TCPServer", "127.0.0.1").toString();
    tcp_server_port_ = read_port(s, "TCPServerPort", 2442);
    juniper_server_name_ = s.value("JuniperServer", "127.0.0.1").toString();
    juniper_server_port_ = read_port(s, "JuniperServerPort", 1100);
    broadcast_to_juniper_ = s.value("BroadcastToJuniper", false).toBool();
    cobalt_server_name_ = s.value("CobaltServer", "127.0.0.1").toString();
    cobalt_server_port_ = read_port(s, "CobaltServerPort", 2333);
    broadcast_to_cobalt_ = s.value("BroadcastToCobalt", false).toBool();
    accept_udp_requests_ = s.value("AcceptUDPRequests", false).toBool();
    accept_tcp_requests_ = s.value("AcceptTCPRequests", false).toBool();
    udpEnabled_ = s.value("UDPEnabled", false).toBool();
    tcpEnabled_ = s.value("TCPEnabled", false).toBool();
    tcp_max_connections_ = s.value("TCPMaxConnections", 1).toInt();
    calibration_.intercept = s.value("CalibrationIntercept", 0.).toDouble();
    calibration_.slope_ppm = s.value("CalibrationSlopePPM", 0.).toDouble();
    pwrBandTxMemory_ = s.value("pwrBandTxMemory", false).toBool();
    pwrBandTuneMemory_ = s.value("pwrBandTuneMemory", false).toBool();
    enable_notifications_ = s.value("EnableNotifications", false).toBool();

    read_notifications();
    s.endGroup();
}

void Configuration::impl::read_fonts()
{
    struct FontKey
    {
        char const* key;
        QFont* current;
        QFont* candidate;
        void (Configuration::*changed)(QFont);
    } const fonts[] = {
        {"Font", &font_, &next_font_, &Configuration::gui_text_font_changed},
        {"TXTextFont", &tx_text_font_, &next_tx_text_font_, &Configuration::tx_text_font_changed},
        {"RXTextFont", &rx_text_font_, &next_rx_text_font_, &Configuration::rx_text_font_changed},
        {"composeTextFont", &compose_text_font_, &next_compose_text_font_,
         &Configuration::compose_text_font_changed},
        {"tableFont", &table_font_, &next_table_font_, &Configuration::table_font_changed},
    };
    for (auto const& font : fonts) {
        auto const text = settings_->value(font.key, QGuiApplication::font().toString()).toString();
        if (font.candidate->fromString(text) && *font.candidate != *font.current) {
            *font.current = *font.candidate;
            Q_EMIT(self_->*font.changed)(*font.current);
        } else {
            *font.candidate = *font.current;
        }
    }
}

void Configuration::impl::read_frequencies()
{
    auto& s = *settings_;
    if (s.contains("FrequenciesForRegionModes_v3")) {
        auto const stored = s.value("FrequenciesForRegionModes_v3");
        if (stored.metaType() == QMetaType::fromType<FrequencyList_v3::FrequencyItems>())
            frequencies_.frequency_list(stored.value<FrequencyList_v3::FrequencyItems>());
        else
            frequencies_.reset_to_defaults();
    } else if (s.contains("FrequenciesForRegionModes_01")) {
        auto const legacy = s.value("FrequenciesForRegionModes_01");
        if (legacy.metaType() != QMetaType::fromType<FrequencyList_v2::FrequencyItems>())
            return;
        FrequencyList_v3::FrequencyItems items;
        for (auto const& item : legacy.value<FrequencyList_v2::FrequencyItems>())
            items << FrequencyList_v3::Item{item.frequency, item.mode, item.region, QString{}};
        frequencies_.frequency_list(items);
        // Converted once: the next start reads the current form.
        s.setValue("FrequenciesForRegionModes_v3", QVariant::fromValue(items));
    } else {
        frequencies_.reset_to_defaults();
    }
}

void Configuration::impl::read_notifications()
{
    auto& s = *settings_;
    notifications_enabled_.clear();
    notifications_paths_.clear();
    s.beginGroup(notifications_group);
    for (auto const& event : s.childGroups()) {
        s.beginGroup(event);
        notifications_enabled_[event] = s.value("enabled", false).toBool();
        notifications_paths_[event] = s.value("path", QString{}).toString();
        s.endGroup();
    }
    s.endGroup();
}

void Configuration::impl::write_settings()
{
    auto& s = *settings_;
    s.beginGroup(configuration_group);

    s.setValue("AutoSwitchBands", auto_switch_bands_);
    s.setValue("MyCall", my_callsign_);
    s.setValue("MyGrid", my_grid_);
    s.setValue("MyGroups", my_groups_);
    s.setValue("AutoWhitelist", auto_whitelist_);
    s.setValue("AutoBlacklist", auto_blacklist_);
    s.setValue("HBBlacklist", hb_blacklist_);
    s.setValue("HBRateLimit", hb_rate_limit_);
    s.setValue("SpotBlacklist", spot_blacklist_);
    s.setValue("RXCallsignBlocklist", rx_callsign_blocklist_);
    s.setValue("PrimaryHighlightWords", primary_highlight_words_);
    s.setValue("SecondaryHighlightWords", secondary_highlight_words_);
    s.setValue("EOTCharacter", eot_);
    s.setValue("MFICharacter", mfi_);
    s.setValue("MyInfo", my_info_);
    s.setValue("MyStatus", my_status_);
    s.setValue("CQMessage", cq_message_);
    s.setValue("HBMessage", hb_message_);
    s.setValue("Reply", reply_message_);
    s.setValue("CallsignAging", callsign_aging_);
    s.setValue("ActivityAging", activity_aging_);
    s.setValue("colorCQ", color_CQ_);
    s.setValue("colorPrimary", color_primary_highlight_);
    s.setValue("colorSecondary", color_secondary_highlight_);
    s.setValue("colorMyCall", color_MyCall_);
    s.setValue("color_rx_background", color_rx_background_);
    s.setValue("color_rx_foreground", color_rx_foreground_);
    s.setValue("color_compose_background", color_compose_background_);
    s.setValue("color_compose_foreground", color_compose_foreground_);
    s.setValue("color_tx_foreground", color_tx_foreground_);
    s.setValue("colorDXCC", color_DXCC_);
    s.setValue("colorNewCall", color_NewCall_);
    s.setValue("colorTableBackground", color_table_background_);
    s.setValue("colorTableHighlight", color_table_highlight_);
    s.setValue("colorTableForeground", color_table_foreground_);
    s.setValue("PillsEnabled", pills_enabled_);
    s.setValue("colorPillRecipientBg", color_pill_recipient_bg_);
    s.setValue("colorPillRecipientFg", color_pill_recipient_fg_);
    s.setValue("colorPillCommandBg", color_pill_command_bg_);
    s.setValue("colorPillCommandFg", color_pill_command_fg_);
    s.setValue("colorPillGroupBg", color_pill_group_bg_);
    s.setValue("colorPillGroupFg", color_pill_group_fg_);
    s.setValue("colorPillSenderBg", color_pill_sender_bg_);
    s.setValue("colorPillSenderFg", color_pill_sender_fg_);
    s.setValue("Font", font_.toString());
    s.setValue("RXTextFont", rx_text_font_.toString());
    s.setValue("TXTextFont", tx_text_font_.toString());
    s.setValue("composeTextFont", compose_text_font_.toString());
    s.setValue("tableFont", table_font_.toString());
    s.setValue("TxDelay", txDelay_);
    s.setValue("PTTMethod", QVariant::fromValue(rig_params_.ptt_type));
    s.setValue("PTTport", rig_params_.ptt_port);
    s.setValue("SaveDir", save_directory_.absolutePath());
    write_audio_bindings();
    s.setValue("TransmitDirected", transmit_directed_);
    s.setValue("AutoreplyOnAtStartup", autoreply_on_at_startup_);
    s.setValue("AutoreplyConfirmation", autoreply_confirmation_);
    s.setValue("BeaconAnywhere", heartbeat_anywhere_);
    s.setValue("HeartbeatQSOPause", heartbeat_qso_pause_);
    s.setValue("HeartbeatAckSNR", heartbeat_ack_snr_);
    s.setValue("RelayOFF", relay_disabled_);
    s.setValue("MonitorOFF", monitor_off_at_startup_);
    s.setValue("DeepDecoding", deep_decoding_);
    s.setValue("TransmitOFF", transmit_off_at_startup_);
    s.setValue("MonitorLastUsed", monitor_last_used_);
    s.setValue("PSKReporter", spot_to_reporting_networks_);
    s.setValue("SpotToAPRS", spot_to_aprs_);
    s.setValue("WriteLogs", write_logs_);
    s.setValue("ResetActivity", reset_activity_);
    s.setValue("CheckForUpdates", check_for_updates_);
    s.setValue("TxQSYAllowed", tx_qsy_allowed_);
    s.setValue("Macros", macros_.stringList());
    s.setValue("FrequenciesForRegionModes_v3", QVariant::fromValue(frequencies_.frequency_list()));
    s.setValue("stations", QVariant::fromValue(stations_.station_list()));
    s.setValue("Rig", rig_params_.rig_name);
    s.setValue("CATNetworkPort", rig_params_.network_port);
    s.setValue("CATUSBPort", rig_params_.usb_port);
    s.setValue("CATSerialPort", rig_params_.serial_port);
    s.setValue("CATSerialRate", rig_params_.baud);
    s.setValue("CATDataBits", QVariant::fromValue(rig_params_.data_bits));
    s.setValue("CATStopBits", QVariant::fromValue(rig_params_.stop_bits));
    s.setValue("CATHandshake", QVariant::fromValue(rig_params_.handshake));
    s.setValue("DataMode", QVariant::fromValue(data_mode_));
    s.setValue("InsertBlank", insert_blank_);
    s.setValue("DXCCEntity", DXCC_);
    s.setValue("PrincipalPrefix", ppfx_);
    s.setValue("Miles", miles_);
    s.setValue("HoldPTT", hold_ptt_);
    s.setValue("AvoidForcedIdentify", avoid_forced_identify_);
    s.setValue("AvoidAllcall", avoid_allcall_);
    s.setValue("Spellcheck", spellcheck_);
    s.setValue("TxBeacon", heartbeat_);
    s.setValue("TxIdleWatchdog", watchdog_);
    s.setValue("Tx2QSO", TX_messages_);
    s.setValue("CATForceDTR", rig_params_.force_dtr);
    s.setValue("DTR", rig_params_.dtr_high);
    s.setValue("CATForceRTS", rig_params_.force_rts);
    s.setValue("RTS", rig_params_.rts_high);
    s.setValue("TXAudioSource", QVariant::fromValue(rig_params_.audio_source));
    s.setValue("Polling", rig_params_.poll_interval);
    s.setValue("SplitMode", QVariant::fromValue(rig_params_.split_mode));
    s.setValue("OpCall", opCall_);
    s.setValue("PTTCommand", ptt_command_);
    s.setValue("aprsServer", aprs_server_name_);
    s.setValue("aprsServerPort", aprs_server_port_);
    s.setValue("APRSSpotting", spot_to_aprs_);
    s.setValue("APRSISRelay", spot_to_aprs_relay_);
    s.setValue("UDPServer", udp_server_name_);
    s.setValue("UDPServerPort", udp_server_port_);
    s.setValue("NorvikProtocolEnabled", norvik_protocol_enabled_);
    s.setValue("NorvikServer", norvik_server_name_);
    s.setValue("NorvikServerPort", norvik_server_port_);
    s.setValue("NorvikTTL", norvik_TTL_);
    s.setValue("NorvikAcceptRequests", norvik_accept_requests_);
    s.setValue("NorvikInterfaces", norvik_interface_names_);
    s.setValue("TCPServer", tcp_server_name_);
    s.setValue("TCPServerPort", tcp_server_port_);
    s.setValue("JuniperServer", juniper_server_name_);
    s.setValue("JuniperServerPort", juniper_server_port_);
    s.setValue("BroadcastToJuniper", broadcast_to_juniper_);
    s.setValue("CobaltServer", cobalt_server_name_);
    s.setValue("CobaltServerPort", cobalt_server_port_);
    s.setValue("BroadcastToCobalt", broadcast_to_cobalt_);
    s.setValue("AcceptUDPRequests", accept_udp_requests_);
    s.setValue("AcceptTCPRequests", accept_tcp_requests_);
    s.setValue("UDPEnabled", udpEnabled_);
    s.setValue("TCPEnabled", tcpEnabled_);
    s.setValue("TCPMaxConnections", tcp_max_connections_);
    s.setValue("CalibrationIntercept", calibration_.intercept);
    s.setValue("CalibrationSlopePPM", calibration_.slope_ppm);
    s.setValue("pwrBandTxMemory", pwrBandTxMemory_);
    s.setValue("pwrBandTuneMemory", pwrBandTuneMemory_);
    s.setValue("Region", QVariant::fromValue(region_));
    s.setValue("AutoGrid", use_dynamic_grid_);
    s.setValue("EnableNotifications", enable_notifications_);

    s.beginGroup(notifications_group);
    for (auto event = notifications_enabled_.cbegin(); event != notifications_enabled_.cend();
         ++event) {
        s.beginGroup(event.key());
        s.setValue("enabled", event.value());
        s.setValue("path", notifications_paths_.value(event.key()));
        s.endGroup();
    }
    s.endGroup();

    s.endGroup();
}

void Configuration::impl::write_audio_bindings()
{
    auto& s = *settings_;
    // A device is written only while one is chosen, so that a device that is
    // missing for now is found again when it comes back. The channels are
    // written in any case: they are settings of their own, and a channel
    // edited while no device was available would otherwise be lost.
    if (!audio_input_device_.isNull()) {
        s.setValue("SoundInId", audio_input_device_.id());
        s.setValue("SoundInName", audio_input_device_.description());
    }
    s.setValue("AudioInputChannel", audioChannelName(audio_input_channel_));
    if (!audio_output_device_.isNull()) {
        s.setValue("SoundOutId", audio_output_device_.id());
        s.setValue("SoundOutName", audio_output_device_.description());
    }
    s.setValue("AudioOutputChannel", audioChannelName(audio_output_channel_));
    if (!notification_audio_output_device_.isNull()) {
        s.setValue("NotificationSoundOutId", notification_audio_output_device_.id());
        s.setValue("NotificationSoundOutName", notification_audio_output_device_.description());
    }
}
