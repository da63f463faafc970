#pragma once

#include "base/DriftingDateTime.h"
#include "engine/ApplicationContext.h"
#include "modem/AudioStream.h"
#include "modem/VeloxDecoder.h"
#include "settings/Configuration.h"
#include "widgets/DialogPresenter.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

// A real Configuration over an INI file of its own, with the given settings of
// the "Configuration" group written before it is read, and the application
// context a controller is built with around it, its services at `services`.
class StationConfiguration
{
public:
    using Values = std::vector<std::pair<QString, QVariant>>;

    explicit StationConfiguration(Values const& values = {}, NetworkEndpoints const& services = {})
    {
        {
            QSettings ini(path(), QSettings::IniFormat);
            ini.setValue("Configuration/MyCall", "W9XYZ");
            ini.setValue("Configuration/MyGrid", "FN42");
            for (auto const& [key, value] : values)
                ini.setValue("Configuration/" + key, value);
        }
        settings_ = std::make_unique<QSettings>(path(), QSettings::IniFormat);
        configuration_ = std::make_unique<Configuration>(QDir{directory_.path()}, settings_.get());
        context_ = std::make_unique<ApplicationContext>(
            *configuration_, *DriftingDateTimeSingleton::getSingleton(), AudioBackend::instance(),
            DialogPresenter::current(), decoder_, services);
    }

    Configuration& operator*() { return *configuration_; }
    Configuration* operator->() { return configuration_.get(); }
    ApplicationContext const& context() const { return *context_; }
    QString directory() const { return directory_.path(); }

private:
    QString path() const { return directory_.filePath("skyloom.ini"); }

    QTemporaryDir directory_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<Configuration> configuration_;
    VELOX::Decoder decoder_;
    std::unique_ptr<ApplicationContext> context_;
};
