// The settings dialog's page actions: the checks before Ok, the saved messages,
// the colours, fonts and style sheet, the working frequencies and the band-hop
// schedule, the reporting switches, the save folder and the diagnostics.

#include "settings_dialog/SettingsDialog.h"

#include "settings_dialog/ColourChoosers.h"
#include "settings_dialog/DiagnosticsReport.h"
#include "settings_dialog/FrequencyDialog.h"
#include "settings_dialog/FrequencyTableActions.h"
#include "settings_dialog/ScheduleTableActions.h"
#include "settings_dialog/SettingsValidation.h"
#include "settings_dialog/StationDialog.h"
#include "settings_dialog/ValidationReport.h"
#include "ui_configuration_dialog.h"
#include "widgets/DialogPresenter.h"

#include <QAction>
#include <QFileDialog>
#include <QStandardItemModel>

namespace {

// The item of a combo box with exactly this text is there and enabled.
bool usable_port(QComboBox const* ports, QString const& port)
{
    // The model is cast to QStandardItemModel because only its items expose isEnabled; with any
    // other model the port counts as unusable.
    auto const* const items = qobject_cast<QStandardItemModel const*>(ports->model());
    auto const row = ports->findText(port, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An empty port never counts. A listed port whose item is disabled also gives false.
    return items && row >= 0 && !port.isEmpty() && items->item(row)->isEnabled();
}

} // namespace

void SettingsDialog::build_pages()
{
    // Saved messages.
    macro_editor_ = std::make_unique<MacroListEditor>(ui_->macros_list_view,
                                                      ui_->add_macro_line_edit, &pending_macros_);
    // The macro editor works on pending_macros_, so added or deleted messages reach the store only
    // through Ok.
    connect(ui_->add_macro_push_button, &QPushButton::clicked, this,
            [this] { macro_editor_->add(); });
    connect(ui_->add_macro_line_edit, &QLineEdit::editingFinished, this,
            [this] { macro_editor_->entry_finished(); });
    connect(ui_->delete_macro_push_button, &QPushButton::clicked, this,
            [this] { macro_editor_->delete_selected(); });
    // A Delete action on the list view, parented to it, that removes the selected message or else
    // the current one.
    auto* const delete_macro = new QAction{tr("&Delete"), ui_->macros_list_view};
    ui_->macros_list_view->addAction(delete_macro);
    connect(delete_macro, &QAction::triggered, this,
            [this] { macro_editor_->delete_selected_or_current(); });

    build_colour_page();

    // Working frequencies and the band-hop schedule.
    auto* const frequency_dialog = new FrequencyDialog{config_.regions(), config_.modes(), this};
    new FrequencyTableActions{ui_->frequencies_table_view, &pending_frequencies_, frequency_dialog,
                              config_.writeable_data_dir().absolutePath(), this};
    auto* const station_dialog = new StationDialog{&pending_stations_, config_.bands(), this};
    // Kept in schedule_ because initialize_models loads it from the stored schedule switch.
    schedule_ = new ScheduleTableActions{ui_->auto_switch_bands_check_box, ui_->stations_table_view,
                                         &pending_stations_, station_dialog, this};
    // Both signals are forwarded to the settings store as they happen while the dialog is open,
    // not at Ok.
    connect(schedule_, &ScheduleTableActions::auto_switch_bands_changed, &config_,
            &Configuration::auto_switch_bands_changed);
    connect(schedule_, &ScheduleTableActions::manual_band_hop_requested, &config_,
            &Configuration::manual_band_hop_requested);

    // Reporting: the APRS-IS fields follow the spotting switches; the relay
    // switch counts at once.
    connect(ui_->psk_reporter_check_box, &QCheckBox::toggled, this, [this](bool checked) {
        // APRS spotting can be ticked only while PSK reporting is on, and the server fields need
        // both. For example, PSK on with APRS off leaves the server fields disabled.
        ui_->enable_aprs_spotting_check_box->setEnabled(checked);
        auto const server = checked && ui_->enable_aprs_spotting_check_box->isChecked();
        ui_->aprs_server_line_edit->setEnabled(server);
        ui_->aprs_server_port_spin_box->setEnabled(server);
    });
    connect(ui_->enable_aprs_spotting_check_box, &QCheckBox::toggled, this, [this](bool checked) {
        ui_->aprs_server_line_edit->setEnabled(checked);
        ui_->aprs_server_port_spin_box->setEnabled(checked);
    });
    // The relay switch goes to Configuration on each toggle, without waiting for Ok.
    connect(ui_->enable_aprs_relay_check_box, &QCheckBox::toggled, &config_,
            &Configuration::set_spot_to_aprs_relay);

    connect(ui_->save_path_select_push_button, &QPushButton::clicked, this, [this] {
        // The chooser starts at the folder the label shows. Only the label changes here; Ok stores
        // its text.
        QFileDialog chooser{this, tr("Save Directory"), ui_->save_path_display_label->text()};
        chooser.setFileMode(QFileDialog::Directory);
        chooser.setOption(QFileDialog::ShowDirsOnly);
        // A cancelled chooser, or one with nothing selected, leaves the label as it was.
        if (DialogPresenter::current().run(chooser) != QDialog::Accepted)
            return;
        auto const chosen = chooser.selectedFiles();
        if (!chosen.isEmpty())
            ui_->save_path_display_label->setText(chosen.first());
    });

    new DiagnosticsPage{
        ui_->run_diagnostics_button, ui_->copy_diagnostics_button, ui_->diagnostics_text, [this] {
            // Called by the page when it needs its facts. It reads the sound combos' current
            // selections, so the report reflects choices not yet stored.
            return DiagnosticsFacts::gather(config_.settings_file(),
                                            config_.writeable_data_dir().absolutePath(),
                                            ui_->sound_input_combo_box, ui_->sound_output_combo_box,
                                            ui_->notification_sound_output_combo_box);
        }};
}

void SettingsDialog::build_colour_page()
{
    auto& s = stored();
    // A preview label with the settings of the colours it shows.
    struct Preview
    {
        QLabel* label;
        Setting<QColor> const* background;
        Setting<QColor> const* foreground;
    };
    // A table label always pairs its background with the table foreground.
    auto const table = [&s](QLabel* label, Setting<QColor> const& background) {
        return Preview{label, &background, &s.color_table_foreground};
    };
    // These previews are defined once because several buttons repaint the same label.
    Preview const rx{ui_->rxLabel, &s.color_rx_background, &s.color_rx_foreground};
    Preview const rx_foreground{ui_->rxForegroundLabel, &s.color_rx_background,
                                &s.color_rx_foreground};
    Preview const tx_foreground{ui_->txForegroundLabel, &s.color_rx_background,
                                &s.color_tx_foreground};
    Preview const compose{ui_->composeLabel, &s.color_compose_background,
                          &s.color_compose_foreground};
    Preview const recipient{ui_->pillRecipientLabel, &s.color_pill_recipient_bg,
                            &s.color_pill_recipient_fg};
    Preview const command{ui_->pillCommandLabel, &s.color_pill_command_bg,
                          &s.color_pill_command_fg};
    Preview const group{ui_->pillGroupLabel, &s.color_pill_group_bg, &s.color_pill_group_fg};
    Preview const sender{ui_->pillSenderLabel, &s.color_pill_sender_bg, &s.color_pill_sender_fg};

    struct ColourButton
    {
        QPushButton* button;
        Setting<QColor> const& colour;
        QString title;
        QList<Preview> previews;
    };
    // Each button lists every preview that shows its colour. The table foreground button lists all
    // seven table labels because all of them draw that colour.
    QList<ColourButton> const buttons{
        {ui_->cqMessagesButton,
         s.color_CQ,
         tr("CQ Messages Color"),
         {table(ui_->cqMessagesLabel, s.color_CQ)}},
        {ui_->primaryHighlightButton,
         s.color_primary_highlight,
         tr("Primary Highlight Color"),
         {table(ui_->primaryHighlightLabel, s.color_primary_highlight)}},
        {ui_->secondaryHighlightButton,
         s.color_secondary_highlight,
         tr("Secondary Highlight Color"),
         {table(ui_->secondaryHighlightLabel, s.color_secondary_highlight)}},
        {ui_->pbMyCall,
         s.color_MyCall,
         tr("Directed Messages Color"),
         {table(ui_->labMyCall, s.color_MyCall)}},
        {ui_->tableBackgroundButton,
         s.color_table_background,
         tr("Table Background Color"),
         {table(ui_->tableForegroundLabel, s.color_table_background),
          table(ui_->tableBackgroundLabel, s.color_table_background)}},
        {ui_->tableSelectedRowBackgroundButton,
         s.color_table_highlight,
         tr("Table Selected Row Background Color"),
         {table(ui_->tableSelectionBackgroundLabel, s.color_table_highlight)}},
        {ui_->tableForegroundButton,
         s.color_table_foreground,
         tr("Table Foreground Color"),
         {table(ui_->tableForegroundLabel, s.color_table_background),
          table(ui_->tableBackgroundLabel, s.color_table_background),
          table(ui_->tableSelectionBackgroundLabel, s.color_table_highlight),
          table(ui_->primaryHighlightLabel, s.color_primary_highlight),
          table(ui_->secondaryHighlightLabel, s.color_secondary_highlight),
          table(ui_->cqMessagesLabel, s.color_CQ), table(ui_->labMyCall, s.color_MyCall)}},
        {ui_->rxBackgroundButton,
         s.color_rx_background,
         tr("Received Messages Background Color"),
         {rx, rx_foreground, tx_foreground}},
        {ui_->rxForegroundButton,
         s.color_rx_foreground,
         tr("Received Messages Foreground Color"),
         {rx, rx_foreground, tx_foreground}},
        {ui_->txForegroundButton,
         s.color_tx_foreground,
         tr("Transmitted Messages Foreground Color"),
         {rx_foreground, tx_foreground}},
        {ui_->composeBackgroundButton,
         s.color_compose_background,
         tr("Compose Messages Background Color"),
         {compose}},
        {ui_->composeForegroundButton,
         s.color_compose_foreground,
         tr("Compose Messages Foreground Color"),
         {compose}},
        {ui_->pillRecipientBgButton,
         s.color_pill_recipient_bg,
         tr("Recipient Pill Background"),
         {recipient}},
        {ui_->pillRecipientFgButton,
         s.color_pill_recipient_fg,
         tr("Recipient Pill Font"),
         {recipient}},
        {ui_->pillCommandBgButton,
         s.color_pill_command_bg,
         tr("Command Pill Background"),
         {command}},
        {ui_->pillCommandFgButton, s.color_pill_command_fg, tr("Command Pill Font"), {command}},
        {ui_->pillGroupBgButton, s.color_pill_group_bg, tr("Group Pill Background"), {group}},
        {ui_->pillGroupFgButton, s.color_pill_group_fg, tr("Group Pill Font"), {group}},
        {ui_->pillSenderBgButton, s.color_pill_sender_bg, tr("Sender Pill Background"), {sender}},
        {ui_->pillSenderFgButton, s.color_pill_sender_fg, tr("Sender Pill Font"), {sender}}};
    for (auto const& entry : buttons) {
        // key, title and previews are captured by value because buttons is local and no longer
        // exists when the handler runs.
        connect(entry.button, &QPushButton::clicked, this,
                [this, key = entry.colour.key(), title = entry.title, previews = entry.previews] {
                    // Every colour is made pending before any is pointed to, so
                    // that no insertion moves one that is pointed to.
                    for (auto const& preview : previews) {
                        (void)pending_colours_[preview.background->key()];
                        (void)pending_colours_[preview.foreground->key()];
                    }
                    (void)pending_colours_[key];
                    // The previews point at the pending colours themselves, not at copies, so they
                    // refer to the same entries the chooser edits.
                    QList<ColourPreview> shown;
                    for (auto const& preview : previews)
                        shown.append({preview.label, &pending_colours_[preview.background->key()],
                                      &pending_colours_[preview.foreground->key()]});
                    // Only the pending colour is edited here; the store takes it at Ok.
                    choose_colour(pending_colours_[key], this, title, shown);
                });
    }

    for (auto const& entry : font_buttons()) {
        connect(entry.button, &QPushButton::clicked, this,
                [this, button = entry.button, key = entry.font.key(), caption = entry.caption] {
                    // Each click edits the pending font and renames its button at once; the store
                    // takes the font only at Ok.
                    auto& font = pending_fonts_[key];
                    font = choose_font(font, this);
                    button->setText(font_button_text(caption, font));
                });
    }

    connect(ui_->style_push_button, &QPushButton::clicked, this, [this] {
        // The chooser has no parent and no starting folder; its first filter lists only .qss
        // files.
        QFileDialog chooser{nullptr, tr("Open Stylesheet"), QString{},
                            tr("Style Sheets (*.qss);;All Files (*)")};
        chooser.setFileMode(QFileDialog::ExistingFile);
        if (DialogPresenter::current().run(chooser) != QDialog::Accepted)
            return;
        // value(0) gives an empty path when nothing is selected, and then the button keeps its
        // text.
        auto const path = chooser.selectedFiles().value(0);
        if (!path.isEmpty())
            ui_->style_push_button->setText(load_application_style_sheet(path));
    });
}

bool SettingsDialog::validate()
{
    // The fields are checked as Ok would take them, upper-cased and trimmed, without changing the
    // widgets.
    SettingsToValidate settings;
    settings.end_of_transmission = ui_->eot_line_edit->text().trimmed();
    settings.callsign = ui_->callsign_line_edit->text().toUpper().trimmed();
    settings.grid_acceptable = ui_->grid_line_edit->hasAcceptableInput();
    settings.groups = ui_->groups_line_edit->text().toUpper().trimmed();
    settings.auto_whitelist = ui_->auto_whitelist_line_edit->text().toUpper().trimmed();
    settings.hb_message = ui_->hb_message_line_edit->text().toUpper().trimmed();
    settings.cq_message = ui_->cq_message_line_edit->text().toUpper().trimmed();
    // A device counts as chosen when its combo has a current row or a device is pending. The input
    // channel counts as chosen on the same pending input device.
    settings.input_device_chosen =
        ui_->sound_input_combo_box->currentIndex() >= 0 || !pending_input_.isNull();
    settings.input_channel_chosen =
        ui_->sound_input_channel_combo_box->currentIndex() >= 0 || !pending_input_.isNull();
    settings.output_device_chosen =
        ui_->sound_output_combo_box->currentIndex() >= 0 || !pending_output_.isNull();
    settings.notification_device_chosen =
        ui_->notification_sound_output_combo_box->currentIndex() >= 0 ||
        !pending_notification_.isNull();
    auto const* const ptt = ui_->PTT_method_button_group->checkedButton();
    // With no PTT method checked, the method counts as enabled.
    settings.ptt_method_enabled = !ptt || ptt->isEnabled();
    auto const ptt_method = ui_->PTT_method_button_group->checkedId();
    // Only the DTR and RTS methods require the PTT port to be usable.
    settings.ptt_uses_port = ptt_method == TransceiverFactory::PTT_method_DTR ||
                             ptt_method == TransceiverFactory::PTT_method_RTS;
    settings.ptt_port_usable =
        usable_port(ui_->PTT_port_combo_box, ui_->PTT_port_combo_box->currentText());

    // On a failure the callback turns to the tab of the field named; ValidationField::None turns
    // to no tab.
    return report_validation(validate_settings(settings), this, [this](ValidationField field) {
        switch (field) {
        case ValidationField::AudioInput:
            find_tab(ui_->configuration_tabs, ui_->sound_input_combo_box);
            break;
        case ValidationField::AudioOutput:
            find_tab(ui_->configuration_tabs, ui_->sound_output_combo_box);
            break;
        case ValidationField::NotificationOutput:
            find_tab(ui_->configuration_tabs, ui_->notification_sound_output_combo_box);
            break;
        case ValidationField::None:
            break;
        }
    });
}
