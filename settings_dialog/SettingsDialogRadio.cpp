// The radio page of the settings dialog: the rig list, the port fields, what
// the chosen rig can do, and the Test CAT and Test PTT buttons.

#include "settings_dialog/SettingsDialog.h"

#include "ui_configuration_dialog.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QStandardItemModel>

#include <utility>

namespace {

using TF = TransceiverFactory;

// Style sheets for the Test CAT button: red once the rig is reported closed, green once a rig
// report arrives while the dialog is shown. An empty sheet brings back the default look.
QString const test_failed_style{"QPushButton {background-color: red;}"};
QString const test_passed_style{"QPushButton {background-color: green;}"};

} // namespace

// Checks the button with `id`. An id that has no button in the group, such as -1, leaves the group
// as it is.
void SettingsDialog::check_id(QButtonGroup* group, int id)
{
    if (auto* const button = group->button(id))
        button->setChecked(true);
}

// Refills a port list with the serial ports present now and then a "USB" entry, keeping the text
// that was in the field, so a port typed by hand or no longer present survives the refill.
void SettingsDialog::fill_port_combo_box(QComboBox* box)
{
    auto const current = box->currentText();
    box->clear();
    // Each system location has whatever this pattern matches at its start removed before it is
    // listed; the pattern is built once and kept between calls.
    static QRegularExpression const device_namespace{R"(^\\\\\.\\)"};
    for (auto const& port : QSerialPortInfo::availablePorts()) {
        // Ports whose name contains "NULL" are left out of the list.
        if (port.portName().contains("NULL"))
            continue;
        box->addItem(port.systemLocation().remove(device_namespace));
    }
    box->addItem("USB");
    box->setEditText(current);
}

// Lists every rig the factory supports, with its model number as item data. The basic transceiver
// is put in slot 0 and the others are placed by name, ignoring case.
void SettingsDialog::enumerate_rigs()
{
    auto* const box = ui_->rig_combo_box;
    // Filling the list is no choice of the user's: the page follows the stored rig.
    QSignalBlocker const quiet{box};
    box->clear();
    auto const& rigs = config_.transceiver_factory().supported_transceivers();
    for (auto rig = rigs.cbegin(); rig != rigs.cend(); ++rig) {
        if (rig.key() == TF::basic_transceiver_name_) {
            box->insertItem(0, rig.key(), rig->model_number);
            continue;
        }
        auto const name = rig.key().toLower();
        // Linear insertion from slot 1: with "Bravo" listed, "alpha" compares "alpha" < "bravo"
        // and is inserted before it.
        int at = 1;
        while (at < box->count() && box->itemText(at).toLower() < name)
            ++at;
        box->insertItem(at, rig.key(), rig->model_number);
    }
    // The clear dropped the selection, so the stored rig is chosen again; the blocker keeps this
    // from firing the change handlers.
    box->setCurrentText(stored().rig_name());
}

// Puts the stored radio settings into the page's widgets. A stored id with no matching button
// leaves that group unchanged.
void SettingsDialog::load_rig_page()
{
    auto const& s = stored();
    ui_->rig_combo_box->setCurrentText(s.rig_name());
    check_id(ui_->split_mode_button_group, s.split_mode());
    ui_->CAT_serial_baud_combo_box->setCurrentText(QString::number(s.baud()));
    check_id(ui_->CAT_data_bits_button_group, s.data_bits());
    check_id(ui_->CAT_stop_bits_button_group, s.stop_bits());
    check_id(ui_->CAT_handshake_button_group, s.handshake());
    // Index 0 leaves the line alone, 1 forces it high and 2 forces it low; gather_rig_data reads
    // the same mapping back.
    ui_->force_DTR_combo_box->setCurrentIndex(s.force_dtr() ? (s.dtr_high() ? 1 : 2) : 0);
    ui_->force_RTS_combo_box->setCurrentIndex(s.force_rts() ? (s.rts_high() ? 1 : 2) : 0);
    check_id(ui_->TX_audio_source_button_group, s.audio_source());
    ui_->CAT_poll_interval_spin_box->setValue(s.poll_interval());
    // The CAT port field is laid out afresh for the stored rig.
    last_port_type_ = TF::Capabilities::none;
}

// Enables, disables and refills the page's widgets so they offer only what the current rig, CAT
// port type and PTT choice allow. Every edit on the page calls it, so it works from the widgets'
// present state rather than from the stored settings.
void SettingsDialog::set_rig_invariants()
{
    auto const& factory = config_.transceiver_factory();
    auto const rig = ui_->rig_combo_box->currentText();
    auto const ptt_method = ui_->PTT_method_button_group->checkedId();
    auto const ptt_port = ui_->PTT_port_combo_box->currentText();
    auto const cat_port = ui_->CAT_port_combo_box->currentText();
    // The handshake choice only counts while its group box is enabled.
    bool const hardware_handshake =
        ui_->CAT_handshake_group_box->isEnabled() &&
        ui_->CAT_handshake_button_group->checkedId() == TF::handshake_hardware;
    bool const line_ptt = ptt_method == TF::PTT_method_DTR || ptt_method == TF::PTT_method_RTS;

    // A pass or fail colour from an earlier test no longer applies to the settings now shown.
    ui_->test_CAT_push_button->setStyleSheet({});
    ui_->CAT_poll_interval_label->setEnabled(!factory.has_asynchronous_CAT(rig));
    ui_->CAT_poll_interval_spin_box->setEnabled(!factory.has_asynchronous_CAT(rig));
    auto const port_type = factory.CAT_port_type(rig);
    ui_->PTT_CAT_radio_button->setEnabled(factory.has_CAT_PTT(rig));

    ui_->PTT_port_combo_box->setEnabled(line_ptt);
    ui_->PTT_port_label->setEnabled(line_ptt);
    // With VOX or CAT PTT no separate port is keyed, so the PTT port field shows the CAT port.
    if (ptt_method == TF::PTT_method_VOX || ptt_method == TF::PTT_method_CAT)
        ui_->PTT_port_combo_box->setEditText(cat_port);

    // The "CAT" entry of the PTT port list is greyed out for rigs without indirect serial PTT over
    // CAT. If it was selected, the selection moves to the row above it, and the index > 0 test
    // keeps it from going to -1.
    if (auto* const model = qobject_cast<QStandardItemModel*>(ui_->PTT_port_combo_box->model())) {
        auto const cat_row = ui_->PTT_port_combo_box->findText("CAT");
        if (auto* const item = model->item(cat_row)) {
            bool const enabled = factory.has_CAT_indirect_serial_PTT(rig);
            item->setEnabled(enabled);
            auto const index = ui_->PTT_port_combo_box->currentIndex();
            if (!enabled && ui_->PTT_port_combo_box->currentText() == "CAT" && index > 0)
                ui_->PTT_port_combo_box->setCurrentIndex(index - 1);
        }
    }

    bool const serial = port_type == TF::Capabilities::serial;
    // RTS is not offered as the PTT line when PTT and serial CAT share a port that uses hardware
    // handshaking, since that handshake uses RTS.
    ui_->PTT_RTS_radio_button->setEnabled(!(serial && ptt_port == cat_port && hardware_handshake));

    if (rig != TF::basic_transceiver_name_) {
        ui_->monitor_last_used_check_box->setEnabled(true);
        ui_->catTab->setEnabled(true);
        ui_->test_CAT_push_button->setEnabled(true);
        ui_->test_PTT_push_button->setEnabled(false);
        ui_->TX_audio_source_group_box->setEnabled(factory.has_CAT_PTT_mic_data(rig) &&
                                                   ptt_method == TF::PTT_method_CAT);
        // The CAT port field is laid out only when the port type changes, so text typed into it
        // survives the calls made by every other edit.
        if (port_type != last_port_type_) {
            last_port_type_ = port_type;
            auto* const field = ui_->CAT_port_combo_box;
            switch (port_type) {
            case TF::Capabilities::usb:
                field->clear();
                field->setEditText(stored().usb_port());
                ui_->CAT_port_label->setText(tr("USB Device:"));
                field->setToolTip(
                    tr("Optional device identification.\nLeave blank for a sensible "
                       "default for the rig.\nFormat:\n\t[VID[:PID[:VENDOR[:PRODUCT]]]]"));
                break;
            case TF::Capabilities::network:
                field->clear();
                field->setEditText(stored().network_port());
                ui_->CAT_port_label->setText(tr("Network Server:"));
                field->setToolTip(
                    tr("Optional hostname and port of network service.\nLeave blank "
                       "for a sensible default on this machine.\nFormats:\n\thostname:"
                       "port\n\tIPv4-address:port\n\t[IPv6-address]:port"));
                break;
            case TF::Capabilities::serial:
                // The port list is refilled and the stored serial port is shown. When none is
                // stored, the first entry is taken: the first port found, or "USB" when no serial
                // port is present.
                fill_port_combo_box(field);
                field->setEditText(stored().serial_port());
                if (field->currentText().isEmpty() && field->count())
                    field->setEditText(field->itemText(0));
                ui_->CAT_port_label->setText(tr("Serial Port:"));
                field->setToolTip(tr("Serial port used for CAT control"));
                break;
            default:
                field->clear();
                break;
            }
            // With no port type the field stays empty and disabled.
            field->setEnabled(port_type != TF::Capabilities::none);
        }
        ui_->CAT_serial_port_parameters_group_box->setEnabled(serial);
        // DTR forcing is offered only for serial CAT, and not when DTR on the CAT port is the
        // chosen PTT line. RTS forcing follows the same rule and is also off under hardware
        // handshaking.
        ui_->force_DTR_combo_box->setEnabled(serial && !(ptt_port == cat_port &&
                                                         ui_->PTT_DTR_radio_button->isEnabled() &&
                                                         ui_->PTT_DTR_radio_button->isChecked()));
        ui_->force_RTS_combo_box->setEnabled(serial && !hardware_handshake &&
                                             !(ptt_port == cat_port &&
                                               ui_->PTT_RTS_radio_button->isEnabled() &&
                                               ui_->PTT_RTS_radio_button->isChecked()));
    } else {
        // The basic transceiver has no CAT page. Only its DTR or RTS PTT can be tested, and audio
        // source, mode and split are off.
        ui_->monitor_last_used_check_box->setEnabled(false);
        ui_->catTab->setEnabled(false);
        ui_->test_CAT_push_button->setEnabled(false);
        ui_->test_PTT_push_button->setEnabled(line_ptt);
        ui_->TX_audio_source_group_box->setEnabled(false);
    }
    ui_->mode_group_box->setEnabled(rig != TF::basic_transceiver_name_);
    ui_->split_operation_group_box->setEnabled(rig != TF::basic_transceiver_name_);
}

// Builds the parameters for opening the rig from the page as it stands now, not as stored.
TransceiverFactory::ParameterPack SettingsDialog::gather_rig_data() const
{
    auto const& s = stored();
    TF::ParameterPack params;
    params.rig_name = ui_->rig_combo_box->currentText();
    // The stored ports are the starting point, so the two port kinds the rig does not use keep
    // their stored values and only the one shown is replaced.
    params.serial_port = s.serial_port();
    params.network_port = s.network_port();
    params.usb_port = s.usb_port();
    auto const cat_port = ui_->CAT_port_combo_box->currentText();
    switch (config_.transceiver_factory().CAT_port_type(params.rig_name)) {
    case TF::Capabilities::network:
        params.network_port = cat_port;
        break;
    case TF::Capabilities::usb:
        params.usb_port = cat_port;
        break;
    // Serial rigs and rigs with no port type both put the field's text into serial_port.
    default:
        params.serial_port = cat_port;
        break;
    }
    bool is_number = false;
    // A baud that does not parse, such as an empty field or "auto", becomes 0.
    params.baud = ui_->CAT_serial_baud_combo_box->currentText().toInt(&is_number, 10);
    if (!is_number)
        params.baud = 0;
    params.data_bits = static_cast<TF::DataBits>(ui_->CAT_data_bits_button_group->checkedId());
    params.stop_bits = static_cast<TF::StopBits>(ui_->CAT_stop_bits_button_group->checkedId());
    params.handshake = static_cast<TF::Handshake>(ui_->CAT_handshake_button_group->checkedId());
    // Reads the index mapping that load_rig_page writes. A disabled box means the line is not
    // forced, whatever index it shows.
    auto const forcing = [](QComboBox const* box, bool& force, bool& high) {
        force = box->isEnabled() && box->currentIndex() > 0;
        high = box->isEnabled() && box->currentIndex() == 1;
    };
    forcing(ui_->force_DTR_combo_box, params.force_dtr, params.dtr_high);
    forcing(ui_->force_RTS_combo_box, params.force_rts, params.rts_high);
    params.poll_interval = ui_->CAT_poll_interval_spin_box->value();
    params.ptt_type = static_cast<TF::PTTMethod>(ui_->PTT_method_button_group->checkedId());
    // The basic transceiver has no CAT, so CAT PTT becomes VOX.
    if (params.ptt_type == TF::PTT_method_CAT && params.rig_name == TF::basic_transceiver_name_)
        params.ptt_type = TF::PTT_method_VOX;
    params.ptt_port = ui_->PTT_port_combo_box->currentText();
    params.audio_source =
        static_cast<TF::TXAudioSource>(ui_->TX_audio_source_button_group->checkedId());
    params.split_mode = static_cast<TF::SplitMode>(ui_->split_mode_button_group->checkedId());
    return params;
}

// Does nothing unless validate() passes. Otherwise it clears the old colour, opens the rig with
// the page's current parameters and brings the widgets in line again.
void SettingsDialog::on_test_CAT_push_button_clicked()
{
    if (!validate())
        return;
    ui_->test_CAT_push_button->setStyleSheet({});
    config_.open_rig(gather_rig_data(), true);
    set_rig_invariants();
}

// Keys or unkeys the rig for a test only when the settings validate and the transceiver is online.
// In every other case the button stays in its old state.
void SettingsDialog::on_test_PTT_push_button_clicked(bool checked)
{
    // The button follows the rig's report, not the click.
    ui_->test_PTT_push_button->setChecked(!checked);
    if (!validate())
        return;
    if (!config_.is_transceiver_online())
        return;
    // The chosen TX mode is stored before keying.
    stored().data_mode.set(
        static_cast<Configuration::DataMode>(ui_->TX_mode_button_group->checkedId()));
    // Recorded so that release_test_ptt can unkey a test PTT that was left on.
    test_ptt_keyed_ = checked;
    config_.transceiver_ptt(checked);
}

// Unkeys only when a test left PTT keyed. std::exchange clears the flag as it reads it, so a
// second call sends nothing.
void SettingsDialog::release_test_ptt()
{
    if (std::exchange(test_ptt_keyed_, false))
        config_.transceiver_ptt(false);
}

void SettingsDialog::show_rig_opened()
{
    ui_->test_CAT_push_button->setStyleSheet({});
}

void SettingsDialog::show_rig_closed()
{
    // A closed rig cannot be keyed, so Test PTT is disabled and Test CAT turns red.
    ui_->test_PTT_push_button->setEnabled(false);
    ui_->test_CAT_push_button->setStyleSheet(test_failed_style);
}

// Shows the rig's PTT on the Test PTT button even while the dialog is hidden. The colour and the
// button's enabling change only while the dialog is shown: Test PTT is enabled for DTR or RTS, or
// for CAT when the current rig has CAT PTT.
void SettingsDialog::show_rig_report(Transceiver::TransceiverState const& state)
{
    ui_->test_PTT_push_button->setChecked(state.ptt);
    if (!isVisible())
        return;
    ui_->test_CAT_push_button->setStyleSheet(test_passed_style);
    auto const method = ui_->PTT_method_button_group->checkedId();
    ui_->test_PTT_push_button->setEnabled(
        method == TF::PTT_method_DTR || method == TF::PTT_method_RTS ||
        (method == TF::PTT_method_CAT &&
         config_.transceiver_factory().has_CAT_PTT(ui_->rig_combo_box->currentText())));
}

void SettingsDialog::show_rig_failed()
{
    // A failure leaves the Test PTT button unkeyed.
    ui_->test_PTT_push_button->setChecked(false);
}

// Every one of these changes of the page can change what the rest of it allows.
void SettingsDialog::on_rig_combo_box_currentIndexChanged(int)
{
    set_rig_invariants();
}

void SettingsDialog::on_CAT_port_combo_box_activated(int)
{
    set_rig_invariants();
}

void SettingsDialog::on_CAT_serial_baud_combo_box_currentIndexChanged(int)
{
    set_rig_invariants();
}

void SettingsDialog::on_CAT_data_bits_button_group_buttonClicked(QAbstractButton*)
{
    set_rig_invariants();
}

void SettingsDialog::on_CAT_stop_bits_button_group_buttonClicked(QAbstractButton*)
{
    set_rig_invariants();
}

void SettingsDialog::on_CAT_handshake_button_group_buttonClicked(QAbstractButton*)
{
    set_rig_invariants();
}

void SettingsDialog::on_force_DTR_combo_box_currentIndexChanged(int)
{
    set_rig_invariants();
}

void SettingsDialog::on_force_RTS_combo_box_currentIndexChanged(int)
{
    set_rig_invariants();
}

void SettingsDialog::on_CAT_poll_interval_spin_box_valueChanged(int)
{
    set_rig_invariants();
}

void SettingsDialog::on_PTT_method_button_group_buttonClicked(QAbstractButton*)
{
    set_rig_invariants();
}

void SettingsDialog::on_PTT_port_combo_box_activated(int)
{
    set_rig_invariants();
}

void SettingsDialog::on_split_mode_button_group_buttonClicked(QAbstractButton*)
{
    set_rig_invariants();
}
