/*
 * Implements the settings facade. Its impl makes the data directories, reads the settings and runs
 * a thread for rig events; the Configuration methods either forward to the impl or apply a rule to
 * the stored values. Setters go through write_changes or write_settings, so a change reaches the
 * file at once, and a timer writes again what the file did not take. Deleting the facade deletes
 * the impl, whose destructor stops the rig within a bounded wait and then writes the settings one
 * last time.
 */
#include "settings/Configuration.h"

#include "codec/Varicode.h"
#include "rig/EnumKeyStream.h"
#include "settings/ConfigurationImpl.h"
#include "settings/ConfigurationPresenter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
#include <stdexcept>

Q_LOGGING_CATEGORY(configuration_velox, "configuration.velox", QtWarningMsg)

namespace {

// How long closing the store waits for the rig to stop: a rig that answers
// stops within a fraction of it.
constexpr std::chrono::seconds rig_stop_grace{5};

// How often settings the file did not take are written again.
constexpr std::chrono::seconds save_retry_interval{2};

} // namespace

// Order matters: the directories are made before the settings are read, and a failure throws out
// of the constructor before the rig thread starts.
Configuration::impl::impl(Configuration* self, QDir const& temp_directory, QSettings* settings,
                          ConfigurationPresenter* presenter, QObject* parent)
    : QObject{parent}, self_{self},
      presenter_{presenter}, settings_{settings}, temp_dir_{temp_directory},
      writeable_data_dir_{QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)},
      save_retry_{new QTimer{this}}
{
    save_retry_->setInterval(save_retry_interval);
    connect(save_retry_, &QTimer::timeout, this, &impl::save_settings);
    make_data_directories();
    read_settings();
    transceiver_thread_ = new QThread{this};
    transceiver_thread_->start(QThread::InheritPriority);
    // Created without a parent, because an object with a parent cannot be moved to another thread;
    // it is deleted through deleteLater once the thread finishes.
    transceiver_thread_events_ = new QObject;
    transceiver_thread_events_->moveToThread(transceiver_thread_);
    connect(transceiver_thread_, &QThread::finished, transceiver_thread_events_,
            &QObject::deleteLater);
}

Configuration::impl::~impl()
{
    // The rig releases its PTT and closes before its thread ends: a thread told
    // to quit may leave a queued stop unhandled, so the store waits for it here,
    // also for a stop queued earlier (the window takes the rig offline before the
    // store goes). The rig itself may be gone by then; the thread handles its
    // events in the order they came, so one queued after the stop has run once
    // the stop has. A rig program that does not answer holds its thread in waits
    // of half a minute each, so the wait is bounded: past it, the settings are
    // written all the same and the thread is left to end by itself.
    QDeadlineTimer const deadline{rig_stop_grace};
    close_rig();
    // Shared, so that the queued lambda still owns the semaphore when the wait below times out and
    // this frame is gone.
    auto const stopped = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        transceiver_thread_events_, [stopped] { stopped->release(); }, Qt::QueuedConnection);
    // Waits only for what is left of the grace period. If the deadline has passed, it returns at
    // once, and the result is not needed because the thread wait below uses the same deadline.
    stopped->tryAcquire(1, static_cast<int>(deadline.remainingTime()));
    transceiver_thread_->quit();
    if (!transceiver_thread_->wait(deadline)) {
        qCWarning(configuration_velox) << "the rig did not stop in time; its thread ends later";
        // A QThread destroyed while it still runs aborts the program, so the thread is taken out
        // of this object's children and deletes itself when it finishes.
        transceiver_thread_->setParent(nullptr);
        connect(transceiver_thread_, &QThread::finished, transceiver_thread_,
                &QObject::deleteLater);
    }
    if (!save_settings())
        qCWarning(configuration_velox) << settings_write_failure_;
}

// Each failure is first reported to the presenter, when there is one, with a translated text, and
// then thrown with the plain text. The save directory is the declared default, not the stored
// value, because this runs before read_settings.
void Configuration::impl::make_data_directories()
{
    auto const fail = [this](char const* text, QString const& path) {
        if (presenter_)
            presenter_->data_directory_failed(tr(text), QDir{path}.absolutePath());
        throw std::runtime_error{text};
    };

    if (!writeable_data_dir_.mkpath("."))
        fail("Failed to create data directory", writeable_data_dir_.absolutePath());
    auto const save = stored().save_directory.default_value();
    if (!save.mkpath("."))
        fail("Failed to create save directory", save.absolutePath());
    if (!save.mkpath("samples"))
        fail("Failed to create samples directory", save.absoluteFilePath("samples"));
    if (!save.mkpath("messages"))
        fail("Failed to create messages directory", save.absoluteFilePath("messages"));
    // Runs only once the samples directory is known to exist.
    copy_sample_sounds(QDir{save.absoluteFilePath("samples")});
}

void Configuration::impl::copy_sample_sounds(QDir const& destination)
{
    // The program's own sounds, if its resources hold any; what the user has in
    // the samples directory is never overwritten, and a failed copy is skipped.
    QDir source{":/samples"};
    source.cd("save");
    source.cd("samples");
    for (auto const& sound :
         source.entryInfoList({"*.wav"}, QDir::Files | QDir::Readable, QDir::Unsorted))
        if (!destination.exists(sound.fileName()))
            QFile::copy(sound.absoluteFilePath(), destination.absoluteFilePath(sound.fileName()));
}

Configuration::Configuration(QDir const& temp_directory, QSettings* settings,
                             ConfigurationPresenter* presenter, QObject* parent)
    : m_{new impl{this, temp_directory, settings, presenter, parent}}
{
}

Configuration::~Configuration()
{
    // If the parent has already deleted the impl, the QPointer is null and the delete does
    // nothing.
    delete m_.data();
}

int Configuration::exec()
{
    return m_->editor_ ? m_->editor_->exec() : SettingsEditor::rejected;
}

void Configuration::select_tab(int index)
{
    if (m_->editor_)
        m_->editor_->select_tab(index);
}

bool Configuration::is_active() const
{
    return m_->editor_active();
}

void Configuration::set_editor(SettingsEditor* editor)
{
    m_->editor_ = editor;
}

void Configuration::store_edits(std::function<void()> const& edit)
{
    m_->store_edits(edit);
}

void Configuration::write_settings()
{
    m_->write_settings();
}

QString Configuration::settings_write_failure() const
{
    return m_->settings_write_failure_;
}

IARURegions* Configuration::regions()
{
    return &m_->regions_;
}

Modes* Configuration::modes()
{
    return &m_->modes_;
}

TransceiverFactory const& Configuration::transceiver_factory() const
{
    return m_->transceiver_factory_;
}

void Configuration::set_audio_restarts(bool input, bool output, bool notification)
{
    // These flags are held only in the impl and are never written to the settings file.
    m_->restart_audio_input_ = input;
    m_->restart_audio_output_ = output;
    m_->restart_notification_audio_output_ = notification;
}

void Configuration::store_dialog_geometry(QByteArray const& geometry)
{
    stored_.window_geometry.set(geometry);
    // Writes this single key directly rather than through write_settings, so no other pending
    // change goes to the file with it.
    m_->settings_->setValue(stored_.window_geometry.path(), geometry);
}

QString Configuration::dynamic_location() const
{
    return m_->dynamic_grid_;
}

QDir Configuration::writeable_data_dir() const
{
    return m_->writeable_data_dir_;
}

QString Configuration::dataFilePath(QString const& name) const
{
    // For example, "x.db" gives the absolute path in the data directory, with backslashes on
    // Windows.
    return QDir::toNativeSeparators(m_->writeable_data_dir_.absoluteFilePath(name));
}

QString Configuration::settings_file() const
{
    return m_->settings_->fileName();
}

QDir Configuration::temp_dir() const
{
    return m_->temp_dir_;
}

bool Configuration::restart_audio_input() const
{
    return m_->restart_audio_input_;
}

bool Configuration::restart_audio_output() const
{
    return m_->restart_audio_output_;
}

bool Configuration::restart_notification_audio_output() const
{
    return m_->restart_notification_audio_output_;
}

QString Configuration::my_grid() const
{
    // A dynamic location of fewer than four characters is no usable locator.
    auto const& grid = stored_.use_dynamic_grid() && m_->dynamic_grid_.size() > 3
                           ? m_->dynamic_grid_
                           : stored_.my_grid();
    return grid.trimmed();
}

QString Configuration::my_info() const
{
    // Unlike the grid, any non-empty dynamic info wins. The setters trim, so input of only spaces
    // has already become empty and falls back.
    auto const& info = stored_.use_dynamic_grid() && !m_->dynamic_info_.isEmpty()
                           ? m_->dynamic_info_
                           : stored_.my_info();
    return info.trimmed();
}

QString Configuration::my_status() const
{
    auto const& status = stored_.use_dynamic_grid() && !m_->dynamic_status_.isEmpty()
                             ? m_->dynamic_status_
                             : stored_.my_status();
    return status.trimmed();
}

QString Configuration::cq_message() const
{
    // For example, a stored "CQCQCQ <MYGRID4>" becomes "CQ CQ CQ <MYGRID4>"; the replacement is
    // case-sensitive.
    return stored_.cq_message().trimmed().replace("CQCQCQ", "CQ CQ CQ");
}

bool Configuration::autoreply_on_at_startup() const
{
    // Goes through my_grid(), so a dynamic grid counts as a grid here.
    if (stored_.my_callsign().isEmpty() || my_grid().isEmpty())
        return false;
    return stored_.autoreply_on_at_startup();
}

QString Configuration::notification_path(QString const& key) const
{
    if (!stored_.notifications_enabled())
        return {};
    auto const sound = stored_.notifications().value(key);
    return sound.enabled ? sound.path : QString{};
}

bool Configuration::spot_to_reporting_networks() const
{
    // spot_to_aprs and spot_to_aprs_relay call this, so a closed rig turns off all three.
    return m_->rig_active_ && stored_.spot_to_reporting_networks();
}

bool Configuration::valid_juniper_info() const
{
    // The name is trimmed, so a blank host counts as empty.
    return !stored_.juniper_server_name().trimmed().isEmpty() && stored_.juniper_server_port() != 0;
}

bool Configuration::valid_cobalt_info() const
{
    return !stored_.cobalt_server_name().trimmed().isEmpty() && stored_.cobalt_server_port() != 0;
}

Bands* Configuration::bands()
{
    return &m_->bands_;
}

Bands const* Configuration::bands() const
{
    return &m_->bands_;
}

FrequencyList_v3* Configuration::frequencies()
{
    return &m_->frequencies_;
}

FrequencyList_v3 const* Configuration::frequencies() const
{
    return &m_->frequencies_;
}

StationList* Configuration::stations()
{
    return &m_->stations_;
}

StationList const* Configuration::stations() const
{
    return &m_->stations_;
}

QStringListModel* Configuration::macros()
{
    return &m_->macros_;
}

QStringListModel const* Configuration::macros() const
{
    return &m_->macros_;
}

void Configuration::set_spot_to_reporting_networks(bool on)
{
    // set reports whether the value changed, and write_changes decides from that flag whether to
    // write.
    m_->write_changes(stored_.spot_to_reporting_networks.set(on));
}

void Configuration::set_spot_to_aprs_relay(bool on)
{
    bool const changed = stored_.spot_to_aprs_relay.set(on);
    // The signal goes out only on a real change, and before the write.
    if (changed)
        Q_EMIT spot_to_aprs_relay_changed(on);
    m_->write_changes(changed);
}

void Configuration::set_autoreply_confirmation(bool on)
{
    m_->write_changes(stored_.autoreply_confirmation.set(on));
}

void Configuration::set_avoid_allcall(bool avoid)
{
    m_->write_changes(stored_.avoid_allcall.set(avoid));
}

void Configuration::addGroup(QString const& group)
{
    // The lambda returns void, so `return refuse(...)` both reports and leaves addGroup.
    auto const refuse = [this](QString const& reason) {
        if (m_->presenter_)
            m_->presenter_->group_refused(reason);
    };
    // The reserved check comes first, so a name that is both reserved and invalid gets the
    // reserved reason.
    if (!Varicode::isGroupAllowed(group))
        return refuse(tr("%1 is a group that cannot be joined").arg(group));
    if (!Varicode::isCompoundCallsign(group))
        return refuse(tr("%1 is not a valid group").arg(group));

    auto groups = my_groups();
    // The list is rebuilt from the set, so duplicates collapse and the order follows the set's
    // iteration. The settings are written even when the group was already joined.
    groups.insert(group.trimmed());
    stored_.my_groups.set({groups.cbegin(), groups.cend()});
    m_->write_settings();
}

void Configuration::removeGroup(QString const& group)
{
    auto groups = my_groups();
    // Removing a group that is not joined still writes the settings.
    groups.remove(group.trimmed());
    stored_.my_groups.set({groups.cbegin(), groups.cend()});
    m_->write_settings();
}

void Configuration::setMyGroups(QStringList const& groups)
{
    // Stored as given, with duplicates and order kept; my_groups() collapses them when it is read.
    stored_.my_groups.set(groups);
    m_->write_settings();
}

void Configuration::addToHbBlacklist(QString const& call)
{
    // The comparison is exact and case-sensitive, so the same call in another case is added as a
    // second entry.
    bool const known = stored_.hb_blacklist().contains(call);
    // The && skips the set for a call already listed, so write_changes gets false.
    m_->write_changes(!known &&
                      stored_.hb_blacklist.set(stored_.hb_blacklist() + QStringList{call}));
}

void Configuration::add_to_rx_callsign_blocklist(QString const& call)
{
    bool const known = stored_.rx_callsign_blocklist().contains(call);
    // Same rule as the heartbeat blacklist above: an already listed call changes nothing.
    m_->write_changes(!known && stored_.rx_callsign_blocklist.set(stored_.rx_callsign_blocklist() +
                                                                  QStringList{call}));
}

void Configuration::set_dynamic_location(QString const& grid)
{
    // Read by my_grid and dynamic_location. The trim means input of only spaces leaves no dynamic
    // grid.
    m_->dynamic_grid_ = grid.trimmed();
}

void Configuration::set_dynamic_station_info(QString const& info)
{
    m_->dynamic_info_ = info.trimmed();
}

void Configuration::set_dynamic_station_status(QString const& status)
{
    m_->dynamic_status_ = status.trimmed();
}

void Configuration::invalidate_audio_input_device(QString)
{
    // The error text is not used; only the in-memory value becomes a null device.
    stored_.audio_input_device.set(QAudioDevice{});
}

void Configuration::invalidate_audio_output_device(QString)
{
    stored_.audio_output_device.set(QAudioDevice{});
}

QString enum_to_qstring(Configuration::DataMode const& mode)
{
    return enum_key_string(mode);
}

QDataStream& operator<<(QDataStream& stream, Configuration::DataMode const& mode)
{
    return write_enum_key(stream, mode);
}

QDataStream& operator>>(QDataStream& stream, Configuration::DataMode& mode)
{
    return read_enum_key(stream, mode);
}
