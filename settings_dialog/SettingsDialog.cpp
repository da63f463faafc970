// The settings dialog: construction and its life from opening to Ok or Cancel.

#include "settings_dialog/SettingsDialog.h"

#include "settings/CallsignValidator.h"
#include "settings/IARURegions.h"
#include "settings/Modes.h"
#include "settings_dialog/AudioDeviceList.h"
#include "settings_dialog/ForeignKeyDelegate.h"
#include "settings_dialog/ItemEditorFactory.h"
#include "settings_dialog/NotificationTable.h"
#include "settings_dialog/ValidationReport.h"
#include "settings_dialog/WidgetBindings.h"
#include "ui_configuration_dialog.h"
#include "widgets/DialogPresenter.h"
#include "widgets/MaidenheadValidator.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMediaDevices>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace {

// Width 800, height 400; restoring a stored geometry cannot go below this.
QSize const minimum_size{800, 400};

// The megahertz column is hidden in the frequency table below.
int const frequency_mhz_column = 3;

// Gives each radio button its enum value as its group id, so the group's checked id is that value
// directly.
void set_ids(QButtonGroup* group, std::initializer_list<std::pair<QAbstractButton*, int>> ids)
{
    for (auto const& [button, id] : ids)
        group->setId(button, id);
}

} // namespace

// Both pending lists are built from the configuration's bands; the tables edit these, not the
// stored lists.
SettingsDialog::SettingsDialog(Configuration& configuration, QWidget* parent)
    : QDialog{parent}, config_{configuration}, ui_{std::make_unique<Ui_configuration_dialog>()},
      pending_frequencies_{configuration.bands()}, pending_stations_{configuration.bands()}
{
    ui_->setupUi(this);
    // Created after setupUi, once the widgets it may reach exist.
    bindings_ = std::make_unique<WidgetBindings>(stored(), *this);
    {
        // The radio page's poll interval is no bound widget; its range is the
        // setting's all the same. The page is filled later.
        QSignalBlocker const quiet{ui_->CAT_poll_interval_spin_box};
        auto const polling = stored().poll_interval.range();
        ui_->CAT_poll_interval_spin_box->setRange(polling.lowest, polling.highest);
    }
    notifications_ =
        new NotificationTable{ui_->notifications_check_box, ui_->notifications_table_widget, this};
    connect(notifications_, &NotificationTable::test_requested, &config_,
            &Configuration::test_notify);

    setMinimumSize(minimum_size);
    // The stored geometry is restored after the minimum is set.
    restoreGeometry(stored().window_geometry());
    setMinimumSize(minimum_size);

    auto fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Slightly smaller than the system fixed font: 10 pt becomes 9.5 pt.
    fixed.setPointSizeF(fixed.pointSizeF() * 0.95);
    ui_->diagnostics_text->setFont(fixed);

    ui_->callsign_line_edit->setValidator(new CallsignValidator{this, true});
    ui_->grid_line_edit->setValidator(new Maidenhead::Validator<2, 6>{this});
    attachRequiredIndicator(ui_->callsign_line_edit, tr("Callsign Required"));
    attachRequiredIndicator(ui_->grid_line_edit, tr("Grid Required"));
    for (auto* edit :
         {ui_->add_macro_line_edit, ui_->info_message_line_edit, ui_->reply_message_line_edit,
          ui_->cq_message_line_edit, ui_->hb_message_line_edit, ui_->status_message_line_edit,
          ui_->groups_line_edit})
        edit->setValidator(new QRegularExpressionValidator{macro_character_rule(), this});
    // Shown in capitals; the text keeps the case it was typed in.
    for (auto* edit :
         {ui_->callsign_line_edit, ui_->grid_line_edit, ui_->add_macro_line_edit,
          ui_->info_message_line_edit, ui_->status_message_line_edit, ui_->reply_message_line_edit,
          ui_->cq_message_line_edit, ui_->hb_message_line_edit, ui_->groups_line_edit,
          ui_->auto_whitelist_line_edit}) {
        auto font = edit->font();
        font.setCapitalization(QFont::AllUppercase);
        edit->setFont(font);
    }

    using TF = TransceiverFactory;
    set_ids(ui_->CAT_data_bits_button_group,
            {{ui_->CAT_default_bit_radio_button, TF::default_data_bits},
             {ui_->CAT_7_bit_radio_button, TF::seven_data_bits},
             {ui_->CAT_8_bit_radio_button, TF::eight_data_bits}});
    set_ids(ui_->CAT_stop_bits_button_group,
            {{ui_->CAT_default_stop_bit_radio_button, TF::default_stop_bits},
             {ui_->CAT_one_stop_bit_radio_button, TF::one_stop_bit},
             {ui_->CAT_two_stop_bit_radio_button, TF::two_stop_bits}});
    set_ids(ui_->CAT_handshake_button_group,
            {{ui_->CAT_handshake_default_radio_button, TF::handshake_default},
             {ui_->CAT_handshake_none_radio_button, TF::handshake_none},
             {ui_->CAT_handshake_xon_radio_button, TF::handshake_XonXoff},
             {ui_->CAT_handshake_hardware_radio_button, TF::handshake_hardware}});
    set_ids(ui_->PTT_method_button_group, {{ui_->PTT_VOX_radio_button, TF::PTT_method_VOX},
                                           {ui_->PTT_CAT_radio_button, TF::PTT_method_CAT},
                                           {ui_->PTT_DTR_radio_button, TF::PTT_method_DTR},
                                           {ui_->PTT_RTS_radio_button, TF::PTT_method_RTS}});
    set_ids(ui_->TX_audio_source_button_group,
            {{ui_->TX_source_mic_radio_button, TF::TX_audio_source_front},
             {ui_->TX_source_data_radio_button, TF::TX_audio_source_rear}});
    set_ids(ui_->TX_mode_button_group,
            {{ui_->mode_none_radio_button, Configuration::data_mode_none},
             {ui_->mode_USB_radio_button, Configuration::data_mode_USB},
             {ui_->mode_data_radio_button, Configuration::data_mode_data}});
    set_ids(ui_->split_mode_button_group,
            {{ui_->split_none_radio_button, TF::split_mode_none},
             {ui_->split_rig_radio_button, TF::split_mode_rig},
             {ui_->split_emulate_radio_button, TF::split_mode_emulate}});

    // The device lists are filled from the system as they open.
    auto const fill_on_open = [this](LazyFillComboBox* devices, QComboBox* channels,
                                     auto list_devices, QAudioDevice const& recorded,
                                     AudioDevice::Channel const* recorded_channel,
                                     bool allow_both) {
        // `recorded` is captured by reference to the pending member, so each opening uses the
        // value pending at that moment; the channel pointer is likewise read at opening, with Mono
        // when absent.
        connect(devices, &LazyFillComboBox::about_to_show_popup, devices, [=, this, &recorded] {
            // The wait cursor covers enumeration and refilling and is restored after.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            Q_EMIT config_.enumerating_audio_devices();
            reload_audio_chooser(devices, channels, list_devices(), recorded,
                                 recorded_channel ? *recorded_channel : AudioDevice::Mono,
                                 allow_both);
            QApplication::restoreOverrideCursor();
        });
        // Only lists with a channel box update the channel choices when the device changes; only
        // output lists allow both channels.
        if (channels)
            connect(devices, &QComboBox::currentIndexChanged, devices, [=](int index) {
                update_audio_channels(devices, channels, index, allow_both);
            });
    };
    fill_on_open(ui_->sound_input_combo_box, ui_->sound_input_channel_combo_box,
                 &QMediaDevices::audioInputs, pending_input_, &pending_input_channel_, false);
    fill_on_open(ui_->sound_output_combo_box, ui_->sound_output_channel_combo_box,
                 &QMediaDevices::audioOutputs, pending_output_, &pending_output_channel_, true);
    fill_on_open(ui_->notification_sound_output_combo_box, nullptr, &QMediaDevices::audioOutputs,
                 pending_notification_, nullptr, false);

    fill_port_combo_box(ui_->PTT_port_combo_box);
    // After the system ports, "CAT" is appended as a further PTT port choice.
    ui_->PTT_port_combo_box->addItem("CAT");

    // The list shows the pending copy of the macros.
    ui_->macros_list_view->setModel(&pending_macros_);
    ui_->macros_list_view->setItemDelegate(new MessageItemDelegate{this});
    ui_->region_combo_box->setModel(config_.regions());

    // The stored list is sorted before being shown, and the view sorts the pending copy ascending
    // by the same column.
    config_.frequencies()->sort(frequency_column);
    ui_->frequencies_table_view->setModel(&pending_frequencies_);
    ui_->frequencies_table_view->sortByColumn(frequency_column, Qt::AscendingOrder);
    ui_->frequencies_table_view->setColumnHidden(frequency_mhz_column, true);
    auto* const frequency_delegate = new QStyledItemDelegate{this};
    // The shared factory gives 64-bit cells the frequency editors.
    frequency_delegate->setItemEditorFactory(item_editor_factory());
    ui_->frequencies_table_view->setItemDelegate(frequency_delegate);
    // Columns 0 and 1 are chosen from the regions and modes models rather than typed.
    ui_->frequencies_table_view->setItemDelegateForColumn(
        0, new ForeignKeyDelegate{config_.regions(), 0, this});
    ui_->frequencies_table_view->setItemDelegateForColumn(
        1, new ForeignKeyDelegate{config_.modes(), 0, this});

    config_.stations()->sort(switch_at_column);
    ui_->stations_table_view->setModel(&pending_stations_);
    ui_->stations_table_view->sortByColumn(switch_at_column, Qt::AscendingOrder);
    auto* const station_delegate = new QStyledItemDelegate{this};
    station_delegate->setItemEditorFactory(item_editor_factory());
    ui_->stations_table_view->setItemDelegate(station_delegate);
    // Columns 0 to 3 are sized once now; the header then keeps every column sized to its contents.
    for (int column = 0; column < 4; ++column)
        ui_->stations_table_view->resizeColumnToContents(column);
    ui_->stations_table_view->horizontalHeader()->setSectionResizeMode(
        QHeaderView::ResizeToContents);

    // Rig events from the configuration keep the dialog's rig display current while it is open.
    connect(&config_, &Configuration::rig_opened, this, &SettingsDialog::show_rig_opened);
    connect(&config_, &Configuration::rig_closed, this, &SettingsDialog::show_rig_closed);
    connect(&config_, &Configuration::rig_reported, this, &SettingsDialog::show_rig_report);
    connect(&config_, &Configuration::rig_failed, this, &SettingsDialog::show_rig_failed);

    build_pages();
    enumerate_rigs();
    initialize_models();

    // What the widgets chose while loading becomes what the store hands out.
    auto& s = stored();
    s.audio_input_device.set(pending_input_);
    s.audio_input_channel.set(pending_input_channel_);
    s.audio_output_device.set(pending_output_);
    s.audio_output_channel.set(pending_output_channel_);
    s.notification_audio_output_device.set(pending_notification_);

    // Registers this dialog with the configuration; the destructor clears it, so it is never left
    // pointing at a deleted dialog.
    config_.set_editor(this);
}

SettingsDialog::~SettingsDialog()
{
    config_.set_editor(nullptr);
}

void SettingsDialog::select_tab(int index)
{
    ui_->configuration_tabs->setCurrentIndex(index);
}

int SettingsDialog::exec()
{
    // The presenter runs the dialog with exec, which lands here again.
    if (presenting_)
        return QDialog::exec();
    // Rig state at opening, used by reject() to put the rig back as it was.
    rig_was_active_ = config_.is_transceiver_online();
    rig_openings_at_open_ = config_.rig_openings();
    // The widgets are initialised on every opening, not only at construction.
    initialize_models();
    presenting_ = true;
    auto const result = DialogPresenter::current().run(*this);
    // Cleared after the run so the next exec() goes through the presenter again.
    presenting_ = false;
    return result;
}

void SettingsDialog::done(int result)
{
    // Ok, Cancel and the window's close button all end here.
    release_test_ptt();
    config_.store_dialog_geometry(saveGeometry());
    QDialog::done(result);
}

void SettingsDialog::reject()
{
    // When the rig was opened or closed while the dialog was open, the openings count differs: an
    // active rig is reopened from the gathered data, an inactive one is taken offline.
    initialize_models();
    if (config_.rig_openings() != rig_openings_at_open_) {
        if (rig_was_active_)
            config_.open_rig(gather_rig_data(), false);
        else
            config_.transceiver_offline();
    }
    QDialog::reject();
}

void SettingsDialog::accept()
{
    // On failed validation the dialog stays open.
    if (!validate())
        return;
    auto const rig = gather_rig_data();
    // A changed rig must open successfully or the dialog stays open; unchanged rig parameters are
    // not reopened.
    if (rig != config_.stored_rig_parameters() && !config_.open_rig(rig, false))
        return;

    QDialog::accept();
    // `rig` is captured by reference, so store_edits must run the callback before it returns.
    config_.store_edits([this, &rig] { store_widgets(rig); });
}
