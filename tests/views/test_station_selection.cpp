/*
 * Tests the free functions that turn a selected row or offset into a callsign and into display
 * text. callsignSelected prefers a selected call. Otherwise it takes the newest station within a
 * window around the offset, where the window depends on the submode of the last frame there. The
 * other helpers build the compose hint, parse offset cells, join recent frames and render a
 * station's hearing list as HTML.
 */
#include "views/StationSelection.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QDateTime const now{QDate{2026, 12, 12}, QTime{12, 0, 0}, Qt::UTC};

// Records a station heard secondsAgo before now at the given offset.
CallDetail station(QString const& call, int freq, int secondsAgo)
{
    CallDetail record;
    record.call = call;
    record.freq = freq;
    record.utcTimestamp = now.addSecs(-secondsAgo);
    return record;
}

// The bits value marks how a frame ends; in these tests 2 marks the end of a message.
ActivityDetail frame(QString const& text, int bits, int secondsAgo, int submode = 0)
{
    ActivityDetail detail;
    detail.text = text;
    detail.bits = bits;
    detail.utcTimestamp = now.addSecs(-secondsAgo);
    detail.submode = submode;
    return detail;
}

TEST(StationSelection, TheBandRowNamesTheLatestStationWithinItsWindow)
{
    QMap<QString, CallDetail> calls;
    for (auto const& record :
         {station("Q1OLD", 1495, 120), station("Q2NEW", 1510, 60), station("Q3FAR", 1511, 1),
          station("Q5TIE", 2005, 30), station("Q4TIE", 1995, 30), station("Q6BARE", 3000, 1)})
        calls.insert(record.call, record);
    QMap<int, QList<ActivityDetail>> band{
        {1500, {frame("A", 0, 10, 1), frame("B", 0, 5, 0)}}, // Normal last: 10 Hz
        {2000, {frame("C", 0, 5, 1)}},                       // Fast: 16 Hz
    };
    using StationSelection::callsignSelected;

    // Within 10 Hz of 1500, Q1OLD at 1495 and Q2NEW at 1510 qualify, and Q3FAR at 1511 does not.
    // Q2NEW is the more recent.
    EXPECT_EQ(callsignSelected({}, 1500, band, calls), "Q2NEW");
    // Q4TIE and Q5TIE are both inside 16 Hz and equally recent; the expected pick is Q4TIE.
    EXPECT_EQ(callsignSelected({}, 2000, band, calls), "Q4TIE");
    // An offset without frames has no window.
    EXPECT_EQ(callsignSelected({}, 3000, band, calls), "Q6BARE");
    EXPECT_EQ(callsignSelected({}, 3001, band, calls), "");
    // A selected call row wins; no selection names no one.
    EXPECT_EQ(callsignSelected("Q1OLD", 1500, band, calls), "Q1OLD");
    EXPECT_EQ(callsignSelected({}, std::nullopt, band, calls), "");
}

TEST(StationSelection, HintAndOffsetCell)
{
    EXPECT_EQ(StationSelection::composeHint({}), "TYPE YOUR OUTGOING MESSAGES HERE.");
    EXPECT_EQ(StationSelection::composeHint("q1aaa"),
              "TYPE YOUR OUTGOING DIRECTED MESSAGE TO Q1AAA HERE.");
    EXPECT_EQ(StationSelection::offsetOfCellText("1500 Hz"), 1500);
    EXPECT_EQ(StationSelection::offsetOfCellText("-20 Hz"), -20);
    // A number too large for an int, or text without a number, gives 0.
    EXPECT_EQ(StationSelection::offsetOfCellText("99999999999 Hz"), 0);
    EXPECT_EQ(StationSelection::offsetOfCellText("abc"), 0);
}

TEST(StationSelection, RecentTextJoinsTheYoungFramesAndMarksEachEnd)
{
    QList<ActivityDetail> const frames{frame("OLD ", 1, 120), frame("HELLO ", 1, 119),
                                       frame("WORLD  ", 2, 100), frame("NEXT", 0, 90)};
    // With 2 the 120-second-old frame is dropped and the 119-second-old one kept. With 0 nothing
    // is dropped. The frame with bits 2 is followed by the marker.
    auto const recent = StationSelection::recentText(frames, now, 2, "*");
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->text, "HELLO WORLD * NEXT");
    // The time is that of the first frame kept.
    EXPECT_EQ(recent->time, now.addSecs(-119));
    EXPECT_FALSE(recent->endsMessage);

    auto const all = StationSelection::recentText(frames.mid(0, 3), now, 0, "*");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->text, "OLD HELLO WORLD * ");
    EXPECT_TRUE(all->endsMessage);

    // Only a frame too old to keep remains, so no text is returned.
    EXPECT_FALSE(StationSelection::recentText(frames.mid(0, 1), now, 2, "*"));
}

TEST(StationSelection, CallDetailListsWhomTheStationHearsAndWhoHearsIt)
{
    QMap<QString, QSet<QString>> const outgoing{{"Q1AAA", {"Q2<B>"}}};
    QMap<QString, QSet<QString>> const incoming{{"Q2<B>", {"Q1AAA"}}};
    // Callsigns are HTML-escaped. A station with no entries gives only its heading and a newline,
    // and an empty call gives an empty string.
    EXPECT_EQ(StationSelection::generateCallDetail("Q1AAA", outgoing, incoming),
              "<h1>Q1AAA</h1>\n<p><strong>HEARING</strong>: Q2&lt;B&gt;</p>\n");
    EXPECT_EQ(StationSelection::generateCallDetail("Q9ZZZ", outgoing, incoming),
              "<h1>Q9ZZZ</h1>\n\n");
    EXPECT_EQ(StationSelection::generateCallDetail({}, outgoing, incoming), "");
}

} // namespace
