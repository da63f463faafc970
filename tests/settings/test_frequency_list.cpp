/*
 * Tests FrequencyList_v3, a sortable and filterable proxy over items holding a region, mode,
 * frequency and description, together with the stream form of those items. The fixture attaches
 * fatal QAbstractItemModelTester checks to both the proxy and its source model, so any breach of
 * the model rules aborts the test. Row edits that need source rows go through source(). Stream
 * tests read stored bytes through read_stored_value by type name. One of them runs its reads under
 * EXPECT_EXIT, which gtest runs in a child process.
 */
#include "settings/Bands.h"
#include "settings/FrequencyList.h"
#include "tests/settings/RegisteredTypes.h"
#include "tests/settings/StoredValue.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Item = FrequencyList_v3::Item;
using Items = FrequencyList_v3::FrequencyItems;

// Display text groups the frequency digits with a no-break space, U+00A0, not a plain space.
QString const nbsp{QChar{0x00A0}};

class FrequencyListTest : public ::testing::Test
{
protected:
    // Under the C locale the decimal separator in display and edit text does not depend on the
    // machine's locale.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }

    // Members are built in declaration order: bands before list, and list before the testers that
    // watch it. Reordering them would pass unbuilt objects to constructors.
    Bands bands;
    FrequencyList_v3 list{&bands};
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester source_tester{list.sourceModel(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModel* source() { return list.sourceModel(); }
};

TEST_F(FrequencyListTest, DefaultListAndDisplayText)
{
    list.reset_to_defaults();
    // The defaults are twelve VELOX frequencies for all regions, in ascending order, each with an
    // empty description.
    Items const expected = [] {
        Items items;
        for (Radio::Frequency f : {1843500, 3578000, 5363000, 7078000, 10130000, 14078000, 18104000,
                                   21078000, 24922000, 28078000, 50318000, 144178000})
            items.append({f, Modes::VELOX, IARURegions::ALL, QString{}});
        return items;
    }();
    EXPECT_EQ(list.frequency_list(), expected);

    // Row 5 is 14078000 Hz. Column 2 displays "14.078 000 MHz (20m)", while its edit role holds
    // the raw integer in Hz. Column 3 edits as MHz text with six decimals.
    auto const twenty_metres = list.index(5, 2);
    EXPECT_EQ(twenty_metres.data().toString(), "14.078" + nbsp + "000 MHz (20m)");
    EXPECT_EQ(twenty_metres.data(Qt::EditRole).toULongLong(), 14078000u);
    EXPECT_EQ(list.index(5, 3).data(Qt::EditRole).toString(), "14.078000");
    EXPECT_EQ(list.index(5, 0).data().toString(), "All");
    EXPECT_EQ(list.index(5, 1).data().toString(), "VELOX");

    // 0 Hz lies in no band and is labelled OOB. The unsorted list appends it at row 12.
    list.add({0, Modes::ALL, IARURegions::ALL, "zero"});
    EXPECT_EQ(list.index(12, 2).data().toString(), "0.000" + nbsp + "000 MHz (OOB)");
    EXPECT_EQ(list.index(12, 4).data().toString(), "zero");
}

TEST_F(FrequencyListTest, HeadersAndFlags)
{
    char const* const headers[] = {"IARU Region", "Mode", "Frequency", "Frequency (MHz)",
                                   "Description"};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(list.headerData(column, Qt::Horizontal).toString(), headers[column]);

    list.reset_to_defaults();
    // Every column except column 3, the derived MHz text, is editable and draggable. All columns
    // accept drops.
    for (int column = 0; column < 5; ++column) {
        auto const flags = list.flags(list.index(0, column));
        EXPECT_EQ(bool(flags & Qt::ItemIsEditable), column != 3) << column;
        EXPECT_EQ(bool(flags & Qt::ItemIsDragEnabled), column != 3) << column;
        EXPECT_TRUE(flags & Qt::ItemIsDropEnabled);
    }
    // The source's root index also accepts drops, so a drop onto no particular row is taken.
    EXPECT_TRUE(source()->flags(QModelIndex{}) & Qt::ItemIsDropEnabled);
}

TEST_F(FrequencyListTest, AddRefusesEqualItemButNotDifferentDescription)
{
    Item const item{14078000, Modes::VELOX, IARURegions::R1, "dipole"};
    // A successful add returns a proxy index in column 0.
    auto const added = list.add(item);
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(added.column(), 0);

    // Adding an equal item again must fail without emitting rowsInserted. An item that differs
    // only in its description counts as new.
    QSignalSpy inserted{&list, &QAbstractItemModel::rowsInserted};
    EXPECT_FALSE(list.add(item).isValid());
    EXPECT_EQ(inserted.count(), 0);

    EXPECT_TRUE(list.add({14078000, Modes::VELOX, IARURegions::R1, "beam"}).isValid());
    EXPECT_EQ(list.rowCount(), 2);
}

TEST_F(FrequencyListTest, AddOfAFilteredOutItemGivesInvalidIndex)
{
    // Under an R2 filter an R1 item is stored in the full list, but it has no visible row, so add
    // returns an invalid index.
    list.filter(IARURegions::R2, Modes::VELOX);
    EXPECT_FALSE(list.add({7078000, Modes::VELOX, IARURegions::R1, {}}).isValid());
    EXPECT_EQ(list.frequency_list().size(), 1);
}

TEST_F(FrequencyListTest, MergeAddsNewItemsInOneInsertion)
{
    list.reset_to_defaults();
    QSignalSpy inserted{&list, &QAbstractItemModel::rowsInserted};
    QSignalSpy reset{&list, &QAbstractItemModel::modelReset};

    // Merging the list into itself adds nothing.
    list.frequency_list_merge(list.frequency_list());
    EXPECT_EQ(inserted.count(), 0);

    Item const fresh{7074000, Modes::VELOX, IARURegions::ALL, {}};
    // Merge skips the front item, which is already present, but not repeats within the batch.
    // fresh goes in twice in one insertion with no reset: 12 + 2 = 14 rows.
    list.frequency_list_merge({list.frequency_list().front(), fresh, fresh});
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(list.frequency_list().size(), 14);
    EXPECT_EQ(list.frequency_list().at(12), fresh);
    EXPECT_EQ(list.frequency_list().at(13), fresh);
}

TEST_F(FrequencyListTest, ReplacingTheListResetsAndReturnsThePreviousOne)
{
    list.reset_to_defaults();
    auto const defaults = list.frequency_list();
    QSignalSpy reset{&list, &QAbstractItemModel::modelReset};
    Items const mine{{7078000, Modes::VELOX, IARURegions::R2, "mine"}};
    // Replacing the list emits one model reset and returns the list it replaced.
    EXPECT_EQ(list.frequency_list(mine), defaults);
    EXPECT_EQ(list.frequency_list(), mine);
    EXPECT_EQ(reset.count(), 1);
}

TEST_F(FrequencyListTest, FilterByRegionAndMode)
{
    Items const items{
        {1, Modes::VELOX, IARURegions::R2, {}}, {2, Modes::VELOX, IARURegions::ALL, {}},
        {3, Modes::ALL, IARURegions::R2, {}},   {4, Modes::ALL, IARURegions::ALL, {}},
        {5, Modes::VELOX, IARURegions::R1, {}},
    };
    list.frequency_list(items);

    auto shown = [this] {
        QList<Radio::Frequency> frequencies;
        // Iterating the proxy visits only the rows the filter lets through.
        for (auto const& item : list)
            frequencies << item.frequency;
        return frequencies;
    };
    // Region R2 shows items for R2 or for ALL, and VELOX shows items of mode VELOX or ALL, which
    // gives 1 to 4.
    list.filter(IARURegions::R2, Modes::VELOX);
    EXPECT_EQ(shown(), (QList<Radio::Frequency>{1, 2, 3, 4}));
    list.filter(IARURegions::ALL, Modes::VELOX);
    EXPECT_EQ(shown(), (QList<Radio::Frequency>{1, 2, 3, 4, 5}));
    // With region R1 and mode ALL, items 1 and 3 (R2) drop out and 2, 4 and 5 stay.
    list.filter(IARURegions::R1, Modes::ALL);
    EXPECT_EQ(shown(), (QList<Radio::Frequency>{2, 4, 5}));
    EXPECT_EQ(list.frequency_list().size(), 5); // the whole list stays unfiltered

    // find searches only visible rows, so item 1, an R2 item, is not found under this R1 filter.
    EXPECT_EQ(list.find(5)->frequency, 5u);
    EXPECT_EQ(list.find(1), list.end());
}

class CountingFrequencyList : public FrequencyList_v3
{
public:
    using FrequencyList_v3::FrequencyList_v3;
    // Mutable because filterAcceptsRow is const.
    mutable int filter_calls = 0;

protected:
    bool filterAcceptsRow(int row, QModelIndex const& parent) const override
    {
        ++filter_calls;
        return FrequencyList_v3::filterAcceptsRow(row, parent);
    }
};

TEST(FrequencyListFilter, SamePairDoesNotRerunTheFilter)
{
    Bands bands;
    CountingFrequencyList list{&bands};
    list.reset_to_defaults();
    list.filter(IARURegions::R1, Modes::VELOX);
    EXPECT_EQ(list.rowCount(), 12);
    auto const calls = list.filter_calls;
    // Repeating the same region and mode pair must not re-test any row. Changing only the mode
    // must re-test rows, even though all twelve defaults stay visible.
    list.filter(IARURegions::R1, Modes::VELOX);
    EXPECT_EQ(list.rowCount(), 12);
    EXPECT_EQ(list.filter_calls, calls);
    list.filter(IARURegions::R1, Modes::ALL);
    EXPECT_EQ(list.rowCount(), 12);
    EXPECT_GT(list.filter_calls, calls);
}

TEST_F(FrequencyListTest, BestWorkingFrequency)
{
    list.reset_to_defaults();
    // Traced on the defaults: 14080000 Hz gives row 5 (14078000), 10100000 and 10000000 give row
    // 4, and 147999999 gives row 11. 10150001 and 50000 give -1.
    EXPECT_EQ(list.best_working_frequency(Radio::Frequency{14080000}), 5);
    EXPECT_EQ(list.best_working_frequency(Radio::Frequency{10100000}), 4);
    EXPECT_EQ(list.best_working_frequency(Radio::Frequency{10000000}), 4);
    EXPECT_EQ(list.best_working_frequency(Radio::Frequency{10150001}), -1);
    EXPECT_EQ(list.best_working_frequency(Radio::Frequency{147999999}), 11);
    EXPECT_EQ(list.best_working_frequency(Radio::Frequency{50000}), -1);

    // Band names match exactly: "20M" and the empty string give -1.
    EXPECT_EQ(list.best_working_frequency(QString{"20m"}), 5);
    EXPECT_EQ(list.best_working_frequency(QString{"20M"}), -1);
    EXPECT_EQ(list.best_working_frequency(QString{}), -1);
}

TEST_F(FrequencyListTest, BestWorkingFrequencyTieGoesToEarlierRow)
{
    list.frequency_list({{14080000, Modes::VELOX, IARURegions::ALL, {}},
                         {14076000, Modes::VELOX, IARURegions::ALL, {}}});
    // 14078000 is 2000 Hz from both items, and the tie goes to the earlier row.
    EXPECT_EQ(list.best_working_frequency(Radio::Frequency{14078000}), 0);
    list.sort(2);
    EXPECT_EQ(list.index(0, 2).data(Qt::EditRole).toULongLong(), 14076000u);
    // After an ascending sort on column 2, 14076000 is proxy row 0 and wins the tie, so the result
    // is a proxy row.
    EXPECT_EQ(list.best_working_frequency(Radio::Frequency{14078000}), 0);
}

TEST_F(FrequencyListTest, BandSets)
{
    list.frequency_list({{14078000, Modes::VELOX, IARURegions::R1, {}},
                         {7078000, Modes::ALL, IARURegions::R2, {}},
                         {10, Modes::VELOX, IARURegions::R3, {}}});
    // Before any filter is set, all three items count. The 10 Hz item lies in no band and adds the
    // empty name.
    EXPECT_EQ(list.filtered_bands(), (QSet<QString>{"20m", "40m", ""}));
    list.filter(IARURegions::R1, Modes::VELOX);
    EXPECT_EQ(list.filtered_bands(), (QSet<QString>{"20m"}));
    // all_bands ignores the current filter. With VELOX it returns all three bands for both ALL and
    // R2. With the sentinel mode and R2 it returns only 40m, whose item has mode ALL and region
    // R2.
    EXPECT_EQ(list.all_bands(IARURegions::ALL, Modes::VELOX), (QSet<QString>{"20m", "40m", ""}));
    EXPECT_EQ(list.all_bands(IARURegions::R2, Modes::VELOX), (QSet<QString>{"20m", "40m", ""}));
    EXPECT_EQ(list.all_bands(IARURegions::R2, Modes::MODES_END_SENTINAL_AND_COUNT),
              (QSet<QString>{"40m"}));
}

TEST_F(FrequencyListTest, SetData)
{
    list.frequency_list({{14078000, Modes::VELOX, IARURegions::R1, "old"}});
    QSignalSpy changed{source(), &QAbstractItemModel::dataChanged};

    // The region column takes a region's display name. Unknown text sets ALL and returns true. A
    // further unknown text returns false, as nothing changes.
    EXPECT_TRUE(list.setData(list.index(0, 0), "Region 3"));
    EXPECT_EQ(list.frequency_list().front().region, IARURegions::R3);
    EXPECT_TRUE(list.setData(list.index(0, 0), "no such region"));
    EXPECT_EQ(list.frequency_list().front().region, IARURegions::ALL);
    EXPECT_FALSE(list.setData(list.index(0, 0), "still none"));

    EXPECT_TRUE(list.setData(list.index(0, 1), "All"));
    EXPECT_FALSE(list.setData(list.index(0, 1), "All"));

    // An integer in Hz sets the frequency. The change signal ends at column 3, which covers both
    // frequency columns.
    EXPECT_TRUE(list.setData(list.index(0, 2), QVariant::fromValue<qulonglong>(7078000)));
    EXPECT_EQ(list.frequency_list().front().frequency, 7078000u);
    EXPECT_EQ(changed.last().at(1).toModelIndex().column(), 3); // both frequency columns
    // Text that is not a number sets 0 Hz. Later non-numbers and a QDate return false.
    EXPECT_TRUE(list.setData(list.index(0, 2), "not a number"));
    EXPECT_EQ(list.frequency_list().front().frequency, 0u);
    EXPECT_FALSE(list.setData(list.index(0, 2), "still not"));
    EXPECT_FALSE(list.setData(list.index(0, 2), QDate{2020, 1, 1}));

    // Column 3 cannot be set.
    EXPECT_FALSE(list.setData(list.index(0, 3), "14.078"));
    EXPECT_TRUE(list.setData(list.index(0, 4), "new"));
    EXPECT_FALSE(list.setData(list.index(0, 4), "new"));
    // Only edit-role writes are taken.
    EXPECT_FALSE(list.setData(list.index(0, 4), "other", Qt::DisplayRole));

    // The six changes are region twice, mode, frequency twice and description, and each signal
    // lists only Qt::EditRole.
    for (auto const& signal : changed)
        EXPECT_EQ(signal.at(2).value<QList<int>>(), QList<int>{Qt::EditRole});
    EXPECT_EQ(changed.count(), 6);
}

TEST_F(FrequencyListTest, InsertAndRemoveRows)
{
    list.reset_to_defaults();
    // A zero count fails, and so does row 13, past the end of 12 rows. Row 12 appends items of 0
    // Hz, mode ALL, region ALL and no description.
    EXPECT_FALSE(source()->insertRows(0, 0));
    EXPECT_FALSE(source()->insertRows(13, 1));
    EXPECT_TRUE(source()->insertRows(12, 2));
    EXPECT_EQ(list.frequency_list().at(13), (Item{0, Modes::ALL, IARURegions::ALL, {}}));

    // A zero count fails, rows 13 to 14 run past 14 rows, and negative rows and non-root parents
    // are refused. None of these calls removes anything.
    EXPECT_FALSE(source()->removeRows(0, 0));
    EXPECT_FALSE(source()->removeRows(13, 2));
    EXPECT_FALSE(source()->removeRows(-1, 1));
    EXPECT_FALSE(source()->removeRows(0, 1, source()->index(0, 0)));
    EXPECT_EQ(list.frequency_list().size(), 14);
    EXPECT_TRUE(source()->removeRows(12, 2));
    EXPECT_EQ(list.frequency_list().size(), 12);
}

TEST_F(FrequencyListTest, RemoveDisjointRowsAndRemoveItem)
{
    list.reset_to_defaults();
    list.sort(2, Qt::DescendingOrder); // proxy rows differ from source rows
    auto const defaults = list.frequency_list();

    // After the descending sort, proxy rows 0 and 11 map to the last and first source rows. The
    // two indexes in row 0 count as one row.
    EXPECT_TRUE(list.removeDisjointRows({list.index(0, 0), list.index(11, 0), list.index(0, 2)}));
    auto expected = defaults;
    expected.removeFirst();
    expected.removeLast();
    EXPECT_EQ(list.frequency_list(), expected);

    // An empty index list succeeds, while an invalid index fails and leaves the list unchanged.
    EXPECT_TRUE(list.removeDisjointRows({}));
    EXPECT_FALSE(list.removeDisjointRows({QModelIndex{}}));
    EXPECT_EQ(list.frequency_list(), expected);

    // remove deletes by value and fails once no equal item remains: 10 − 1 = 9.
    EXPECT_TRUE(list.remove(expected.at(3)));
    EXPECT_FALSE(list.remove(expected.at(3)));
    EXPECT_EQ(list.frequency_list().size(), 9);
}

TEST_F(FrequencyListTest, RowsFromIndexesFollowIndexOrder)
{
    list.reset_to_defaults();
    // Items come back in the order of the indexes passed in, row 5 before row 0, not in row order.
    auto const items = list.frequency_list({list.index(5, 0), list.index(0, 3)});
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).frequency, 14078000u);
    EXPECT_EQ(items.at(1).frequency, 1843500u);
}

// Reads items until the stream ends.
Items read_items(QByteArray const& bytes)
{
    Items items;
    QDataStream in{bytes};
    while (!in.atEnd()) {
        Item item;
        in >> item;
        items << item;
    }
    return items;
}

TEST_F(FrequencyListTest, MimeDataStreamsOneItemPerRowInIndexOrder)
{
    list.reset_to_defaults();
    EXPECT_EQ(list.mimeTypes(), QStringList{"application/norv.Frequencies"});
    QModelIndexList indexes;
    // Five indexes per row collapse into one item per row, in the order rows first appear: 7, then
    // 2.
    for (int row : {7, 2}) {
        for (int column = 0; column < 5; ++column)
            indexes << list.index(row, column);
    }
    std::unique_ptr<QMimeData> const mime{list.mimeData(indexes)};
    auto const items = read_items(mime->data("application/norv.Frequencies"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0), list.frequency_list().at(7));
    EXPECT_EQ(items.at(1), list.frequency_list().at(2));
}

TEST(FrequencyItemStream, ByteForm)
{
    QByteArray bytes;
    QDataStream out{&bytes, QIODevice::WriteOnly};
    // Pins the exact stream bytes of an item.
    out << Item{14078000, Modes::VELOX, IARURegions::R1, QString{}};
    auto const expected = QByteArray::fromHex("0000000000d6d030"
                                              "00000006"
                                              "56454c4f5800"
                                              "00000003"
                                              "523100"
                                              "ffffffff");
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    QByteArray with_text;
    QDataStream text_out{&with_text, QIODevice::WriteOnly};
    text_out << Item{1, Modes::ALL, IARURegions::ALL, QString{"ab"}};
    EXPECT_TRUE(with_text.endsWith(QByteArray::fromHex("0000000400610062")));
    // The item with a description also reads back equal.
    EXPECT_EQ(read_items(with_text), (Items{{1, Modes::ALL, IARURegions::ALL, "ab"}}));

    FrequencyList_v2::Item v2;
    QDataStream v2_in{QByteArray::fromHex("0000000000d6d030"
                                          "00000006"
                                          "56454c4f5800"
                                          "00000003"
                                          "523200")};
    // A v2 item has no description, and its reader takes only frequency, mode and region.
    v2_in >> v2;
    EXPECT_EQ(v2.frequency, 14078000u);
    EXPECT_EQ(v2.mode, Modes::VELOX);
    EXPECT_EQ(v2.region, IARURegions::R2);
}

// A damaged settings value may declare far more items than it holds; reading it
// must cost no more than its bytes. Qt's list reader reserves room for the
// declared count first: here about 1.3 GB (v3) and 1 GB (v2) for 40 bytes.
TEST(FrequencyItemStream, DeclaredCountBeyondTheBytesIsNotReserved)
{
    // Registration lets read_stored_value find both list types by name.
    register_settings_types_once();
    QByteArray v3;
    QDataStream v3_out{&v3, QIODevice::WriteOnly};
    // The count is 1 << 25 = 33554432 declared items, but only one item follows.
    v3_out << quint32{1u << 25} << Item{14078000, Modes::VELOX, IARURegions::R1, QString{}};
    QByteArray v2;
    QDataStream v2_out{&v2, QIODevice::WriteOnly};
    v2_out << quint32{1u << 26} << FrequencyList_v2::Item{14078000, Modes::VELOX, IARURegions::R1};

    // Both reads run in a gtest death-test child passed to exit_by_peak_growth with 64 << 20 =
    // 67108864 bytes. The test needs that child to exit with code 0.
    EXPECT_EXIT(exit_by_peak_growth(qint64{64} << 20,
                                    [&] {
                                        read_stored_value("FrequencyItems_v3", v3);
                                        read_stored_value("FrequencyItems_v2", v2);
                                    }),
                testing::ExitedWithCode(0), "");
    // The short values read as empty lists, not as lists holding the one item present.
    EXPECT_TRUE(read_stored_value("FrequencyItems_v3", v3).value<Items>().isEmpty());
    EXPECT_TRUE(read_stored_value("FrequencyItems_v2", v2)
                    .value<FrequencyList_v2::FrequencyItems>()
                    .isEmpty());
}

TEST(FrequencyItemStream, StoredListsReadBackWhole)
{
    register_settings_types_once();
    Items const items{{14078000, Modes::VELOX, IARURegions::R1, "calling"},
                      {7078000, Modes::ALL, IARURegions::ALL, QString{}}};
    QByteArray bytes;
    QDataStream out{&bytes, QIODevice::WriteOnly};
    // The list is written with the Qt_4_0 stream version and must read back equal.
    out.setVersion(QDataStream::Qt_4_0);
    out << items;
    EXPECT_EQ(read_stored_value("FrequencyItems_v3", bytes).value<Items>(), items);

    // Cutting one byte makes the whole stored list read as empty, not partly filled.
    QByteArray cut = bytes.left(bytes.size() - 1);
    EXPECT_TRUE(read_stored_value("FrequencyItems_v3", cut).value<Items>().isEmpty());
}

} // namespace
