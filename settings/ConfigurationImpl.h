#pragma once

#include "settings/Configuration.h"

#include "settings/Bands.h"
#include "settings/FrequencyList.h"
#include "settings/Modes.h"
#include "settings/SettingsEditor.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringListModel>

class QThread;
class QTimer;

// The store behind the Configuration facade: it reads and writes the stored
// settings, and holds the data models, the run-time values that are never
// written, and the rig connection with its cached state. The settings dialog
// that edits it is installed as its editor.
class Configuration::impl final : public QObject
{
    Q_OBJECT

public:
    impl(Configuration* self, QDir const& temp_directory, QSettings* settings,
         ConfigurationPresenter* presenter, QObject* parent);
    ~impl() override;

    StoredSettings& stored() { return self_->stored_; }
    StoredSettings const& stored() const { return self_->stored_; }

    void read_settings();
    // Writes every setting and flushes the file. The first write the file does
    // not take after one it took is reported to the presenter;
    // settings_write_failure() says why until a write succeeds.
    // Until then the store tries again every few seconds, and on every later
    // write_changes.
    void write_settings();
    // Writes the settings when `changed`, or when they are not saved yet.
    void write_changes(bool changed);
    // The same without the box, for the store's last write as it closes.
    bool save_settings();
    // Runs `edit`, announces what it changed, and writes the settings.
    void store_edits(std::function<void()> const& edit);

    // Rig requests: each is numbered and sent with the whole cached state.
    void transceiver_frequency(Frequency);
    void transceiver_tx_frequency(Frequency);
    void transceiver_mode(Transceiver::MODE);
    void transceiver_ptt(bool on);
    void sync_transceiver(bool force_signal, bool enforce_mode_and_split);
    // (Re)creates and starts the rig with `params`, unless `force` is false
    // and the rig is open with the same ones; false only when it could not be
    // built, which is reported as a rig failure.
    bool open_rig(TransceiverFactory::ParameterPack const& params, bool force);
    // Opens the rig from the stored rig keys if needed, reporting when that fails.
    bool have_rig();
    void close_rig();
    TransceiverFactory::ParameterPack stored_rig_parameters() const;
    bool editor_active() const { return editor_ && editor_->is_active(); }
    // A calibrated frequency no rig can have (out of range) is 0: no retune.
    Frequency apply_calibration(Frequency) const;
    Frequency remove_calibration(Frequency) const;

    Q_SLOT void handle_transceiver_update(Transceiver::TransceiverState const&,
                                          unsigned sequence_number);
    // A failure of the open rig: it is closed, and the operator hears of it.
    Q_SLOT void handle_transceiver_failure(QString const& reason);
    // A failure of any rig, also one already closed (a PTT it could not release
    // while stopping): the operator hears of it, the current rig stays.
    Q_SLOT void report_rig_failure(QString const& reason);

    Q_SIGNAL void start_transceiver(unsigned sequence_number) const;
    Q_SIGNAL void set_transceiver(Transceiver::TransceiverState const&,
                                  unsigned sequence_number) const;

    Configuration* const self_;
    ConfigurationPresenter* const presenter_;
    SettingsEditor* editor_{nullptr};
    QSettings* const settings_;
    QDir const temp_dir_;
    QDir writeable_data_dir_;

    TransceiverFactory transceiver_factory_;
    QThread* transceiver_thread_{nullptr};
    QObject* transceiver_thread_events_{nullptr}; // lives on the rig's thread, as long as it runs
    QPointer<Transceiver> transceiver_;           // the open rig; it deletes itself after stopping
    QList<QMetaObject::Connection> rig_connections_;
    TransceiverFactory::ParameterPack saved_rig_params_; // the rig was last opened with
    unsigned rig_openings_{0};

    Bands bands_;
    IARURegions regions_;
    Modes modes_;
    FrequencyList_v3 frequencies_{&bands_};
    StationList stations_{&bands_};
    QStringListModel macros_;

    // Run-time values, never written.
    bool restart_audio_input_{false};
    bool restart_audio_output_{false};
    bool restart_notification_audio_output_{false};
    QString dynamic_grid_;
    QString dynamic_info_;
    QString dynamic_status_;
    bool rig_active_{false};
    int rig_resolution_{0};
    Transceiver::TransceiverState cached_rig_state_;
    unsigned transceiver_command_number_{0};
    bool frequency_calibration_disabled_{false};
    QString settings_write_failure_;
    QTimer* save_retry_;

private:
    void make_data_directories();
    void copy_sample_sounds(QDir const& destination);
    void read_frequencies();
    // Puts the lists the models hold into their settings.
    void take_lists();
    void emit_request();
    void run_ptt_command(bool on) const;
    Transceiver::MODE mode_for_data() const;
};
