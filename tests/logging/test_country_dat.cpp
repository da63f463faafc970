// The country file: lookups on the file the program ships, the file format's
// corners, and loading that ends on any input.

#include "logging/CountriesWorked.h"
#include "logging/CountryDat.h"
#include "logging/LogBook.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

QString const unitedStates = u"United States of America; K; NA"_s;
QString const guantanamo = u"Guantanamo Bay; KG4; NA"_s;

CountryDat const& builtIn()
{
    static CountryDat const countries = [] {
        CountryDat c;
        c.init(LogBook::builtInCountryFile);
        c.load();
        return c;
    }();
    return countries;
}

TEST(CountryDatBuiltIn, FindsTheEntityOfACallsign)
{
    struct Case
    {
        QString call;
        QString country;
    };
    Case const cases[] = {
        {u"W1AW"_s, unitedStates},
        {u"w1aw"_s, unitedStates},
        {u"DL1ABC/P"_s, u"Fed. Rep. of Germany; DL; EU"_s}, // a suffix that names no place
        {u"EA8/DL1ABC"_s, u"Canary Islands; EA8; AF"_s},    // the shorter side names the place
        {u"DL1ABC/EA8"_s, u"Canary Islands; EA8; AF"_s},
        {u"3D2AB"_s, u"Fiji; 3D2; OC"_s},
        {u"3D2CR"_s, u"Conway Reef; 3D2/c; OC"_s}, // five-character primary prefix
        {u"KG4AB"_s, guantanamo},                  // KG4 and two letters
        {u"KG4"_s, guantanamo},                    // the bare prefix
        {u"KG4A"_s, unitedStates},                 // KG4 issued in the United States
        {u"KG4ABC"_s, unitedStates},
        {u"KG4ABC/P"_s, unitedStates},
        {u"KG44WW"_s, guantanamo}, // exact-call entries stand as listed
        {u"W1AW/KG4"_s, guantanamo},
        {u"KG4SRK"_s, unitedStates},
        {u"KH6XYZ"_s, u"Hawaii; KH6; OC"_s}, // KH6 before K
        {u"Q1ABC"_s, {}},
        {{}, {}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(builtIn().find(c.call), c.country) << c.call.toStdString();
}

// Every entity text that a lookup gives is one the worked-before table knows,
// the KG4 correction's included.
TEST(CountryDatBuiltIn, ListsItsEntitiesOnceEach)
{
    QStringList const names = builtIn().getCountryNames();
    EXPECT_EQ(names.size(), 346);
    CountriesWorked worked;
    worked.init(names);
    EXPECT_EQ(worked.getSize(), 346);
    EXPECT_TRUE(names.contains(unitedStates));
    EXPECT_TRUE(names.contains(guantanamo));

    worked.setAsWorked(builtIn().find(u"KG4ABC"_s));
    EXPECT_TRUE(worked.getHasWorked(unitedStates));
    EXPECT_FALSE(worked.getHasWorked(guantanamo));
    worked.setAsWorked(u"United States; K; NA"_s);
    worked.setAsWorked(unitedStates);
    EXPECT_EQ(worked.getWorkedCount(), 1);
    EXPECT_EQ(worked.getSize(), 346);
    EXPECT_FALSE(worked.getHasWorked(u"Atlantis; X; AA"_s));
}

// An entity line in the file's fixed columns: continent at 37, prefix at 70.
QByteArray entity(QByteArray const& name, QByteArray const& continent, QByteArray const& prefix)
{
    return (name + ':').leftJustified(26, ' ') + "15:  28:  " + continent +
           ":   41.90:   -12.43:    -1.0:  " + prefix + ":\n";
}

class CountryFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    CountryDat const& load(QByteArray const& text)
    {
        // A new file each time: rewriting one would make the file system flush it.
        if (!m_path.isEmpty())
            QFile::remove(m_path);
        m_path = m_dir.filePath(u"cty-%1.dat"_s.arg(++m_files));
        QFile file{m_path};
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        file.write(text);
        file.close();
        m_countries.init(file.fileName());
        m_countries.load();
        return m_countries;
    }

    QTemporaryDir m_dir;
    QString m_path;
    int m_files = 0;
    CountryDat m_countries;
};

TEST_F(CountryFile, ReadsEntriesWithTheirOverridesRemoved)
{
    load(entity("Alpha", "AF", "A1") +
         "    A1,A2(5)[8], =A9XYZ<1.0/-2.0>~-5.0~,A3 B,\n"
         "\n"
         "    A4(5)[8];\n" +
         "no entity name here\n"
         "    D1;\n" +
         entity("Bravo", "EU", "B1") + "    B1,A9,=B1ZZ;\n" + //
         entity("Charlie", "OC", "C") + "    C,A1;\n" +       //
         entity("Echo", "SA", "E"));
    EXPECT_EQ(m_countries.getCountryNames(),
              (QStringList{u"Alpha; A1; AF"_s, u"Bravo; B1; EU"_s, u"Charlie; C; OC"_s}));
    struct Case
    {
        QString call;
        QString country;
    };
    Case const cases[] = {
        {u"A2XYZ"_s, u"Alpha; A1; AF"_s},
        {u"A9XYZ"_s, u"Alpha; A1; AF"_s}, // exact call
        {u"A9ABC"_s, u"Bravo; B1; EU"_s},
        {u"A3B7"_s, u"Alpha; A1; AF"_s},    // spaces dropped
        {u"A4"_s, u"Alpha; A1; AF"_s},      // a list over several lines
        {u"A1"_s, u"Charlie; C; OC"_s},     // listed twice: the later entity
        {u"B1ZZ/A2"_s, u"Alpha; A1; AF"_s}, // no exact entry for the compound call
        {u"B1ZZ"_s, u"Bravo; B1; EU"_s},
        {u"D1X"_s, {}},
        {u"E1"_s, {}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(m_countries.find(c.call), c.country) << c.call.toStdString();
}

TEST_F(CountryFile, AMissingFileGivesNoEntities)
{
    load(entity("Alpha", "AF", "A1") + "    A1;\n");
    m_countries.init(m_dir.filePath("missing.dat"));
    m_countries.load();
    EXPECT_TRUE(m_countries.getCountryNames().isEmpty());
    EXPECT_EQ(m_countries.find(u"A1"_s), "");
}

// Overrides that never close and lists that the end of the file cuts off used
// to keep loading from ever ending.
TEST_F(CountryFile, EndsOnUnclosedOverridesAndCutLists)
{
    struct Case
    {
        char const* what;
        QByteArray alphaList;
        QStringList alphaKeys;
    };
    Case const cases[] = {
        {"an unclosed (", "    A1(5,A2;\n", {u"A1"_s, u"A2"_s}},
        {"an unclosed [", "    A1,A2[8;\n", {u"A1"_s, u"A2"_s}},
        {"an unclosed <", "    A1<1.0/2.0,A2;\n", {u"A1"_s, u"A2"_s}},
        {"a lone ~", "    A1~-5.0,A2;\n", {u"A1"_s, u"A2"_s}},
        {"a lone ~ after a pair", "    A1,A2~1~,A3~;\n", {u"A1"_s, u"A2"_s, u"A3"_s}},
        {"closed, then unclosed", "    A1(5)(5,A2((;\n", {u"A1"_s, u"A2"_s}},
    };
    for (auto const& c : cases) {
        load(entity("Alpha", "AF", "A1") + c.alphaList + entity("Bravo", "EU", "B1") + "    B1;\n");
        EXPECT_EQ(m_countries.getCountryNames().size(), 2) << c.what;
        for (auto const& key : c.alphaKeys)
            EXPECT_EQ(m_countries.find(key), "Alpha; A1; AF") << c.what << " " << key.toStdString();
        EXPECT_EQ(m_countries.find(u"B1"_s), "Bravo; B1; EU") << c.what;
    }

    load(entity("Alpha", "AF", "A1") + "    A1,A2,\n    A3,");
    EXPECT_EQ(m_countries.find(u"A3"_s), "Alpha; A1; AF");
    load(entity("Alpha", "AF", "A1") + "    A1,\n\n\n");
    EXPECT_EQ(m_countries.find(u"A1"_s), "Alpha; A1; AF");
}

// Random edits and every cut of a small file load to an end, and whatever a
// lookup then gives is one of the entities read.
TEST_F(CountryFile, EndsOnAnyInput)
{
    QByteArray const sample = entity("Alpha", "AF", "A1") +
                              "    A1,A2(5)[8],=A9XYZ<1.0/-2.0>~-5.0~,\n    A3;\n" +
                              entity("Guantanamo Bay", "NA", "KG4") + "    KG4,=KG44WW;\n" +
                              entity("Kilo", "NA", "K") + "    K,W;\n";
    QString const calls[] = {u"A1"_s, u"A9XYZ"_s, u"A3X"_s, u"KG4ABC"_s, u"KG44WW"_s, u"W1AW"_s};
    auto const check = [&](QByteArray const& input) {
        load(input);
        QSet<QString> const names{m_countries.getCountryNames().cbegin(),
                                  m_countries.getCountryNames().cend()};
        for (auto const& call : calls) {
            QString const country = m_countries.find(call);
            ASSERT_TRUE(country.isEmpty() || names.contains(country))
                << call.toStdString() << " in\n"
                << input.toStdString();
        }
    };
    for (qsizetype n = 0; n <= sample.size(); ++n)
        check(sample.first(n));

    std::mt19937 random{20230502};
    char const alphabet[] = "()[]<>~,;:= \nA1";
    for (int round = 0; round < 1000; ++round) {
        QByteArray input = sample;
        int const edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            auto const at = static_cast<qsizetype>(random() % input.size());
            char const c = alphabet[random() % (sizeof alphabet - 1)];
            if (random() % 2)
                input.insert(at, c);
            else
                input[at] = c;
        }
        check(input);
    }
}

} // namespace
