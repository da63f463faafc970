/*
 * Checks CallActivityTable, which draws one row per station from a CallActivity into a
 * thirteen-column QTableWidget. It reads settings from a StationConfiguration, column and label
 * choices from TableOptions, and waiting-message counts through a callback. The fixture can
 * rebuild the configuration and table wrapper from settings values while keeping the same
 * activity, widget and inbox. display() sets the selected callsign and redraws. Rows are
 * identified through the callsign stored in column 1, so tests read cells by callsign, not by row
 * number.
 */
#include "views/CallActivityTable.h"

#include "codec/Varicode.h"
#include "views/CallActivity.h"
#include "views/TableOptions.h"

#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

class CallActivityTableTest : public ::testing::Test
{
protected:
    CallActivityTableTest()
    {
        // The columns, in order: marker, callsign, age, SNR, offset, drift, speed, grid, distance,
        // azimuth, logged, name, comment.
        table.setColumnCount(13);
        table.setHorizontalHeaderLabels({"★", "Callsigns", "Age", "SNR", "Offset", "Time Delta",
                                         "Speed", "Grid", "Distance", "°", "✓", "Name", "Comment"});
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.setSelectionMode(QAbstractItemView::SingleSelection);
        configure({});
    }

    // Settings as the settings file holds them; a table built over them.
    void configure(StationConfiguration::Values const& values)
    {
        // The table wrapper is built over the configuration's context. It is dropped first, so the
        // old wrapper never outlives the configuration it was built on.
        calls.reset();
        config = std::make_unique<StationConfiguration>(values);
        calls = std::make_unique<CallActivityTable>(table, activity, options, config->context());
        // The counts are read through the lambda at each redraw, so a test can change inbox
        // between displays without rebuilding.
        calls->setInboxCounts([this] { return inbox; });
    }

    // The record is logged, then a reference to the stored copy is returned, so a test can set
    // fields after the merge without going through log again.
    CallDetail& add(QString const& call, int secondsAgo = 0)
    {
        CallDetail record;
        record.call = call;
        record.freq = 1500;
        record.snr = -10;
        record.utcTimestamp = utcAt(12, 0, 0).addSecs(-secondsAgo);
        activity.log(record, false);
        return activity.calls[call];
    }

    void display(QString const& selected = {})
    {
        // The selection is set before the redraw. The redraw either keeps it or clears it.
        calls->setSelectedCall(selected);
        calls->display();
    }

    QStringList rows() const
    {
        QStringList keys;
        // Column 1 carries the callsign in UserRole, including group rows such as @ALLCALL.
        for (int row = 0; row < table.rowCount(); ++row)
            keys << table.item(row, 1)->data(Qt::UserRole).toString();
        return keys;
    }
    QTableWidgetItem* cell(QString const& call, int column) const
    {
        int const row = calls->rowOfCall(call);
        // Null when the callsign has no row, so tests can ASSERT before using it.
        return row < 0 ? nullptr : table.item(row, column);
    }

    PinnedClock clock{utcAt(12, 0, 0)};
    std::unique_ptr<StationConfiguration> config;
    CallActivity activity;
    TableOptions options;
    QMap<QString, int> inbox;
    QTableWidget table;
    std::unique_ptr<CallActivityTable> calls;
};

TEST_F(CallActivityTableTest, AgedStationsStayOnlyWhileSelectedOrWithMessages)
{
    // With 10 minutes of aging, 630 s is aged and 599 s is not. The header counts only Q1NEW, and
    // the @ALLCALL row is always first here.
    configure({{"CallsignAging", 10}});
    add("Q1OLD", 630);
    add("Q1NEW", 599);
    display();
    EXPECT_EQ(rows(), (QStringList{"@ALLCALL", "Q1NEW"}));
    EXPECT_EQ(table.horizontalHeaderItem(1)->text(), "Callsigns (1)");

    // Selecting an aged station keeps its row, but it is still left out of the header count.
    display("Q1OLD");
    EXPECT_EQ(rows(), (QStringList{"@ALLCALL", "Q1NEW", "Q1OLD"}));
    EXPECT_EQ(table.horizontalHeaderItem(1)->text(), "Callsigns (1)");
    EXPECT_EQ(calls->selectedCall(), "Q1OLD");

    inbox["Q1OLD"] = 1;
    display();
    // A waiting message also keeps the aged station, and moves it ahead of Q1NEW.
    EXPECT_EQ(rows(), (QStringList{"@ALLCALL", "Q1OLD", "Q1NEW"}));
    EXPECT_EQ(table.horizontalHeaderItem(1)->text(), "Callsigns (1)");

    activity.calls.clear();
    display();
    // With no stations, the header loses its count entirely rather than showing zero.
    EXPECT_EQ(table.horizontalHeaderItem(1)->text(), "Callsigns");
}

TEST_F(CallActivityTableTest, Markers)
{
    // Now is 13:00. Q1ACK replied 10 minutes ago. Q1CQ called 4 min 59 s ago and shows "4m".
    // Q1OLDCQ called exactly 5 minutes ago and gets no marker.
    clock.set(utcAt(13, 0, 0));
    add("Q1BLK").through = "Q1AAB";
    add("Q1AAC/P");
    add("Q1MSG");
    auto& replied = add("Q1ACK");
    replied.ackTimestamp = utcAt(12, 50, 0);
    replied.cqTimestamp = utcAt(12, 58, 20);
    add("Q1CQ").cqTimestamp = utcAt(12, 55, 1);
    add("Q1OLDCQ").cqTimestamp = utcAt(12, 55, 0);
    add("Q1AAA").through = "Q1AAB";
    add("Q1PLAIN");
    inbox["Q1BLK"] = 1;
    inbox["Q1MSG"] = 2;
    // The blocklist is applied after the records exist, because configure keeps the activity. The
    // entry Q1AAC also blocks Q1AAC/P.
    configure({{"RXCallsignBlocklist", QStringList{"Q1BLK", "Q1AAC"}}});
    display();

    struct Case
    {
        char const* call;
        char const* marker;
        char const* tooltip;
        bool cqColour;
        bool bold;
    };
    // Precedence as traced: blocked beats a message and a relay (Q1BLK), and a reply beats a CQ
    // (Q1ACK). Only the reply and live-CQ rows get the CQ colour, and only a waiting message makes
    // the checked cell bold.
    Case const cases[] = {
        {"Q1BLK", "✕", "Blocked Station", false, false},
        {"Q1AAC/P", "✕", "Blocked Station", false, false},
        {"Q1MSG", "⚑", "Message Available", false, true},
        {"Q1ACK", "★", "Hearing Your Station (10m)", true, false},
        {"Q1CQ", "☎", "Calling CQ (4m)", true, false},
        {"Q1OLDCQ", "", "", false, false},
        {"Q1AAA", "⚟", "Heard Through Relay (Q1AAB)", false, false},
        {"Q1PLAIN", "", "", false, false},
    };
    auto const cq = (*config)->stored().color_CQ();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.call);
        auto const* marker = cell(c.call, 0);
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->text(), QString::fromUtf8(c.marker));
        EXPECT_EQ(marker->toolTip(), QString::fromUtf8(c.tooltip));
        EXPECT_EQ(cell(c.call, 1)->background().color() == cq, c.cqColour);
        EXPECT_EQ(cell(c.call, 3)->font().bold(), c.bold);
    }
    EXPECT_EQ(cell("Q1BLK", 0)->foreground().color(), QColor{Qt::red});
    EXPECT_FALSE(table.isColumnHidden(0));
}

TEST_F(CallActivityTableTest, TheMarkerColumnShowsOnlyWithAMarker)
{
    add("Q1PLAIN");
    // No row carries a marker, so column 0 is hidden. Groups follow @ALLCALL in sorted order,
    // ahead of stations.
    configure({{"MyGroups", QStringList{"@ZZZ", "@AAA"}}});
    display();
    EXPECT_TRUE(table.isColumnHidden(0));
    EXPECT_EQ(rows(), (QStringList{"@ALLCALL", "@AAA", "@ZZZ", "Q1PLAIN"}));

    inbox["@ZZZ"] = 1;
    // A waiting count for a group makes the marker column appear, with a flag and a bold callsign.
    display("@ZZZ");
    EXPECT_FALSE(table.isColumnHidden(0));
    EXPECT_EQ(cell("@ZZZ", 0)->text(), "⚑");
    EXPECT_TRUE(cell("@ZZZ", 1)->font().bold());
    EXPECT_EQ(calls->selectedCall(), "@ZZZ");
    display(calls->selectedCall());
    EXPECT_EQ(calls->selectedCall(), "@ZZZ") << "kept through a redraw";

    // AvoidAllcall drops the @ALLCALL row and leaves the groups.
    configure({{"MyGroups", QStringList{"@ZZZ", "@AAA"}}, {"AvoidAllcall", true}});
    display();
    EXPECT_EQ(rows(), (QStringList{"@AAA", "@ZZZ", "Q1PLAIN"}));
}

TEST_F(CallActivityTableTest, CellsFollowTheLabelAndUnitOptions)
{
    configure({{"MyGrid", "FN31pr"}});
    auto& station = add("Q1AAA");
    station.grid = "JO62qm";
    station.submode = Varicode::Turbo;
    station.tdrift = -0.0125f;
    // A damaged stored record: a submode that names none and a drift that is
    // no number; the redraw goes on.
    auto& normal = add("Q1NRM");
    normal.grid = "FN31";
    normal.submode = 3;
    // Submode 3 and a NaN drift, like the 1e30 drift below, each give an empty cell while the rest
    // of the row is drawn.
    normal.tdrift = std::numeric_limits<float>::quiet_NaN();
    add("Q1FAR").tdrift = 1e30f;
    display();

    EXPECT_EQ(cell("Q1AAA", 4)->text(), "1500 Hz");
    EXPECT_EQ(cell("Q1AAA", 5)->text(), "-12 ms");
    EXPECT_EQ(cell("Q1AAA", 6)->text(), "VELOX 40 wpm");
    EXPECT_EQ(cell("Q1NRM", 6)->text(), "");
    EXPECT_EQ(cell("Q1NRM", 5)->text(), "");
    EXPECT_EQ(cell("Q1FAR", 5)->text(), "");
    EXPECT_EQ(cell("Q1AAA", 7)->text(), "JO62");
    // The grid cell shows four characters, and the tooltip keeps the full locator.
    EXPECT_EQ(cell("Q1AAA", 7)->toolTip(), "JO62qm");
    EXPECT_EQ(cell("Q1NRM", 7)->text(), "FN31");
    EXPECT_EQ(table.horizontalHeaderItem(8)->text(), "km");
    auto const km = cell("Q1AAA", 8)->text();
    EXPECT_FALSE(km.isEmpty());
    EXPECT_FALSE(km.contains("km")) << "the header carries the unit";
    EXPECT_FALSE(cell("Q1AAA", 9)->toolTip().isEmpty()) << "the compass point";
    // A four-character locator near the own square shows as "<120" rather than a number.
    EXPECT_EQ(cell("Q1NRM", 8)->text(), "<120");
    EXPECT_TRUE(table.isColumnHidden(8)) << "hidden until chosen";

    configure({{"MyGrid", "FN31pr"}, {"Miles", true}});
    // With the callsign table's labels off and minimal labels on, the header is hidden. The units
    // move into the cells (" mi", "°"), and the offset loses its "Hz".
    options.setShowColumn("call", "labels", false);
    options.setShowColumn("all", "minimal_labels", true);
    display();
    EXPECT_EQ(table.horizontalHeaderItem(8)->text(), "mi");
    EXPECT_TRUE(cell("Q1AAA", 8)->text().endsWith(" mi"));
    EXPECT_TRUE(cell("Q1AAA", 9)->text().endsWith("°"));
    EXPECT_EQ(cell("Q1AAA", 4)->text(), "1500");
    EXPECT_EQ(table.horizontalHeaderItem(4)->text(), "Off");
    EXPECT_FALSE(table.horizontalHeader()->isVisible() && table.isVisible());
    EXPECT_TRUE(table.horizontalHeader()->isHidden());
}

TEST_F(CallActivityTableTest, TheLogFillsAMissingLocatorAndItsColumns)
{
    configure({{"MyGrid", "FN31pr"}});
    add("Q1AAA");
    add("Q1NEW");
    QStringList asked;
    // The first function picks which callsigns count as logged. The second fills locator and log
    // details, and is asked for every station.
    calls->setLogLookup(
        {[](QString const& call) { return call == "Q1AAA"; },
         [&](QString const& call, QString& grid, QString& date, QString& name, QString& comment) {
             asked << call;
             if (call != "Q1AAA")
                 return;
             // Surrounding spaces are trimmed before the locator is stored back into the activity
             // record.
             grid = " JO62qm ";
             date = "20261201";
             name = "Ann";
             comment = "nice signal";
         }});
    display();
    EXPECT_EQ(asked, (QStringList{"Q1AAA", "Q1NEW"}));
    EXPECT_EQ(cell("Q1AAA", 7)->text(), "JO62");
    EXPECT_FALSE(cell("Q1AAA", 8)->text().isEmpty());
    EXPECT_EQ(activity.calls["Q1AAA"].grid, "JO62qm") << "kept for later redraws and sorts";
    EXPECT_EQ(cell("Q1AAA", 10)->text(), "✓");
    EXPECT_TRUE(cell("Q1AAA", 10)->toolTip().startsWith("Last Logged: "));
    EXPECT_EQ(cell("Q1AAA", 11)->text(), "Ann");
    EXPECT_EQ(cell("Q1AAA", 12)->toolTip(), "nice signal");
    // Q1NEW was asked but got no details, so its logged cell and tooltip are empty.
    EXPECT_EQ(cell("Q1NEW", 10)->text(), "");
    EXPECT_EQ(cell("Q1NEW", 10)->toolTip(), "");
}

// A redraw keeps the selected station without a word; only losing it is
// announced, once.
TEST_F(CallActivityTableTest, SelectionAndScrollSurviveARedraw)
{
    // Sixty stations, Q1A00 to Q1A59, in a 300×200 table, so the vertical scroll bar has room to
    // move.
    for (int i = 0; i < 60; ++i)
        add(QStringLiteral("Q1A%1").arg(i, 2, 10, QChar{'0'}));
    table.resize(300, 200);
    display();
    table.selectRow(calls->rowOfCall("Q1A40"));
    table.verticalScrollBar()->setValue(20);
    // The value is read back, so the check compares against where the scroll bar actually settled
    // rather than the requested 20.
    int const scroll = table.verticalScrollBar()->value();
    QSignalSpy announced{table.selectionModel(), &QItemSelectionModel::selectionChanged};
    display(calls->selectedCall());
    EXPECT_EQ(calls->selectedCall(), "Q1A40");
    EXPECT_EQ(table.verticalScrollBar()->value(), scroll);
    EXPECT_EQ(announced.count(), 0);

    activity.calls.remove("Q1A40");
    // The selected station is gone. The selection clears and is announced once.
    display("Q1A40");
    EXPECT_EQ(calls->selectedCall(), "");
    EXPECT_EQ(announced.count(), 1);
}

} // namespace
