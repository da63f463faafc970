// Arbitrary drops on the band-hop schedule: antenna descriptions dropped on a
// description cell, and working frequencies dropped anywhere.
//
// Input: one byte chooses the format and the target row, the rest is the data.

#include "fuzz/FuzzEnvironment.h"
#include "settings/Bands.h"
#include "settings/FrequencyList.h"
#include "settings/StationList.h"

#include <QMimeData>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_qt_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static Bands const bands;
    StationList::Station const station{"20m", 14078000, {}, {}, "dipole"};
    StationList stations{&bands, {station, station, station}};

    bool const descriptions = data[0] & 1;
    int const row = (data[0] >> 1) % 4;
    QMimeData mime;
    mime.setData(descriptions ? StationList::descriptions_mime_type : FrequencyList_v3::mime_type,
                 QByteArray(reinterpret_cast<char const*>(data + 1), qsizetype(size - 1)));
    stations.dropMimeData(&mime, Qt::CopyAction, -1, -1, stations.index(row, 4));
    stations.dropMimeData(&mime, Qt::CopyAction, -1, -1, {});
    return 0;
}
