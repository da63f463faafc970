/*
 * Tests that RxActivityDisplay empties the received-activity queue in one processRxActivity call.
 * It shows only frames near the operator's offset, or frames matching a buffered message addressed
 * to W9XYZ or a configured group, yet hands every frame to API listeners. SetUp wires each display
 * signal to a recorder before any test body runs. queue() appends frames with a fixed dial, SNR
 * and drift, and each test then calls processRxActivity with the operator's offset and compares
 * what was recorded.
 */
#include "codec/Varicode.h"
#include "engine/ReceivedActivity.h"
#include "engine/RxActivityDisplay.h"
#include "modem/TxLoop.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// One textDisplayed emission as recorded; the timestamp and tx flag are dropped, the flag being
// checked as it arrives.
struct Line
{
    QString text;
    int offset;
    bool newBlock;
    bool last;
};

class RxActivityDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The EXPECTs inside these handlers check every emission: received text is never marked as
        // sent, the only network type is RX.ACTIVITY, and each heard call is a spot.
        QObject::connect(&display, &RxActivityDisplay::textDisplayed,
                         [this](QString const& text, int offset, QDateTime const&, bool isTx,
                                bool newBlock, bool last) {
                             EXPECT_FALSE(isTx);
                             lines.push_back({text, offset, newBlock, last});
                         });
        QObject::connect(
            &display, &RxActivityDisplay::networkMessage,
            [this](QString const& type, QString const& value, QVariantMap const& params) {
                EXPECT_EQ(type, "RX.ACTIVITY");
                apiTexts << value;
                apiParams << params;
            });
        QObject::connect(&display, &RxActivityDisplay::callHeard,
                         [this](CallDetail const& call, bool spot) {
                             EXPECT_TRUE(spot);
                             heard << call.call;
                         });
        QObject::connect(&display, &RxActivityDisplay::textBlockEnded,
                         [this](int offset) { endedBlocks << offset; });
        QObject::connect(&display, &RxActivityDisplay::directedOffsetEnded,
                         [this](int offset) { endedDirected << offset; });
    }

    // The returned reference is used before the next append, since a later append may move the
    // list's storage.
    ActivityDetail& queue(QString const& text, int offset, int bits = 0, int submode = 0)
    {
        ActivityDetail frame;
        frame.text = text;
        frame.offset = offset;
        frame.dial = 14078000;
        frame.bits = bits;
        frame.snr = -12;
        frame.submode = submode;
        frame.tdrift = 0.25f;
        // Follows the pinned clock, so every frame is stamped 12:00:00 unless a test overrides it.
        frame.utcTimestamp = driftedCurrentDateTimeUtc();
        activity.rxActivityQueue.append(frame);
        return activity.rxActivityQueue.last();
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (auto const& line : lines)
            texts << line.text;
        return texts;
    }

    PinnedClock clock{utcAt(12, 0, 0)};
    // Lists @GROUP as the station's group, so a buffer addressed to @GROUP is shown while one to
    // @OTHER is not.
    StationConfiguration configuration{{{"MyGroups", QStringList{"@GROUP"}}}};
    TxLoop cqLoop{"CQ calls"};
    ReceivedActivity activity;
    // Declared after the members it takes, since members are built in declaration order.
    RxActivityDisplay display{activity, configuration.context(), cqLoop};

    std::vector<Line> lines;
    QStringList apiTexts;
    QList<QVariantMap> apiParams;
    QStringList heard;
    QList<int> endedBlocks;
    QList<int> endedDirected;
};

// With the operator at 1500, Normal shows 1510 and 1490, which are 10 Hz off, but not 1512; Fast
// still shows 1516 but not 1517, so the window depends on the submode.
TEST_F(RxActivityDisplayTest, FramesNearTheOperatorsOffsetAreShown)
{
    queue("NEAR", 1510);
    queue("TOO FAR IN NORMAL", 1512);
    queue("NEAR ENOUGH IN FAST", 1516, 0, Varicode::Fast);
    queue("TOO FAR IN FAST", 1517, 0, Varicode::Fast);
    queue("BELOW", 1490);
    display.processRxActivity(1500);
    EXPECT_EQ(shownTexts(), (QStringList{"NEAR", "NEAR ENOUGH IN FAST", "BELOW"}));
    EXPECT_TRUE(activity.rxActivityQueue.isEmpty());
    // API clients see every frame.
    EXPECT_EQ(apiTexts.size(), 5);
}

TEST_F(RxActivityDisplayTest, ApiClientsGetEveryFrameAsItWasQueued)
{
    // Bits FirstFrame|LastFrame arrive as BITS 3 and submode 4 as SPEED 4; the frame is far from
    // 1500 yet still reported.
    auto& frame = queue("K1ABC: HELLO", 2000, Varicode::FirstFrame | Varicode::LastFrame, 4);
    frame.utcTimestamp = QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC);
    display.processRxActivity(1500);
    ASSERT_EQ(apiParams.size(), 1);
    EXPECT_EQ(apiTexts, QStringList{"K1ABC: HELLO"});
    // FREQ is dial plus offset: 14078000 + 2000 = 14080000; UTC is the overridden timestamp in
    // milliseconds since the epoch.
    QVariantMap const expected{
        {"_ID", -1},       {"FREQ", 14080000}, {"DIAL", 14078000},
        {"OFFSET", 2000},  {"SNR", -12},       {"SPEED", 4},
        {"TDRIFT", 0.25f}, {"BITS", 3},        {"UTC", qint64{2208988800000}}};
    EXPECT_EQ(apiParams.first(), expected);
    // Equal values are not enough: the UTC value must be carried as a 64-bit integer.
    EXPECT_EQ(apiParams.first().value("UTC").typeId(), QMetaType::LongLong);
}

TEST_F(RxActivityDisplayTest, AMessageToTheOperatorOrAGroupIsShownFromAnywhere)
{
    for (auto const& [offset, to] :
         {std::pair{800, QString{"W9XYZ"}}, std::pair{2400, QString{"@GROUP"}},
          std::pair{2800, QString{"@OTHER"}}}) {
        // Each buffer gets a recipient and a time; the frame at 805 is matched to the buffer at
        // 800.
        activity.messageBuffer[offset].cmd.to = to;
        activity.messageBuffer[offset].cmd.utc = driftedCurrentDateTimeUtc();
    }
    CallDetail compound;
    compound.call = "VE3/K1ABC";
    compound.utcTimestamp = driftedCurrentDateTimeUtc().addSecs(-15);
    activity.messageBuffer[2400].compound.append(compound);

    queue("FOR ME", 805);
    queue("FOR MY GROUP ", 2400, Varicode::LastFrame);
    queue("FOR OTHERS", 2800);
    display.processRxActivity(1500);
    // The compound call is put before the group text, and the last frame's trailing space gets the
    // end marker.
    EXPECT_EQ(shownTexts(), (QStringList{"FOR ME", "VE3/K1ABC: FOR MY GROUP \u2662 "}));
    // The end of a buffered message keeps its text block open.
    EXPECT_EQ(endedDirected, QList<int>{2400});
    EXPECT_TRUE(endedBlocks.isEmpty());
    // The API saw the texts before they were decorated.
    EXPECT_EQ(apiTexts, (QStringList{"FOR ME", "FOR MY GROUP ", "FOR OTHERS"}));
}

TEST_F(RxActivityDisplayTest, HeartbeatsAndUnresolvedCallsignsAreNeverShown)
{
    // Each of these is directed and at the operator's offset, yet heartbeats and the unresolved
    // sender are hidden.
    for (QString text : {"K1ABC: HB AUTO", "K1ABC: @ALLCALL HB FN42", "<....>: W9XYZ SNR?"})
        queue(text, 1500).isDirected = true;
    queue("K1ABC: W9XYZ SNR?", 1500).isDirected = true;
    display.processRxActivity(1500);
    EXPECT_EQ(shownTexts(), QStringList{"K1ABC: W9XYZ SNR?"});
}

TEST_F(RxActivityDisplayTest, TheLastFrameEndsItsLineAndItsBlock)
{
    // Two frames at one offset: the first opens a block, the last closes both its block and the
    // directed offset.
    queue("K1ABC: HELLO ", 1500, Varicode::FirstFrame);
    queue("WORLD   ", 1500, Varicode::LastFrame);
    display.processRxActivity(1500);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].newBlock);
    EXPECT_FALSE(lines[0].last);
    // The trailing blanks of "WORLD   " shrink to one before the marker is added.
    EXPECT_EQ(lines[1].text, "WORLD \u2662 ");
    EXPECT_TRUE(lines[1].last);
    EXPECT_EQ(endedBlocks, QList<int>{1500});
    EXPECT_EQ(endedDirected, QList<int>{1500});
}

// Only an undirected first frame that begins with a callsign and colon is reported heard, whatever
// its offset; none of these is shown.
TEST_F(RxActivityDisplayTest, TheSenderOfAPlainFirstFrameIsHeard)
{
    queue("K1ABC: HELLO", 3000, Varicode::FirstFrame);      // far away, still heard
    queue("SAYS K1ABC: HELLO", 3000, Varicode::FirstFrame); // does not start with it
    queue("VE3XYZ: AGAIN", 3000);                           // not a first frame
    queue("VE3ABC: DIRECTED", 3000, Varicode::FirstFrame).isDirected = true;
    display.processRxActivity(1500);
    EXPECT_EQ(heard, QStringList{"K1ABC"});
    EXPECT_TRUE(lines.empty());
}

// A five-minute loop period starts the CQ loop; a frame too far to show leaves it running, a shown
// one stops it.
TEST_F(RxActivityDisplayTest, AShownFrameStopsTheCqLoop)
{
    cqLoop.onTxLoopPeriodChangeStart(5 * 60 * 1000);
    ASSERT_TRUE(cqLoop.isActive());
    queue("FAR AWAY", 2500);
    display.processRxActivity(1500);
    EXPECT_TRUE(cqLoop.isActive());
    queue("ANSWER", 1500);
    display.processRxActivity(1500);
    EXPECT_FALSE(cqLoop.isActive());
}

} // namespace
