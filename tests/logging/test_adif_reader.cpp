// Reading ADIF files as this program and others write them, and the log's
// index of worked-before records.

#include "logging/ADIF.h"
#include "logging/AdifReader.h"

#include <QFile>
#include <QTemporaryDir>

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

// Records as "name=value" pairs joined by ";", records joined by " | ".
std::string render(AdifReader::Result const& result)
{
    // Feeds AdifReader::read byte arrays in many shapes and compares the records it returns,
    // flattened by render into one string, and whether it reports problems. The inputs cover other
    // programs' conventions, text between fields and records, malformed or too long lengths, and
    // random edits that must still end. ADIF::extractField is checked on single record strings.
    // The AdifLog fixture writes a log file, and load fills what getCount, getCallList, find and
    // match answer from; add extends it.
    QStringList records;
    for (auto const& record : result.records) {
        QStringList fields;
        // The reader's field order is part of every expected string.
        for (auto const& field : record.fields)
            fields.append(field.name + u'=' + field.value);
        records.append(fields.join(u';'));
    }
    return records.join(" | "_L1).toStdString();
}

// One named input file and the records render must produce from it.
struct Shape
{
    char const* what;
    QByteArray file;
    std::string records;
    bool irregular; // whether problems are reported
};

TEST(AdifReader, ReadsRealWorldShapes)
{
    // Lengths, not tags, end a value: "see <eor> <eoh> ok" is 3+1+5+1+5+1+2 = 18 characters, so
    // the <eor> and <eoh> inside it stay text. Names and values keep the file's case, type
    // indicators after a second colon are dropped, and a byte-order mark is skipped. A byte that
    // is not UTF-8 becomes the replacement character. A bad length gives an empty value and sets
    // irregular, as does a cut-off value, while foreign text around records sets nothing.
    Shape const shapes[] = {
        {"our own file",
         "Skyloom ADIF Export<eoh>\n<call:4>W1AW <band:3>20m <eor>\n"
         "<call:5>DL1AB <band:3>40m <eor>\n",
         "call=W1AW;band=20m | call=DL1AB;band=40m", false},
        {"upper-case tags and header fields",
         "Log export\n<ADIF_VER:5>3.1.4 <PROGRAMID:3>Foo\n<EOH>\n<CALL:4>W1AW<BAND:3>20M<EoR>\n",
         "CALL=W1AW;BAND=20M", false},
        {"type indicators", "<QSO_DATE:8:D>20240305 <CALL:4:S>W1AW <FREQ:6:N>14.078 <EOR>",
         "QSO_DATE=20240305;CALL=W1AW;FREQ=14.078", false},
        {"CR LF, also inside a value",
         "Header\r\n<EOH>\r\n<CALL:4>W1AW\r\n<NOTES:10>Line\r\nTwo!\r\n"
         "<EOR>\r\n",
         "CALL=W1AW;NOTES=Line\r\nTwo!", false},
        {"byte-order mark", "\xEF\xBB\xBFHeader<eoh><call:4>W1AW<eor>", "call=W1AW", false},
        {"byte-order mark before a tag", "\xEF\xBB\xBF<call:4>W1AW<eor>", "call=W1AW", false},
        {"no line ends", "Header<eoh><call:4>W1AW<eor><call:4>K1JT<eor><call:3>N0X<eor>",
         "call=W1AW | call=K1JT | call=N0X", false},
        {"no header", "<call:4>W1AW <eor>\n<call:4>K1JT <eor>\n", "call=W1AW | call=K1JT", false},
        {"header text without <EOH>", "Exported from somewhere\n<call:4>W1AW <eor>\n", "call=W1AW",
         false},
        {"header that starts with a tag", "<adif_ver:5>3.1.0<eoh>\n<call:4>W1AW<eor>", "call=W1AW",
         false},
        {"text after the last record", "<call:4>W1AW<eor>\nEnd of log: 1 contact\n", "call=W1AW",
         false},
        {"text and stray marks between fields", "<call:4>W1AW is a > b < c <band:3>20m <br> <eor>",
         "call=W1AW;band=20m", false},
        {"a record spread over lines", "<call:4>W1AW\n<band:3>20m\n\n<eor>", "call=W1AW;band=20m",
         false},
        {"a value that holds tags", "<call:4>W1AW <comment:18>see <eor> <eoh> ok <band:3>20m <eor>",
         "call=W1AW;comment=see <eor> <eoh> ok;band=20m", false},
        {"a value that holds <eor> and text, with text between records",
         "<call:4>W1AW <comment:12>see <eor> ok <eor>\n# note\n<call:4>K1JT <eor>\n",
         "call=W1AW;comment=see <eor> ok | call=K1JT", false},
        {"UTF-8 text", "<name:5>Renée<call:4>W1AW<eor>", "name=Renée;call=W1AW", false},
        {"bytes that are not UTF-8",
         "<name:5>Ren\xE9"
         "e<call:4>W1AW<eor>",
         "name=Ren\xEF\xBF\xBD"
         "e;call=W1AW",
         false},
        {"zero length", "<call:4>W1AW <comment:0><eor>", "call=W1AW;comment=", false},
        {"an empty record", "<eor><call:4>W1AW<eor>", "call=W1AW", false},
        {"the last record without <EOR>", "<call:4>W1AW<eor><call:4>K1JT <band:3>20m",
         "call=W1AW | call=K1JT;band=20m", true},
        {"a value cut off by the end", "<call:4>W1AW <name:100>Bob", "call=W1AW;name=Bob", true},
        {"malformed lengths", "<call:4>W1AW <band:x>20m <name:-1>Bob <qth:>X <eor>",
         "call=W1AW;band=;name=;qth=", true},
        {"a length beyond every file", "<call:4>W1AW <name:99999999999999999999>Bob <eor>",
         "call=W1AW;name=", true},
        {"a field without a name", "<call:4>W1AW <:3>abc <eor>", "call=W1AW", true},
        {"an unterminated tag", "<call:4>W1AW<eor><call:4", "call=W1AW", true},
        {"<EOH> after a record", "<call:4>W1AW<eor><eoh><call:4>K1JT<eor>", "call=W1AW | call=K1JT",
         true},
        {"not ADIF at all",
         "\x7F"
         "ELF\x02\x01\x01\0\0\0",
         "", false},
        {"nothing", "", "", false},
    };
    for (auto const& shape : shapes) {
        auto const result = AdifReader::read(shape.file);
        EXPECT_EQ(render(result), shape.records) << shape.what;
        // The count and the descriptions are separate results, so each must agree with irregular.
        EXPECT_EQ(result.problemCount > 0, shape.irregular) << shape.what;
        EXPECT_EQ(result.problems.isEmpty(), !shape.irregular) << shape.what;
    }
}

// A length too large for its value reaches past the end of its record, into
// the next one or further: wherever it ends, only its own record is spoilt.
TEST(AdifReader, ATooLongLengthSpoilsOnlyItsOwnRecord)
{
    QByteArray const tail = "Bob <eor>\n<call:4>W2XY <band:3>20m <eor>\n<call:4>N3ZZ <eor>\n";
    struct Case
    {
        int length;
        char const* where; // where the declared length ends
        std::string records;
        bool irregular;
    };
    std::string const others = " | call=W2XY;band=20m | call=N3ZZ";
    // The length counts from the B of Bob, and "Bob <eor>" is 9 long, so 3 ends at the value and 9
    // right after <eor>. Where the length reaches into or past <eor>, the value is cut back to
    // where <eor> begins, giving "Bob " and a problem; 4 gives the same text cleanly, since it
    // ends before <eor>. W2XY and N3ZZ always come through whole.
    Case const cases[] = {
        {3, "at the value's end", "call=K1AB;name=Bob" + others, false},
        {4, "in the blank before the record's end", "call=K1AB;name=Bob " + others, false},
        {6, "inside the record's end", "call=K1AB;name=Bob " + others, true},
        {9, "right after the record's end", "call=K1AB;name=Bob " + others, true},
        {10, "in the line end after it", "call=K1AB;name=Bob " + others, true},
        {12, "inside the next record's first tag", "call=K1AB;name=Bob " + others, true},
        {20, "inside the next record's first value", "call=K1AB;name=Bob " + others, true},
        {40, "right after the next record's end", "call=K1AB;name=Bob " + others, true},
        {60, "at the end of the input", "call=K1AB;name=Bob " + others, true},
        {99, "beyond the end of the input", "call=K1AB;name=Bob " + others, true},
    };
    for (auto const& c : cases) {
        auto const result =
            AdifReader::read("<call:4>K1AB <name:" + QByteArray::number(c.length) + ">" + tail);
        EXPECT_EQ(render(result), c.records) << c.where;
        EXPECT_EQ(result.problemCount > 0, c.irregular) << c.where;
    }
    // A length of 40 ends right after the next record's <eor>, yet it yields exactly one problem,
    // described as running into the next record.
    auto const result = AdifReader::read("<call:4>K1AB <name:40>" + tail);
    ASSERT_EQ(result.problemCount, 1);
    EXPECT_EQ(result.problems.first(), "the value of field name runs into the next record");
}

// Whatever another program or a hand edit left between two records, a length
// too large for its value still ends at its own record's end.
TEST(AdifReader, ATooLongLengthSpoilsOnlyItsOwnRecordWhateverStandsBetweenRecords)
{
    struct Between
    {
        char const* what;
        QByteArray text;
    };
    Between const betweens[] = {
        {"a comment line", "\n# exported by LogProgram 2.1\n"},
        {"a line of text and a blank line", "\nSession two, 40m\n\n"},
        {"another program's notes with marks", "\n<note>a > b < c</note> <app>\n"},
        {"text on the record's line", " from the old log "},
    };
    QByteArray const next = "<call:4>W2XY <band:3>20m <eor>\n";
    QByteArray const last = "<call:4>N3ZZ <eor>\n";
    std::string const others = " | call=W2XY;band=20m | call=N3ZZ";
    for (auto const& between : betweens) {
        QByteArray const tail = "Bob <eor>" + between.text + next + last;
        // "Bob <eor>" is 9 characters, so nextStart is where the next record's first tag begins in
        // tail; for " from the old log ", 18 long, it is 27.
        qsizetype const nextStart = 9 + between.text.size();
        struct Case
        {
            qsizetype length;
            char const* where; // where the declared length ends
        };
        Case const cases[] = {
            {6, "inside the record's end"},
            {9, "right after the record's end"},
            {12, "in the text between"},
            {nextStart - 4, "near the end of the text between"},
            {nextStart + 3, "inside the next record's first tag"},
            {nextStart + 10, "inside the next record's first value"},
            {nextStart + next.size(), "right after the next record's end"},
            {tail.size() - 2, "in the last record's end"},
            {tail.size() + 40, "beyond the end of the input"},
        };
        for (auto const& c : cases) {
            auto const result =
                AdifReader::read("<call:4>K1AB <name:" + QByteArray::number(c.length) + ">" + tail);
            EXPECT_EQ(render(result), "call=K1AB;name=Bob " + others)
                << between.what << ", " << c.where;
            EXPECT_GT(result.problemCount, 0) << between.what << ", " << c.where;
        }
        // With the exact length 3 the same input reads cleanly, so the text between records
        // neither causes a problem nor becomes a field.
        auto const whole = AdifReader::read("<call:4>K1AB <name:3>" + tail);
        EXPECT_EQ(render(whole), "call=K1AB;name=Bob" + others) << between.what;
        EXPECT_EQ(whole.problemCount, 0) << between.what;
    }
}

TEST(AdifReader, DescribesTheFirstProblemsAndCountsTheRest)
{
    QByteArray file;
    // Each of the 50 records has a non-numeric length, giving one problem per record.
    for (int i = 0; i < 50; ++i)
        file += "<call:4>W1AW <band:x>20m <eor>\n";
    auto const result = AdifReader::read(file);
    EXPECT_EQ(result.records.size(), 50);
    EXPECT_EQ(result.problemCount, 50);
    // Only the first describedProblems problems get a description; the rest are only counted,
    // while all 50 records still come back.
    EXPECT_EQ(result.problems.size(), AdifReader::describedProblems);
    EXPECT_EQ(result.problems.first(), "field band has no valid length");
}

// Arbitrary bytes and every cut of a real file read to an end; what comes back
// was taken from the input.
TEST(AdifReader, EndsOnAnyInput)
{
    QByteArray const sample = "Header<eoh>\n<call:4>W1AW <comment:12>a <eor> b <x> <band:3:S>20m "
                              "<eor>\r\n<CALL:5>DL1AB<NAME:5>Renée<EOR>trailing";
    // Every prefix of the sample, from empty to whole, is read, cutting through each tag, length
    // and value; only that read returns is checked here.
    for (qsizetype n = 0; n <= sample.size(); ++n)
        AdifReader::read(sample.first(n));

    // A fixed seed makes every run apply the same edits, so a failure repeats.
    std::mt19937 random{20240305};
    // The alphabet holds the marks and letters of <eor> and <eoh> in both cases, digits for
    // lengths, a blank, a line end and the two bytes of an accented letter; sizeof minus one
    // leaves out the terminating zero.
    char const alphabet[] = "<>:eEoOrRhH0123456789 \n\xC3\xA9x";
    for (int round = 0; round < 2000; ++round) {
        QByteArray input = sample;
        int const edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // at runs from 0 to size, so an insert may append, while remove and replace skip the
            // position one past the end.
            auto const at = static_cast<qsizetype>(random() % (input.size() + 1));
            char const c = alphabet[random() % (sizeof alphabet - 1)];
            switch (random() % 3) {
            case 0:
                input.insert(at, c);
                break;
            case 1:
                if (at < input.size())
                    input.remove(at, 1);
                break;
            default:
                if (at < input.size())
                    input[at] = c;
                break;
            }
        }
        auto const result = AdifReader::read(input);
        // Each value must appear in the decoded input, so the reader returns only text taken from
        // it; decoding with fromUtf8 here gives replacement characters on both sides.
        QString const text = QString::fromUtf8(input);
        for (auto const& record : result.records) {
            for (auto const& field : record.fields)
                ASSERT_TRUE(text.contains(field.value)) << input.toStdString();
        }
    }
}

TEST(AdifExtractField, ReadsOneFieldOfARecord)
{
    struct Case
    {
        QString record;
        QString name;
        QString value;
    };
    // Names match regardless of case, the first of two equal fields wins, and call is not found
    // inside my_call. A missing >, a non-numeric or zero length, or an absent field gives an empty
    // value, while a length of 9 past the record's end yields the four characters left.
    Case const cases[] = {
        {u"<call:4>W1AW <band:3>20m"_s, u"BAND"_s, u"20m"_s},
        {u"<CALL:4>W1AW"_s, u"call"_s, u"W1AW"_s},
        {u"<qso_date:8:d>20240305"_s, u"QSO_DATE"_s, u"20240305"_s},
        {u"<call:4>W1AW <call:4>K1JT"_s, u"call"_s, u"W1AW"_s},
        {u"<my_call:4>K1JT <call:4>W1AW"_s, u"call"_s, u"W1AW"_s},
        {u"<call:4>W1AW"_s, u"band"_s, {}},
        {u"<call:4 W1AW"_s, u"call"_s, {}},
        {u"<call:four>W1AW"_s, u"call"_s, {}},
        {u"<call:0>W1AW"_s, u"call"_s, {}},
        {u"<call:9>W1AW"_s, u"call"_s, u"W1AW"_s},
    };
    ADIF adif;
    for (auto const& c : cases)
        EXPECT_EQ(adif.extractField(c.record, c.name), c.value) << c.record.toStdString();
}

// Each test gets a fresh temporary directory and an ADIF object initialised on a log path whose
// file does not yet exist; write replaces the file's whole content, and tests call load afterwards
// so the object reads it.
class AdifLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_adif.init(path());
    }

    QString path() const { return m_dir.filePath("skyloom_log.adi"); }

    void write(QByteArray const& text)
    {
        QFile file{path()};
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir m_dir;
    ADIF m_adif;
};

TEST_F(AdifLog, LoadsTheEightFieldsOfEveryRecordWithACallsign)
{
    // The second and third records have an empty or no call and are not counted, so getCount is 2.
    // find lists the later 40M record first, keeping the band's case, and each record holds only
    // the fields the file gave it.
    write("Skyloom ADIF Export<eoh>\n"
          "<call:4>W1AW <gridsquare:4>FN31 <mode:4>MFSK <submode:5>VELOX <qso_date:8>20240305 "
          "<band:3>20m <comment:3>tnx <name:5>Hiram <eor>\n"
          "<CALL:0> <BAND:3>40m <EOR>\n"
          "<BAND:3>40m <EOR>\n"
          "<CALL:4>W1AW <BAND:3>40M <EOR>\n");
    m_adif.load();
    EXPECT_EQ(m_adif.getCount(), 2);
    auto const found = m_adif.find(u"W1AW"_s);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], (ADIF::QSO{u"W1AW"_s, u"40M"_s, {}, {}, {}, {}, {}, {}}));
    EXPECT_EQ(found[1], (ADIF::QSO{u"W1AW"_s, u"20m"_s, u"MFSK"_s, u"VELOX"_s, u"FN31"_s,
                                   u"20240305"_s, u"Hiram"_s, u"tnx"_s}));
}

TEST_F(AdifLog, AnswersWorkedBeforeQuestionsFromTheIndex)
{
    write("<call:4>W1AW <band:3>20m <eor><call:4>K1JT <eor><call:4>W1AW <band:3>20m <eor>");
    m_adif.load();
    // The empty-call record added next is not counted, so 3 loaded plus DL1AB gives 4, and
    // getCallList keeps W1AW twice.
    m_adif.add(u"DL1AB"_s, u"40m"_s, {}, {}, {}, {}, u"new"_s, {});
    m_adif.add({}, u"40m"_s, {}, {}, {}, {}, {}, {});

    EXPECT_EQ(m_adif.getCount(), 4);
    QStringList calls = m_adif.getCallList();
    calls.sort();
    EXPECT_EQ(calls, (QStringList{u"DL1AB"_s, u"K1JT"_s, u"W1AW"_s, u"W1AW"_s}));

    struct Case
    {
        QString call;
        QString band;
        bool worked;
    };
    // Calls match case-sensitively and bands regardless of case; an empty band asks about any
    // band, and an empty call matches nothing.
    Case const cases[] = {
        {u"W1AW"_s, {}, true},        {u"W1AW"_s, u"20M"_s, true}, {u"W1AW"_s, u"40m"_s, false},
        {u"K1JT"_s, u"160m"_s, true}, // a record without band matches every band
        {u"w1aw"_s, {}, false},       {u"N0CALL"_s, {}, false},    {{}, {}, false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(m_adif.match(c.call, c.band), c.worked)
            << c.call.toStdString() << " " << c.band.toStdString();

    // A record added later is listed by find before those from the file, and makes W1AW worked on
    // 40m.
    m_adif.add(u"W1AW"_s, u"40m"_s, {}, {}, {}, {}, u"latest"_s, {});
    auto const found = m_adif.find(u"W1AW"_s);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].name, "latest");
    EXPECT_TRUE(m_adif.match(u"W1AW"_s, u"40m"_s));
}

TEST_F(AdifLog, KeepsTheStationsAfterARecordWithATooLongLength)
{
    // The 40 from name reaches past the second record's end, but load still indexes all three
    // stations and W2XY keeps only its 20m band.
    write("<call:4>K1AB <name:40>Bob <eor>\n"
          "<call:4>W2XY <band:3>20m <eor>\n"
          "<call:4>N3ZZ <eor>\n");
    m_adif.load();
    EXPECT_EQ(m_adif.getCount(), 3);
    EXPECT_TRUE(m_adif.match(u"K1AB"_s, {}));
    EXPECT_TRUE(m_adif.match(u"W2XY"_s, u"20m"_s));
    EXPECT_FALSE(m_adif.match(u"W2XY"_s, u"40m"_s));
    EXPECT_TRUE(m_adif.match(u"N3ZZ"_s, {}));
}

TEST_F(AdifLog, KeepsTheStationsAfterATooLongLengthWithNotesBetweenRecords)
{
    // The same, with a comment line and a text line between records.
    write("<call:4>K1AB <name:40>Bob <eor>\n"
          "# exported by LogProgram 2.1\n"
          "<call:4>W2XY <band:3>20m <eor>\n"
          "Session two\n"
          "<call:4>N3ZZ <eor>\n");
    m_adif.load();
    EXPECT_EQ(m_adif.getCount(), 3);
    EXPECT_TRUE(m_adif.match(u"K1AB"_s, {}));
    EXPECT_TRUE(m_adif.match(u"W2XY"_s, u"20m"_s));
    EXPECT_TRUE(m_adif.match(u"N3ZZ"_s, {}));
}

TEST_F(AdifLog, ListsTheLaterOfTwoFileRecordsFirst)
{
    write("<call:4>W1AW <name:5>first <eor>\n<call:4>W1AW <name:6>second <eor>\n");
    m_adif.load();
    auto const found = m_adif.find(u"W1AW"_s);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].name, "second");
    EXPECT_EQ(found[1].name, "first");
}

TEST_F(AdifLog, StartsEmptyFromAMissingFileAndFromEveryReload)
{
    // A record added before load does not survive it, loading twice does not double records, and
    // init drops everything loaded.
    m_adif.add(u"W1AW"_s, {}, {}, {}, {}, {}, {}, {});
    m_adif.load();
    EXPECT_EQ(m_adif.getCount(), 0);

    write("<call:4>W1AW<eor>");
    m_adif.load();
    m_adif.load();
    EXPECT_EQ(m_adif.getCount(), 1);
    m_adif.init(path());
    EXPECT_EQ(m_adif.getCount(), 0);
}

} // namespace
