// Decoded frames as text: interpretation order, message texts, display line.

#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Varicode;

// Three texts that are no frame, each read with four bit values, give frame type 255 and come back
// unchanged as message and frame.
TEST(DecodedText, TextThatIsNoFrameIsKeptAsIs)
{
    for (const QString& frame : {QStringLiteral("HELLO"), QStringLiteral("0000 0000000"),
                                 QStringLiteral("++++++++++++")}) {
        for (int bits : {0, 3, 4, 7}) {
            const DecodedText decoded(frame, bits, Normal);
            EXPECT_EQ(decoded.frameType(), 255) << frame.toStdString() << bits;
            EXPECT_EQ(decoded.message(), frame);
            EXPECT_EQ(decoded.frame(), frame);
        }
    }
}

// The heartbeat message joins sender, command words, the extra field and one closing blank, so the
// CQ below, which has no grid, ends in two blanks.
TEST(DecodedText, HeartbeatAndCq)
{
    const DecodedText hb(packHeartbeatMessage("HB FN42", "Q1ABC", nullptr), 3, Normal);
    EXPECT_TRUE(hb.isHeartbeat());
    EXPECT_FALSE(hb.isAlt());
    EXPECT_EQ(hb.frameType(), FrameHeartbeat);
    EXPECT_EQ(hb.compound(), "Q1ABC");
    EXPECT_EQ(hb.extra(), "FN42");
    EXPECT_EQ(hb.message(), "Q1ABC: @HB HEARTBEAT FN42 ");

    const DecodedText cq(packHeartbeatMessage("CQ DX", "QA3/Q1ABC", nullptr), 3, Normal);
    EXPECT_TRUE(cq.isAlt());
    EXPECT_EQ(cq.message(), "QA3/Q1ABC: @ALLCALL CQ DX  ");
}

// A compound frame with a grid gives only "callsign: " as message; the grid goes to extra after a
// blank, and there are no directed parts.
TEST(DecodedText, CompoundFrames)
{
    const DecodedText grid(packCompoundMessage("`QA3/Q1ABC FN42", nullptr), 1, Normal);
    EXPECT_EQ(grid.frameType(), FrameCompound);
    EXPECT_EQ(grid.message(), "QA3/Q1ABC: ");
    EXPECT_EQ(grid.extra(), " FN42");
    EXPECT_TRUE(grid.directed().isEmpty());

    // With a command the frame is directed: the recipient slot holds "<....>", the command keeps
    // its leading blank and "+03" keeps two digits.
    const DecodedText command(packCompoundMessage("`QA3/Q1ABC SNR +03", nullptr), 2, Normal);
    EXPECT_EQ(command.frameType(), FrameCompoundDirected);
    EXPECT_EQ(command.message(), "QA3/Q1ABC SNR +03 ");
    EXPECT_EQ(command.directed(), (QStringList{"<....>", "QA3/Q1ABC", " SNR", "+03"}));
}

TEST(DecodedText, DirectedFrames)
{
    const QString frame =
        packDirectedMessage("Q1ABC SNR -7", "Q2DEF", nullptr, nullptr, nullptr, nullptr, nullptr);
    const DecodedText decoded(frame, 3, Normal);
    EXPECT_EQ(decoded.frameType(), FrameDirected);
    EXPECT_EQ(decoded.message(), "Q2DEF: Q1ABC SNR -07 ");
    EXPECT_EQ(decoded.directed(), (QStringList{"Q2DEF", "Q1ABC", " SNR", "-07"}));
    // messageWords puts the whole message first, then each word; the colon stays on the sender,
    // and the closing blank adds no empty word.
    EXPECT_EQ(decoded.messageWords(),
              (QStringList{"Q2DEF: Q1ABC SNR -07 ", "Q2DEF:", "Q1ABC", "SNR", "-07"}));
}

TEST(DecodedText, DataAndFastDataAreReadByTheirFlag)
{
    // Plain data is read with bits 0 in Normal and fast data with bits 7 in Turbo; a blank and
    // newline around the fast frame leave the text alone.
    const QString data = packDataMessage("HELLO", nullptr);
    EXPECT_EQ(DecodedText(data, 0, Normal).message(), "HELLO");
    EXPECT_EQ(DecodedText(data, 0, Normal).frameType(), FrameData);
    const QString fast = packFastDataMessage("HELLO", nullptr);
    EXPECT_EQ(DecodedText(fast, 7, Turbo).message(), "HELLO");
    EXPECT_EQ(DecodedText(" " + fast + "\n", 7, Turbo).message(), "HELLO");
    // The fast-data flag decides: a heartbeat frame sent as fast data is read as fast data.
    const QString heartbeat = packHeartbeatMessage("HB", "Q1ABC", nullptr);
    EXPECT_FALSE(DecodedText(heartbeat, 4, Turbo).isHeartbeat());
}

TEST(DecodedText, DisplayLine)
{
    const QString frame = packDataMessage("HI", nullptr);
    // After the submode come a flag, time as hhmmss, frequency offset, SNR and dt; an SNR of -7.9
    // is cut toward zero to -7.
    const DecodedText decoded(frame, 3, Ultra, false, 93005, 1500, -7.9f, 0.3f);
    EXPECT_EQ(decoded.snr(), -7);
    EXPECT_EQ(decoded.string(), "09:30:05 -7  0.3 1500 I  " + frame + "         3   ");

    const struct
    {
        int submode;
        QChar letter;
    } letters[] = {{0, 'A'}, {1, 'B'}, {2, 'C'}, {4, 'E'}, {8, 'I'}, {3, '~'}, {-1, '~'}, {9, '~'}};
    for (const auto& c : letters) {
        const QString line = DecodedText(frame, 0, c.submode, false, 0, 0, 0, 0).string();
        EXPECT_EQ(line.at(22), c.letter) << c.submode;
    }
    EXPECT_EQ(DecodedText(frame, 0, Normal, false, 235959, -5, 12.4f, -1.31f).string().left(22),
              "23:59:59 12 -1.3   -5 ");
}

TEST(DecodedText, FromTheDecoderThread)
{
    // The type flags FirstFrame | LastFrame become bits 3, and the offset 1234.9 is cut to 1234.
    VELOX::Event::Decoded event{};
    event.utc = 120015;
    event.snr = -12;
    event.dt = 0.4f;
    event.freq = 1234.9f;
    event.data = packHeartbeatMessage("CQ FN42", "Q1ABC", nullptr).toStdString();
    event.type = FirstFrame | LastFrame;
    event.quality = 0.17f;
    event.submode = Fast;

    const DecodedText decoded(event);
    EXPECT_EQ(decoded.frame(), QString::fromStdString(event.data));
    EXPECT_EQ(decoded.message(), "Q1ABC: @ALLCALL CQ FN42 ");
    EXPECT_EQ(decoded.bits(), 3);
    EXPECT_EQ(decoded.submode(), Fast);
    EXPECT_EQ(decoded.time(), 120015);
    EXPECT_EQ(decoded.frequencyOffset(), 1234);
    EXPECT_EQ(decoded.snr(), -12);
    EXPECT_FLOAT_EQ(decoded.dt(), 0.4f);
    EXPECT_FALSE(decoded.isLowConfidence());

    // 0.17 is not low confidence but 0.1699 is, so values below 0.17 are flagged.
    event.quality = 0.1699f;
    EXPECT_TRUE(DecodedText(event).isLowConfidence());
}
