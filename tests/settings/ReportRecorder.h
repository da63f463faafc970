#pragma once

#include "settings/ConfigurationPresenter.h"

#include <QString>
#include <QStringList>

// Hears the settings store's reports as the layer above does, with no widget:
// each as one line naming the report and what it carried.
class ReportRecorder final : public ConfigurationPresenter
{
public:
    void data_directory_failed(QString const& failure, QString const& path) override
    {
        reports << "data directory: " + failure + " | " + path;
    }
    void group_refused(QString const& reason) override { reports << "group refused: " + reason; }
    void rig_failed(QString const& reason) override { reports << "rig failed: " + reason; }
    void settings_not_saved(QString const& failure) override
    {
        reports << "settings not saved: " + failure;
    }

    QStringList reports;
};
