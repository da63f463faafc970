// Frame layouts: heartbeat, compound, directed, data and fast-data frames.

#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Varicode;

namespace {

// Rebuilds the 72 bits of a 12-character frame, with the 64 high bits first and the 8 low bits
// last, so index 0 is the topmost bit; the tests read head and flag bits by this position.
QList<bool> payload(const QString& frame)
{
    quint8 low = 0;
    const quint64 high = unpack72bits(frame, &low);
    return intToBits(high, 64) + intToBits(low, 8);
}

} // namespace

TEST(HeartbeatFrame, PacksCqAndHeartbeatLines)
{
    // Each case gives a line, whether the frame must be marked as CQ, the grid number it must
    // carry (nmaxgrid when the line names none), the code byte, and how many leading characters
    // the packer uses.
    const struct
    {
        const char* text;
        bool cq;
        quint16 grid;
        quint8 code;
        // Leading spaces count as well: the last case takes two spaces plus the 16 characters of
        // "@ALLCALL CQ FN42", 18 in all, and leaves " PSE" for later frames.
        int consumed;
    } cases[] = {
        {"CQ CQ CQ FN42", true, 22632, 0, 13},
        {"CQ", true, nmaxgrid, 7, 2},
        {"CQ DX", true, nmaxgrid, 1, 5},
        {"HEARTBEAT FN42", false, 22632, 0, 14},
        {"HB FN42", false, 22632, 0, 7},
        {"@HB HEARTBEAT", false, nmaxgrid, 0, 13},
        {"  @ALLCALL CQ FN42 PSE", true, 22632, 7, 18},
    };
    for (const auto& c : cases) {
        int n = -1;
        const QString frame = packHeartbeatMessage(c.text, "Q1ABC", &n);
        ASSERT_EQ(frame.length(), 12) << c.text;
        EXPECT_EQ(n, c.consumed) << c.text;
        // Outputs are seeded with values that no case expects, so a passing check proves the
        // unpacker wrote them.
        quint8 type = 9;
        quint16 number = 0;
        quint8 extra = 9;
        // A heartbeat frame also reads as a compound frame: the sender callsign, an empty second
        // piece and the heartbeat head.
        EXPECT_EQ(unpackCompoundFrame(frame, &type, &number, &extra), (QStringList{"Q1ABC", ""}));
        EXPECT_EQ(type, FrameHeartbeat);
        // The CQ flag sits in bit 15 above the grid number; for "CQ CQ CQ FN42" that is 22632 |
        // 0x8000 = 55400, while "HB FN42" keeps plain 22632.
        EXPECT_EQ(number, c.grid | (c.cq ? 0x8000 : 0)) << c.text;
        EXPECT_EQ(extra, c.code) << c.text;

        // Seeded to the opposite of the expected value so the check shows the flag is written; it
        // comes back true for CQ lines.
        bool isAlt = !c.cq;
        // The third piece is the grid text, which is empty when the frame carries nmaxgrid.
        EXPECT_EQ(unpackHeartbeatMessage(frame, &type, &isAlt, &extra),
                  (QStringList{"Q1ABC", "", c.grid == nmaxgrid ? "" : "FN42"}));
        EXPECT_EQ(isAlt, c.cq);
    }
}

TEST(HeartbeatFrame, RefusedLines)
{
    int n = -1;
    // A refused line gives an empty frame and sets the consumed count to 0, overwriting the -1
    // seed.
    EXPECT_TRUE(packHeartbeatMessage("HEARTBEAT SNR -10", "Q1ABC", &n).isEmpty());
    EXPECT_EQ(n, 0);
    // CQ must stand as a word, so "CQX" is refused; a line with no sender callsign is refused too.
    EXPECT_TRUE(packHeartbeatMessage("CQX", "Q1ABC", &n).isEmpty());
    EXPECT_TRUE(packHeartbeatMessage("CQ", "", &n).isEmpty());
    EXPECT_EQ(n, 0);
}

TEST(HeartbeatFrame, LowerCaseLinesAreSentInCapitals)
{
    int n = -1;
    // The line and the callsign are both taken in capitals, so the two frames match; n counts the
    // ten characters of the line as typed, and a null count pointer is accepted.
    EXPECT_EQ(packHeartbeatMessage("cq dx fn42", "q1abc", &n),
              packHeartbeatMessage("CQ DX FN42", "Q1ABC", nullptr));
    EXPECT_EQ(n, 10);
}

TEST(CompoundFrame, Skeleton)
{
    const QString frame = packCompoundFrame("Q1ABC/P", FrameCompound, nmaxgrid, 0);
    ASSERT_EQ(frame.length(), 12);
    quint8 type = 0;
    quint16 number = 0;
    EXPECT_EQ(unpackCompoundFrame(frame, &type, &number, nullptr), (QStringList{"Q1ABC/P", ""}));
    EXPECT_EQ(number, nmaxgrid);
    // The 50 bits after the 3-bit head hold the packed callsign; the expected value pins that
    // layout.
    EXPECT_EQ(bitsToInt(payload(frame).mid(3, 50)), 452750279504304ull);

    // Only compound heads are accepted: directed and data types give an empty frame.
    EXPECT_TRUE(packCompoundFrame("Q1ABC", FrameDirected, 0, 0).isEmpty());
    EXPECT_TRUE(packCompoundFrame("Q1ABC", FrameData, 0, 0).isEmpty());
    // A head of 4 and above says data: such a frame is no compound frame either way.
    EXPECT_TRUE(packCompoundFrame("Q1ABC", 5, 0, 0).isEmpty());
    // Builds a raw frame by hand: head 5 in the top 3 bits (shift 61), the 50-bit packed callsign
    // right below it (shift 11 = 61 - 50), and a zero low byte.
    const QString five = pack72bits((5ull << 61) | (packAlphaNumeric50("Q1ABC") << 11), 0);
    // All three unpackers check the head and return nothing for this frame.
    EXPECT_TRUE(unpackCompoundFrame(five, &type, nullptr, nullptr).isEmpty());
    EXPECT_TRUE(unpackHeartbeatMessage(five, nullptr, nullptr, nullptr).isEmpty());
    EXPECT_TRUE(unpackCompoundMessage(five, nullptr, nullptr).isEmpty());
}

TEST(CompoundFrame, CommandsAndGrids)
{
    const struct
    {
        const char* text;
        quint8 head;
        quint16 number;
        QStringList parts;
    } cases[] = {
        {"`Q1ABC SNR -10", FrameCompoundDirected, 32559, {"Q1ABC", "", " SNR", "-10"}},
        {"`Q1ABC FN42", FrameCompound, 22632, {"Q1ABC", "", " FN42"}},
        {"`Q1ABC", FrameCompound, nmaxgrid, {"Q1ABC", ""}},
        {"  `QA3/Q1ABC ACK", FrameCompoundDirected, 32410 + 14, {"QA3/Q1ABC", "", " ACK"}},
        {"`Q1ABC HEARTBEAT SNR +05",
         FrameCompoundDirected,
         32410 + 0xC0 + 36,
         {"Q1ABC", "", " HEARTBEAT SNR", "+05"}},
        {"`Q1ABC ", FrameCompoundDirected, 32410 + 31, {"Q1ABC", "", " "}},
    };
    for (const auto& c : cases) {
        int n = -1;
        // Lines start with a backtick before the callsign; the number then holds either a grid or
        // 32410 plus a command byte, for example 32410 + 14 for ACK.
        const QString frame = packCompoundMessage(c.text, &n);
        ASSERT_EQ(frame.length(), 12) << c.text;
        // The packer takes the whole line, leading spaces included, so n equals the text length.
        EXPECT_EQ(n, QString(c.text).length()) << c.text;
        quint8 head = 0;
        quint16 number = 0;
        // Only the outputs are used here; the pieces are checked through unpackCompoundMessage
        // below.
        unpackCompoundFrame(frame, &head, &number, nullptr);
        EXPECT_EQ(head, c.head) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        // Pieces are callsign, empty, command text and, for SNR commands, the signed report; a
        // bare trailing space packs as the " " command, byte 31.
        EXPECT_EQ(unpackCompoundMessage(frame, &head, nullptr), c.parts) << c.text;
    }
}

TEST(CompoundFrame, NumbersOutsideGridsAndCommands)
{
    // The unpacker takes the number as given: 0 reads as a grid just as 32400 does.
    EXPECT_EQ(unpackCompoundMessage(packCompoundFrame("Q1ABC", 1, 0, 0), nullptr, nullptr),
              (QStringList{"Q1ABC", "", " RA90"}));
    EXPECT_EQ(unpackCompoundMessage(packCompoundFrame("Q1ABC", 1, 32400, 0), nullptr, nullptr),
              (QStringList{"Q1ABC", "", " RA90"}));
    // 32405 is read as neither grid nor command, so only the two callsign pieces come back.
    EXPECT_EQ(unpackCompoundMessage(packCompoundFrame("Q1ABC", 1, 32405, 0), nullptr, nullptr),
              (QStringList{"Q1ABC", ""}));
    // A command byte that names no command still gives its (empty) piece.
    EXPECT_EQ(
        unpackCompoundMessage(packCompoundFrame("Q1ABC", 2, 32410 + 100, 0), nullptr, nullptr),
        (QStringList{"Q1ABC", "", ""}));
    // Past 32665 the command byte wraps round.
    EXPECT_EQ(unpackCompoundMessage(packCompoundFrame("Q1ABC", 2, 32680, 0), nullptr, nullptr),
              (QStringList{"Q1ABC", "", " ACK"}));
    // 32766 is 32410 + 356; after wrapping past 255 that is byte 100, the same unnamed command as
    // above, so the piece is empty.
    EXPECT_EQ(unpackCompoundMessage(packCompoundFrame("Q1ABC", 1, 32766, 0), nullptr, nullptr),
              (QStringList{"Q1ABC", "", ""}));
}

TEST(CompoundFrame, RefusedLines)
{
    // Refused: no backtick, a space after it, nothing or only "@" after it, and text other than
    // spaces before it.
    for (const char* text : {"Q1ABC", "` Q1ABC", "`", "`@", " x`Q1ABC"}) {
        int n = -1;
        EXPECT_TRUE(packCompoundMessage(text, &n).isEmpty()) << text;
        EXPECT_EQ(n, 0) << text;
    }
}

TEST(DirectedFrame, PacksAndUnpacks)
{
    const struct
    {
        const char* text;
        const char* mycall;
        // Sender first, then recipient; a compound callsign on either side travels as the "<....>"
        // placeholder.
        QStringList parts;
        // The command as the packer reports it, which can differ from what the receiver reads: "?"
        // unpacks as " SNR?".
        const char* cmd;
        // The number as packed, with a leading space; for -35 the packer stops after "-3" (12
        // characters), and the receiver reads "-03".
        const char* num;
        // Whatever is not consumed stays for later frames, for example " HI" after "Q1ABC SNR -12"
        // and "HELLO" after "Q1ABC ".
        int consumed;
    } cases[] = {
        {"Q1ABC SNR?", "Q2DEF", {"Q2DEF", "Q1ABC", " SNR?"}, " SNR?", "", 10},
        {"Q1ABC?", "Q2DEF", {"Q2DEF", "Q1ABC", " SNR?"}, "?", "", 6},
        {"Q1ABC >", "Q2DEF", {"Q2DEF", "Q1ABC", ">"}, ">", "", 7},
        {"q1abc snr?", "q2def", {"Q2DEF", "Q1ABC", " SNR?"}, " SNR?", "", 10},
        {"Q1ABC SNR -12 HI", "Q2DEF/P", {"Q2DEF/P", "Q1ABC", " SNR", "-12"}, " SNR", " -12", 13},
        {"Q1ABC SNR -35", "Q2DEF", {"Q2DEF", "Q1ABC", " SNR", "-03"}, " SNR", " -3", 12},
        {"Q1ABC SNR 31", "Q2DEF", {"Q2DEF", "Q1ABC", " SNR", "+31"}, " SNR", " 31", 12},
        {"Q1ABC HELLO", "Q2DEF", {"Q2DEF", "Q1ABC", " "}, " ", "", 6},
        {"@ALLCALL MSG TO:", "Q2DEF", {"Q2DEF", "@ALLCALL", " MSG TO:"}, " MSG TO:", "", 16},
        {"Q1ABC/P ACK", "Q2DEF", {"Q2DEF", "Q1ABC/P", " ACK"}, " ACK", "", 11},
        {"QA3/Q1ABC GRID?", "Q2DEF", {"Q2DEF", "<....>", " GRID?"}, " GRID?", "", 15},
        {"Q1ABC ACK", "QA3/Q2DEF", {"<....>", "Q1ABC", " ACK"}, " ACK", "", 9},
    };
    for (const auto& c : cases) {
        QString to, cmd, num;
        bool compound = false;
        int n = -1;
        // The to and compound outputs are not checked here.
        const QString frame = packDirectedMessage(c.text, c.mycall, &to, &compound, &cmd, &num, &n);
        ASSERT_EQ(frame.length(), 12) << c.text;
        EXPECT_EQ(n, c.consumed) << c.text;
        EXPECT_EQ(cmd, c.cmd) << c.text;
        EXPECT_EQ(num, c.num) << c.text;
        quint8 type = 0;
        EXPECT_EQ(unpackDirectedMessage(frame, &type), c.parts) << c.text;
        EXPECT_EQ(type, FrameDirected);
    }
}

TEST(DirectedFrame, NumberFieldAndCommandCodes)
{
    // A plain command with a number carries it as plain decimal; 0 means none.
    const QString frame =
        pack72bits((3ull << 61) | (260228972ull << 33) | (260248625ull << 5) | 31, 1);
    // Low byte 1 reads back as -30, and the recipient reads as "Q1", a callsign that
    // packDirectedMessage refuses, so this unpacker does not check callsigns.
    EXPECT_EQ(unpackDirectedMessage(frame, nullptr), (QStringList{"Q1ABC", "Q1", " ", "-30"}));
    const QString code0 = pack72bits((3ull << 61) | (260228972ull << 33) | (260248625ull << 5), 62);
    // Command code 0 reads as " SNR?"; low byte 62 gives 31 with no sign. Both cases fit the byte
    // minus 31: 1 gives -30 and 62 gives 31.
    EXPECT_EQ(unpackDirectedMessage(code0, nullptr), (QStringList{"Q1ABC", "Q1", " SNR?", "31"}));
}

TEST(DirectedFrame, RefusedLinesKeepWhatWasWritten)
{
    QString to = "unchanged";
    bool compound = true;
    int n = -1;
    // A line directed to one's own callsign is refused; the refusal leaves to untouched but still
    // sets n to 0.
    EXPECT_TRUE(
        packDirectedMessage("Q2DEF SNR?", "Q2DEF", &to, &compound, nullptr, nullptr, &n).isEmpty());
    EXPECT_EQ(n, 0);
    EXPECT_EQ(to, "unchanged");
    // Also refused: a callsign with no command, text with no callsign, a recipient too short to be
    // valid, and an empty own callsign.
    EXPECT_TRUE(
        packDirectedMessage("Q1ABC", "Q2DEF", &to, nullptr, nullptr, nullptr, &n).isEmpty());
    EXPECT_TRUE(
        packDirectedMessage("HELLO WORLD", "Q2DEF", &to, nullptr, nullptr, nullptr, &n).isEmpty());
    EXPECT_TRUE(
        packDirectedMessage("Q1 SNR?", "Q2DEF", &to, nullptr, nullptr, nullptr, &n).isEmpty());
    EXPECT_TRUE(
        packDirectedMessage("Q1ABC SNR?", "", &to, nullptr, nullptr, nullptr, &n).isEmpty());
    EXPECT_EQ(n, 0);
}

TEST(DataFrame, DictionaryWinsTiesAndHuffmanWinsWhenItCarriesMore)
{
    int n = -1;
    // A single E fits either code; with equal counts the dictionary form is chosen.
    EXPECT_EQ(packDataMessage("E", &n), "mF++++++++++");
    EXPECT_EQ(n, 1);
    EXPECT_EQ(packFastDataMessage("E", &n), "0+++++++++++");
    EXPECT_EQ(unpackDataMessage("mF++++++++++"), "E");
    EXPECT_EQ(unpackDataMessage("e+++++++++++"), "E");
    EXPECT_EQ(unpackFastDataMessage("0+++++++++++"), "E");

    // A character the Huffman code lacks rules it out for the whole text,
    // even where Huffman would have carried more of its start.
    int huffman = 0;
    // Measures how much of the text Huffman alone can carry while every character is in its table.
    packDataMessage("XQZJXQZJ ", &huffman);
    const QString frame = packDataMessage("XQZJXQZJ ~", &n);
    // Bit 1 set marks the dictionary form. It is chosen because "~" has no Huffman code, even
    // though it carries fewer characters.
    EXPECT_TRUE(payload(frame).at(1));
    EXPECT_LT(n, huffman);
    // The receiver gets exactly the n characters the packer counted, no more.
    EXPECT_EQ(unpackDataMessage(frame), QString("XQZJXQZJ ~").left(n));

    // Text that Huffman packs tighter than the dictionary.
    const QString rare = "XQZJXQZJ";
    const QString huff = packDataMessage(rare, &n);
    // Bit 1 is clear: Huffman is chosen because it carries more of this text.
    EXPECT_FALSE(payload(huff).at(1));
    EXPECT_EQ(unpackDataMessage(huff), rare.left(n));
}

TEST(DataFrame, LongTextFillsFramesWithWholePieces)
{
    const QString text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789";
    QString rest = text;
    QString received;
    while (!rest.isEmpty()) {
        int n = 0;
        const QString frame = packDataMessage(rest, &n);
        // Stops the loop from spinning forever if a frame took nothing.
        ASSERT_GT(n, 0);
        // The decoded frames, joined, must rebuild the text exactly, so no frame may split or drop
        // a piece at its end.
        received += unpackDataMessage(frame);
        rest = rest.mid(n);
    }
    EXPECT_EQ(received, text);
}

TEST(DataFrame, PayloadEndsBeforeTheLastZeroBit)
{
    QList<bool> allOnes(72, true);
    allOnes[1] = false; // Huffman, payload of seventy 1 bits
    // Splits the 72 bits into 64 high and 8 low for pack72bits, the inverse of payload().
    const QString frame = pack72bits(bitsToInt(allOnes.mid(0, 64)), bitsToInt(allOnes.mid(64)));
    // With no zero bit after the two flags, all 70 payload bits go to the decoder.
    EXPECT_EQ(unpackDataMessage(frame), huffDecode(hufftable, allOnes.mid(2)));
    EXPECT_FALSE(unpackDataMessage(frame).isEmpty());
    EXPECT_EQ(unpackFastDataMessage("++++++++++++"), "");
    EXPECT_EQ(unpackDataMessage(packDataMessage("", nullptr)), "");
}

TEST(AllUnpackers, RefuseTextThatIsNoFrame)
{
    const QString heartbeat = packHeartbeatMessage("CQ FN42", "Q1ABC", nullptr);
    // The untouched frame must decode, so each refusal below comes from the damage alone.
    ASSERT_FALSE(unpackHeartbeatMessage(heartbeat, nullptr, nullptr, nullptr).isEmpty());
    for (const QString& text :
         {heartbeat.left(11), heartbeat.left(6) + " " + heartbeat.mid(7), heartbeat.left(11) + "/",
          heartbeat.left(11) + QStringLiteral("\u00e9"), QString()}) {
        // The inputs are 11 characters, a space swapped in, a "/" or "é" as twelfth character, and
        // a null string; every unpacker must return empty for each of them.
        EXPECT_TRUE(unpackHeartbeatMessage(text, nullptr, nullptr, nullptr).isEmpty());
        EXPECT_TRUE(unpackCompoundFrame(text, nullptr, nullptr, nullptr).isEmpty());
        EXPECT_TRUE(unpackCompoundMessage(text, nullptr, nullptr).isEmpty());
        EXPECT_TRUE(unpackDirectedMessage(text, nullptr).isEmpty());
        EXPECT_TRUE(unpackDataMessage(text).isEmpty());
        EXPECT_TRUE(unpackFastDataMessage(text).isEmpty());
    }
    // Characters past the twelfth do not make the heartbeat unpacker refuse.
    EXPECT_FALSE(unpackHeartbeatMessage(heartbeat + "XYZ", nullptr, nullptr, nullptr).isEmpty());
}
