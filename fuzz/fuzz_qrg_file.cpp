// Arbitrary working-frequency files (".qrg") through the reader, the input being
// the whole file; a file that reads is written and read back to the same rows.

#include "settings_dialog/FrequencyFile.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray bytes{reinterpret_cast<char const*>(data), qsizetype(size)};
    QBuffer file{&bytes};
    file.open(QIODevice::ReadOnly);
    auto const result = FrequencyFile::read(file);
    if (result.error != FrequencyFile::ReadResult::None)
        return 0;

    QByteArray written;
    QBuffer out{&written};
    out.open(QIODevice::WriteOnly);
    FrequencyFile::write(out, result.items);
    out.close();
    out.open(QIODevice::ReadOnly);
    auto const again = FrequencyFile::read(out);
    if (again.error != FrequencyFile::ReadResult::None || again.items != result.items) {
        std::fprintf(stderr, "a file written from the rows read reads differently\n");
        std::abort();
    }
    return 0;
}
