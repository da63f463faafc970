#pragma once

#include "settings/Configuration.h"
#include "settings/FrequencyList.h"
#include "settings/SettingsEditor.h"
#include "settings/StationList.h"
#include "settings_dialog/MacroListEditing.h"

#include <QAudioDevice>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QHash>
#include <QStringListModel>

#include <memory>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QPushButton;
class NotificationTable;
class ScheduleTableActions;
class Ui_configuration_dialog;
class WidgetBindings;

// The settings dialog: the form "configuration_dialog" over the settings store.
// Its widgets show the stored settings while it is closed; while it is open the
// user edits them, and the lists, fonts, colours and audio devices in pending
// copies. Ok closes the dialog and stores everything as one edit of the store,
// which announces what changed; Cancel puts the widgets and the rig back as
// they were. It installs itself as the store's editor.
class SettingsDialog final : public QDialog, public SettingsEditor
{
    Q_OBJECT

public:
    // The ids of the pages, as select_tab takes them.
    enum Page {
        general_page,
        radio_page,
        audio_page,
        reporting_page,
        frequencies_page,
        saved_messages_page,
        notifications_page,
        ui_page,
        diagnostics_page
    };

    explicit SettingsDialog(Configuration& configuration, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // Loads the stored values and runs the dialog modally through the dialog presenter.
    int exec() override;
    void select_tab(int index) override;
    bool is_active() const override { return isVisible(); }

    // The sound chosen in the notification table for an event: its path when
    // the event's sound is on, else empty.
    QString test_notification_path(QString const& key) const;

    // Whether there is an update service to ask: without one the start-up
    // check is offered disabled, with the reason as its tooltip.
    void set_update_check_available(bool available);

    // The parameters of the rig as the radio page shows them.
    TransceiverFactory::ParameterPack gather_rig_data() const;

    Q_SLOT void accept() override;
    Q_SLOT void reject() override;
    Q_SLOT void done(int result) override;

    Ui_configuration_dialog const& form() const { return *ui_; }

private:
    // The load step: every widget and pending value from the stored settings.
    // The widgets that the stored settings declare are loaded and stored through
    // their bindings; what follows them here is written out because it needs
    // more than a widget's value: a conversion, a side effect, a pending copy.
    void initialize_models();
    // Ok's stores: every widget and pending value into the stored settings,
    // the rig's keys from `rig`.
    void store_widgets(TransceiverFactory::ParameterPack const& rig);
    void load_colour_previews();
    void load_audio_devices();
    void store_audio_devices();
    // The colours that the dialog edits through pending values.
    static QList<Setting<QColor>*> colour_settings(Configuration::StoredSettings&);
    // The fonts that the dialog edits through pending values, each with the
    // button that picks it and names it.
    struct FontButton
    {
        QPushButton* button;
        Setting<QFont>& font;
        QString caption; // %1 the family, %2 the size in points
    };
    QList<FontButton> font_buttons();
    // Every font button names its pending font.
    void show_font_captions();

    // The page actions: saved messages, colours and fonts, working frequencies
    // and schedule, reporting, save folder, diagnostics.
    void build_pages();
    void build_colour_page();
    // The checks before the settings are taken; false after telling the user.
    bool validate();

    // The radio page.
    void enumerate_rigs();
    void fill_port_combo_box(QComboBox*);
    void set_rig_invariants();
    // Checks the button of an enumerated setting's value (its id in the group).
    static void check_id(QButtonGroup* group, int id);
    void load_rig_page();
    Q_SLOT void on_test_CAT_push_button_clicked();
    Q_SLOT void on_test_PTT_push_button_clicked(bool checked);
    Q_SLOT void on_rig_combo_box_currentIndexChanged(int);
    Q_SLOT void on_CAT_port_combo_box_activated(int);
    Q_SLOT void on_CAT_serial_baud_combo_box_currentIndexChanged(int);
    Q_SLOT void on_CAT_data_bits_button_group_buttonClicked(QAbstractButton*);
    Q_SLOT void on_CAT_stop_bits_button_group_buttonClicked(QAbstractButton*);
    Q_SLOT void on_CAT_handshake_button_group_buttonClicked(QAbstractButton*);
    Q_SLOT void on_force_DTR_combo_box_currentIndexChanged(int);
    Q_SLOT void on_force_RTS_combo_box_currentIndexChanged(int);
    Q_SLOT void on_CAT_poll_interval_spin_box_valueChanged(int);
    Q_SLOT void on_PTT_method_button_group_buttonClicked(QAbstractButton*);
    Q_SLOT void on_PTT_port_combo_box_activated(int);
    Q_SLOT void on_split_mode_button_group_buttonClicked(QAbstractButton*);
    void show_rig_opened();
    void show_rig_closed();
    void show_rig_report(Transceiver::TransceiverState const&);
    void show_rig_failed();
    // Releases a PTT that Test PTT keyed, also in the settings store's cached
    // rig state, so that no later rig request carries it.
    void release_test_ptt();

    Configuration::StoredSettings& stored() { return config_.stored_settings(); }
    Configuration::StoredSettings const& stored() const
    {
        return const_cast<Configuration&>(config_).stored_settings();
    }

    // The sort columns of the working frequencies and the schedule.
    static constexpr int frequency_column = 2;
    static constexpr int switch_at_column = 2;

    Configuration& config_;
    std::unique_ptr<Ui_configuration_dialog> ui_;
    std::unique_ptr<WidgetBindings> bindings_;
    NotificationTable* notifications_{nullptr};
    ScheduleTableActions* schedule_{nullptr};
    std::unique_ptr<MacroListEditor> macro_editor_;

    // Pending values, which only Ok turns into the stored ones.
    RearrangableMacrosModel pending_macros_;
    FrequencyList_v3 pending_frequencies_;
    StationList pending_stations_;
    QHash<QString, QFont> pending_fonts_;    // by settings key
    QHash<QString, QColor> pending_colours_; // by settings key
    QAudioDevice pending_input_;
    QAudioDevice pending_output_;
    QAudioDevice pending_notification_;
    AudioDevice::Channel pending_input_channel_{AudioDevice::Mono};
    AudioDevice::Channel pending_output_channel_{AudioDevice::Mono};

    // The rig when the dialog opened, for Cancel to put it back.
    bool rig_was_active_{false};
    unsigned rig_openings_at_open_{0};
    // Test PTT keyed the transmitter and has not released it: however the
    // dialog closes, it releases it.
    bool test_ptt_keyed_{false};
    int last_port_type_{0};
    bool presenting_{false};
};
