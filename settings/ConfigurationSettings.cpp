// Reading and writing the "Configuration" group of the settings file.

#include "settings/ConfigurationImpl.h"

#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>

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
    auto& s = stored();
    s.macros.set(macros_.stringList());
    s.frequencies.set(frequencies_.frequency_list());
    s.stations.set(stations_.station_list());
    s.write(*settings_);
}
