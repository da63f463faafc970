// Arbitrary settings files through MultiSettings and Configuration: the file
// is read as the program's start-up reads it, the configuration is built on it,
// and both are closed again, which writes the file back.

#include "base/Radio.h"
#include "fuzz/FuzzEnvironment.h"
#include "settings/Configuration.h"
#include "settings/FrequencyList.h"
#include "settings/MetaDataRegistry.h"
#include "settings/MultiSettings.h"
#include "settings/StationList.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

namespace {

QString settings_path()
{
    return QDir{QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)}.absoluteFilePath(
        QCoreApplication::applicationName() + ".ini");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_qt_application();
    Radio::register_types();
    register_types();
    QDir{}.mkpath(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static QString const path = settings_path();
    if (!fuzz::write_file(path, data, size))
        return 0;

    MultiSettings multi_settings;
    {
        Configuration configuration{QDir{fuzz::scratch_directory()}, multi_settings.settings()};
        configuration.stored().my_callsign();
        configuration.my_groups();
        configuration.stored().region();
        configuration.frequencies()->frequency_list();
        configuration.stations()->station_list();
        configuration.stored().audio_input_channel();
        configuration.stored().audio_output_channel();
        configuration.stored().save_directory();
    }
    multi_settings.common_value("Font");
    multi_settings.exit();
    return 0;
}
