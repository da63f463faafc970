// Message building: typed lines to frame sequences with their flags.

#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Varicode;

namespace {

const QString kMycall = QStringLiteral("Q2DEF");
const QString kMygrid = QStringLiteral("FN42");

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
    EXPECT_EQ(received(build("Q2DEF: HELLO")).join(""), "HELLO");
    EXPECT_EQ(received(build("Q2DEF HELLO")).join(""), "HELLO");
    EXPECT_EQ(received(build("Q2DEF: HELLO", {}, true)).join(""), "Q2DEF: HELLO");
    EXPECT_EQ(received(build("HELLO", {}, true)).join(""), "Q2DEF: HELLO");
    EXPECT_EQ(received(build("HELLO FROM Q2DEF", {}, true)).join(""), "HELLO FROM Q2DEF");
    EXPECT_EQ(received(build("HELLO", {}, true, true)).join(""), "HELLO");
    EXPECT_TRUE(build("").isEmpty());
    EXPECT_TRUE(build("Q2DEF:").isEmpty());
    EXPECT_TRUE(build("Q2DEF:   ").isEmpty());
}

TEST(BuildMessageFrames, SelectedCallsignIsPutInFront)
{
    MessageInfo info;
    const FrameList frames = build("HELLO", "Q1ABC", false, false, Normal, &info);
    EXPECT_EQ(flags(frames), (QList<int>{FirstFrame, LastFrame}));
    EXPECT_EQ(types(frames), (QList<int>{FrameDirected, FrameData}));
    EXPECT_EQ(received(frames), (QStringList{"Q2DEF: Q1ABC  ", "HELLO"}));
    EXPECT_EQ(info.to, "Q1ABC");
    EXPECT_EQ(info.cmd, " ");

    EXPECT_EQ(types(build(" HELLO", "Q1ABC")), (QList<int>{FrameDirected, FrameData}));
    for (const char* text :
         {"CQ CQ FN42", "HB FN42", "@ALLCALL HELLO", "`QA3/Q1ABC ACK", "Q3GHI SNR?", "Q1ABC ACK"})
        EXPECT_EQ(build(text, "Q1ABC"), build(text)) << text;
    // A callsign of three characters does not say whom the line is for.
    EXPECT_EQ(types(build("Q3G HELLO", "Q1ABC")).first(), FrameDirected);
    EXPECT_EQ(received(build("Q3G HELLO", "Q1ABC")).first(), "Q2DEF: Q1ABC  ");
    EXPECT_EQ(types(build("HELLO", "Q1ABC", false, true)), (QList<int>{FrameData}));
}

TEST(BuildMessageFrames, HeartbeatIsOneFrame)
{
    const FrameList frames = build("CQ CQ CQ FN42");
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first().second, FirstFrame | LastFrame);
    EXPECT_EQ(received(frames), (QStringList{"Q2DEF: @ALLCALL CQ CQ CQ FN42 "}));
}

TEST(BuildMessageFrames, BufferedCommandsCarryAChecksumOfTheirText)
{
    MessageInfo info;
    const FrameList frames = build("Q1ABC MSG HELLO", {}, false, false, Normal, &info);
    EXPECT_EQ(types(frames).first(), FrameDirected);
    const QStringList texts = received(frames);
    EXPECT_EQ(texts.first(), "Q2DEF: Q1ABC MSG ");
    EXPECT_EQ(texts.mid(1).join(""), "HELLO " + checksum16("HELLO"));
    EXPECT_EQ(info.cmd, " MSG");

    EXPECT_EQ(received(build("@APRSIS MSG HELLO")).mid(1).join(""), "HELLO");
    EXPECT_EQ(received(build("@APRSIS MSG TO: HELLO")).mid(1).join(""), "HELLO");

    const FrameList relay = build("Q1ABC>Q3GHI MSG HI THERE");
    EXPECT_EQ(received(relay).first(), "Q2DEF: Q1ABC> ");
    EXPECT_EQ(received(relay).mid(1).join(""),
              "Q3GHI MSG HI THERE " + checksum16("Q3GHI MSG HI THERE"));

    // A command that is not buffered leaves the text as typed.
    EXPECT_EQ(received(build("Q1ABC? HELLO")).mid(1).join(""), " HELLO");
}

TEST(BuildMessageFrames, AfterADirectedFrameEverythingIsData)
{
    const FrameList frames = build("Q1ABC ACK CQ CQ Q3GHI SNR?");
    EXPECT_EQ(types(frames).first(), FrameDirected);
    for (int type : types(frames).mid(1))
        EXPECT_EQ(type, FrameData);
    // " ACK" is buffered but carries no checksum: only its leading blank goes.
    EXPECT_EQ(received(frames).mid(1).join(""), "CQ CQ Q3GHI SNR?");
}

TEST(BuildMessageFrames, CompoundCallsignsTurnDirectedFramesIntoCompoundFrames)
{
    const FrameList mine = build("Q1ABC SNR -10", {}, false, false, Normal, nullptr, "QA3/Q2DEF");
    EXPECT_EQ(types(mine), (QList<int>{FrameCompound, FrameCompoundDirected}));
    EXPECT_EQ(received(mine), (QStringList{"QA3/Q2DEF: ", "Q1ABC SNR -10 "}));

    MessageInfo info;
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
    EXPECT_EQ(build("E", {}, false, false, Slow).first().second,
              FastDataFrame | FirstFrame | LastFrame);
}

TEST(BuildMessageFrames, TextNoFrameCanCarryGivesNoFrames)
{
    // The loop used to repeat the same pass for ever here; a message that
    // cannot be sent whole is not sent at all, and the caller shows why.
    for (const QString& text : {QStringLiteral("hello"), QStringLiteral("HELLO \u20ac"),
                                QStringLiteral("HELLO\tWORLD"), QStringLiteral("\u00e9")})
        EXPECT_TRUE(build(text).isEmpty()) << text.toStdString();
    EXPECT_TRUE(build(QStringLiteral("HELLO \u20ac"), {}, false, false, Turbo).isEmpty());
}

TEST(BuildMessageFrames, InfoIsOnlyWrittenForADirectedFrame)
{
    MessageInfo info{"before", "before", "before"};
    build("HELLO WORLD", {}, false, false, Normal, &info);
    EXPECT_EQ(info.to, "before");
    build("Q1ABC SNR +05", {}, false, false, Normal, &info);
    EXPECT_EQ(info.to, "Q1ABC");
    EXPECT_EQ(info.cmd, " SNR");
    EXPECT_EQ(info.num, " +05");
}
