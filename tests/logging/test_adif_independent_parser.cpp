// Our ADIF log read back by an ADIF parser written by others (the npm package
// adif-parser-ts, run with node): every field must come back as we wrote it.

#include "logging/ADIF.h"
#include "logging/AdifReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Prints the parsed records of the file named by the second argument as JSON.
char const* const parseScript = R"(
const { AdifParser } = require(process.argv[1] + '/adif-parser-ts');
const text = require('fs').readFileSync(process.argv[2], 'utf8');
process.stdout.write(JSON.stringify(AdifParser.parseAdi(text).records));
)";

// Writes three contacts with ADIF::QSOToADIF, appends each record to a log in a temporary
// directory and has node parse that log with the inline script. Each parsed record, a JSON object,
// must equal the fields AdifReader takes from the same record bytes. Call, name, comment and every
// extra field are then checked against the inputs, so a fault shared by our writer and our reader
// still shows. Contact holds the per-contact arguments, and extra carries additional fields by
// name.
struct Contact
{
    QString call, grid, mode, submode, band, comments, name;
    QVariantMap extra;
};

TEST(AdifIndependentParser, ReadsEveryFieldOfOurLogAsWritten)
{
    // An empty path means node is not on the search path, so the test is skipped rather than
    // failed.
    QString const node = QStandardPaths::findExecutable(u"node"_s);
    if (node.isEmpty())
        GTEST_SKIP() << "node is not installed, so the independent ADIF parser cannot run "
                        "(scripts/setup.sh installs it)";
    QString const packages = QStringLiteral(SKYLOOM_NPM_PACKAGES);
    ASSERT_TRUE(QFile::exists(packages + "/adif-parser-ts/package.json"))
        << "adif-parser-ts is missing from " << packages.toStdString() << ": run scripts/setup.sh";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ADIF adif;
    adif.init(dir.filePath("skyloom_log.adi"));
    // The second comment holds tag-like text such as <eor>, which only a correct length keeps
    // inside the value; the third contact leaves grid, submode, comment and name empty, and has an
    // extra with a line break and one with no value.
    Contact const contacts[] = {
        {u"W1AW"_s,
         u"FN31PR"_s,
         u"MFSK"_s,
         u"VELOX"_s,
         u"20m"_s,
         u"first contact"_s,
         u"Hiram"_s,
         {}},
        {u"DL1ABC/P"_s,
         u"JO62"_s,
         u"MFSK"_s,
         u"VELOX"_s,
         u"40m"_s,
         u"tags <eor> in <b>text</b>"_s,
         u"Renée Żółć"_s,
         {{u"qth"_s, u"Köln"_s}, {u"my_rig"_s, u"IC-7300"_s}}},
        {u"EA8/K1JT"_s,
         {},
         u"FT8"_s,
         {},
         u"10m"_s,
         {},
         {},
         {{u"notes"_s, u"two\nlines"_s}, {u"favourite"_s, u"73 日本 𝄞"_s}, {u"SRX"_s, {}}}},
    };
    // The end time is 90 seconds later: 23:59:58 plus 90 s is 00:01:28 on the next day, so start
    // and end fall on different dates.
    QDateTime const start{QDate{2024, 3, 5}, QTime{23, 59, 58}, Qt::UTC};
    QList<QByteArray> records;
    for (auto const& c : contacts) {
        records.append(ADIF::QSOToADIF(c.call, c.grid, c.mode, c.submode, u"-05"_s, u"+12"_s, start,
                                       start.addSecs(90), c.band, c.comments, c.name,
                                       u"14.078000"_s, u"DL2XYZ"_s, u"JO62QM"_s, {}, c.extra));
        ASSERT_TRUE(adif.addQSOToFile(records.last()));
    }

    QProcess process;
    process.start(
        node, {u"-e"_s, QString::fromUtf8(parseScript), packages, dir.filePath("skyloom_log.adi")});
    ASSERT_TRUE(process.waitForFinished(-1));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    auto const parsed = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    ASSERT_EQ(parsed.size(), std::size(contacts));

    for (qsizetype i = 0; i < parsed.size(); ++i) {
        // What we wrote, field by field, as our own reader takes it from the record.
        auto const ours = AdifReader::read(records[i]);
        ASSERT_EQ(ours.records.size(), 1);
        QJsonObject expected;
        // Names are lower-cased on our side so both objects key each field the same way;
        // QJsonObject equality then fails on any missing, extra or differing field.
        for (auto const& field : ours.records.first().fields)
            expected.insert(field.name.toLower(), field.value);
        EXPECT_EQ(parsed[i].toObject(), expected)
            << QJsonDocument{parsed[i].toObject()}.toJson().toStdString();

        auto const& c = contacts[i];
        EXPECT_EQ(expected.value("call"_L1).toString(), c.call);
        EXPECT_EQ(expected.value("name"_L1).toString(), c.name);
        EXPECT_EQ(expected.value("comment"_L1).toString(), c.comments);
        for (auto it = c.extra.cbegin(); it != c.extra.cend(); ++it) {
            // A key whose upper-case form is in ADIF_FIELDS keeps its own lower-case name; any
            // other is expected under the app_skyloom_ prefix.
            QString const name =
                ADIF_FIELDS.end() !=
                        std::find(ADIF_FIELDS.begin(), ADIF_FIELDS.end(), it.key().toUpper())
                    ? it.key().toLower()
                    : "app_skyloom_"_L1 + it.key().toLower();
            EXPECT_EQ(expected.value(name).toString(), it.value().toString()) << name.toStdString();
        }
    }
}

} // namespace
