/*
 * Exercises StationList, a sorting proxy over a table of stations (band, frequency, switch time,
 * until time, description): what each cell shows and accepts, how rows are added, removed and
 * replaced, and how drags and drops carry descriptions and working frequencies. Each fixture
 * starts from the same three stations, one of them without a band. Qt's model testers check both
 * the proxy and its source model for the whole test and fail fatally. The last tests stream
 * stations through QDataStream: a round trip, times stored in another zone, and a declared list
 * count larger than the bytes that follow.
 */
#include "settings/Bands.h"
#include "settings/FrequencyList.h"
#include "settings/StationList.h"
#include "tests/settings/RegisteredTypes.h"
#include "tests/settings/StoredValue.h"

#include "tests/support/PinnedClock.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Station = StationList::Station;
using Stations = StationList::Stations;

// The two MIME formats, in the order mimeTypes() must report them; mimeData writes description
// drags under the first.
constexpr char const* descriptions_type = "application/norv.antenna-descriptions";
constexpr char const* frequencies_type = "application/norv.Frequencies";

// Every time in these tests falls on one fixed day in UTC, so stations compare equal when hour and
// minute match.
QDateTime at(int hour, int minute)
{
    return QDateTime{QDate{2000, 1, 1}, QTime{hour, minute}, Qt::UTC};
}

// A station active from 06:00 to 18:00 UTC; these are the texts expected in columns 2 and 3.
Station station(QString band, Radio::Frequency f, QString description = {})
{
    return {std::move(band), f, at(6, 0), at(18, 0), std::move(description)};
}

class StationListTest : public ::testing::Test
{
protected:
    // The C locale fixes the formatting that the expected display texts assume.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }

    // cell() addresses the proxy, whose order follows sorting, while row() reads station_list() in
    // stored order, so after a sort the same number can name different stations.
    QModelIndex cell(int row, int column) { return list.index(row, column); }
    Station const& row(int r) { return list.station_list().at(r); }

    Bands bands;
    // Rows in stored order: 20m at 14078000 Hz, 40m at 7078000 Hz, and a row with no band and
    // frequency 0 for the band-less cases.
    StationList list{&bands, Stations{station("20m", 14078000, "beam"),
                                      station("40m", 7078000, "dipole"), station("", 0, "none")}};
    // Fatal mode turns any breach of the model contract, on the proxy or on its source, into a
    // fatal error instead of a warning.
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester source_tester{list.sourceModel(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(StationListTest, DataHeadersAndFlags)
{
    EXPECT_EQ(cell(0, 0).data().toString(), "20m");
    // UserRole on the band column gives the band's lower limit, 14000000 for 20m; the band-less
    // row has no such value.
    EXPECT_EQ(cell(0, 0).data(Qt::UserRole).toULongLong(), 14000000u);
    EXPECT_FALSE(cell(2, 0).data(Qt::UserRole).isValid());
    // Kilohertz and hertz are grouped with a no-break space, so 14078000 Hz shows as "14.078 000
    // MHz".
    EXPECT_EQ(cell(0, 1).data().toString(), QString{"14.078"} + QChar{0x00A0} + "000 MHz");
    EXPECT_EQ(cell(0, 1).data(Qt::EditRole).toULongLong(), 14078000u);
    EXPECT_EQ(cell(0, 2).data().toString(), "06:00");
    EXPECT_EQ(cell(0, 3).data(Qt::EditRole).toString(), "18:00");
    EXPECT_EQ(cell(1, 4).data().toString(), "dipole");
    EXPECT_EQ(cell(1, 4).data(Qt::ToolTipRole).toString(), "Antenna description");

    char const* const headers[] = {"Band", "Freq. (MHz)", "Switch at (UTC)", "Until (UTC)",
                                   "Description"};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(list.headerData(column, Qt::Horizontal).toString(), headers[column]);
        auto const flags = list.flags(cell(0, column));
        // Only the band column is read-only, only the band and description columns can be dragged,
        // and every column accepts drops.
        EXPECT_EQ(bool(flags & Qt::ItemIsEditable), column != 0) << column;
        EXPECT_EQ(bool(flags & Qt::ItemIsDragEnabled), column == 0 || column == 4) << column;
        EXPECT_TRUE(flags & Qt::ItemIsDropEnabled);
    }
    // The source also accepts drops on its root index, so a drop that lands on no row is not
    // refused by the flags.
    EXPECT_TRUE(list.sourceModel()->flags(QModelIndex{}) & Qt::ItemIsDropEnabled);
    EXPECT_EQ(list.mimeTypes(), (QStringList{descriptions_type, frequencies_type}));
    EXPECT_EQ(list.supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
}

// One typed time: the text, whether setData accepts it, and what column 2 shows afterwards.
struct TimeCase
{
    char const* typed;
    bool accepted;
    char const* shown;
};

TEST_F(StationListTest, TypedTimes)
{
    // A text that is no time of day is refused: "1430" must not silently become midnight.
    TimeCase const cases[] = {
        {"14:30", true, "14:30"},    {"9:30", true, "09:30"},   {"1430", false, "09:30"},
        {"", false, "09:30"},        {"24:00", false, "09:30"}, {"7:5", false, "09:30"},
        {"23:59:30", true, "23:59"},
    };
    // All cases edit the same cell in order, so a refused text shows the last accepted value,
    // which is why the refusals after "9:30" expect 09:30.
    for (auto const& c : cases) {
        QSignalSpy changed{list.sourceModel(), &QAbstractItemModel::dataChanged};
        EXPECT_EQ(list.setData(cell(0, 2), c.typed), c.accepted) << c.typed;
        EXPECT_EQ(cell(0, 2).data().toString(), c.shown) << c.typed;
        EXPECT_EQ(cell(0, 3).data().toString(), "18:00") << c.typed;
        if (c.accepted) {
            // One accepted edit sends a single dataChanged that spans columns 2 to 3, the switch
            // cell through the until cell.
            ASSERT_EQ(changed.count(), 1);
            EXPECT_EQ(changed.front().at(0).toModelIndex().column(), 2);
            EXPECT_EQ(changed.front().at(1).toModelIndex().column(), 3);
        } else {
            EXPECT_EQ(changed.count(), 0);
        }
    }
    // The stored time keeps its seconds even though the display drops them: 23:59:30 shows as
    // 23:59.
    EXPECT_EQ(row(0).switch_at, QDateTime(QDate{2000, 1, 1}, QTime{23, 59, 30}, Qt::UTC));

    // Editing the until column changes only that field, and an until time earlier than the switch
    // time is accepted.
    EXPECT_TRUE(list.setData(cell(1, 3), "0:15"));
    EXPECT_EQ(row(1).until, at(0, 15));
    EXPECT_EQ(row(1).switch_at, at(6, 0));
}

TEST_F(StationListTest, TypedFrequencies)
{
    // 0 stands for the band's lower limit.
    EXPECT_TRUE(list.setData(cell(0, 1), QVariant::fromValue<qulonglong>(0)));
    // On a row with a band, 0 becomes the band's lower limit, 14000000; typing that value again
    // changes nothing and returns false.
    EXPECT_EQ(row(0).frequency, 14000000u);
    EXPECT_FALSE(list.setData(cell(0, 1), QVariant::fromValue<qulonglong>(14000000)));

    // A row without a band keeps 0, which it already holds.
    EXPECT_FALSE(list.setData(cell(2, 1), QVariant::fromValue<qulonglong>(0)));
    EXPECT_EQ(row(2).frequency, 0u);

    QSignalSpy changed{list.sourceModel(), &QAbstractItemModel::dataChanged};
    // 21078000 Hz lies in 15m, so the band follows the frequency and two dataChanged signals
    // arrive.
    EXPECT_TRUE(list.setData(cell(0, 1), QVariant::fromValue<qulonglong>(21078000)));
    EXPECT_EQ(row(0).band, "15m");
    EXPECT_EQ(changed.count(), 2); // frequency cell, then band cell

    // A string is read as hertz as well; 10150001 belongs to no band here, so the band is cleared.
    EXPECT_TRUE(list.setData(cell(0, 1), "10150001"));
    EXPECT_EQ(row(0).frequency, 10150001u);
    EXPECT_EQ(row(0).band, "");

    // A date is not a frequency, and only the edit role writes; DisplayRole is refused.
    EXPECT_FALSE(list.setData(cell(0, 1), QDate{2020, 1, 1}));
    EXPECT_FALSE(list.setData(cell(0, 1), QVariant::fromValue<qulonglong>(1), Qt::DisplayRole));
}

TEST_F(StationListTest, BandAndDescriptionCells)
{
    // A band set by hand leaves the frequency at 0.
    EXPECT_TRUE(list.setData(cell(2, 0), "160m"));
    EXPECT_EQ(row(2).band, "160m");
    EXPECT_EQ(row(2).frequency, 0u);
    // The band is refused when it differs from the current one only in letter case, so band names
    // are compared case-sensitively.
    EXPECT_FALSE(list.setData(cell(2, 0), "160M"));
    EXPECT_EQ(row(2).band, "160m");

    EXPECT_TRUE(list.setData(cell(2, 4), "vertical"));
    // Writing an unchanged description still returns true, unlike the frequency cell, where an
    // unchanged value returns false.
    EXPECT_TRUE(list.setData(cell(2, 4), "vertical"));
    EXPECT_EQ(row(2).description, "vertical");
}

TEST_F(StationListTest, SortingByBandOrdersByFrequency)
{
    // In text order these would sort 160m, 20m, 80m; sorting by band gives 160m, 80m, 20m, which
    // is ascending frequency.
    list.station_list(
        {station("20m", 14078000), station("160m", 1843500), station("80m", 3578000)});
    list.sort(0);
    EXPECT_EQ(cell(0, 0).data().toString(), "160m");
    EXPECT_EQ(cell(1, 0).data().toString(), "80m");
    EXPECT_EQ(cell(2, 0).data().toString(), "20m");
}

TEST_F(StationListTest, AddRemoveAndReplace)
{
    auto const original = list.station_list();
    // add() returns an invalid index for a station equal to one already present, and otherwise
    // column 0 of the new row.
    EXPECT_FALSE(list.add(original.front()).isValid());
    auto const added = list.add(station("10m", 28078000));
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(added.column(), 0);
    EXPECT_EQ(list.rowCount(), 4);

    // remove() matches by value, so the second attempt finds nothing and returns false.
    EXPECT_TRUE(list.remove(station("10m", 28078000)));
    EXPECT_FALSE(list.remove(station("10m", 28078000)));
    EXPECT_EQ(list.station_list(), original);

    list.sort(1); // proxy rows 0 and 2 are source rows 2 and 0
    EXPECT_EQ(cell(1, 0).data().toString(), "40m");
    // The indexes name proxy rows 0, 0 and 2; the two distinct rows are source rows 2 and 0, and
    // only the 40m station is left.
    EXPECT_TRUE(list.removeDisjointRows({cell(0, 0), cell(0, 4), cell(2, 1)}));
    EXPECT_EQ(list.station_list(), (Stations{original.at(1)}));
    // An invalid index removes nothing and returns false.
    EXPECT_FALSE(list.removeDisjointRows({QModelIndex{}}));

    auto* const source = list.sourceModel();
    // The source refuses to remove more than one row at a time, and refuses rows under a parent
    // index.
    EXPECT_FALSE(source->removeRows(0, 2));
    EXPECT_FALSE(source->removeRows(0, 1, source->index(0, 0)));
    // With one row left, row 2 lies past the end and is refused; inserting at row 0 adds a default
    // Station.
    EXPECT_FALSE(source->insertRows(2, 1));
    EXPECT_TRUE(source->insertRows(0, 1));
    EXPECT_EQ(row(0), (Station{}));

    QSignalSpy reset{&list, &QAbstractItemModel::modelReset};
    auto const before = list.station_list();
    // The setter returns the list it replaces and resets the model once.
    EXPECT_EQ(list.station_list(original), before);
    EXPECT_EQ(list.station_list(), original);
    EXPECT_EQ(reset.count(), 1);
}

TEST(StationEquality, ComparesEveryField)
{
    auto const base = station("20m", 14078000, "beam");
    EXPECT_EQ(base, base);
    auto other = base;
    // One minute's difference in until, or a change of letter case in description, makes stations
    // differ; lists also compare by length.
    other.until = at(18, 1);
    EXPECT_NE(base, other);
    other = base;
    other.description = "Beam";
    EXPECT_NE(base, other);
    EXPECT_NE((Stations{base}), (Stations{base, base}));
}

// Drag data from a frequency table holding `items`, with one cell of every row dragged, so the
// station list receives the other model's format.
std::unique_ptr<QMimeData> frequencies_mime(FrequencyList_v3::FrequencyItems const& items)
{
    Bands bands;
    FrequencyList_v3 frequencies{&bands};
    frequencies.frequency_list(items);
    QModelIndexList rows;
    for (int r = 0; r < frequencies.rowCount(); ++r)
        rows << frequencies.index(r, 2);
    return std::unique_ptr<QMimeData>{frequencies.mimeData(rows)};
}

TEST_F(StationListTest, DroppedWorkingFrequenciesAddOneRowPerNewBand)
{
    QDateTime const now{QDate{2026, 12, 12}, QTime{7, 15}, Qt::UTC};
    // The pinned clock lets a new row's switch time be compared with a known now.
    PinnedClock clock{now};
    // 14074000 falls in 20m, which has a row; both 28 MHz entries fall in 10m, which gets one new
    // row; 50 Hz has no band, which the band-less row already covers.
    auto const mime = frequencies_mime({{14074000, Modes::VELOX, IARURegions::ALL, {}},
                                        {28078000, Modes::VELOX, IARURegions::ALL, {}},
                                        {28074000, Modes::VELOX, IARURegions::R1, "x"},
                                        {50, Modes::VELOX, IARURegions::ALL, {}}});
    EXPECT_TRUE(list.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, QModelIndex{}));

    ASSERT_EQ(list.station_list().size(), 4); // 20m and the empty band already had rows
    auto const& added = row(3);
    EXPECT_EQ(added.band, "10m");
    // A new row has frequency 0, an empty description, and switch and until times both set to now.
    EXPECT_EQ(added.frequency, 0u);
    EXPECT_EQ(added.switch_at, now);
    EXPECT_EQ(added.until, added.switch_at);
    EXPECT_EQ(added.description, "");
}

TEST_F(StationListTest, DroppedDescriptionsFillRowsDownwards)
{
    StationList other{
        &bands, Stations{station("20m", 1, "a"), station("40m", 2, "b"), station("80m", 3, "c")}};
    std::unique_ptr<QMimeData> const mime{
        other.mimeData({other.index(0, 4), other.index(1, 4), other.index(2, 4)})};

    // Dropped on row 1's description, "a" and "b" fill rows 1 and 2; "c" has no row left, and no
    // row is added for it.
    EXPECT_TRUE(list.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, cell(1, 4)));
    EXPECT_EQ(row(0).description, "beam");
    EXPECT_EQ(row(1).description, "a");
    EXPECT_EQ(row(2).description, "b");
    EXPECT_EQ(list.station_list().size(), 3);
}

TEST_F(StationListTest, DescriptionsDroppedElsewhereOrUnknownFormatsAreRefused)
{
    auto const original = list.station_list();
    QMimeData descriptions;
    QByteArray bytes;
    QDataStream out{&bytes, QIODevice::WriteOnly};
    out << QString{"text"};
    descriptions.setData(descriptions_type, bytes);
    // Descriptions land only on the description column, so a drop on column 2 is refused.
    EXPECT_FALSE(list.dropMimeData(&descriptions, Qt::CopyAction, -1, -1, cell(0, 2)));

    QMimeData plain;
    plain.setText("14.078");
    // Plain text is no accepted format, but IgnoreAction reports success; neither drop changes the
    // stations.
    EXPECT_FALSE(list.dropMimeData(&plain, Qt::CopyAction, -1, -1, cell(0, 4)));
    EXPECT_TRUE(list.dropMimeData(&plain, Qt::IgnoreAction, -1, -1, cell(0, 4)));
    EXPECT_EQ(list.station_list(), original);
}

TEST_F(StationListTest, MimeDataHoldsDisplayTexts)
{
    // Each index's display text is written as a QString in the order the indexes are given, not in
    // row order, for any column.
    std::unique_ptr<QMimeData> const mime{list.mimeData({cell(1, 4), cell(0, 0), cell(0, 2)})};
    QDataStream in{mime->data(descriptions_type)};
    QStringList texts;
    while (!in.atEnd()) {
        QString text;
        in >> text;
        texts << text;
    }
    EXPECT_EQ(texts, (QStringList{"dipole", "20m", "06:00"}));
}

TEST(StationStream, RoundTripAndForeignTimeZones)
{
    Station const original{"20m", 14078000, at(6, 30), at(18, 45), "beam"};
    QByteArray bytes;
    QDataStream out{&bytes, QIODevice::WriteOnly};
    out << Stations{original};
    QDataStream in{bytes};
    Stations back;
    in >> back;
    EXPECT_EQ(back, Stations{original});

    // Stored with another zone: the wall-clock times come back marked as UTC.
    auto const offset = QTimeZone{3 * 3600};
    Station foreign{"40m", 7078000, QDateTime{QDate{2000, 1, 1}, QTime{9, 30}, offset},
                    QDateTime{QDate{2000, 1, 1}, QTime{23, 15}, offset}, ""};
    QByteArray foreign_bytes;
    QDataStream foreign_out{&foreign_bytes, QIODevice::WriteOnly};
    foreign_out << foreign;
    QDataStream foreign_in{foreign_bytes};
    Station read;
    foreign_in >> read;
    EXPECT_EQ(read.switch_at, at(9, 30));
    EXPECT_EQ(read.until, at(23, 15));
    EXPECT_EQ(read.switch_at.timeSpec(), Qt::UTC);
}

// Qt's list reader would reserve room for 2^24 stations (1.2 GB) before finding
// that the value holds one.
TEST(StationStream, DeclaredCountBeyondTheBytesIsNotReserved)
{
    // The type must be registered before read_stored_value can look up "Stations" by name.
    register_settings_types_once();
    QByteArray bytes;
    QDataStream out{&bytes, QIODevice::WriteOnly};
    // In the Qt_4_0 format the list begins with a 32-bit count, here 2^24, followed by only one
    // station.
    out.setVersion(QDataStream::Qt_4_0);
    out << quint32{1u << 24} << station("20m", 14078000);

    // The read runs in a child process that must exit with code 0, with peak memory growth limited
    // to 64 << 20 bytes, 64 MiB.
    EXPECT_EXIT(
        exit_by_peak_growth(qint64{64} << 20, [&] { read_stored_value("Stations", bytes); }),
        testing::ExitedWithCode(0), "");
    // When the bytes run out before the declared count, the result is an empty list, not the one
    // station present.
    EXPECT_TRUE(read_stored_value("Stations", bytes).value<Stations>().isEmpty());

    QByteArray whole;
    QDataStream whole_out{&whole, QIODevice::WriteOnly};
    whole_out.setVersion(QDataStream::Qt_4_0);
    // A well-formed list of two still reads back whole.
    whole_out << Stations{station("20m", 14078000, "beam"), station("40m", 7078000)};
    EXPECT_EQ(read_stored_value("Stations", whole).value<Stations>(),
              (Stations{station("20m", 14078000, "beam"), station("40m", 7078000)}));
}

} // namespace
