// Arbitrary ADIF files through the tolerant reader, as bytes and as text.

#include "logging/AdifReader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const bytes =
        QByteArray::fromRawData(reinterpret_cast<char const*>(data), qsizetype(size));
    AdifReader::Result const result = AdifReader::read(bytes);
    for (AdifReader::Record const& record : result.records)
        record.value(u"CALL");

    // The same bytes read as UTF-16 text, where declared lengths count code units.
    QString const text =
        QString::fromUtf16(reinterpret_cast<char16_t const*>(bytes.constData()), bytes.size() / 2);
    AdifReader::read(QStringView{text});
    return 0;
}
