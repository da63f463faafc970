// Typed text through the whole transmit and receive road: frames, the core's
// channel code and 79 tones, back to frame text, and through DecodedText to the
// text the receiving operator reads.

#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include "core/frame_bits.h"
#include "core/tone_encoder.h"

#include <gtest/gtest.h>

using namespace Varicode;

namespace {

// What a perfect receiver gets back from the tones: the message bits are
// carried, three to a symbol, by symbols 43 to 71.
std::pair<QString, int> receive(const veloxcore::Tones& tones)
{
    veloxcore::decoder::MessageBits bits{};
    for (std::size_t symbol = 43; symbol <= 71; ++symbol) {
        for (int b = 0; b < 3; ++b)
            bits[(symbol - 43) * 3 + b] = (tones[symbol] >> (2 - b)) & 1;
    }
    const int flags = bits[72] * 4 + bits[73] * 2 + bits[74];
    return {QString::fromStdString(veloxcore::decoder::decode_message(bits)), flags};
}

// The data codes (Huffman 0, dictionary 1) that the data frames used.
QSet<int> dataCodesSeen;

QString overTheAir(const QString& text, const QString& mycall, int submode,
                   const QString& selected = {})
{
    const FrameList frames =
        buildMessageFrames(mycall, "FN42", selected, text, false, false, submode);
    EXPECT_FALSE(frames.isEmpty()) << text.toStdString();
    const auto& costas =
        veloxcore::protocol::costas(submode == Normal ? veloxcore::protocol::CostasType::ORIGINAL
                                                      : veloxcore::protocol::CostasType::MODIFIED);
    QString read;
    for (const auto& [frame, flags] : frames) {
        veloxcore::Tones tones{};
        veloxcore::legacy_encode(flags, costas, frame.toLatin1().constData(), tones);
        const auto [back, backFlags] = receive(tones);
        EXPECT_EQ(back, frame);
        EXPECT_EQ(backFlags, flags);
        const DecodedText decoded(back, backFlags, submode);
        if (decoded.frameType() == FrameData && !(flags & FastDataFrame)) {
            quint8 low = 0;
            dataCodesSeen.insert((unpack72bits(back, &low) >> 62) & 1);
        }
        read += decoded.message();
    }
    return read;
}

} // namespace

TEST(OverTheAir, EveryFrameKindArrivesAsTyped)
{
    const struct
    {
        const char* text;
        const char* mycall;
        int submode;
        QString read;
    } cases[] = {
        {"HB FN42", "Q2DEF", Normal, "Q2DEF: @HB HEARTBEAT FN42 "},
        {"CQ CQ CQ FN42", "QA3/Q2DEF", Normal, "QA3/Q2DEF: @ALLCALL CQ CQ CQ FN42 "},
        {"`QA3/Q1ABC FN42", "Q2DEF", Normal, "QA3/Q1ABC: "},
        {"Q1ABC SNR -12", "Q2DEF", Normal, "Q2DEF: Q1ABC SNR -12 "},
        {"Q1ABC ACK", "QA3/Q2DEF", Normal, "QA3/Q2DEF: Q1ABC ACK "},
        {"Q1ABC MSG HELLO WORLD", "Q2DEF", Normal,
         "Q2DEF: Q1ABC MSG HELLO WORLD " + checksum16("HELLO WORLD")},
        {"THE BAND IS OPEN TO EUROPE TONIGHT", "Q2DEF", Normal,
         "THE BAND IS OPEN TO EUROPE TONIGHT"},
        {"XZQJ 12/34 +5 -6 !?", "Q2DEF", Normal, "XZQJ 12/34 +5 -6 !?"},
        {"THE BAND IS OPEN TO EUROPE TONIGHT", "Q2DEF", Turbo,
         "THE BAND IS OPEN TO EUROPE TONIGHT"},
        {"Q1ABC QUERY MSGS", "Q2DEF", Ultra, "Q2DEF: Q1ABC QUERY MSGS "},
        {"Q1ABC MSG 73 GL", "Q2DEF", Slow, "Q2DEF: Q1ABC MSG 73 GL " + checksum16("73 GL")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(overTheAir(c.text, c.mycall, c.submode), c.read) << c.text;
    EXPECT_EQ(dataCodesSeen, (QSet<int>{0, 1}));
}
