// Typed text through the building of frames, and every frame built back through
// DecodedText, as the receiving station reads it.
//
// Input: a flag byte (bit 0 force identify, bit 1 force data, bits 2-4 the
// submode), then the station's callsign, its grid and the selected callsign,
// each ended by a line feed, then the typed text.

#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "fuzz/FuzzEnvironment.h"

#include <QByteArray>
#include <QList>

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
    constexpr int submodes[] = {Varicode::Normal, Varicode::Fast, Varicode::Turbo, Varicode::Slow,
                                Varicode::Ultra};
    bool const force_identify = data[0] & 1;
    bool const force_data = data[0] & 2;
    int const submode = submodes[(data[0] >> 2 & 7) % 5];
    QList<QByteArray> const parts =
        QByteArray(reinterpret_cast<char const*>(data + 1), qsizetype(size - 1)).split('\n');
    if (parts.size() < 4)
        return 0;
    QString const mycall = QString::fromUtf8(parts.at(0));
    QString const mygrid = QString::fromUtf8(parts.at(1));
    QString const selected = QString::fromUtf8(parts.at(2));
    QString const text = QString::fromUtf8(parts.mid(3).join('\n'));

    Varicode::MessageInfo info;
    auto const frames = Varicode::buildMessageFrames(mycall, mygrid, selected, text, force_identify,
                                                     force_data, submode, &info);
    for (auto const& [frame, bits] : frames) {
        DecodedText const decoded{frame, bits, submode};
        decoded.message();
    }
    return 0;
}
