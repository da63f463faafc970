// Reading and writing the "Configuration" group of the settings file.

#include "settings/ConfigurationImpl.h"

#include "settings/ConfigurationPresenter.h"

#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {

// Flushes the settings to their file; false when the file did not take them.
// QSettings keeps the first error it met for good, so once a flush has failed a
// fresh object on the same file tells whether the changes are in the file now:
// it shares the file's unsaved changes, and its flush tries them again.
bool flushed(QSettings& settings)
{
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    QSettings fresh{settings.fileName(), settings.format()};
    fresh.sync();
    return fresh.status() == QSettings::NoError;
}

// A signal of the store and the settings whose change it announces; one that
// watches none is announced after every edit.
struct Announcement
{
    QList<StoredSetting const*> watched;
    std::function<void(Configuration&)> announce;
};

// The store's announcements of an edit, in the order they are made.
QList<Announcement> announcements(Configuration::StoredSettings const& s, StationList& stations)
{
    using C = Configuration;
    auto const font = [](Setting<QFont> const& setting, void (C::*changed)(QFont)) {
        return Announcement{{&setting}, [&setting, changed](C& c) {
                                Q_EMIT(c.*changed)(setting());
                            }};
    };
    // A server switched off is announced as none.
    auto const server = [](Setting<QString> const& name, Setting<bool> const& on) {
        return on() ? name() : QString{};
    };
    return {
        font(s.text_font, &C::gui_text_font_changed),
        font(s.tx_text_font, &C::tx_text_font_changed),
        font(s.rx_text_font, &C::rx_text_font_changed),
        font(s.compose_text_font, &C::compose_text_font_changed),
        font(s.table_font, &C::table_font_changed),
        {{}, [](C& c) { Q_EMIT c.colors_changed(); }},
        {{}, [&s](C& c) { Q_EMIT c.auto_switch_bands_changed(s.auto_switch_bands()); }},
        {{&s.udp_server_name, &s.udpEnabled},
         [&s, server](C& c) {
             Q_EMIT c.udp_server_name_changed(server(s.udp_server_name, s.udpEnabled));
         }},
        {{&s.udp_server_port},
         [&s](C& c) { Q_EMIT c.udp_server_port_changed(s.udp_server_port()); }},
        {{&s.tcp_server_name, &s.tcpEnabled},
         [&s, server](C& c) {
             Q_EMIT c.tcp_server_changed(server(s.tcp_server_name, s.tcpEnabled));
         }},
        {{&s.tcp_server_port},
         [&s](C& c) { Q_EMIT c.tcp_server_port_changed(s.tcp_server_port()); }},
        {{&s.tcp_max_connections},
         [&s](C& c) { Q_EMIT c.tcp_max_connections_changed(s.tcp_max_connections()); }},
        {{&s.norvik_protocol_enabled},
         [&s](C& c) { Q_EMIT c.norvik_protocol_enabled_changed(s.norvik_protocol_enabled()); }},
        // Switching NORVIK on or off alone is announced by the switch.
        {{&s.norvik_server_name},
         [&s, server](C& c) {
             Q_EMIT c.norvik_server_changed(
                 server(s.norvik_server_name, s.norvik_protocol_enabled));
         }},
        {{&s.norvik_server_port},
         [&s](C& c) { Q_EMIT c.norvik_server_port_changed(s.norvik_server_port()); }},
        {{&s.norvik_TTL}, [&s](C& c) { Q_EMIT c.norvik_TTL_changed(s.norvik_TTL()); }},
        {{&s.norvik_interface_names},
         [&s](C& c) { Q_EMIT c.norvik_interfaces_changed(s.norvik_interface_names()); }},
        {{&s.stations}, [&stations](C& c) { Q_EMIT c.band_schedule_changed(stations); }},
    };
}

} // namespace

QFont Configuration::StoredSettings::application_font()
{
    return QGuiApplication::font();
}

QDir Configuration::StoredSettings::default_save_directory()
{
    return QDir{QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)}
        .absoluteFilePath("save");
}

void Configuration::impl::read_settings()
{
    auto& s = stored();
    s.read(*settings_);
    macros_.setStringList(s.macros());
    read_frequencies();
    stations_.station_list(s.stations());
}

void Configuration::impl::read_frequencies()
{
    auto& s = stored();
    if (!s.frequencies.is_stored_in(*settings_) && s.legacy_frequencies.is_stored_in(*settings_)) {
        FrequencyList_v3::FrequencyItems items;
        for (auto const& item : s.legacy_frequencies())
            items << FrequencyList_v3::Item{item.frequency, item.mode, item.region, QString{}};
        s.frequencies.set(items);
        // Converted once: the next start reads the current form.
        s.frequencies.write(*settings_);
    }
    frequencies_.frequency_list(s.frequencies());
}

void Configuration::impl::write_settings()
{
    bool const failing_already = !settings_write_failure_.isEmpty();
    if (save_settings() || failing_already)
        return;
    qCWarning(configuration_velox) << settings_write_failure_;
    if (presenter_)
        presenter_->settings_not_saved(settings_write_failure_);
}

void Configuration::impl::write_changes(bool changed)
{
    if (changed || !settings_write_failure_.isEmpty())
        write_settings();
}

void Configuration::impl::take_lists()
{
    auto& s = stored();
    s.macros.set(macros_.stringList());
    s.frequencies.set(frequencies_.frequency_list());
    s.stations.set(stations_.station_list());
}

void Configuration::impl::store_edits(std::function<void()> const& edit)
{
    // Lists changed outside an edit are no change of it.
    take_lists();
    auto const all = announcements(stored(), stations_);
    QHash<StoredSetting const*, unsigned> before;
    for (auto const& announcement : all)
        for (auto const* setting : announcement.watched)
            before[setting] = setting->revision();
    edit();
    take_lists();
    for (auto const& announcement : all) {
        auto const& watched = announcement.watched;
        if (watched.isEmpty() || std::any_of(watched.cbegin(), watched.cend(), [&](auto* setting) {
                return setting->revision() != before.value(setting);
            }))
            announcement.announce(*self_);
    }
    write_settings();
}

bool Configuration::impl::save_settings()
{
    auto& s = stored();
    take_lists();
    s.write(*settings_);
    if (flushed(*settings_)) {
        settings_write_failure_.clear();
        save_retry_->stop();
        return true;
    }
    settings_write_failure_ = tr("The settings file \"%1\" cannot be written")
                                  .arg(QDir::toNativeSeparators(settings_->fileName()));
    if (!save_retry_->isActive())
        save_retry_->start();
    return false;
}
