// Reading and writing the "Configuration" group of the settings file.

#include "settings/ConfigurationImpl.h"

#include "widgets/DialogPresenter.h"
#include "widgets/VELOXMessageBox.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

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
    report_settings_write_failure();
}

bool Configuration::impl::save_settings()
{
    auto& s = stored();
    s.macros.set(macros_.stringList());
    s.frequencies.set(frequencies_.frequency_list());
    s.stations.set(stations_.station_list());
    s.write(*settings_);
    if (flushed(*settings_)) {
        settings_write_failure_.clear();
        return true;
    }
    settings_write_failure_ = tr("The settings file \"%1\" cannot be written")
                                  .arg(QDir::toNativeSeparators(settings_->fileName()));
    return false;
}

void Configuration::impl::report_settings_write_failure()
{
    auto* const box = new VELOXMessageBox{
        QMessageBox::Warning, tr("The settings could not be saved"), QMessageBox::Ok, box_parent()};
    box->setInformativeText(
        tr("%1. Changed settings apply until the program ends; they are saved as soon as the "
           "file can be written again.")
            .arg(settings_write_failure_));
    box->setAttribute(Qt::WA_DeleteOnClose);
    delete settings_write_failure_box_;
    settings_write_failure_box_ = box;
    DialogPresenter::current().show(*box);
}
