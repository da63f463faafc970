// Building ADIF records and appending them to the log file.

#include "logging/ADIF.h"
#include "logging/AdifReader.h"

#include <QFile>
#include <QTemporaryDir>

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Default values for every field that record() passes on; each test changes only the fields it is
// about. Start and end are 07:08:09 and 17:10:11 UTC on 2024-03-05, which fixedFields expects as
// 20240305, 070809 and 171011.
struct Contact
{
    QString call = u"W1AW"_s;
    QString grid = u"FN31"_s;
    QString mode = u"MFSK"_s;
    QString submode = u"VELOX"_s;
    QString rstSent = u"-05"_s;
    QString rstReceived = u"+03"_s;
    QDateTime start{QDate{2024, 3, 5}, QTime{7, 8, 9}, Qt::UTC};
    QDateTime end{QDate{2024, 3, 5}, QTime{17, 10, 11}, Qt::UTC};
    QString band = u"20m"_s;
    QString comments = u"tnx"_s;
    QString name = u"Hiram"_s;
    QString frequency = u"14.078000"_s;
    QString myCall = u"DL1ABC"_s;
    QString myGrid = u"JO62"_s;
    QString operatorCall = u"DL2XYZ"_s;
    QVariantMap extra;
};

QByteArray record(Contact const& c)
{
    // Passes the fields in QSOToADIF's positional order. Two QStrings swapped here would still
    // compile, so a change to that parameter list must be copied here by hand.
    return ADIF::QSOToADIF(c.call, c.grid, c.mode, c.submode, c.rstSent, c.rstReceived, c.start,
                           c.end, c.band, c.comments, c.name, c.frequency, c.myCall, c.myGrid,
                           c.operatorCall, c.extra);
}

// Both cases of the first test expect these four date and time fields between rst_rcvd and band.
// Their lengths are 8 for yyyyMMdd and 6 for hhmmss.
QByteArray const fixedFields = " <qso_date:8>20240305 <time_on:6>070809"
                               " <qso_date_off:8>20240305 <time_off:6>171011";

TEST(AdifWriter, WritesTheFieldsInOrderAndLeavesOutEmptyOptionalOnes)
{
    struct Case
    {
        char const* what;
        Contact contact;
        QByteArray expected;
    };
    Contact empty;
    // Clears every field except call and the two times. In the expected output, gridsquare, mode,
    // rst_sent, rst_rcvd, band, freq, station_callsign and my_gridsquare are written with length
    // 0, while submode, comment, name and operator are left out.
    empty.grid = empty.mode = empty.submode = empty.rstSent = empty.rstReceived = empty.band =
        empty.comments = empty.name = empty.frequency = empty.myCall = empty.myGrid =
            empty.operatorCall = QString{};
    // Each tag is <name:length>value, with one space before each tag after the first. For example,
    // VELOX gives <submode:5> and 14.078000 gives <freq:9>.
    Case const cases[] = {
        {"every field", Contact{},
         "<call:4>W1AW <gridsquare:4>FN31 <mode:4>MFSK <submode:5>VELOX <rst_sent:3>-05"
         " <rst_rcvd:3>+03" +
             fixedFields +
             " <band:3>20m <freq:9>14.078000 <station_callsign:6>DL1ABC <my_gridsquare:4>JO62"
             " <comment:3>tnx <name:5>Hiram <operator:6>DL2XYZ"},
        {"empty values", empty,
         "<call:4>W1AW <gridsquare:0> <mode:0> <rst_sent:0> <rst_rcvd:0>" + fixedFields +
             " <band:0> <freq:0> <station_callsign:0> <my_gridsquare:0>"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(record(c.contact), c.expected) << c.what;
}

TEST(AdifWriter, WritesExtraFieldsInKeyOrderUnderUpperCaseNames)
{
    Contact contact;
    // Clearing the optional fields that come after my_gridsquare makes the fixed part end at JO62.
    // The extras then start right after it.
    contact.submode = contact.comments = contact.name = contact.operatorCall = QString{};
    // QVariantMap keeps its keys sorted, upper case before lower case, so the output runs EMPTY,
    // MY_RIG, a:b <c>, custom, notes. Names missing from the field table get APP_SKYLOOM_. In "a:b
    // <c>", the colon, space and angle brackets each become '_', which gives A_B__C_. The integer
    // 42 is written as "42", with length 2.
    contact.extra = {
        {u"notes"_s, u"hi"_s},       // known once upper-cased
        {u"MY_RIG"_s, u"IC-7300"_s}, // known
        {u"custom"_s, 42},           // unknown: an application field; any value type
        {u"EMPTY"_s, QString{}},     // written with length 0
        {u"a:b <c>"_s, u"v"_s},      // characters that would break the tag
    };
    QByteArray const full = record(contact);
    // JO62 occurs only as the my_gridsquare value. The slice starts 4 characters after it, so it
    // begins with the space before the first extra.
    QByteArray const extras = full.sliced(full.indexOf("JO62") + 4);
    EXPECT_EQ(extras, " <APP_SKYLOOM_EMPTY:0> <MY_RIG:7>IC-7300 <APP_SKYLOOM_A_B__C_:1>v"
                      " <APP_SKYLOOM_CUSTOM:2>42 <NOTES:2>hi");
}

TEST(AdifWriter, FieldTableHasEveryKnownName)
{
    // Pins the table's size and four of its entries. The loop then checks that every name is upper
    // case and that the set of names has as many entries as the table, so no name repeats.
    EXPECT_EQ(ADIF_FIELDS.size(), 153u);
    EXPECT_EQ(ADIF_FIELDS.front(), "APP"_L1);
    EXPECT_EQ(ADIF_FIELDS[1], "ADDRESS"_L1);
    EXPECT_EQ(ADIF_FIELDS[9], "AWARD_SUBMITTED"_L1);
    EXPECT_EQ(ADIF_FIELDS.back(), "WEB"_L1);
    QSet<QString> distinct;
    for (auto const name : ADIF_FIELDS) {
        EXPECT_EQ(QString{name}, QString{name}.toUpper());
        distinct.insert(name);
    }
    EXPECT_EQ(distinct.size(), 153);
}

// Text outside ASCII is written as UTF-8 and each length counts the value's
// characters as the reader counts them, so accented names come back intact.
TEST(AdifWriter, NonAsciiValuesSurviveTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Contact contact;
    contact.name = u"Renée Żółć 日本 𝄞"_s; // Latin-1, beyond Latin-1, beyond the BMP
    contact.comments = u"73 de Zoë"_s;
    QByteArray const text = record(contact);
    // QString::size counts UTF-16 units, and the surrogate pair for 𝄞 counts as two. The name
    // therefore gives <name:16>, although its UTF-8 form is 27 bytes.
    EXPECT_TRUE(text.contains("<name:" + QByteArray::number(contact.name.size()) + ">" +
                              contact.name.toUtf8()));

    ADIF adif;
    adif.init(dir.filePath("log.adi"));
    ASSERT_TRUE(adif.addQSOToFile(text));
    // Reads the file back, so the check covers the reader's handling of the length as well as the
    // writer's.
    adif.load();
    auto const found = adif.find(u"W1AW"_s);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().name, contact.name);
    EXPECT_EQ(found.first().comment, contact.comments);
}

QByteArray contents(QString const& path)
{
    QFile file{path};
    // A sentinel instead of an empty array makes an unreadable file fail the comparison rather
    // than match an empty expectation.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{"<unreadable>"};
}

TEST(AdifAppender, StartsANewOrEmptyFileWithTheHeaderLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = dir.filePath("skyloom_log.adi");
    ADIF adif;
    adif.init(path);

    ASSERT_TRUE(adif.addQSOToFile("<call:4>W1AW"));
    ASSERT_TRUE(adif.addQSOToFile("<call:4>K1JT"));
    // The first append creates the file with the header line. Every record is followed by "
    // <eor>\n".
    EXPECT_EQ(contents(path), "Skyloom ADIF Export<eoh>\n<call:4>W1AW <eor>\n<call:4>K1JT <eor>\n");

    // The file still exists but is now empty, and the next append writes the header again.
    QFile{path}.resize(0);
    ASSERT_TRUE(adif.addQSOToFile("<call:4>W1AW"));
    EXPECT_EQ(contents(path), "Skyloom ADIF Export<eoh>\n<call:4>W1AW <eor>\n");
}

TEST(AdifAppender, ReportsAFileThatCannotBeOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ADIF adif;
    // The parent directory does not exist, so opening fails. A failure of kind Open is expected,
    // with a reason that is not empty.
    adif.init(dir.filePath("missing/skyloom_log.adi"));
    auto result = adif.addQSOToFile("<call:4>W1AW");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.failure, ADIF::AppendResult::Open);
    EXPECT_FALSE(result.reason.isEmpty());
    // A directory path also fails at the open stage, not at the write.
    adif.init(dir.path()); // a directory
    result = adif.addQSOToFile("<call:4>W1AW");
    EXPECT_EQ(result.failure, ADIF::AppendResult::Open);
}

// A device that accepts the open but refuses every byte: the append must not
// be reported as done.
TEST(AdifAppender, ReportsAWriteThatFails)
{
    // /dev/full accepts an open, but every write to it fails with no space left, so only the Write
    // failure can be reached.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "this system has no /dev/full";
    ADIF adif;
    adif.init("/dev/full");
    auto const result = adif.addQSOToFile("<call:4>W1AW");
    EXPECT_EQ(result.failure, ADIF::AppendResult::Write);
    EXPECT_FALSE(result.reason.isEmpty());
}

// A write that stops part-way (here at the file-size limit) leaves no half
// record that the next append would run into.
TEST(AdifAppender, CutsBackAPartlyWrittenRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = dir.filePath("skyloom_log.adi");
    ADIF adif;
    adif.init(path);
    ASSERT_TRUE(adif.addQSOToFile("<call:4>W1AW"));
    QByteArray const before = contents(path);

    // When SIGXFSZ is ignored, writing past RLIMIT_FSIZE makes the write fail instead of ending
    // the process.
    auto const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Room for only 10 more bytes. The record, with a 40-character comment and " <eor>\n", is far
    // longer, so the write stops part-way.
    limited.rlim_cur = static_cast<rlim_t>(before.size() + 10);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool const appended =
        bool(adif.addQSOToFile("<call:4>K1JT <comment:40>" + QByteArray(40, 'x')));
    // The old limit and signal handler are restored before any assertion, and before the next
    // append, which needs the room.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(appended);
    // The file is byte for byte what it was before, so the partial bytes were cut back.
    EXPECT_EQ(contents(path), before);
    ASSERT_TRUE(adif.addQSOToFile("<call:4>K1JT"));
    adif.load();
    // Two records, W1AW and K1JT, load with no broken record between them.
    EXPECT_EQ(adif.getCount(), 2);
}

} // namespace
