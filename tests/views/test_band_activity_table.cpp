/*
 * Checks the band activity view. composeBandRow joins an offset's frames into one row's text,
 * measured against a pinned time of 12:00. It drops frames past the aging limit unless the offset
 * is selected, hides heartbeats on request, brackets low-confidence text and ends last frames with
 * the marker. speedText maps a submode number to its labels. The fixture wires a BandActivityTable
 * over a six-column QTableWidget, a ReceivedActivity, TableOptions and a configuration with the
 * highlight word DX and the own call Q1ME. Tests change the activity or options, call display()
 * and read back the cells, headers, hidden columns, colours and selection.
 */
#include "views/BandActivityTable.h"

#include "codec/Varicode.h"
#include "engine/ReceivedActivity.h"
#include "views/TableOptions.h"

#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString const eot = QStringLiteral("♢");

// The frame time is counted back from the pinned 12:00, so secondsAgo decides aging directly.
ActivityDetail frame(QString const& text, int secondsAgo = 0, int bits = 0)
{
    ActivityDetail detail;
    detail.text = text;
    detail.utcTimestamp = utcAt(12, 0, 0).addSecs(-secondsAgo);
    detail.bits = bits;
    return detail;
}

// The default aging of 2 (minutes) puts the cutoff at 120 s: 119 s is kept and 120 s is dropped.
QString rowText(QList<ActivityDetail> const& frames, bool showHeartbeats, int aging = 2,
                bool selected = false)
{
    return composeBandRow(frames, selected, aging, utcAt(12, 0, 0), showHeartbeats, eot).text;
}

TEST(BandActivityRow, OldFramesAgeOutUnlessTheOffsetIsSelected)
{
    // Trailing spaces are trimmed and the kept frames are joined with single spaces, giving "A B"
    // when both survive.
    EXPECT_EQ(rowText({frame("A ", 120), frame("B ", 119)}, true), "B");
    EXPECT_EQ(rowText({frame("A ", 120), frame("B ", 119)}, true, 2, true), "A B");
    // An aging of 0 turns aging off. Even a frame an hour old is kept.
    EXPECT_EQ(rowText({frame("A ", 3600), frame("B ", 119)}, true, 0), "A B");
    EXPECT_EQ(rowText({frame("A ", 120)}, true), "") << "no row";
    EXPECT_EQ(rowText({}, true), "");
}

TEST(BandActivityRow, HeartbeatsAndTheirAcknowledgementsHideOnRequest)
{
    // A call frame followed by a heartbeat. With heartbeats hidden, both vanish together and leave
    // no row.
    QList<ActivityDetail> const heartbeat{frame("Q1AAA: "), frame("@HB HEARTBEAT FN42 ")};
    EXPECT_EQ(rowText(heartbeat, false), "");
    EXPECT_EQ(rowText(heartbeat, true), "Q1AAA: @HB HEARTBEAT FN42");

    QList<ActivityDetail> const ack{frame("Q1AAA: Q1ME MSG ID 42 ")};
    EXPECT_EQ(rowText(ack, false), "");
    // Only an acknowledgement that opens the row is hidden. After a shown call frame it stays.
    EXPECT_EQ(rowText({frame("Q1AAA: "), frame("Q1ME MSG ID 42 ")}, false), "Q1AAA: Q1ME MSG ID 42")
        << "after a shown frame it stays";

    auto const row =
        composeBandRow({frame("Q1AAA: HELLO "), frame("Q1AAA: "), frame("@HB HEARTBEAT FN42 ")},
                       false, 2, utcAt(12, 0, 0), false, eot);
    EXPECT_EQ(row.text, "Q1AAA: HELLO");
    EXPECT_EQ(row.newest.text, "Q1AAA: HELLO ") << "the values come from the newest shown frame";
}

TEST(BandActivityRow, LastFramesEndWithTheMarker)
{
    auto low = frame("HELLO", 0, Varicode::LastFrame);
    low.isLowConfidence = true;
    // The low-confidence text is put in brackets, and the marker follows it after one space.
    EXPECT_EQ(rowText({frame("Q1AAA: ", 0, Varicode::FirstFrame), low}, true), "Q1AAA: [HELLO] ♢");
    // A LastFrame frame "HI  " is trimmed before the marker. A later frame continues after it: "HI
    // ♢ AGAIN".
    EXPECT_EQ(rowText({frame("HI  ", 0, Varicode::LastFrame), frame("AGAIN ")}, true),
              "HI ♢ AGAIN");
    auto const row = composeBandRow({frame("HI ", 0, Varicode::LastFrame)}, false, 2,
                                    utcAt(12, 0, 0), true, eot);
    // newestPart keeps the trailing space that the joined row text loses.
    EXPECT_EQ(row.newestPart, "HI ♢ ");
}

TEST(BandActivityRow, SpeedTexts)
{
    EXPECT_EQ(speedText(Varicode::Normal).text, "N");
    EXPECT_EQ(speedText(Varicode::Normal).tooltip, "NORMAL");
    EXPECT_EQ(speedText(Varicode::Slow).text, "S");
    EXPECT_EQ(speedText(Varicode::Turbo).text, "VELOX 40 wpm");
    EXPECT_EQ(speedText(Varicode::Ultra).tooltip, "VELOX 60 wpm");
    EXPECT_EQ(speedText(Varicode::Ultra).name, "VELOX 60");
    // A stored or received number that names no submode.
    for (int const bad : {3, -1, 16, 1000}) {
        EXPECT_EQ(speedText(bad).text, "") << bad;
        EXPECT_EQ(speedText(bad).name, "") << bad;
    }
}

class BandActivityTableTest : public ::testing::Test
{
protected:
    // The headers are set here in full. The table itself rewrites them when minimal labels are
    // chosen.
    BandActivityTableTest()
        : config{{{"PrimaryHighlightWords", QStringList{"DX"}}, {"MyCall", "Q1ME"}}}
    {
        table.setColumnCount(6);
        table.setHorizontalHeaderLabels(
            {"Offset", "Age", "SNR", "Time Delta", "Speed", "Message(s)"});
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.setSelectionMode(QAbstractItemView::SingleSelection);
        // The table is built last, over members declared before it. Heartbeats are shown so that
        // test frames are never filtered out.
        band = std::make_unique<BandActivityTable>(table, activity, options, config.context());
        band->setShowHeartbeats(true);
    }

    void add(int offset, QString const& text, int snr = -10, float tdrift = 0.f,
             int submode = Varicode::Normal)
    {
        // Each added frame is stamped at the pinned now, so it shows as "now" and never ages out.
        ActivityDetail detail = frame(text);
        detail.offset = offset;
        detail.snr = snr;
        detail.tdrift = tdrift;
        detail.submode = submode;
        activity.addBandActivity(detail);
    }

    QString cell(int row, int column) const { return table.item(row, column)->text(); }
    QColor background(int row) const { return table.item(row, 0)->background().color(); }

    PinnedClock clock{utcAt(12, 0, 0)};
    StationConfiguration config;
    ReceivedActivity activity;
    TableOptions options;
    QTableWidget table;
    std::unique_ptr<BandActivityTable> band;
};

TEST_F(BandActivityTableTest, CellsFollowTheLabelOption)
{
    // A time drift of -0.0125 s becomes "-12 ms".
    add(1500, "Q1AAA: HELLO ", -12, -0.0125f, Varicode::Turbo);
    add(1700, "Q1AAB: HI ", 61);
    activity.bandActivity[1900]; // no frames, no row
    band->display();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "1500 Hz");
    EXPECT_EQ(table.item(0, 0)->data(Qt::UserRole).toInt(), 1500);
    EXPECT_EQ(cell(0, 1), "now");
    EXPECT_EQ(cell(0, 2), "-12 dB");
    EXPECT_EQ(cell(0, 3), "-12 ms");
    EXPECT_EQ(cell(0, 4), "VELOX 40 wpm");
    EXPECT_EQ(cell(0, 5), "Q1AAA: HELLO");
    EXPECT_EQ(cell(1, 2), "") << "61 dB is no measured SNR";
    EXPECT_EQ(table.horizontalHeaderItem(0)->text(), "Offset");
    EXPECT_FALSE(table.isColumnHidden(0));
    // The time-drift and speed columns start hidden, and the offset column starts shown.
    EXPECT_TRUE(table.isColumnHidden(3));
    EXPECT_TRUE(table.isColumnHidden(4));

    // Minimal labels drop the units from cells ("1500", "-12") and shorten some headers ("Off",
    // "TD"). The message header keeps its full text.
    options.setShowColumn("all", "minimal_labels", true);
    options.setShowColumn("band", "tdrift", true);
    band->display();
    EXPECT_EQ(cell(0, 0), "1500");
    EXPECT_EQ(cell(0, 3), "-12");
    EXPECT_EQ(table.horizontalHeaderItem(0)->text(), "Off");
    EXPECT_EQ(table.horizontalHeaderItem(3)->text(), "TD");
    EXPECT_EQ(table.horizontalHeaderItem(5)->text(), "Message(s)");
    EXPECT_FALSE(table.isColumnHidden(3));

    options.setShowColumn("all", "minimal_labels", false);
    band->display();
    EXPECT_EQ(table.horizontalHeaderItem(0)->text(), "Offset") << "the full text comes back";
}

TEST_F(BandActivityTableTest, ASubmodeThatNamesNoneShowsNoSpeed)
{
    // Submode 3 still yields a row, with an empty speed cell.
    add(1500, "Q1AAA: HELLO ", -12, 0.f, 3);
    band->display();
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(cell(0, 4), "");
}

TEST_F(BandActivityTableTest, RowColoursByPrecedence)
{
    auto const& c = *config;
    // Four rows, one per colour rule. The DX highlight word wins over the CQ at 500. A CQ naming
    // Q1ME is coloured as CQ. A plain message to Q1ME gets the own-call colour. A plain CQCQ gets
    // no brush.
    add(500, "Q1AAA: @ALLCALL CQ DX ");
    add(700, "Q1AAA: Q1ME CQ ");
    add(900, "Q1AAA: Q1ME HELLO ");
    add(1100, "Q1AAA: CQCQ ");
    band->display();
    EXPECT_EQ(background(0), c.stored().color_primary_highlight());
    EXPECT_EQ(background(1), c.stored().color_CQ());
    EXPECT_EQ(background(2), c.stored().color_MyCall());
    EXPECT_EQ(table.item(3, 5)->background().style(), Qt::NoBrush);

    // The query marks 500 and 1100 as directed, and 500 as an all-call. 1100 takes the own-call
    // colour, while 500 keeps its highlight colour.
    band->setDirectedOffsetQuery([](int offset, bool* allCall) {
        *allCall = offset == 500;
        return offset == 500 || offset == 1100;
    });
    band->display();
    EXPECT_EQ(background(3), c.stored().color_MyCall());
    EXPECT_EQ(background(0), c.stored().color_primary_highlight());
}

// A redraw keeps the selected offset without a word, also when its row moves
// or its text grows; only losing it is announced, once.
TEST_F(BandActivityTableTest, TheSelectedOffsetStaysSelectedWhileItHasARow)
{
    add(500, "Q1AAA: HELLO ");
    add(700, "Q1AAB: HELLO ");
    band->display();
    table.selectRow(1);
    EXPECT_EQ(band->selectedOffset(), 700);
    QSignalSpy announced{table.selectionModel(), &QItemSelectionModel::selectionChanged};

    // Sorting by "-offset" moves 700 to row 0. The added frame then lengthens its text, and the
    // selection follows the offset through both redraws.
    options.setSortBy("bandActivity", "-offset");
    band->display();
    add(700, "Q1AAC: HI ");
    band->display();
    EXPECT_EQ(band->selectedOffset(), 700);
    EXPECT_EQ(table.selectedItems().first()->row(), 0);
    EXPECT_EQ(band->rowOfOffset(500), 1);
    EXPECT_EQ(announced.count(), 0);

    activity.bandActivity.remove(700);
    // Once 700 has no list its row is gone. Both lookups return -1, and exactly one selection
    // change is emitted.
    band->display();
    EXPECT_EQ(band->selectedOffset(), -1);
    EXPECT_EQ(band->rowOfOffset(700), -1);
    EXPECT_EQ(announced.count(), 1);
}

// The offset column may be hidden: the selected row still names its offset,
// and a redraw keeps it.
TEST_F(BandActivityTableTest, TheSelectedOffsetIsKeptWithItsColumnHidden)
{
    add(500, "Q1AAA: HELLO ");
    add(700, "Q1AAB: HELLO ");
    options.setShowColumn("band", "offset", false);
    band->display();
    ASSERT_TRUE(table.isColumnHidden(0));
    // The offset is still read from the selected row while column 0 is hidden.
    table.selectRow(1);
    EXPECT_EQ(band->selectedOffset(), 700);
    band->display();
    EXPECT_EQ(band->selectedOffset(), 700);
}

} // namespace
