// ALL.TXT and DIRECTED.TXT written line by line into a temporary directory.

#include "logging/TextLogs.h"

#include "engine/AllTxtDateHeader.h"

#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The lambda is read on every append, so a test can switch logging off after construction. The
// pinned clock sits just before midnight UTC, so advancing it 30 seconds crosses into the next
// day.
class TextLogsTest : public ::testing::Test
{
protected:
    QStringList lines(QString const& name) const
    {
        QFile file{dir.filePath(name)};
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        // Text mode together with SkipEmptyParts means the trailing newline adds no empty last
        // entry.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    bool enabled = true;
    // Declared after dir, so the temporary directory exists before logs takes its path.
    TextLogs logs{QDir{dir.path()}, [this] { return enabled; }};
    AllTxtDateHeader header;
    PinnedClock clock{QDateTime(QDate(2026, 12, 12), QTime(23, 59, 37, 250), Qt::UTC)};
};

TEST_F(TextLogsTest, ReceivedLinesGetOneDateHeaderPerPeriodDate)
{
    QDate const today{2026, 12, 12};
    // An empty result means success. A header goes before the first line of a date, but not before
    // a second line of the same date.
    EXPECT_FALSE(logs.appendReceived(u"first"_s, today, 14078000, header));
    EXPECT_FALSE(logs.appendReceived(u"second"_s, today, 14078000, header));
    clock.advance(30000);
    // 23:59:37.250 plus 30 seconds gives 00:00:07 on the next date, so a new header appears.
    // 14000000 shows as "14 MHz", without trailing zeros.
    EXPECT_FALSE(logs.appendReceived(u"third"_s, today.addDays(1), 14000000, header));
    EXPECT_EQ(lines(u"ALL.TXT"_s),
              (QStringList{u"2026-12-12 23:59:37  14.078 MHz  VELOX"_s, u"first"_s, u"second"_s,
                           u"2026-12-13 00:00:07  14 MHz  VELOX"_s, u"third"_s}));
}

TEST_F(TextLogsTest, ErasingAllTxtRemovesItAndMakesTheHeaderDueAgain)
{
    QDate const today{2026, 12, 12};
    logs.appendReceived(u"before"_s, today, 7078000, header);
    // Erasing removes the file and makes the header due again, so the next line gets a fresh
    // header.
    logs.eraseAllTxt(header);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"ALL.TXT"_s)));
    logs.eraseAllTxt(header); // nothing to remove: no harm
    logs.appendReceived(u"after"_s, today, 7078000, header);
    EXPECT_EQ(lines(u"ALL.TXT"_s),
              (QStringList{u"2026-12-12 23:59:37  7.078 MHz  VELOX"_s, u"after"_s}));
}

// The line carries the period the frame is on the air in, whenever it is
// written: here in the lead-in of the next day's first period.
TEST_F(TextLogsTest, TransmitLineCarriesItsPeriod)
{
    QDateTime const period{QDate(2026, 12, 13), QTime(0, 0, 0), Qt::UTC};
    // The time in the line comes from the period argument, not from the clock.
    EXPECT_FALSE(logs.appendTransmit(u"ALL.TXT"_s, u"K1ABC: HELLO"_s, 0, period));
    EXPECT_EQ(lines(u"ALL.TXT"_s),
              QStringList{u"2026-12-13 00:00:00  Transmitting 0 MHz  VELOX:  K1ABC: HELLO"_s});
}

TEST_F(TextLogsTest, FrequencyAndDirectedLines)
{
    // 29999999 is written as 29.999999 MHz.
    EXPECT_FALSE(logs.appendFrequency(u"ALL.TXT"_s, 29999999));
    EXPECT_EQ(lines(u"ALL.TXT"_s), QStringList{u"2026-12-12 23:59:37  29.999999 MHz  VELOX"_s});

    EXPECT_FALSE(logs.appendDirected(u"K1ABC: W2XYZ SNR?"_s, -12, 1500, 14078000));
    // A report of 61 leaves the SNR column empty, while -12 is written as is.
    EXPECT_FALSE(logs.appendDirected(u"K1ABC: @ALLCALL"_s, 61, 750, 0));
    // The expected frequencies use the same helper and the current locale, so the check holds in
    // any locale.
    QString const mhz = Radio::frequency_MHz_string(Radio::Frequency{14078000}, QLocale());
    QString const zero = Radio::frequency_MHz_string(Radio::Frequency{0}, QLocale());
    EXPECT_EQ(lines(u"DIRECTED.TXT"_s),
              (QStringList{"2026-12-12 23:59:37\t" + mhz + "\t1500\t-12\tK1ABC: W2XYZ SNR?",
                           "2026-12-12 23:59:37\t" + zero + "\t750\t\tK1ABC: @ALLCALL"}));
}

TEST_F(TextLogsTest, SwitchedOffWritesNothing)
{
    enabled = false;
    EXPECT_FALSE(logs.appendReceived(u"x"_s, QDate{2026, 12, 12}, 0, header));
    EXPECT_FALSE(logs.appendTransmit(u"ALL.TXT"_s, u"x"_s, 0, utcAt(23, 59, 30)));
    EXPECT_FALSE(logs.appendFrequency(u"ALL.TXT"_s, 0));
    EXPECT_FALSE(logs.appendDirected(u"x"_s, 0, 0, 0));
    // Switched off, nothing is created at all, and the header stays due.
    EXPECT_TRUE(QDir{dir.path()}.isEmpty());
    EXPECT_TRUE(header.pending(QDate{2026, 12, 12}));
}

TEST_F(TextLogsTest, FailedOpenIsReportedAndKeepsTheHeaderDue)
{
    // A directory in the file's place cannot be opened for append, not even by root.
    ASSERT_TRUE(QDir{dir.path()}.mkdir(u"ALL.TXT"_s));
    ASSERT_TRUE(QDir{dir.path()}.mkdir(u"DIRECTED.TXT"_s));
    QDate const today{2026, 12, 12};
    // A failed open returns the path and reason, and the header stays due, so the next successful
    // write still gets its header.
    auto const failure = logs.appendReceived(u"lost"_s, today, 0, header);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(
        failure->startsWith("Cannot open \"" + dir.filePath(u"ALL.TXT"_s) + "\" for append: "))
        << failure->toStdString();
    EXPECT_TRUE(header.pending(today));
    // Every other append to a blocked file also reports a failure.
    EXPECT_TRUE(logs.appendTransmit(u"ALL.TXT"_s, u"x"_s, 0, utcAt(23, 59, 30)));
    EXPECT_TRUE(logs.appendFrequency(u"ALL.TXT"_s, 0));
    EXPECT_TRUE(logs.appendDirected(u"x"_s, 0, 0, 0));
}

TEST_F(TextLogsTest, AWriteThatDoesNotReachTheFileIsReported)
{
    // The device takes the open but refuses every byte.
    TextLogs const full{QDir{u"/dev"_s}, [] { return true; }};
    auto const failure = full.appendTransmit(u"full"_s, u"x"_s, 0, utcAt(23, 59, 30));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(u"Cannot write \"/dev/full\": "_s)) << failure->toStdString();
}

} // namespace
