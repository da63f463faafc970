/*
 * Checks the fixed tables behind the band, IARU region and mode choices. Bands is searched by
 * frequency and by name, iterated, and served as a three-column item model. IARURegions and Modes
 * convert names to values both ways and serve as one-column models. Both enumerations are also
 * streamed through QDataStream. Each model is wrapped in QAbstractItemModelTester with fatal
 * reporting, so any breach of the item-model contract ends the test at once.
 */
#include "settings/Bands.h"
#include "settings/IARURegions.h"
#include "settings/Modes.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QSortFilterProxyModel>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Both limits count as inside a band. 137000 is the top of 2190m, while 137001 and 10150001 fall
// between bands and give an empty name, and so does 0, which lies below every band.
TEST(Bands, FindByFrequencyIsInclusiveAtBothEnds)
{
    Bands const bands;
    struct
    {
        Radio::Frequency f;
        char const* band;
    } const cases[] = {
        {136000, "2190m"},       {137000, "2190m"}, {137001, ""},
        {14350000, "20m"},       {0, ""},           {250000000000, "1mm"},
        {10150001, ""},          {144178000, "2m"}, {222000000, "1.25m"},
        {24000000000, "1.25cm"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(bands.find(c.f), c.band) << c.f;
}

TEST(Bands, FindByNameIsExact)
{
    Bands const bands;
    // Index 8 is 20m in table order. Names are compared case-sensitively, and an empty name
    // matches nothing.
    EXPECT_EQ(bands.find(QString{"20m"}), 8);
    EXPECT_EQ(bands.find(QString{"20M"}), -1);
    EXPECT_EQ(bands.find(QString{}), -1);

    Radio::Frequency lower = 1, upper = 2;
    EXPECT_TRUE(bands.findFreq("20m", &lower, &upper));
    EXPECT_EQ(lower, 14000000u);
    EXPECT_EQ(upper, 14350000u);
    // A null pointer for a bound that is not wanted is accepted; only the other bound is filled.
    EXPECT_TRUE(bands.findFreq("1mm", nullptr, &upper));
    EXPECT_EQ(upper, 250000000000u);

    // Both outputs are preset to 7 so the test can see that a failed lookup leaves them untouched.
    lower = upper = 7;
    EXPECT_FALSE(bands.findFreq("20M", &lower, &upper));
    EXPECT_EQ(lower, 7u);
    EXPECT_EQ(upper, 7u);
}

TEST(Bands, IteratesNamesInTableOrder)
{
    Bands const bands;
    QStringList names;
    for (auto it = bands.begin(); it != bands.end(); ++it)
        names << *it;
    // Iteration visits all 30 bands in table order, lowest first.
    ASSERT_EQ(names.size(), 30);
    EXPECT_EQ(names.front(), "2190m");
    EXPECT_EQ(names.at(8), "20m");
    EXPECT_EQ(names.back(), "1mm");
}

TEST(Bands, ModelData)
{
    Bands bands;
    QAbstractItemModelTester tester{&bands, QAbstractItemModelTester::FailureReportingMode::Fatal};
    EXPECT_EQ(bands.rowCount(), 30);
    EXPECT_EQ(bands.columnCount(), 3);
    EXPECT_EQ(bands.rowCount(bands.index(0, 0)), 0);

    // The root index shows Bands::oob() as its display text but has no edit value.
    EXPECT_EQ(bands.data(QModelIndex{}, Qt::DisplayRole).toString(), Bands::oob());
    EXPECT_FALSE(bands.data(QModelIndex{}, Qt::EditRole).isValid());

    auto const name = bands.index(8, 0);
    EXPECT_EQ(name.data(Qt::DisplayRole).toString(), "20m");
    // On the name column, UserRole carries the lower limit as a number; the sorting test below
    // relies on this.
    EXPECT_EQ(name.data(Qt::UserRole).toULongLong(), 14000000u);
    EXPECT_EQ(name.data(Qt::ToolTipRole).toString(), "Band name");
    EXPECT_EQ(bands.index(8, 1).data(Qt::EditRole).toULongLong(), 14000000u);
    EXPECT_EQ(bands.index(8, 2).data(Qt::DisplayRole).toULongLong(), 14350000u);
    EXPECT_EQ(bands.index(8, 2).data(Qt::ToolTipRole).toString(), "Upper frequency limit");

    EXPECT_EQ(bands.headerData(0, Qt::Horizontal).toString(), "Band");
    EXPECT_EQ(bands.headerData(1, Qt::Horizontal).toString(), "Lower Limit");
    EXPECT_EQ(bands.headerData(2, Qt::Horizontal).toString(), "Upper Limit");
    EXPECT_FALSE(bands.headerData(3, Qt::Horizontal).isValid());

    // Drops are accepted on the root and on rows, but rows cannot be edited.
    EXPECT_TRUE(bands.flags(QModelIndex{}) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(bands.flags(name) & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(bands.flags(name) & Qt::ItemIsEditable);
}

// Sorting descending first makes the ascending sort really reorder the rows. The test then passes
// only if the proxy's rows match the source's row for row, which means the table is already in
// ascending order of lower limit.
TEST(Bands, SortingByNameColumnGivesFrequencyOrder)
{
    Bands bands;
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&bands);
    proxy.setSortRole(Qt::UserRole);
    proxy.sort(0, Qt::DescendingOrder);
    proxy.sort(0, Qt::AscendingOrder);
    for (int row = 0; row < bands.rowCount(); ++row)
        EXPECT_EQ(proxy.index(row, 0).data().toString(), bands.index(row, 0).data().toString());
}

TEST(IARURegions, NamesValuesAndModel)
{
    EXPECT_STREQ(IARURegions::name(IARURegions::R2), "Region 2");
    EXPECT_EQ(IARURegions::value("Region 2"), IARURegions::R2);
    // Names are matched case-sensitively. An unknown name or an empty one gives ALL, just as "All"
    // does.
    EXPECT_EQ(IARURegions::value("region 2"), IARURegions::ALL);
    EXPECT_EQ(IARURegions::value(""), IARURegions::ALL);
    EXPECT_EQ(IARURegions::value("All"), IARURegions::ALL);

    IARURegions regions;
    QAbstractItemModelTester tester{&regions,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};
    // Four rows: ALL, then the three regions, so row 3 is Region 3 and its edit value is the
    // enumerator.
    ASSERT_EQ(regions.rowCount(), 4);
    EXPECT_EQ(regions.index(3).data().toString(), "Region 3");
    EXPECT_EQ(regions.index(3).data(Qt::EditRole).toInt(), IARURegions::R3);
    EXPECT_EQ(regions.index(1).data(Qt::ToolTipRole).toString(), "IARU Region");
    // Section 5 lies beyond the single column, yet the horizontal header still gives the same
    // title.
    EXPECT_EQ(regions.headerData(5, Qt::Horizontal).toString(), "IARU Region");
    EXPECT_EQ(enum_to_qstring(IARURegions::R1), "R1");
}

TEST(Modes, NamesValuesAndModel)
{
    EXPECT_EQ(Modes::value("VELOX"), Modes::VELOX);
    EXPECT_EQ(Modes::value("velox"), Modes::ALL);
    EXPECT_STREQ(Modes::name(Modes::ALL), "All");

    Modes modes;
    QAbstractItemModelTester tester{&modes, QAbstractItemModelTester::FailureReportingMode::Fatal};
    ASSERT_EQ(modes.rowCount(), 2);
    EXPECT_EQ(modes.index(1).data().toString(), "VELOX");
    EXPECT_EQ(modes.index(1).data(Qt::EditRole).toInt(), Modes::VELOX);
    EXPECT_EQ(modes.headerData(0, Qt::Horizontal).toString(), "Mode");
    EXPECT_EQ(enum_to_qstring(Modes::VELOX), "VELOX");
}

// Serialises one value with the stream's default version, as a settings file or other stream would
// receive it.
template <typename E> QByteArray written(E value)
{
    QByteArray bytes;
    QDataStream out{&bytes, QIODevice::WriteOnly};
    out << value;
    return bytes;
}

template <typename E> E read_back(QByteArray const& bytes)
{
    QDataStream in{bytes};
    E value{};
    in >> value;
    return value;
}

// Builds the bytes for a streamed key name. Three zero bytes plus one length byte form a
// big-endian 32-bit length that counts the trailing NUL. For "R1" that gives 0,0,0,3,'R','1',0. A
// single length byte is enough only for keys shorter than 255 characters.
QByteArray key_bytes(char const* key)
{
    auto const length = static_cast<char>(qstrlen(key) + 1);
    return QByteArray{"\0\0\0", 3} + length + QByteArray{key} + '\0';
}

TEST(EnumerationStreams, WriteKeyNamesByteExact)
{
    // Enumerators are written by key name. A value with no enumerator, such as 42, writes only a
    // zero length with no text.
    EXPECT_EQ(written(IARURegions::R1), QByteArray("\0\0\0\3R1\0", 7));
    EXPECT_EQ(written(IARURegions::SENTINAL), key_bytes("SENTINAL"));
    EXPECT_EQ(written(static_cast<IARURegions::Region>(42)), QByteArray(4, '\0'));
    EXPECT_EQ(written(Modes::VELOX), key_bytes("VELOX"));
    EXPECT_EQ(written(Modes::ALL), key_bytes("ALL"));
}

TEST(EnumerationStreams, UnknownOrMissingKeyReadsAsFirstValue)
{
    EXPECT_EQ(read_back<IARURegions::Region>(key_bytes("R3")), IARURegions::R3);
    EXPECT_EQ(read_back<IARURegions::Region>(key_bytes("R4")), IARURegions::ALL);
    EXPECT_EQ(read_back<IARURegions::Region>(QByteArray(4, '\0')), IARURegions::ALL);
    EXPECT_EQ(read_back<IARURegions::Region>(QByteArray{}), IARURegions::ALL);
    EXPECT_EQ(read_back<Modes::Mode>(key_bytes("VELOX")), Modes::VELOX);
    EXPECT_EQ(read_back<Modes::Mode>(key_bytes("velox")), Modes::ALL);
    // The length 0x7f promises 127 bytes, but only "VE" follows.
    EXPECT_EQ(read_back<Modes::Mode>(QByteArray("\0\0\0\x7fVE", 6)), Modes::ALL); // truncated
}

} // namespace
