// Arbitrary country files through CountryDat, and callsigns looked up in them.
//
// Input: up to 16 callsign bytes and a newline, then the file.

#include "fuzz/FuzzEnvironment.h"
#include "logging/CountryDat.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_qt_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const input =
        QByteArray::fromRawData(reinterpret_cast<char const*>(data), qsizetype(size));
    qsizetype const newline = input.indexOf('\n');
    if (newline < 0 || newline > 16)
        return 0;
    QString const callsign = QString::fromLatin1(input.left(newline));

    static QString const path = fuzz::scratch_directory() + "/cty.dat";
    if (!fuzz::write_file(path, data + newline + 1, size - std::size_t(newline) - 1))
        return 0;
    CountryDat countries;
    countries.init(path);
    countries.load();
    QString const country = countries.find(callsign);
    countries.fixup(country, callsign);
    countries.getCountryNames();
    return 0;
}
