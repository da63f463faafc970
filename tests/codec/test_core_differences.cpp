// Where the codec's on-air behaviour differs from the protocol core's, shown
// side by side. The codec calls the core, in its dialect where the two differ:
// the codec is what this program transmits and displays with, and peers rely
// on what it does. Everywhere else the two give the same frames and texts.

#include "codec/Tessel.h"
#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include "core/callsign_codes.h"
#include "core/callsign_tests.h"
#include "core/command_codes.h"
#include "core/data_frames.h"
#include "core/frame_layouts.h"
#include "core/huffman.h"
#include "core/message_framing.h"
#include "core/protocol_tables.h"
#include "core/tessel.h"
#include "core/varicode_packing.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace core = veloxcore::protocol::varicode;
namespace coretessel = veloxcore::protocol::tessel;

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

QStringList q(const std::vector<std::string>& parts)
{
    QStringList list;
    for (const std::string& part : parts)
        list << q(part);
    return list;
}

} // namespace

TEST(CoreAndCodec, SameCodesOnWhatTheProtocolProduces)
{
    EXPECT_EQ(Varicode::checksum16("HELLO"), q(core::checksum16("HELLO")));
    EXPECT_EQ(Varicode::packCallsign("Q1ABC/P", nullptr), core::pack_callsign("Q1ABC/P", nullptr));
    EXPECT_EQ(Varicode::packGrid("FN42"), core::pack_grid("FN42"));
    EXPECT_EQ(Varicode::pack72bits(0x0123456789ABCDEFull, 0x5A),
              q(core::pack72bits(0x0123456789ABCDEFull, 0x5A)));
    EXPECT_EQ(Varicode::packCompoundFrame("QA3/Q1ABC", 1, 22632, 0),
              q(core::pack_compound_frame("QA3/Q1ABC", 1, 22632, 0)));
    EXPECT_EQ(Varicode::packHeartbeatMessage("CQ DX FN42", "Q1ABC", nullptr),
              q(core::pack_heartbeat_message("CQ DX FN42", "Q1ABC", nullptr)));
    EXPECT_EQ(Varicode::packDirectedMessage("Q1ABC SNR -10", "Q2DEF", nullptr, nullptr, nullptr,
                                            nullptr, nullptr),
              q(core::pack_directed_message("Q1ABC SNR -10", "Q2DEF", nullptr, nullptr, nullptr,
                                            nullptr, nullptr)));
    EXPECT_EQ(Varicode::packDataMessage("HELLO WORLD", nullptr),
              q(core::pack_data_message("HELLO WORLD", nullptr)));
    EXPECT_EQ(Varicode::packDataMessage("hello world", nullptr),
              q(core::pack_data_message("hello world", nullptr)));
    for (unsigned index : {0u, 69u, 70u, 5740u, 262143u}) {
        const auto bits = coretessel::codeword(index, true);
        EXPECT_EQ(Tessel::codeword(index, true), QList<bool>(bits.cbegin(), bits.cend()));
    }
    const auto shaped = coretessel::codeword(9, false, 3, 5, 4);
    EXPECT_EQ(Tessel::codeword(9, false, 3, 5, 4), QList<bool>(shaped.cbegin(), shaped.cend()));
}

TEST(CoreAndCodec, TextHelpersWorkOnUtf16)
{
    // Escapes: the codec writes each UTF-16 code unit, the core each UTF-8 byte.
    const QString e = QStringLiteral("\u00e9");
    EXPECT_EQ(Varicode::escape(e), "\\U00e9");
    EXPECT_EQ(q(core::escape(e.toStdString())), "\\U00c3\\U00a9");
    // The codec also reads "U+" forms and values above 127.
    EXPECT_EQ(Varicode::unescape("U+00E9"), e);
    EXPECT_EQ(q(core::unescape("U+00E9")), "U+00E9");
    EXPECT_EQ(q(core::unescape("\\u00e9")), "");
    // Stripping: every Unicode space for the codec, ASCII spaces for the core.
    EXPECT_EQ(Varicode::rstrip(QStringLiteral("A\u00a0")), "A");
    EXPECT_EQ(q(core::rstrip(QStringLiteral("A\u00a0").toStdString())), QStringLiteral("A\u00a0"));
    // A negative byte count gives no bits instead of a length error.
    char bytes[1] = {1};
    EXPECT_TRUE(Varicode::bytesToBits(bytes, -1).isEmpty());
    EXPECT_THROW(core::bytes_to_bits(reinterpret_cast<std::uint8_t*>(bytes), -1),
                 std::length_error);
    // Base-41: the codec reads the first and last three characters of any text.
    EXPECT_EQ(Varicode::unpack32bits("00100"), (1u << 16) | 1681u);
    EXPECT_EQ(core::unpack32bits("00100"), 0u);
}

TEST(CoreAndCodec, CommandTablesAndQueries)
{
    // Reverse lookups take the first text in text order, not table order.
    EXPECT_EQ(Varicode::commandText(31), " ");
    EXPECT_EQ(std::string(*core::tables::command_text(31)), "  ");
    EXPECT_EQ(Varicode::commandText(-1), " CQ");
    EXPECT_EQ(std::string(*core::tables::command_text(-1)), " HEARTBEAT");
    // Every command whose text holds a space is buffered across frames.
    EXPECT_TRUE(Varicode::isCommandBuffered(" ACK"));
    EXPECT_FALSE(core::is_command_buffered(" ACK"));
    // Reserved "@" groups count as compound callsigns.
    EXPECT_TRUE(Varicode::isCompoundCallsign("@ALLCALL"));
    EXPECT_FALSE(core::is_compound_callsign("@ALLCALL"));
    // Groups: the codec refuses two reserved names, the core admits only reserved names.
    EXPECT_TRUE(Varicode::isGroupAllowed("@MYGROUP"));
    EXPECT_FALSE(core::is_group_allowed("@MYGROUP"));
    EXPECT_FALSE(Varicode::isGroupAllowed("@APRSIS"));
    EXPECT_TRUE(core::is_group_allowed("@APRSIS"));
    // Numbers that do not parse count as zero, plus 31.
    bool ok = true;
    EXPECT_EQ(Varicode::packNum("x", &ok), 31);
    EXPECT_EQ(core::detail::pack_num_qtstyle("x", &ok), 0);
    // Powers beyond the table.
    EXPECT_EQ(mwattsToDbm(2000000), 0);
    EXPECT_EQ(core::detail::mwatts_to_dbm(2000000), 60);
}

TEST(CoreAndCodec, CallsignAndGridCodes)
{
    // The codec upper-cases and trims; a lone "/P" sets the portable flag.
    EXPECT_EQ(Varicode::packCallsign(" q1abc ", nullptr), 260228972u);
    EXPECT_EQ(core::pack_callsign(" q1abc ", nullptr), 0u);
    bool portable = false;
    EXPECT_EQ(Varicode::packCallsign("/P", &portable), 0u);
    EXPECT_TRUE(portable);
    // The 22-bit code is the codec's own: base 38 throughout, flag in bit 0.
    EXPECT_EQ(Varicode::packAlphaNumeric22("AB", true),
              ((10u * 38 + 11) * 38 + 36) * 38 * 2 + 36 * 2 + 1);
    EXPECT_NE(Varicode::packAlphaNumeric22("AB", true), core::pack_alphanumeric22("AB", true));
    // grid2deg of six or more characters takes the subsquare from the last two.
    EXPECT_EQ(Varicode::grid2deg("FN30xxaq"), Varicode::grid2deg("FN30aq"));
    EXPECT_NE(core::grid2deg("FN30xxaq"), core::grid2deg("FN30aq"));
}

TEST(CoreAndCodec, HuffmanTables)
{
    // Keys of several characters decode whole, and EOT ends the text with a blank.
    const QMap<QString, QString> table = {{"AB", "0"}, {QString(QChar(Varicode::EOT)), "1"}};
    EXPECT_EQ(Varicode::huffDecode(table, Varicode::strToBits("001")), "ABAB ");
    const core::HuffTable coreTable = {{"AB", "0"}, {"\x04", "1"}};
    EXPECT_EQ(core::huff_decode(coreTable, {false, false, true}), "AA\x04");
    // Counts are UTF-16 code units, not bytes.
    const QMap<QString, QString> accented = {{QStringLiteral("\u00e9"), "1"}};
    EXPECT_EQ(Varicode::huffEncode(accented, QStringLiteral("\u00e9")).first().first, 1);
    EXPECT_EQ(core::huff_encode({{"\u00e9", "1"}}, "\u00e9").front().first, 2);
}

TEST(CoreAndCodec, FrameLayouts)
{
    // Heartbeats count the matched text as consumed.
    int codec = 0;
    int coreCount = 0;
    Varicode::packHeartbeatMessage("CQ DX PSE QSY", "Q1ABC", &codec);
    core::pack_heartbeat_message("CQ DX PSE QSY", "Q1ABC", &coreCount);
    EXPECT_EQ(codec, 5);
    EXPECT_EQ(coreCount, 5);
    // The codec reads keywords and grids as whole words, and "HB ALT" is no codec keyword.
    EXPECT_TRUE(Varicode::packHeartbeatMessage("CQX", "Q1ABC", &codec).isEmpty());
    EXPECT_FALSE(core::pack_heartbeat_message("CQX", "Q1ABC", &coreCount).empty());
    EXPECT_EQ(coreCount, 2);
    Varicode::packHeartbeatMessage("CQ FN42X", "Q1ABC", &codec);
    core::pack_heartbeat_message("CQ FN42X", "Q1ABC", &coreCount);
    EXPECT_EQ(codec, 2);
    EXPECT_EQ(coreCount, 7);
    Varicode::packHeartbeatMessage("HB ALT", "Q1ABC", &codec);
    core::pack_heartbeat_message("HB ALT", "Q1ABC", &coreCount);
    EXPECT_EQ(codec, 2);
    EXPECT_EQ(coreCount, 6);
    Varicode::packHeartbeatMessage("HB  FN42", "Q1ABC", &codec);
    core::pack_heartbeat_message("HB  FN42", "Q1ABC", &coreCount);
    EXPECT_EQ(codec, 2);
    EXPECT_EQ(coreCount, 8);

    // Command 31 reads as one blank; a command byte without a command gives an empty piece.
    const std::string spaced = core::pack_compound_frame("Q1ABC", 2, core::nusergrid + 31, 0);
    EXPECT_EQ(Varicode::unpackCompoundMessage(q(spaced), nullptr, nullptr).value(2), " ");
    EXPECT_EQ(q(core::unpack_compound_message(spaced, nullptr, nullptr, nullptr)).value(2), "  ");
    const std::string unknown = core::pack_compound_frame("Q1ABC", 2, core::nusergrid + 100, 0);
    EXPECT_EQ(Varicode::unpackCompoundMessage(q(unknown), nullptr, nullptr).size(), 3);
    EXPECT_EQ(core::unpack_compound_message(unknown, nullptr, nullptr, nullptr).size(), 2u);
    // The same for a directed frame.
    EXPECT_EQ(Varicode::unpackDirectedMessage("VmMEsV1ZfTy0", nullptr),
              (QStringList{"Q1ABC", "Q2DEF", " "}));
    EXPECT_EQ(q(core::unpack_directed_message("VmMEsV1ZfTy0", nullptr)),
              (QStringList{"Q1ABC", "Q2DEF", "  "}));
}

TEST(CoreAndCodec, DataFramesAndTessel)
{
    // A code word of more continuers than the dictionary needs ends decoding
    // with the text so far in the codec; the core drops the whole text.
    const QList<bool> bits = Varicode::strToBits("00001"
                                                 "0111"
                                                 "0111"
                                                 "0111"
                                                 "0111"
                                                 "0111"
                                                 "0111"
                                                 "0111"
                                                 "0111"
                                                 "0000"
                                                 "0");
    EXPECT_EQ(Tessel::decompress(bits), "E ");
    EXPECT_EQ(coretessel::decompress(std::vector<bool>(bits.cbegin(), bits.cend())), "");
}

TEST(CoreAndCodec, ChecksumsOfMessagesAreTakenOverUtf8)
{
    // The receiving codec checks the text it decoded with checksum16, over UTF-8.
    const QString text = QStringLiteral("Q1ABC MSG CAF\u00c9");
    const Varicode::FrameList codecFrames =
        Varicode::buildMessageFrames("Q2DEF", "FN42", "", text, false, false, 0);
    QString codecText;
    for (const auto& [frame, bits] : codecFrames.mid(1))
        codecText += Varicode::unpackDataMessage(frame);
    EXPECT_EQ(codecText,
              QStringLiteral("CAF\u00c9 ") + Varicode::checksum16(QStringLiteral("CAF\u00c9")));

    const auto coreFrames = core::build_message_frames(
        "Q2DEF", "FN42", "", text.toLatin1().toStdString(), false, false, 0, nullptr);
    std::string coreText;
    for (std::size_t i = 1; i < coreFrames.size(); ++i)
        coreText += core::unpack_data_message(coreFrames[i].first);
    EXPECT_EQ(coreText, "CAF\xc9 " + core::checksum16("CAF\xc9"));
    EXPECT_NE(Varicode::checksum16(QStringLiteral("CAF\u00c9")), q(core::checksum16("CAF\xc9")));
}

// Beyond the differences above, typed lines give the same frames through both.
TEST(CoreAndCodec, TheSameLinesGiveTheSameFrames)
{
    const struct
    {
        const char* text;
        const char* selected;
        bool identify;
        int submode;
    } cases[] = {
        {"Q2XYZ msg HI", "", true, 0},
        {"msg HI", "", false, 0},
        {"qsl tnx Fer the qso 73", "", false, 0},
        {"Q1ABC MSG HELLO WORLD", "", false, 0},
        {"Q1ABC>Q3GHI MSG HI", "", false, 0},
        {"Q1ABC ?", "", false, 0},
        {"CQ DX FN42 PSE QSY", "", false, 0},
        {"`QA3/Q1ABC SNR -12", "", false, 0},
        {"QA3/Q1ABC ACK", "", false, 0},
        {"HELLO", "Q1ABC", false, 0},
        {"HELLO THERE", "", true, 8},
    };
    for (const auto& c : cases) {
        const Varicode::FrameList codec = Varicode::buildMessageFrames(
            "Q2DEF", "FN42", c.selected, c.text, c.identify, false, c.submode);
        const core::MessageFrames frames = core::build_message_frames(
            "Q2DEF", "FN42", c.selected, c.text, c.identify, false, c.submode, nullptr);
        ASSERT_EQ(codec.size(), qsizetype(frames.size())) << c.text;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(codec.at(qsizetype(i)).first, q(frames[i].first)) << c.text;
            EXPECT_EQ(codec.at(qsizetype(i)).second, frames[i].second) << c.text;
        }
    }
}
