/*
 * Tests BandHop. due() picks the schedule row that holds at a moment, judged by time of day only,
 * with both ends included, across midnight, and with a tie-break order for overlapping rows. The
 * offer tests follow BandHop's state: a due frequency is offered once, and arm(), hopped() and
 * dialMoved() decide when it may be offered again.
 */
#include "engine/BandHop.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Band "20m", with both ends on one fixed day; an end earlier than the start means the span
// crosses midnight.
StationList::Station row(Radio::Frequency frequency, QTime at, QTime until)
{
    QDate const day(2000, 1, 1);
    return {"20m", frequency, QDateTime(day, at, Qt::UTC), QDateTime(day, until, Qt::UTC), {}};
}

QDateTime at(int h, int m, int s = 0, int ms = 0)
{
    // Any day: only the time of day counts.
    return QDateTime(QDate(2026, 12, 12), QTime(h, m, s, ms), Qt::UTC);
}

// 0 stands for nothing due.
Radio::Frequency dueAt(StationList::Stations const& schedule, QDateTime const& now)
{
    auto const due = BandHop::due(schedule, now);
    return due ? due->frequency : 0;
}

} // namespace

TEST(BandHop, RowsHoldFromSwitchAtToUntilBothIncludedAndAcrossMidnight)
{
    // Three shapes: 22:00 to 02:00 across midnight, a single moment at 08:00, and a plain daytime
    // span.
    StationList::Stations const overnight{row(7078000, QTime(22, 0), QTime(2, 0))};
    StationList::Stations const instant{row(10130000, QTime(8, 0), QTime(8, 0))};
    StationList::Stations const daytime{row(14078000, QTime(9, 0), QTime(17, 0))};
    struct Case
    {
        StationList::Stations const& schedule;
        QDateTime now;
        Radio::Frequency due;
    };
    for (auto const& c : {
             // Each edge is probed at the boundary and one millisecond beyond it. 02:00:00.000 is
             // still due for the overnight row while 02:00:00.001 is not, and the instant row
             // holds at 08:00:00.000 only.
             Case{overnight, at(23, 30), 7078000},
             Case{overnight, at(1, 0), 7078000},
             Case{overnight, at(0, 0), 7078000},
             Case{overnight, at(2, 0), 7078000},
             Case{overnight, at(2, 0, 0, 1), 0},
             Case{overnight, at(12, 0), 0},
             Case{instant, at(8, 0), 10130000},
             Case{instant, at(8, 0, 0, 1), 0},
             Case{instant, at(7, 59, 59, 999), 0},
             Case{daytime, at(9, 0), 14078000},
             Case{daytime, at(17, 0), 14078000},
             Case{daytime, at(17, 0, 0, 1), 0},
             Case{daytime, at(8, 59, 59, 999), 0},
         })
        EXPECT_EQ(dueAt(c.schedule, c.now), c.due)
            << c.now.toString(Qt::ISODateWithMs).toStdString();
}

// The frequencies 1 and 2 only label the rows. First pair: the later start, 11:00, wins. Second
// pair: the starts are equal and the later end, 15:00, wins. Third pair: the rows are identical
// and the later schedule row wins. An empty schedule gives 0.
TEST(BandHop, OfOverlappingRowsTheLaterSwitchAtThenUntilThenScheduleRowWins)
{
    auto const now = at(12, 0);
    EXPECT_EQ(dueAt({row(2, QTime(11, 0), QTime(13, 0)), row(1, QTime(10, 0), QTime(14, 0))}, now),
              2u);
    EXPECT_EQ(dueAt({row(2, QTime(10, 0), QTime(15, 0)), row(1, QTime(10, 0), QTime(14, 0))}, now),
              2u);
    EXPECT_EQ(dueAt({row(1, QTime(10, 0), QTime(14, 0)), row(2, QTime(10, 0), QTime(14, 0))}, now),
              2u);
    EXPECT_EQ(dueAt({}, now), 0u);
}

TEST(BandHop, AStoredRowOnAnotherDayCountsByItsTimeOfDay)
{
    // The start and end lie on different days, the end date even earlier, yet only 06:00 to 07:00
    // of any day counts.
    StationList::Station stored{"40m",
                                7078000,
                                QDateTime(QDate(2024, 5, 3), QTime(6, 0), Qt::UTC),
                                QDateTime(QDate(2019, 1, 9), QTime(7, 0), Qt::UTC),
                                {}};
    EXPECT_EQ(dueAt({stored}, at(6, 30)), 7078000u);
    EXPECT_EQ(dueAt({stored}, at(7, 30)), 0u);
}

TEST(BandHop, ADueFrequencyIsOfferedOncePerArrival)
{
    BandHop hop;
    // At the dial already: never offered.
    EXPECT_FALSE(hop.offer(14078000, 14078000));
    // A due frequency that differs from the dial is offered.
    EXPECT_TRUE(hop.offer(7078000, 14078000));
    // Cancelled (nothing hopped): the same frequency is not offered again...
    EXPECT_FALSE(hop.offer(7078000, 14078000));
    // ...until the schedule is edited or switching is switched on.
    hop.arm();
    EXPECT_TRUE(hop.offer(7078000, 14078000));
    // Another frequency due in between brings the first one back.
    EXPECT_TRUE(hop.offer(10130000, 14078000));
    // Offered again because another frequency was offered in between.
    EXPECT_TRUE(hop.offer(7078000, 14078000));

    // Accepted but the dial did not get there: offered again.
    hop.hopped(7078000);
    // hopped() without the dial arriving leaves it armed, so it is offered again.
    EXPECT_TRUE(hop.offer(7078000, 14078000));
    // Accepted and reached, then tuned away by the operator: not again.
    hop.hopped(7078000);
    hop.dialMoved(7078000);
    // Arriving at the hop target keeps it armed. Moving elsewhere disarms it, and after that
    // nothing is offered even though the due frequency differs from the dial.
    EXPECT_TRUE(hop.armed());
    hop.dialMoved(7074000);
    EXPECT_FALSE(hop.armed());
    EXPECT_FALSE(hop.offer(7078000, 7074000));
}
