#pragma once

#include "settings/Configuration.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

// A real Configuration over an INI file of its own, with the given settings of
// the "Configuration" group written before it is read.
class StationConfiguration
{
public:
    using Values = std::vector<std::pair<QString, QVariant>>;

    explicit StationConfiguration(Values const& values = {})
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
    }

    Configuration& operator*() { return *configuration_; }
    Configuration* operator->() { return configuration_.get(); }
    QString directory() const { return directory_.path(); }

private:
    QString path() const { return directory_.filePath("skyloom.ini"); }

    QTemporaryDir directory_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<Configuration> configuration_;
};
