// The worked-before log book over the files of the data directory.

#include "logging/LogBook.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Fixture that gives each test an empty application data directory and a fresh LogBook; tests put
// an ADIF log and optionally a cty.dat there, and init() reads them.
class LogBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dataDir.setPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
        // Wiping first keeps files from an earlier run or test out of what init() reads;
        // removeRecursively also returns true when the directory is already gone, so the assert
        // only trips on a real failure.
        ASSERT_TRUE(m_dataDir.removeRecursively());
        // mkpath(".") recreates the directory itself, because write() opens files directly inside
        // it and creates no parents.
        ASSERT_TRUE(m_dataDir.mkpath(u"."_s));
    }

    // The result is ignored; the next SetUp wipes the directory again anyway.
    void TearDown() override { m_dataDir.removeRecursively(); }

    // Truncate means a second write of the same name leaves only the new text; only the open is
    // checked, not the write.
    void write(QString const& name, QByteArray const& text)
    {
        QFile file{m_dataDir.filePath(name)};
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    struct Entity
    {
        QString country;
        bool callWorked = false;
        bool countryWorked = false;
    };

    // Wraps the out-parameter form of match() so a case can compare all three answers at once; an
    // empty country and two false flags are what remain for anything match() does not set.
    Entity entity(QString const& call) const
    {
        Entity e;
        m_book.match(call, e.country, e.callWorked, e.countryWorked);
        return e;
    }

    QDir m_dataDir;
    LogBook m_book;
};

// Two records share a call, with bands written "20m" and "20M". Only the older one has a grid and
// only the newer one has a name. The last record has no band.
QByteArray const log = "Skyloom ADIF Export<eoh>\n"
                       "<call:4>W1AW <gridsquare:4>FN31 <qso_date:8>20240101 <band:3>20m <eor>\n"
                       "<call:4>W1AW <qso_date:8>20240202 <band:3>20M <name:5>Hiram <eor>\n"
                       "<call:6>KG4ABC <band:3>40m <eor>\n"
                       "<call:5>DL1AB <eor>\n";

TEST_F(LogBookTest, AnswersFromTheLogOnAnyBandOrOne)
{
    write(u"skyloom_log.adi"_s, log);
    m_book.init();
    struct Case
    {
        QString call;
        QString band;
        bool worked;
    };
    // An empty band means any band. W1AW has only 20m records, so 40m is false. A record without a
    // band matches whatever band is asked. Lowercase "w1aw" is not found, so the call lookup is
    // expected to be case-sensitive.
    Case const cases[] = {
        {u"W1AW"_s, {}, true},        {u"W1AW"_s, u"20m"_s, true},
        {u"W1AW"_s, u"40m"_s, false}, {u"DL1AB"_s, u"6m"_s, true}, // a record without band
        {u"K1JT"_s, {}, false},       {u"w1aw"_s, {}, false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(m_book.hasWorkedBefore(c.call, c.band), c.worked)
            << c.call.toStdString() << " " << c.band.toStdString();
}

TEST_F(LogBookTest, FillsEmptyDetailsFromTheNewestRecordThatHasThem)
{
    write(u"skyloom_log.adi"_s, log);
    m_book.init();

    QString grid, date, name, comment = u"kept"_s;
    // Each output comes from the newest record that carries that field: the date 20240202 beats
    // 20240101.
    EXPECT_TRUE(m_book.findCallDetails(u"W1AW"_s, grid, date, name, comment));
    EXPECT_EQ(grid, "FN31"); // only the older record has one
    EXPECT_EQ(date, "20240202");
    EXPECT_EQ(name, "Hiram");
    EXPECT_EQ(comment, "kept"); // filled in on entry

    QString none[4];
    // An unknown call and an empty call both return false and leave all four outputs untouched, as
    // the loop below checks.
    EXPECT_FALSE(m_book.findCallDetails(u"K1JT"_s, none[0], none[1], none[2], none[3]));
    EXPECT_FALSE(m_book.findCallDetails({}, none[0], none[1], none[2], none[3]));
    for (auto const& text : none)
        EXPECT_TRUE(text.isEmpty());
}

TEST_F(LogBookTest, MarksTheEntitiesOfLoggedCallsAsWorked)
{
    write(u"skyloom_log.adi"_s, log);
    m_book.init();
    m_book.init(); // a second reload leaves the same state

    struct Case
    {
        QString call;
        QString country;
        bool callWorked;
        bool countryWorked;
    };
    // A country string is name, prefix and continent joined by "; ". An entity counts as worked
    // when any logged call maps to it, so never-logged calls sharing the United States or Germany
    // entity report countryWorked. A prefix that matches no entity yields "where?".
    Case const cases[] = {
        {u"W1AW"_s, u"United States of America; K; NA"_s, true, true},
        {u"K1JT"_s, u"United States of America; K; NA"_s, false, true},
        {u"KG4AB"_s, u"Guantanamo Bay; KG4; NA"_s, false, false}, // KG4ABC is no Guantanamo call
        {u"DL2XYZ"_s, u"Fed. Rep. of Germany; DL; EU"_s, false, true},
        {u"F5ABC"_s, u"France; F; EU"_s, false, false},
        {u"Q1ABC"_s, u"where?"_s, false, false},
    };
    for (auto const& c : cases) {
        auto const e = entity(c.call);
        EXPECT_EQ(e.country, c.country) << c.call.toStdString();
        EXPECT_EQ(e.callWorked, c.callWorked) << c.call.toStdString();
        EXPECT_EQ(e.countryWorked, c.countryWorked) << c.call.toStdString();
    }

    Entity unchanged{u"old"_s, true, true};
    // With an empty call, match() leaves every output as it was, so the caller's earlier values
    // survive.
    m_book.match({}, unchanged.country, unchanged.callWorked, unchanged.countryWorked);
    EXPECT_EQ(unchanged.country, "old");
    EXPECT_TRUE(unchanged.callWorked && unchanged.countryWorked);
}

TEST_F(LogBookTest, AddsAContactJustLogged)
{
    m_book.init(); // no log yet
    // With no log file, init() still loads the countries; France is simply not worked yet.
    EXPECT_FALSE(entity(u"F5ABC"_s).countryWorked);

    m_book.addAsWorked(u"F5ABC"_s, u"20m"_s, u"MFSK"_s, u"VELOX"_s, u"JN18"_s, u"20240305"_s,
                       u"Zoé"_s, {});
    // Adding one French call marks the whole entity as worked, so a different French call now
    // reports countryWorked.
    EXPECT_TRUE(entity(u"F6XYZ"_s).countryWorked);
    // The band is compared without regard to case: it was added as "20m" and is asked as "20M".
    EXPECT_TRUE(m_book.hasWorkedBefore(u"F5ABC"_s, u"20M"_s));
    QString grid, date, name, comment;
    EXPECT_TRUE(m_book.findCallDetails(u"F5ABC"_s, grid, date, name, comment));
    EXPECT_EQ(name, u"Zoé"_s);

    m_book.addAsWorked(u"Q1ABC"_s, u"20m"_s, {}, {}, {}, {}, {}, {});
    // A call with no known entity still enters the worked set, and its country stays "where?".
    EXPECT_TRUE(m_book.hasWorkedBefore(u"Q1ABC"_s, {}));
    EXPECT_EQ(entity(u"Q1ABC"_s).country, "where?");

    // addAsWorked only changes memory; init() rebuilds from the files, so the added contacts are
    // gone.
    m_book.init(); // nothing was written to the file
    EXPECT_FALSE(m_book.hasWorkedBefore(u"F5ABC"_s, {}));
    EXPECT_FALSE(entity(u"F6XYZ"_s).countryWorked);
}

// One entity in cty.dat layout: a line of colon-separated fields, then an indented prefix list
// ending in ';'.
QByteArray const ownCountryFile =
    "Atlantis:                 15:  28:  EU:   41.90:   -12.43:    -1.0:  W1:\n"
    "    W1;\n";

TEST_F(LogBookTest, ACountryFileInTheDataDirectoryTakesThePlaceOfTheBuiltInOne)
{
    m_book.init();
    EXPECT_EQ(entity(u"W1AW"_s).country, "United States of America; K; NA");

    write(u"cty.dat"_s, ownCountryFile);
    // init() re-reads the directory, so a cty.dat written after a first init takes effect on the
    // next one. DL1AB then gets "where?", because the file replaces the built-in list rather than
    // adding to it.
    m_book.init();
    EXPECT_EQ(entity(u"W1AW"_s).country, "Atlantis; W1; EU");
    EXPECT_EQ(entity(u"DL1AB"_s).country, "where?");
}

// A cty.dat that cannot be read, or that lists no entity, must not leave the
// program without countries.
TEST_F(LogBookTest, FallsBackToTheBuiltInCountryFile)
{
    QString const path = m_dataDir.filePath(u"cty.dat"_s);
    struct Case
    {
        char const* what;
        std::function<void()> make;
        bool byPermission = false;
    };
    Case const cases[] = {
        {"a directory", [&] { ASSERT_TRUE(m_dataDir.mkdir(u"cty.dat"_s)); }},
        {"an empty file", [&] { write(u"cty.dat"_s, {}); }},
        {"no entity", [&] { write(u"cty.dat"_s, "<html>not found</html>\n"); }},
        {"a file without read permission",
         [&] {
             write(u"cty.dat"_s, ownCountryFile);
             // Leaves only the owner-write bit, so an ordinary user cannot open the file for
             // reading.
             QFile::setPermissions(path, QFile::WriteOwner);
         },
         true},
    };
    for (auto const& c : cases) {
        c.make();
        m_book.init();
        // Root opens the file regardless of its permission bits, so the expected country depends
        // on whether this process can actually open the file.
        QString const expected = c.byPermission && QFile{path}.open(QIODevice::ReadOnly)
                                     ? u"Atlantis; W1; EU"_s // root reads it all the same
                                     : u"United States of America; K; NA"_s;
        EXPECT_EQ(entity(u"W1AW"_s).country, expected) << c.what;
        // Read permission is restored first so that remove succeeds. rmdir handles the directory
        // case and does nothing when cty.dat is a file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
        m_dataDir.rmdir(u"cty.dat"_s);
    }
}

} // namespace
