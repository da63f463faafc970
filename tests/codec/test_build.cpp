// Message building: typed lines to frame sequences with their flags.

#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

using namespace Varicode;

namespace {

// The station's own callsign and grid, used by every build() unless a test passes another
// callsign.
const QString kMycall = QStringLiteral("Q2DEF");
const QString kMygrid = QStringLiteral("FN42");

// Wraps buildMessageFrames with defaults: no station selected, no forced identification or data,
// the Normal submode and no info output.
FrameList build(const QString& text, const QString& selected = {}, bool forceIdentify = false,
                bool forceData = false, int submode = Normal, MessageInfo* info = nullptr,
                const QString& mycall = kMycall)
{
    return buildMessageFrames(mycall, kMygrid, selected, text, forceIdentify, forceData, submode,
                              info);
}

// What a receiver reads from the frames, one text per frame.
QStringList received(const FrameList& frames, int submode = Normal)
{
    // Decodes each frame on its own, as a receiver would, so the tests compare the text that
    // arrives rather than frame bits.
    QStringList texts;
    for (const auto& [frame, bits] : frames)
        texts << DecodedText(frame, bits, submode).message();
    return texts;
}

QList<int> flags(const FrameList& frames)
{
    QList<int> bits;
    for (const auto& frame : frames)
        bits << frame.second;
    return bits;
}

QList<int> types(const FrameList& frames, int submode = Normal)
{
    QList<int> kinds;
    for (const auto& [frame, bits] : frames)
        kinds << DecodedText(frame, bits, submode).frameType();
    return kinds;
}

} // namespace

TEST(BuildMessageFrames, OwnCallsignPrefixAndIdentification)
{
    // A leading own callsign, with or without a colon, is dropped unless identification is forced.
    // Forcing adds "Q2DEF: " only when the text does not already name the station, and forced data
    // suppresses it.
    EXPECT_EQ(received(build("Q2DEF: HELLO")).join(""), "HELLO");
    EXPECT_EQ(received(build("Q2DEF HELLO")).join(""), "HELLO");
    EXPECT_EQ(received(build("Q2DEF: HELLO", {}, true)).join(""), "Q2DEF: HELLO");
    EXPECT_EQ(received(build("HELLO", {}, true)).join(""), "Q2DEF: HELLO");
    EXPECT_EQ(received(build("HELLO FROM Q2DEF", {}, true)).join(""), "HELLO FROM Q2DEF");
    EXPECT_EQ(received(build("HELLO", {}, true, true)).join(""), "HELLO");
    // Text that is empty once the own prefix is removed builds no frames.
    EXPECT_TRUE(build("").isEmpty());
    EXPECT_TRUE(build("Q2DEF:").isEmpty());
    EXPECT_TRUE(build("Q2DEF:   ").isEmpty());
    // With a station selected, nothing more than that calls it.
    for (const char* text : {"", "Q2DEF:", "Q2DEF:   "}) {
        const FrameList frames = build(text, "Q1ABC");
        EXPECT_EQ(flags(frames), (QList<int>{FirstFrame | LastFrame})) << text;
        EXPECT_EQ(types(frames), (QList<int>{FrameDirected})) << text;
        EXPECT_EQ(received(frames), (QStringList{"Q2DEF: Q1ABC  "})) << text;
    }
}

TEST(BuildMessageFrames, SelectedCallsignIsPutInFront)
{
    MessageInfo info;
    // The selected callsign goes in a directed frame ahead of the text, and the text follows as
    // data. info records the recipient, with a single space as the empty command.
    const FrameList frames = build("HELLO", "Q1ABC", false, false, Normal, &info);
    EXPECT_EQ(flags(frames), (QList<int>{FirstFrame, LastFrame}));
    EXPECT_EQ(types(frames), (QList<int>{FrameDirected, FrameData}));
    EXPECT_EQ(received(frames), (QStringList{"Q2DEF: Q1ABC  ", "HELLO"}));
    EXPECT_EQ(info.to, "Q1ABC");
    EXPECT_EQ(info.cmd, " ");

    EXPECT_EQ(types(build(" HELLO", "Q1ABC")), (QList<int>{FrameDirected, FrameData}));
    // Text that already names a recipient, a group or a heartbeat ignores the selection, so its
    // frames match those built with none.
    for (const char* text :
         {"CQ CQ FN42", "HB FN42", "@ALLCALL HELLO", "`QA3/Q1ABC ACK", "Q3GHI SNR?", "Q1ABC ACK"})
        EXPECT_EQ(build(text, "Q1ABC"), build(text)) << text;
    // A callsign of three characters does not say whom the line is for.
    EXPECT_EQ(types(build("Q3G HELLO", "Q1ABC")).first(), FrameDirected);
    EXPECT_EQ(received(build("Q3G HELLO", "Q1ABC")).first(), "Q2DEF: Q1ABC  ");
    // Forced data skips the directed frame even when a station is selected.
    EXPECT_EQ(types(build("HELLO", "Q1ABC", false, true)), (QList<int>{FrameData}));
}

TEST(BuildMessageFrames, HeartbeatIsOneFrame)
{
    const FrameList frames = build("CQ CQ CQ FN42");
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first().second, FirstFrame | LastFrame);
    // The CQ line becomes one heartbeat frame addressed to @ALLCALL.
    EXPECT_EQ(received(frames), (QStringList{"Q2DEF: @ALLCALL CQ CQ CQ FN42 "}));
}

TEST(BuildMessageFrames, BufferedCommandsCarryAChecksumOfTheirText)
{
    MessageInfo info;
    const FrameList frames = build("Q1ABC MSG HELLO", {}, false, false, Normal, &info);
    EXPECT_EQ(types(frames).first(), FrameDirected);
    const QStringList texts = received(frames);
    EXPECT_EQ(texts.first(), "Q2DEF: Q1ABC MSG ");
    // The MSG body is followed by a space and the three-character checksum16 of the body. info.cmd
    // keeps the command with its leading blank.
    EXPECT_EQ(texts.mid(1).join(""), "HELLO " + checksum16("HELLO"));
    EXPECT_EQ(info.cmd, " MSG");

    // For @APRSIS the body goes without a checksum, and a leading "TO:" is dropped.
    EXPECT_EQ(received(build("@APRSIS MSG HELLO")).mid(1).join(""), "HELLO");
    EXPECT_EQ(received(build("@APRSIS MSG TO: HELLO")).mid(1).join(""), "HELLO");

    // In a relay, only the first hop goes in the directed frame. The rest of the path and the body
    // go as data, and the checksum covers all of it.
    const FrameList relay = build("Q1ABC>Q3GHI MSG HI THERE");
    EXPECT_EQ(received(relay).first(), "Q2DEF: Q1ABC> ");
    EXPECT_EQ(received(relay).mid(1).join(""),
              "Q3GHI MSG HI THERE " + checksum16("Q3GHI MSG HI THERE"));

    // A command that is not buffered leaves the text as typed.
    EXPECT_EQ(received(build("Q1ABC? HELLO")).mid(1).join(""), " HELLO");
}

TEST(BuildMessageFrames, AfterADirectedFrameEverythingIsData)
{
    // Only the first frame is directed, and later commands and callsigns in the text go as plain
    // data.
    const FrameList frames = build("Q1ABC ACK CQ CQ Q3GHI SNR?");
    EXPECT_EQ(types(frames).first(), FrameDirected);
    for (int type : types(frames).mid(1))
        EXPECT_EQ(type, FrameData);
    // " ACK" is buffered but carries no checksum: only its leading blank goes.
    EXPECT_EQ(received(frames).mid(1).join(""), "CQ CQ Q3GHI SNR?");
}

TEST(BuildMessageFrames, AReportOutsideTheSnrFieldGoesAsItsNearestEndInOneFrame)
{
    // formatReportSNR limits reports to the range -30 to +31, so 38 goes as +31 and -45 as -30.
    // Both SNR and HEARTBEAT SNR keep the report inside the one directed frame.
    const struct
    {
        int snr;
        const char* sent;
    } cases[] = {{38, "+31"}, {31, "+31"}, {0, "+00"}, {-30, "-30"}, {-45, "-30"}};
    for (const auto& c : cases) {
        for (const QString command : {"SNR", "HEARTBEAT SNR"}) {
            const QString report = formatReportSNR(c.snr);
            EXPECT_EQ(report, c.sent) << c.snr;
            const FrameList frames = build("Q1ABC " + command + " " + report);
            EXPECT_EQ(types(frames), QList<int>{FrameDirected})
                << c.snr << " " << command.toStdString();
            EXPECT_EQ(received(frames), QStringList{"Q2DEF: Q1ABC " + command + " " + c.sent + " "})
                << c.snr << " " << command.toStdString();
        }
    }
    // As a number with no measurement behind it, nothing is reported.
    EXPECT_TRUE(formatReportSNR(61).isEmpty());
    EXPECT_TRUE(formatReportSNR(-64).isEmpty());
}

TEST(BuildMessageFrames, CompoundCallsignsTurnDirectedFramesIntoCompoundFrames)
{
    // A compound own callsign needs a FrameCompound frame first, and the command then goes in a
    // FrameCompoundDirected frame.
    const FrameList mine = build("Q1ABC SNR -10", {}, false, false, Normal, nullptr, "QA3/Q2DEF");
    EXPECT_EQ(types(mine), (QList<int>{FrameCompound, FrameCompoundDirected}));
    EXPECT_EQ(received(mine), (QStringList{"QA3/Q2DEF: ", "Q1ABC SNR -10 "}));

    MessageInfo info;
    // A compound recipient also uses both frames, and info.to keeps the full compound callsign.
    const FrameList theirs = build("QA3/Q1ABC ACK", {}, false, false, Normal, &info);
    EXPECT_EQ(types(theirs), (QList<int>{FrameCompound, FrameCompoundDirected}));
    EXPECT_EQ(received(theirs), (QStringList{"Q2DEF: ", "QA3/Q1ABC ACK "}));
    EXPECT_EQ(info.to, "QA3/Q1ABC");
}

TEST(BuildMessageFrames, ARecipientNoFrameCanCarryStopsTheMessage)
{
    // A valid compound callsign that the 50-bit code cannot hold: without its
    // frame the rest would go out with neither recipient nor command.
    ASSERT_TRUE(isCompoundCallsign("@/Q2AAQBBB"));
    ASSERT_EQ(packAlphaNumeric50("@/Q2AAQBBB"), 0u);
    EXPECT_TRUE(build("@/Q2AAQBBB MSG HI").isEmpty());
}

TEST(BuildMessageFrames, FastSubmodesSendDictionaryCodedFastData)
{
    const FrameList frames =
        build("HELLO WORLD HOW ARE YOU TODAY MY FRIEND", {}, false, false, Turbo);
    ASSERT_GE(frames.size(), 2);
    for (const auto& frame : frames)
        EXPECT_TRUE(frame.second & FastDataFrame);
    EXPECT_EQ(frames.first().second, FastDataFrame | FirstFrame);
    EXPECT_EQ(frames.last().second, FastDataFrame | LastFrame);
    EXPECT_EQ(received(frames, Turbo).join(""), "HELLO WORLD HOW ARE YOU TODAY MY FRIEND");

    const FrameList normal = build("HELLO WORLD HOW ARE YOU TODAY MY FRIEND");
    for (const auto& frame : normal)
        EXPECT_FALSE(frame.second & FastDataFrame);
    // Slow also uses fast data: a one-character message is a single frame with both end flags.
    EXPECT_EQ(build("E", {}, false, false, Slow).first().second,
              FastDataFrame | FirstFrame | LastFrame);
}

// What the receiving station reads of typed text: the text in capitals, with "?" for
// every character that the dictionary cannot carry. Worked out here character by
// character, apart from the code.
QString sentAs(const QString& text)
{
    // Characters carried here: printable ASCII, newline, 0x1A, ¡, ¿, and the Latin-1 capitals from
    // U+00C0 to U+00DE except U+00D7.
    const auto carried = [](char32_t c) {
        return (c >= 0x20 && c <= 0x7E) || c == u'\n' || c == 0x1A || c == 0xA1 || c == 0xBF ||
               (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    };
    QString sent;
    // toUcs4 turns a surrogate pair such as the emoji into one character, and so into one '?'.
    for (const char32_t c : text.toUcs4()) {
        // Upper-casing comes first, so é becomes É and is carried, while ß and ÷ stay outside the
        // range and become '?'.
        const char32_t upper = QChar::toUpper(c);
        sent += carried(upper) ? QChar(static_cast<char16_t>(upper)) : QChar(u'?');
    }
    return sent;
}

TEST(BuildMessageFrames, TypedTextArrivesInCapitalsWithQuestionMarks)
{
    // Lower case used to lose words or the whole message, and one character beyond
    // Latin-1 cancelled the message.
    const struct
    {
        QString text;
        bool identify;
        QString received;
    } cases[] = {
        {"msg HI", false, "MSG HI"},
        {"msg HI", true, "Q2DEF: MSG HI"},
        {"Hello World how are you", false, "HELLO WORLD HOW ARE YOU"},
        {"test 123 ok", false, "TEST 123 OK"},
        {"the Quick brown fox jumps over", false, "THE QUICK BROWN FOX JUMPS OVER"},
        {"qsl tnx Fer the qso 73", false, "QSL TNX FER THE QSO 73"},
        {QStringLiteral("HE SAID \u201cHI\u201d"), false, "HE SAID ?HI?"},
        {QStringLiteral("YES \u2014 NO"), false, "YES ? NO"},
        {QStringLiteral("PRICE 5\u20ac OK"), false, "PRICE 5? OK"},
        {QStringLiteral("HELLO\tWORLD"), false, "HELLO?WORLD"},
        {QStringLiteral("\u00e9t\u00e9 \u00e0 g\u00e9n\u00e8ve"), false,
         QStringLiteral("\u00c9T\u00c9 \u00c0 G\u00c9N\u00c8VE")},
    };
    for (const auto& c : cases) {
        for (int submode : {Normal, Turbo}) {
            // Each case is built in both Normal and the fast-data Turbo submode, and both must
            // arrive the same.
            const FrameList frames = build(c.text, {}, c.identify, false, submode);
            EXPECT_EQ(received(frames, submode).join(""), c.received)
                << c.text.toStdString() << " in submode " << submode;
        }
    }
    // A directed line typed in lower case is the same directed line.
    EXPECT_EQ(build("q1abc msg hello"), build("Q1ABC MSG HELLO"));
}

TEST(BuildMessageFrames, RandomTextArrivesWhole)
{
    const QString pool =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789     "
                       ".,?!'\"-+/()=:;@#$%&*<>[]{}|^_~`\\\t\r\n\x1a"
                       "\u00e9\u00e8\u00ea\u00e0\u00e4\u00e7\u00f1\u00f6\u00fc\u00ff\u00df\u00b5"
                       "\u00c9\u00c4\u00d6\u00dc\u00d7\u00f7\u00a1\u00bf\u00a0\u00a9\u00b0"
                       "\u20ac\u201c\u201d\u2014\u2026\u0416\u0436\u03a9\u4e2d");
    const QString emoji = QStringLiteral("\U0001F600");
    std::mt19937 random(20260415);
    std::uniform_int_distribution<int> length(0, 90);
    // pick runs up to pool.size() inclusive. That extra index stands for the emoji, which takes
    // two UTF-16 units and so cannot be one QChar of the pool.
    std::uniform_int_distribution<qsizetype> pick(0, pool.size());
    for (int round = 0; round < 200; ++round) {
        QString text;
        for (int n = length(random); n > 0; --n) {
            const qsizetype i = pick(random);
            text += i == pool.size() ? emoji : QString(pool.at(i));
        }
        for (int submode : {Normal, Ultra}) {
            // Forced data sends the text as data frames only, so in both Normal and Ultra the
            // joined decode must equal sentAs.
            const FrameList frames = build(text, {}, false, true, submode);
            ASSERT_EQ(received(frames, submode).join(""), sentAs(text))
                << text.toStdString() << " in submode " << submode;
        }
    }
}

TEST(BuildMessageFrames, InfoIsOnlyWrittenForADirectedFrame)
{
    // info starts filled, so the test can see which fields a build overwrites.
    MessageInfo info{"before", "before", "before"};
    // Plain text has no directed frame and leaves info untouched.
    build("HELLO WORLD", {}, false, false, Normal, &info);
    EXPECT_EQ(info.to, "before");
    build("Q1ABC SNR +05", {}, false, false, Normal, &info);
    EXPECT_EQ(info.to, "Q1ABC");
    EXPECT_EQ(info.cmd, " SNR");
    // num keeps the report with its leading blank.
    EXPECT_EQ(info.num, " +05");
}
