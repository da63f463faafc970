// The settings dialog's widgets bound to the stored settings: the load step,
// which shows the stored values, and the stores of Ok.

#include "settings_dialog/SettingsDialog.h"

#include "settings/AudioDeviceMatch.h"
#include "settings/IARURegions.h"
#include "settings_dialog/AudioDeviceList.h"
#include "settings_dialog/ColourChoosers.h"
#include "settings_dialog/NetworkInterfaceChoice.h"
#include "settings_dialog/NotificationTable.h"
#include "settings_dialog/ScheduleTableActions.h"
#include "settings_dialog/SettingsValidation.h"
#include "ui_configuration_dialog.h"

namespace {

QString joined(QStringList const& words)
{
    return words.join(", ");
}

// A comma-separated field as a stored list: upper-cased and trimmed pieces.
QStringList words_of(QLineEdit const* edit)
{
    return splitStoredWords(edit->text().toUpper().trimmed());
}

// Only the pieces that name a group ("@..."): a name typed without "@" is dropped.
QStringList groups_of(QLineEdit const* edit)
{
    return splitGroups(edit->text().toUpper().trimmed(), true);
}

} // namespace

QList<Setting<QColor>*> SettingsDialog::colour_settings(Configuration::StoredSettings& s)
{
    return {&s.color_primary_highlight,
            &s.color_secondary_highlight,
            &s.color_CQ,
            &s.color_MyCall,
            &s.color_table_background,
            &s.color_table_highlight,
            &s.color_table_foreground,
            &s.color_rx_background,
            &s.color_rx_foreground,
            &s.color_compose_background,
            &s.color_compose_foreground,
            &s.color_tx_foreground,
            &s.color_DXCC,
            &s.color_NewCall,
            &s.color_pill_recipient_bg,
            &s.color_pill_recipient_fg,
            &s.color_pill_command_bg,
            &s.color_pill_command_fg,
            &s.color_pill_group_bg,
            &s.color_pill_group_fg,
            &s.color_pill_sender_bg,
            &s.color_pill_sender_fg};
}

QList<Setting<QFont>*> SettingsDialog::font_settings(Configuration::StoredSettings& s)
{
    return {&s.text_font, &s.tx_text_font, &s.rx_text_font, &s.compose_text_font, &s.table_font};
}

void SettingsDialog::show_font_captions()
{
    auto const& s = stored();
    ui_->font_push_button->setText(font_button_text(tr("Application Font (%1 %2)"), s.text_font()));
    ui_->tableFontButton->setText(font_button_text(tr("Font (%1 %2)"), s.table_font()));
    ui_->rxFontButton->setText(font_button_text(tr("Font (%1 %2)"), s.rx_text_font()));
    ui_->txFontButton->setText(font_button_text(tr("Font (%1 %2)"), s.tx_text_font()));
    ui_->composeFontButton->setText(font_button_text(tr("Font (%1 %2)"), s.compose_text_font()));
}

void SettingsDialog::initialize_models()
{
    auto& s = stored();
    pending_input_ = s.audio_input_device();
    pending_input_channel_ = s.audio_input_channel();
    pending_output_ = s.audio_output_device();
    pending_output_channel_ = s.audio_output_channel();
    pending_notification_ = s.notification_audio_output_device();
    config_.set_audio_restarts(false, false, false);
    load_audio_devices();

    // A font or colour picked in a cancelled dialog is forgotten with it.
    for (auto* font : font_settings(s))
        pending_fonts_[font->key()] = (*font)();
    for (auto* colour : colour_settings(s))
        pending_colours_[colour->key()] = (*colour)();

    schedule_->load(s.auto_switch_bands());
    ui_->callsign_line_edit->setText(s.my_callsign());
    ui_->grid_line_edit->setText(s.my_grid().toUpper());
    ui_->callsign_aging_spin_box->setValue(s.callsign_aging());
    ui_->activity_aging_spin_box->setValue(s.activity_aging());
    ui_->groups_line_edit->setText(joined(s.my_groups()));
    ui_->auto_whitelist_line_edit->setText(joined(s.auto_whitelist()));
    ui_->auto_blacklist_line_edit->setText(joined(s.auto_blacklist()));
    ui_->hb_blacklist_line_edit->setText(joined(s.hb_blacklist()));
    ui_->hb_rate_limit_check_box->setChecked(s.hb_rate_limit());
    ui_->spot_blacklist_line_edit->setText(joined(s.spot_blacklist()));
    ui_->rx_blocklist_line_edit->setText(joined(s.rx_callsign_blocklist()));
    ui_->primaryHighlightLineEdit->setText(joined(s.primary_highlight_words()));
    ui_->secondaryHighlightLineEdit->setText(joined(s.secondary_highlight_words()));
    ui_->eot_line_edit->setText(s.eot());
    ui_->mfi_line_edit->setText(s.mfi());
    ui_->info_message_line_edit->setText(s.my_info().toUpper());
    ui_->status_message_line_edit->setText(s.my_status().toUpper());
    ui_->cq_message_line_edit->setText(s.cq_message().toUpper().replace("CQCQCQ", "CQ CQ CQ"));
    ui_->hb_message_line_edit->setText(s.hb_message().toUpper());
    ui_->reply_message_line_edit->setText(s.reply_message().toUpper());
    ui_->use_dynamic_grid->setChecked(s.use_dynamic_grid());
    load_colour_previews();
    ui_->pills_enabled_check_box->setChecked(s.pills_enabled());
    ui_->sbTxDelay->setValue(s.txDelay());
    check_id(ui_->PTT_method_button_group, s.ptt_method());
    ui_->save_path_display_label->setText(s.save_directory().absolutePath());

    ui_->miles_check_box->setChecked(s.miles());
    ui_->monitor_off_check_box->setChecked(s.monitor_off_at_startup());
    ui_->deep_decoding_check_box->setChecked(s.deep_decoding());
    ui_->transmit_off_check_box->setChecked(s.transmit_off_at_startup());
    ui_->monitor_last_used_check_box->setChecked(s.monitor_last_used());
    ui_->psk_reporter_check_box->setChecked(s.spot_to_reporting_networks());
    ui_->enable_aprs_spotting_check_box->setChecked(s.spot_to_aprs());
    ui_->enable_aprs_relay_check_box->setChecked(s.spot_to_aprs_relay());
    ui_->tx_qsy_check_box->setChecked(s.tx_qsy_allowed());
    ui_->avoid_forced_identify_check_box->setChecked(s.avoid_forced_identify());
    ui_->avoid_allcall_check_box->setChecked(s.avoid_allcall());
    ui_->transmit_directed_check_box->setChecked(s.transmit_directed());
    ui_->autoreply_on_check_box->setChecked(s.autoreply_on_at_startup());
    ui_->autoreply_confirmation_check_box->setChecked(s.autoreply_confirmation());
    ui_->heartbeat_anywhere_check_box->setChecked(s.heartbeat_anywhere());
    ui_->heartbeat_qso_pause_check_box->setChecked(s.heartbeat_qso_pause());
    ui_->heartbeat_ack_snr_check_box->setChecked(s.heartbeat_ack_snr());
    ui_->relay_disabled_check_box->setChecked(s.relay_off());
    ui_->write_logs_check_box->setChecked(s.write_logs());
    ui_->spellcheck_check_box->setChecked(s.spellcheck());
    ui_->reset_activity_check_box->setChecked(s.reset_activity());
    ui_->checkForUpdates_checkBox->setChecked(s.check_for_updates());
    ui_->heartbeat_spin_box->setValue(s.heartbeat());
    ui_->tx_watchdog_spin_box->setValue(s.watchdog());

    load_rig_page();
    ui_->checkBoxPwrBandTxMemory->setChecked(s.pwrBandTxMemory());
    ui_->checkBoxPwrBandTuneMemory->setChecked(s.pwrBandTuneMemory());
    ui_->opCallEntry->setText(s.opCall());
    ui_->ptt_command_line_edit->setText(s.ptt_command());
    ui_->hold_ptt_check_box->setChecked(s.hold_ptt());

    ui_->aprs_server_line_edit->setText(s.aprs_server_name());
    ui_->aprs_server_port_spin_box->setValue(s.aprs_server_port());
    ui_->udpEnable->setChecked(s.udpEnabled());
    ui_->udp_server_line_edit->setText(s.udp_server_name());
    ui_->udp_server_port_spin_box->setValue(s.udp_server_port());
    ui_->accept_udp_requests_check_box->setChecked(s.accept_udp_requests());
    ui_->tcpEnable->setChecked(s.tcpEnabled());
    ui_->tcp_server_line_edit->setText(s.tcp_server_name());
    ui_->tcp_server_port_spin_box->setValue(s.tcp_server_port());
    ui_->tcp_max_connections_spin_box->setValue(s.tcp_max_connections());
    ui_->accept_tcp_requests_check_box->setChecked(s.accept_tcp_requests());
    ui_->enable_juniper_broadcast_check_box->setChecked(s.broadcast_to_juniper());
    ui_->juniper_server_name_line_edit->setText(s.juniper_server_name());
    ui_->juniper_server_port_spin_box->setValue(s.juniper_server_port());
    ui_->enable_cobalt_broadcast_check_box->setChecked(s.broadcast_to_cobalt());
    ui_->cobalt_server_name_line_edit->setText(s.cobalt_server_name());
    ui_->cobalt_server_port_spin_box->setValue(s.cobalt_server_port());
    ui_->norvik_enable_check_box->setChecked(s.norvik_protocol_enabled());
    ui_->norvik_server_line_edit->setText(s.norvik_server_name());
    ui_->norvik_server_port_spin_box->setValue(s.norvik_server_port());
    ui_->norvik_TTL_spin_box->setValue(s.norvik_TTL());
    ui_->norvik_accept_requests_check_box->setChecked(s.norvik_accept_requests());
    load_network_interfaces(ui_->norvik_interfaces_combo_box, s.norvik_interface_names());

    ui_->calibration_intercept_spin_box->setValue(s.calibration_intercept());
    ui_->calibration_slope_ppm_spin_box->setValue(s.calibration_slope_ppm());

    ui_->PTT_port_combo_box->setCurrentText(s.ptt_port());
    if (s.ptt_port().isEmpty() && ui_->PTT_port_combo_box->count())
        ui_->PTT_port_combo_box->setCurrentText(ui_->PTT_port_combo_box->itemText(0));
    ui_->region_combo_box->setCurrentIndex(s.region());

    pending_macros_.setStringList(config_.macros()->stringList());
    pending_frequencies_.frequency_list(config_.frequencies()->frequency_list());
    pending_stations_.station_list(config_.stations()->station_list());

    ui_->notifications_check_box->setChecked(s.notifications_enabled());
    notifications_->load(s.notifications());

    set_rig_invariants();
}

void SettingsDialog::load_colour_previews()
{
    auto& s = stored();
    auto const paint = [this](QLabel* label, Setting<QColor> const& background,
                              Setting<QColor> const& foreground) {
        updatePillPreview(label, pending_colours_.value(background.key()),
                          pending_colours_.value(foreground.key()));
    };
    paint(ui_->tableForegroundLabel, s.color_table_background, s.color_table_foreground);
    paint(ui_->tableBackgroundLabel, s.color_table_background, s.color_table_foreground);
    paint(ui_->tableSelectionBackgroundLabel, s.color_table_highlight, s.color_table_foreground);
    paint(ui_->primaryHighlightLabel, s.color_primary_highlight, s.color_table_foreground);
    paint(ui_->secondaryHighlightLabel, s.color_secondary_highlight, s.color_table_foreground);
    paint(ui_->cqMessagesLabel, s.color_CQ, s.color_table_foreground);
    paint(ui_->labMyCall, s.color_MyCall, s.color_table_foreground);
    paint(ui_->rxLabel, s.color_rx_background, s.color_rx_foreground);
    paint(ui_->rxForegroundLabel, s.color_rx_background, s.color_rx_foreground);
    paint(ui_->txForegroundLabel, s.color_rx_background, s.color_tx_foreground);
    paint(ui_->composeLabel, s.color_compose_background, s.color_compose_foreground);
    paint(ui_->pillRecipientLabel, s.color_pill_recipient_bg, s.color_pill_recipient_fg);
    paint(ui_->pillCommandLabel, s.color_pill_command_bg, s.color_pill_command_fg);
    paint(ui_->pillGroupLabel, s.color_pill_group_bg, s.color_pill_group_fg);
    paint(ui_->pillSenderLabel, s.color_pill_sender_bg, s.color_pill_sender_fg);
}

void SettingsDialog::set_update_check_available(bool available)
{
    auto* const box = ui_->checkForUpdates_checkBox;
    box->setEnabled(available);
    box->setToolTip(available ? QString{}
                              : tr("This build has no update service to ask, so nothing is "
                                   "checked at startup."));
}

QString SettingsDialog::test_notification_path(QString const& key) const
{
    return notifications_->test_notification_path(key);
}

void SettingsDialog::store_plain_values()
{
    auto& s = stored();
    s.my_callsign.set(ui_->callsign_line_edit->text().toUpper().trimmed());
    s.my_grid.set(ui_->grid_line_edit->text().toUpper().trimmed());
    s.my_groups.set(groups_of(ui_->groups_line_edit));
    s.avoid_allcall.set(ui_->avoid_allcall_check_box->isChecked());
    s.my_info.set(ui_->info_message_line_edit->text().toUpper());
    s.my_status.set(ui_->status_message_line_edit->text().toUpper());
    s.cq_message.set(ui_->cq_message_line_edit->text().toUpper());
    s.hb_message.set(ui_->hb_message_line_edit->text().toUpper());
    s.reply_message.set(ui_->reply_message_line_edit->text().toUpper());
    s.callsign_aging.set(ui_->callsign_aging_spin_box->value());
    s.activity_aging.set(ui_->activity_aging_spin_box->value());
    s.auto_whitelist.set(words_of(ui_->auto_whitelist_line_edit));
    s.auto_blacklist.set(words_of(ui_->auto_blacklist_line_edit));
    s.hb_blacklist.set(words_of(ui_->hb_blacklist_line_edit));
    s.spot_blacklist.set(words_of(ui_->spot_blacklist_line_edit));
    s.rx_callsign_blocklist.set(words_of(ui_->rx_blocklist_line_edit));
    s.primary_highlight_words.set(words_of(ui_->primaryHighlightLineEdit));
    s.secondary_highlight_words.set(words_of(ui_->secondaryHighlightLineEdit));
    s.hb_rate_limit.set(ui_->hb_rate_limit_check_box->isChecked());
    s.eot.set(ui_->eot_line_edit->text());
    s.mfi.set(ui_->mfi_line_edit->text());

    s.miles.set(ui_->miles_check_box->isChecked());
    s.monitor_off_at_startup.set(ui_->monitor_off_check_box->isChecked());
    s.deep_decoding.set(ui_->deep_decoding_check_box->isChecked());
    s.transmit_off_at_startup.set(ui_->transmit_off_check_box->isChecked());
    s.monitor_last_used.set(ui_->monitor_last_used_check_box->isChecked());
    s.tx_qsy_allowed.set(ui_->tx_qsy_check_box->isChecked());
    s.avoid_forced_identify.set(ui_->avoid_forced_identify_check_box->isChecked());
    s.transmit_directed.set(ui_->transmit_directed_check_box->isChecked());
    s.write_logs.set(ui_->write_logs_check_box->isChecked());
    s.spellcheck.set(ui_->spellcheck_check_box->isChecked());
    s.reset_activity.set(ui_->reset_activity_check_box->isChecked());
    s.check_for_updates.set(ui_->checkForUpdates_checkBox->isChecked());
    s.heartbeat.set(ui_->heartbeat_spin_box->value());
    s.heartbeat_anywhere.set(ui_->heartbeat_anywhere_check_box->isChecked());
    s.heartbeat_qso_pause.set(ui_->heartbeat_qso_pause_check_box->isChecked());
    s.heartbeat_ack_snr.set(ui_->heartbeat_ack_snr_check_box->isChecked());
    s.autoreply_on_at_startup.set(ui_->autoreply_on_check_box->isChecked());
    s.autoreply_confirmation.set(ui_->autoreply_confirmation_check_box->isChecked());
    s.relay_off.set(ui_->relay_disabled_check_box->isChecked());
    s.watchdog.set(ui_->tx_watchdog_spin_box->value());

    s.data_mode.set(static_cast<Configuration::DataMode>(ui_->TX_mode_button_group->checkedId()));
    s.txDelay.set(ui_->sbTxDelay->value());
    s.ptt_command.set(ui_->ptt_command_line_edit->text());
    s.hold_ptt.set(ui_->hold_ptt_check_box->isChecked());
    s.save_directory.set(QDir{ui_->save_path_display_label->text()});
    s.calibration_intercept.set(ui_->calibration_intercept_spin_box->value());
    s.calibration_slope_ppm.set(ui_->calibration_slope_ppm_spin_box->value());
    s.pwrBandTxMemory.set(ui_->checkBoxPwrBandTxMemory->isChecked());
    s.pwrBandTuneMemory.set(ui_->checkBoxPwrBandTuneMemory->isChecked());

    s.opCall.set(ui_->opCallEntry->text());
    s.spot_to_reporting_networks.set(ui_->psk_reporter_check_box->isChecked());
    s.spot_to_aprs.set(ui_->enable_aprs_spotting_check_box->isChecked());
    s.aprs_server_name.set(ui_->aprs_server_line_edit->text());
    s.aprs_server_port.set(
        static_cast<Configuration::port_type>(ui_->aprs_server_port_spin_box->value()));
}

void SettingsDialog::store_network_values()
{
    auto& s = stored();
    auto* const c = &config_;
    auto const port = [](QSpinBox const* box) {
        return static_cast<Configuration::port_type>(box->value());
    };

    auto const udp_on = ui_->udpEnable->isChecked();
    auto const udp_name = ui_->udp_server_line_edit->text();
    if (udp_name != s.udp_server_name() || udp_on != s.udpEnabled()) {
        s.udp_server_name.set(udp_name);
        s.udpEnabled.set(udp_on);
        Q_EMIT c->udp_server_name_changed(udp_on ? udp_name : QString{});
    }
    if (s.udp_server_port.set(port(ui_->udp_server_port_spin_box)))
        Q_EMIT c->udp_server_port_changed(s.udp_server_port());

    auto const tcp_on = ui_->tcpEnable->isChecked();
    auto const tcp_name = ui_->tcp_server_line_edit->text();
    if (tcp_name != s.tcp_server_name() || tcp_on != s.tcpEnabled()) {
        s.tcp_server_name.set(tcp_name);
        s.tcpEnabled.set(tcp_on);
        Q_EMIT c->tcp_server_changed(tcp_on ? tcp_name : QString{});
    }
    if (s.tcp_server_port.set(port(ui_->tcp_server_port_spin_box)))
        Q_EMIT c->tcp_server_port_changed(s.tcp_server_port());
    if (s.tcp_max_connections.set(ui_->tcp_max_connections_spin_box->value()))
        Q_EMIT c->tcp_max_connections_changed(s.tcp_max_connections());

    s.accept_udp_requests.set(ui_->accept_udp_requests_check_box->isChecked());
    s.accept_tcp_requests.set(ui_->accept_tcp_requests_check_box->isChecked());
    s.broadcast_to_juniper.set(ui_->enable_juniper_broadcast_check_box->isChecked());
    s.juniper_server_name.set(ui_->juniper_server_name_line_edit->text());
    s.juniper_server_port.set(port(ui_->juniper_server_port_spin_box));
    s.broadcast_to_cobalt.set(ui_->enable_cobalt_broadcast_check_box->isChecked());
    s.cobalt_server_name.set(ui_->cobalt_server_name_line_edit->text());
    s.cobalt_server_port.set(port(ui_->cobalt_server_port_spin_box));

    if (s.norvik_protocol_enabled.set(ui_->norvik_enable_check_box->isChecked()))
        Q_EMIT c->norvik_protocol_enabled_changed(s.norvik_protocol_enabled());
    if (s.norvik_server_name.set(ui_->norvik_server_line_edit->text()))
        Q_EMIT c->norvik_server_changed(s.norvik_protocol_enabled() ? s.norvik_server_name()
                                                                    : QString{});
    if (s.norvik_server_port.set(port(ui_->norvik_server_port_spin_box)))
        Q_EMIT c->norvik_server_port_changed(s.norvik_server_port());
    if (s.norvik_TTL.set(ui_->norvik_TTL_spin_box->value()))
        Q_EMIT c->norvik_TTL_changed(s.norvik_TTL());
    s.norvik_accept_requests.set(ui_->norvik_accept_requests_check_box->isChecked());
    if (s.norvik_interface_names.set(
            get_selected_network_interfaces(ui_->norvik_interfaces_combo_box)))
        Q_EMIT c->norvik_interfaces_changed(s.norvik_interface_names());
}

void SettingsDialog::load_audio_devices()
{
    // A device that was missing when the store was read is looked for again; one
    // still missing is listed as not found, so the user sees what is gone.
    auto const find = [](QComboBox* combo, AudioDeviceSetting const& setting,
                         QAudioDevice& pending) {
        auto const devices = present_audio_devices(setting.mode());
        ::load_audio_devices(combo, devices, pending);
        if (!pending.isNull())
            return;
        auto const match = match_audio_device(devices, setting.mode(), setting.stored_id(),
                                              setting.stored_description());
        put_audio_match(combo, match);
        pending = match.device;
    };
    auto const& s = stored();
    find(ui_->sound_input_combo_box, s.audio_input_device, pending_input_);
    find(ui_->sound_output_combo_box, s.audio_output_device, pending_output_);
    find(ui_->notification_sound_output_combo_box, s.notification_audio_output_device,
         pending_notification_);
    ui_->sound_input_channel_combo_box->setCurrentIndex(pending_input_channel_);
    ui_->sound_output_channel_combo_box->setCurrentIndex(pending_output_channel_);
}

void SettingsDialog::store_audio_devices()
{
    auto const chosen = [](QComboBox const* box, QAudioDevice& pending) {
        auto const device = selected_audio_device(box);
        if (device.id() != pending.id())
            pending = device;
    };
    chosen(ui_->sound_input_combo_box, pending_input_);
    chosen(ui_->sound_output_combo_box, pending_output_);
    chosen(ui_->notification_sound_output_combo_box, pending_notification_);
    pending_input_channel_ =
        static_cast<AudioDevice::Channel>(ui_->sound_input_channel_combo_box->currentIndex());
    pending_output_channel_ =
        static_cast<AudioDevice::Channel>(ui_->sound_output_channel_combo_box->currentIndex());

    // A device that is none counts as changed: its stream is tried again.
    auto& s = stored();
    auto const take = [](AudioDeviceSetting& stored_device, QAudioDevice const& pending) {
        return stored_device.set(pending) || pending.isNull();
    };
    bool restart_input = take(s.audio_input_device, pending_input_);
    restart_input = s.audio_input_channel.set(pending_input_channel_) || restart_input;
    bool restart_output = take(s.audio_output_device, pending_output_);
    restart_output = s.audio_output_channel.set(pending_output_channel_) || restart_output;
    bool const restart_notification =
        take(s.notification_audio_output_device, pending_notification_);
    config_.set_audio_restarts(restart_input, restart_output, restart_notification);

    qCDebug(configuration_velox).noquote()
        << "Configure::accept: audio i/p:" << '"' + s.audio_input_device().description() + '"'
        << "chan:" << s.audio_input_channel()
        << "o/p:" << '"' + s.audio_output_device().description() + '"'
        << "chan:" << s.audio_output_channel()
        << "n:" << '"' + s.notification_audio_output_device().description() + '"'
        << "reset i/p:" << restart_input << "reset o/p:" << restart_output
        << "reset n:" << restart_notification;
}
