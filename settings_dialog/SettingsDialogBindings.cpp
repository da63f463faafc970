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
#include "settings_dialog/WidgetBindings.h"
#include "ui_configuration_dialog.h"

// The colours that load copies into pending_colours_ and Ok writes back, 22 in all; a colour left
// off this list is neither loaded nor stored. color_DXCC and color_NewCall are on it, but no
// button built on the colour page edits them, so they pass through unchanged.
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

// The list is built afresh on each call, and its entries hold references into the settings store,
// so a list must not outlive the store. Load, Ok, the captions and the font buttons' click
// handlers all use the same five entries.
QList<SettingsDialog::FontButton> SettingsDialog::font_buttons()
{
    auto& s = stored();
    return {{ui_->font_push_button, s.text_font, tr("Application Font (%1 %2)")},
            {ui_->tableFontButton, s.table_font, tr("Font (%1 %2)")},
            {ui_->rxFontButton, s.rx_text_font, tr("Font (%1 %2)")},
            {ui_->txFontButton, s.tx_text_font, tr("Font (%1 %2)")},
            {ui_->composeFontButton, s.compose_text_font, tr("Font (%1 %2)")}};
}

void SettingsDialog::show_font_captions()
{
    // A key with no pending font yields a default QFont, so this only shows the stored fonts once
    // initialize_models has filled pending_fonts_.
    for (auto const& entry : font_buttons())
        entry.button->setText(
            font_button_text(entry.caption, pending_fonts_.value(entry.font.key())));
}

void SettingsDialog::initialize_models()
{
    auto& s = stored();
    pending_input_ = s.audio_input_device();
    pending_input_channel_ = s.audio_input_channel();
    pending_output_ = s.audio_output_device();
    pending_output_channel_ = s.audio_output_channel();
    pending_notification_ = s.notification_audio_output_device();
    // Clears the three audio restart flags; store_audio_devices sets them again at Ok, from what
    // actually changed.
    config_.set_audio_restarts(false, false, false);
    // Runs after the pending devices and channels are set, because it shows them and may replace a
    // missing one.
    load_audio_devices();

    // A font or colour picked in a cancelled dialog is forgotten with it.
    for (auto const& entry : font_buttons())
        pending_fonts_[entry.font.key()] = entry.font();
    // The captions read pending_fonts_, which the loop above has just filled from the store.
    show_font_captions();
    // The colour previews painted below read these pending values, not the store, so this loop
    // must come first.
    for (auto* colour : colour_settings(s))
        pending_colours_[colour->key()] = (*colour)();

    // The bound widgets are loaded before the written-out steps below, which adjust or override
    // what the bindings put in them. For example, a stored "CQCQCQ DE X" is shown as "CQ CQ CQ DE
    // X" only because the edit runs after this load.
    bindings_->load();
    // Calls run together in older files are shown spaced.
    ui_->cq_message_line_edit->setText(
        ui_->cq_message_line_edit->text().replace("CQCQCQ", "CQ CQ CQ"));
    schedule_->load(s.auto_switch_bands());
    ui_->save_path_display_label->setText(s.save_directory().absolutePath());
    // The region is shown by its index here, while Ok stores it by looking up the combo's text.
    ui_->region_combo_box->setCurrentIndex(s.region());
    load_network_interfaces(ui_->norvik_interfaces_combo_box, s.norvik_interface_names());
    load_colour_previews();
    // The three lists are edited in pending copies; Ok writes each one back only when it differs
    // from the stored list.
    pending_macros_.setStringList(config_.macros()->stringList());
    pending_frequencies_.frequency_list(config_.frequencies()->frequency_list());
    pending_stations_.station_list(config_.stations()->station_list());
    notifications_->load(s.notifications());

    // The PTT method is checked before the rig page is loaded and the PTT port is set;
    // set_rig_invariants runs last, after all three are in place.
    check_id(ui_->PTT_method_button_group, s.ptt_method());
    load_rig_page();
    ui_->PTT_port_combo_box->setCurrentText(s.ptt_port());
    // An empty stored PTT port falls back to the first listed port. When no ports are listed, the
    // combo is left as it is.
    if (s.ptt_port().isEmpty() && ui_->PTT_port_combo_box->count())
        ui_->PTT_port_combo_box->setCurrentText(ui_->PTT_port_combo_box->itemText(0));
    set_rig_invariants();
}

// Paints each preview from pending_colours_, so it shows the colours picked in this session; it
// must run after those are filled.
void SettingsDialog::load_colour_previews()
{
    auto& s = stored();
    auto const paint = [this](QLabel* label, Setting<QColor> const& background,
                              Setting<QColor> const& foreground) {
        // value() gives an invalid QColor for a key with no pending entry.
        updatePillPreview(label, pending_colours_.value(background.key()),
                          pending_colours_.value(foreground.key()));
    };
    // All the table labels share the table foreground, and the first two labels show the same pair
    // of colours.
    paint(ui_->tableForegroundLabel, s.color_table_background, s.color_table_foreground);
    paint(ui_->tableBackgroundLabel, s.color_table_background, s.color_table_foreground);
    paint(ui_->tableSelectionBackgroundLabel, s.color_table_highlight, s.color_table_foreground);
    paint(ui_->primaryHighlightLabel, s.color_primary_highlight, s.color_table_foreground);
    paint(ui_->secondaryHighlightLabel, s.color_secondary_highlight, s.color_table_foreground);
    paint(ui_->cqMessagesLabel, s.color_CQ, s.color_table_foreground);
    paint(ui_->labMyCall, s.color_MyCall, s.color_table_foreground);
    paint(ui_->rxLabel, s.color_rx_background, s.color_rx_foreground);
    paint(ui_->rxForegroundLabel, s.color_rx_background, s.color_rx_foreground);
    // Transmitted text is previewed on the received-messages background.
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
    // An available check clears the tooltip, so no earlier reason is left showing.
    box->setToolTip(available ? QString{}
                              : tr("This build has no update service to ask, so nothing is "
                                   "checked at startup."));
}

QString SettingsDialog::test_notification_path(QString const& key) const
{
    return notifications_->test_notification_path(key);
}

void SettingsDialog::store_widgets(TransceiverFactory::ParameterPack const& rig)
{
    auto& s = stored();
    // Fonts, colours, the rig and the audio devices are stored before the bound widgets.
    for (auto const& entry : font_buttons())
        entry.font.set(pending_fonts_.value(entry.font.key()));
    for (auto* colour : colour_settings(s))
        colour->set(pending_colours_.value(colour->key()));
    config_.store_rig_parameters(rig);
    store_audio_devices();

    // Read before bindings_->store() overwrites it, so only an off-to-on change clears the
    // location. Stored off, ticked on, with a location set: the location is cleared. Already on:
    // the location is kept.
    bool const dynamic_grid_was_on = s.use_dynamic_grid();
    bindings_->store();
    // Turning the dynamic grid on forgets a location set through the APIs before.
    if (s.use_dynamic_grid() && !dynamic_grid_was_on && !config_.dynamic_location().isEmpty())
        config_.set_dynamic_location(QString{});
    // Values that no widget property holds as they are stored: the folder a
    // label shows, the switch the schedule's actions announce while the dialog
    // is open, the ticked interfaces, the region by its name.
    s.save_directory.set(QDir{ui_->save_path_display_label->text()});
    s.auto_switch_bands.set(ui_->auto_switch_bands_check_box->isChecked());
    s.norvik_interface_names.set(get_selected_network_interfaces(ui_->norvik_interfaces_combo_box));
    // The region is looked up by the combo's text, not by its index.
    s.region.set(IARURegions::value(ui_->region_combo_box->currentText()));

    // Each list replaces the stored one only when it differs. A replaced frequency list is sorted
    // by its frequency column and a replaced schedule by its switch-at column, both column 2.
    if (pending_macros_.stringList() != s.macros())
        config_.macros()->setStringList(pending_macros_.stringList());
    if (pending_frequencies_.frequency_list() != config_.frequencies()->frequency_list()) {
        config_.frequencies()->frequency_list(pending_frequencies_.frequency_list());
        config_.frequencies()->sort(frequency_column);
    }
    if (pending_stations_.station_list() != config_.stations()->station_list()) {
        config_.stations()->station_list(pending_stations_.station_list());
        config_.stations()->sort(switch_at_column);
    }

    s.notifications.set(notifications_->sounds());
}

void SettingsDialog::load_audio_devices()
{
    // A device that was missing when the store was read is looked for again; one
    // still missing is listed as not found, so the user sees what is gone.
    auto const find = [](QComboBox* combo, AudioDeviceSetting const& setting,
                         QAudioDevice& pending) {
        // ::load_audio_devices names the free function, because inside this member the unqualified
        // name would find the member first.
        auto const devices = present_audio_devices(setting.mode());
        ::load_audio_devices(combo, devices, pending);
        // A device already found stays chosen. Otherwise the stored id and description are matched
        // against the present devices and the match is shown, found or not; pending takes
        // match.device, which can still be null.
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
    // The channel combos' rows are taken as Channel values, both here and in store_audio_devices.
    ui_->sound_input_channel_combo_box->setCurrentIndex(pending_input_channel_);
    ui_->sound_output_channel_combo_box->setCurrentIndex(pending_output_channel_);
}

void SettingsDialog::store_audio_devices()
{
    auto const chosen = [](QComboBox const* box, QAudioDevice& pending) {
        // The pending device is replaced only when the selection has a different id, so a pending
        // device with the same id is kept as it is.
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
        // True when set reports a change or when the device is none.
        return stored_device.set(pending) || pending.isNull();
    };
    bool restart_input = take(s.audio_input_device, pending_input_);
    // set() is evaluated before ||, so the channel is always stored. An unchanged input device
    // with a changed channel therefore still gives restart_input true.
    restart_input = s.audio_input_channel.set(pending_input_channel_) || restart_input;
    bool restart_output = take(s.audio_output_device, pending_output_);
    restart_output = s.audio_output_channel.set(pending_output_channel_) || restart_output;
    bool const restart_notification =
        take(s.notification_audio_output_device, pending_notification_);
    // The three flags computed above go to Configuration in one call.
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
