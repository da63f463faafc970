// Frame texts as the decoder thread reports them, through DecodedText (every
// interpretation the codec tries) and the codec's own frame unpackers.
//
// Input: the frame bits, the submode number and the SNR (one byte each), then
// the frame text. What the decoder reports beside the text is its own, finite
// and within its ranges; only the text and the frame bits come from the air.

#include "codec/DecodedText.h"
#include "codec/Varicode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 3)
        return 0;
    VELOX::Event::Decoded decoded{};
    decoded.type = data[0];
    decoded.submode = data[1];
    decoded.snr = std::int8_t(data[2]);
    decoded.utc = 123456;
    decoded.dt = 0.5f;
    decoded.freq = 1500.f;
    decoded.quality = data[0] & 0x80 ? 0.1f : 1.f;
    decoded.data.assign(reinterpret_cast<char const*>(data + 3), size - 3);

    DecodedText const text{decoded};
    text.messageWords();
    text.string();

    QString const frame = QString::fromUtf8(decoded.data.data(), qsizetype(decoded.data.size()));
    DecodedText const own{frame, decoded.type, decoded.submode};
    own.messageWords();

    quint8 type = 0;
    quint8 extra = 0;
    quint16 number = 0;
    bool alt = false;
    Varicode::unpackHeartbeatMessage(frame, &type, &alt, &extra);
    Varicode::unpackCompoundMessage(frame, &type, &extra);
    Varicode::unpackCompoundFrame(frame, &type, &number, &extra);
    Varicode::unpackDirectedMessage(frame, &type);
    Varicode::unpackDataMessage(frame);
    Varicode::unpackFastDataMessage(frame);
    Varicode::unpack72bits(frame, &extra);
    Varicode::unpack64bits(frame);
    Varicode::unescape(frame);
    Varicode::parseCallsigns(frame);
    Varicode::parseGrids(frame);
    return 0;
}
