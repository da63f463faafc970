// Arbitrary bytes as the replies of the rig programs reached over TCP: Ham Radio
// Deluxe's framed messages, and Commander's tagged replies read as a whole
// reply, split into tag and value and read as a frequency and a mode.
//
// Input: a byte that chooses the locale Commander writes its numbers in, then
// the reply.

#include "rig/dxlab/CommanderProtocol.h"
#include "rig/hrd/HRDMessage.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Group separators of one byte, of none and beyond ASCII (U+00A0, U+202F).
    static QLocale const locales[] = {QLocale::c(),     QLocale{"en_US"}, QLocale{"de_DE"},
                                      QLocale{"fr_FR"}, QLocale{"de_CH"}, QLocale{"hi_IN"}};
    QLocale const& locale = locales[data[0] % std::size(locales)];
    QByteArray const bytes(reinterpret_cast<char const*>(data + 1), qsizetype(size - 1));

    HRDMessage::read_reply(bytes);

    namespace Commander = CommanderProtocol;
    Commander::reply_complete(bytes);
    QString const reply = QString::fromUtf8(bytes);
    for (QString const& tag : {Commander::frequency_tag, Commander::tx_frequency_tag,
                               Commander::split_tag, Commander::mode_tag, Commander::tx_tag})
        Commander::tagged_value(reply, tag);
    QString const value = Commander::value(reply);
    Commander::read_frequency(value, locale);
    Commander::mode_from_name(value);
    return 0;
}
