/*
 * Tests the heartbeat rate limit end to end. HBBlockingDB keeps, in the SQLite table hb_seen_v1,
 * one last-seen UTC second per callsign spelling. HeartbeatRateLimit, when the HBRateLimit setting
 * is on, records each heartbeat there and adds the callsign to the HBBlacklist setting if it is
 * heard again within 3300 s, clearing its row. The fixture builds a real Configuration lazily over
 * an INI file in a temporary directory, with an ApplicationContext on top of it. A PinnedClock
 * drives the drift-corrected time that the rule reads.
 */
#include "engine/ApplicationContext.h"
#include "engine/HBBlockingDB.h"
#include "engine/HeartbeatRateLimit.h"
#include "modem/AudioStream.h"
#include "modem/VeloxDecoder.h"
#include "settings/Configuration.h"
#include "tests/engine/RawDatabase.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"
#include "widgets/DialogPresenter.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class HBBlockingDBTest : public ::testing::Test
{
protected:
    // The store file lives in the temporary directory, so it disappears with the fixture.
    QString path() const { return directory.filePath("hb_blocking.db3"); }
    QTemporaryDir directory;
};

TEST_F(HBBlockingDBTest, KeepsOneUtcSecondPerCallsign)
{
    HBBlockingDB store(path());
    EXPECT_EQ(store.error(), QString{});
    EXPECT_FALSE(store.upsertTimestamp("K1ABC", utcAt(12, 0, 0)));
    EXPECT_FALSE(store.getTimestamp("K1ABC").isValid());
    EXPECT_FALSE(store.deleteTimestamp("K1ABC"));
    EXPECT_FALSE(QFile::exists(path()));

    ASSERT_TRUE(store.open());
    RawDatabase raw(path());
    // The exact stored schema text is pinned, including its spacing.
    EXPECT_EQ(raw.value("SELECT sql FROM sqlite_master WHERE name = 'hb_seen_v1'"),
              "CREATE TABLE hb_seen_v1 (  callsign VARCHAR(255) PRIMARY KEY,   last_seen TEXT)");

    // 13:00:05.750 at UTC+1 must be stored as 12:00:05: the offset is removed and the milliseconds
    // are dropped.
    QDateTime const local(QDate(2026, 12, 12), QTime(13, 0, 5, 750), Qt::OffsetFromUTC, 3600);
    EXPECT_TRUE(store.upsertTimestamp("K1ABC", local));
    // The lower-case spelling gets a second row, so the callsign key is compared letter for
    // letter.
    EXPECT_TRUE(store.upsertTimestamp("k1abc", utcAt(9, 0, 0)));
    EXPECT_EQ(raw.rows("SELECT callsign, last_seen FROM hb_seen_v1 ORDER BY callsign"),
              (QStringList{"K1ABC|2026-12-12 12:00:05", "k1abc|2026-12-12 09:00:00"}));
    EXPECT_EQ(store.getTimestamp("K1ABC"), utcAt(12, 0, 5));
    EXPECT_EQ(store.getTimestamp("K1ABC").timeSpec(), Qt::UTC);
    EXPECT_TRUE(store.upsertTimestamp("K1ABC", utcAt(12, 30, 0)));
    EXPECT_EQ(store.getTimestamp("K1ABC"), utcAt(12, 30, 0));

    EXPECT_TRUE(store.deleteTimestamp("K1ABC"));
    // Deleting a row that is already gone still reports success.
    EXPECT_TRUE(store.deleteTimestamp("K1ABC"));
    EXPECT_FALSE(store.getTimestamp("K1ABC").isValid());
    EXPECT_FALSE(store.getTimestamp("NOBODY").isValid());

    // A time stored in any other text format reads back as an invalid QDateTime, not as an error.
    ASSERT_TRUE(raw.exec("INSERT INTO hb_seen_v1 VALUES ('W9XYZ', '12/12/2026 12:00')"));
    EXPECT_FALSE(store.getTimestamp("W9XYZ").isValid());
}

// The rule with a real Configuration over its own INI file.
class HeartbeatRateLimitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written before any Configuration exists, so every test starts with the rule on unless it
        // rewrites the key before its first heartbeat.
        QSettings ini(directory.filePath("skyloom.ini"), QSettings::IniFormat);
        ini.setValue("Configuration/HBRateLimit", true);
    }

    // Built on first use, so a test can still change the INI file before the settings are read.
    Configuration& configuration()
    {
        if (!configuration_) {
            settings_ = std::make_unique<QSettings>(directory.filePath("skyloom.ini"),
                                                    QSettings::IniFormat);
            configuration_ =
                std::make_unique<Configuration>(QDir{directory.path()}, settings_.get());
        }
        return *configuration_;
    }

    // Also built on first use, and built from configuration(), so it is reset before the
    // configuration in the loop below.
    ApplicationContext const& context()
    {
        if (!context_)
            context_ = std::make_unique<ApplicationContext>(
                configuration(), *DriftingDateTimeSingleton::getSingleton(),
                AudioBackend::instance(), DialogPresenter::current(), decoder);
        return *context_;
    }

    // One heartbeat from `callsign`, `ms` after the previous one.
    void heartbeat(QString const& callsign, qint64 ms = 0)
    {
        clock.advance(ms);
        // A new rule object handles each heartbeat, so whatever links two heartbeats lives only in
        // the database file and the configuration.
        HeartbeatRateLimit(context(), path()).process(callsign);
    }

    QStringList blacklist() { return configuration().hb_blacklist().values(); }
    QString path() const { return directory.filePath("hb_blocking.db3"); }
    // Each row comes back as its columns joined with "|", in callsign order.
    QStringList rows() { return RawDatabase(path()).rows("SELECT * FROM hb_seen_v1 ORDER BY 1"); }

    QTemporaryDir directory;
    PinnedClock clock{utcAt(12, 0, 0)};
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<Configuration> configuration_;
    VELOX::Decoder decoder;
    std::unique_ptr<ApplicationContext> context_;
};

TEST_F(HeartbeatRateLimitTest, OffItNeitherRecordsNorJudges)
{
    // The rule is switched off before the first heartbeat creates the Configuration, so it reads
    // false.
    QSettings(directory.filePath("skyloom.ini"), QSettings::IniFormat)
        .setValue("Configuration/HBRateLimit", false);
    heartbeat("K1ABC");
    heartbeat("K1ABC", 1000);
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(blacklist().isEmpty());
}

TEST_F(HeartbeatRateLimitTest, ASecondHeartbeatWithinTheWindowBlacklistsTheStation)
{
    struct Case
    {
        // Stored times are whole seconds, so 3299.9 s after 12:00:00 becomes 12:54:59, 3299 s, and
        // still falls inside. Exactly 3300 s is already outside the window.
        qint64 afterMs;
        bool blacklisted;
    } const cases[] = {
        {1000, true},
        {3299 * 1000, true},
        {3299 * 1000 + 900, true}, // 54 min 59.9 s: whole seconds count
        {3300 * 1000, false},
        {7200 * 1000, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.afterMs);
        // Each case starts with no store, no blacklist, a freshly read INI and the clock back at
        // noon. The context is dropped before the configuration it was built from.
        QFile::remove(path());
        context_.reset();
        configuration_.reset();
        settings_.reset();
        QSettings(directory.filePath("skyloom.ini"), QSettings::IniFormat)
            .remove("Configuration/HBBlacklist");
        clock.set(utcAt(12, 0, 0));

        heartbeat("K1ABC");
        EXPECT_EQ(rows(), QStringList{"K1ABC|2026-12-12 12:00:00"});
        EXPECT_TRUE(blacklist().isEmpty());
        heartbeat("K1ABC", c.afterMs);
        if (c.blacklisted) {
            EXPECT_EQ(blacklist(), QStringList{"K1ABC"});
            EXPECT_TRUE(rows().isEmpty());
        } else {
            EXPECT_TRUE(blacklist().isEmpty());
            // Outside the window the old time is replaced by the new heartbeat's time.
            EXPECT_EQ(rows(), QStringList{"K1ABC|" + driftedCurrentDateTimeUtc().toString(
                                                         "yyyy-MM-dd HH:mm:ss")});
        }
    }
}

TEST_F(HeartbeatRateLimitTest, AfterABlacklistingAWindowStartsAfreshAndTheListHasNoDuplicate)
{
    heartbeat("K1ABC");
    // The heartbeat at 12:01 falls within the window of 12:00, so K1ABC is blacklisted and its row
    // removed. The one at 12:02 then finds no row and opens a new window.
    heartbeat("K1ABC", 60 * 1000);
    heartbeat("K1ABC", 60 * 1000);
    EXPECT_EQ(rows(), QStringList{"K1ABC|2026-12-12 12:02:00"});
    // The heartbeat at 12:03 blacklists K1ABC again, and the list still holds it only once.
    heartbeat("K1ABC", 60 * 1000);
    EXPECT_EQ(blacklist(), QStringList{"K1ABC"});
    EXPECT_TRUE(rows().isEmpty());
    // The blacklist survives in the settings file.
    settings_->sync();
    EXPECT_EQ(QSettings(directory.filePath("skyloom.ini"), QSettings::IniFormat)
                  .value("Configuration/HBBlacklist")
                  .toStringList(),
              QStringList{"K1ABC"});
}

TEST_F(HeartbeatRateLimitTest, EachSpellingOfACallsignHasAWindowOfItsOwn)
{
    heartbeat("K1ABC");
    heartbeat("k1abc", 1000);
    // The clock is cumulative: K1ABC at 12:00:00, k1abc at 12:00:01, K1ABC/P at 12:00:02, each
    // spelling in a row of its own.
    heartbeat("K1ABC/P", 1000);
    EXPECT_EQ(rows(), (QStringList{"K1ABC|2026-12-12 12:00:00", "K1ABC/P|2026-12-12 12:00:02",
                                   "k1abc|2026-12-12 12:00:01"}));
    EXPECT_TRUE(blacklist().isEmpty());
}

TEST_F(HeartbeatRateLimitTest, AStoredTimeAfterNowOpensANewWindowInsteadOfBlacklisting)
{
    heartbeat("K1ABC");
    // The clock is corrected 90 s backwards before the next heartbeat.
    clock.advance(30 * 1000);
    // Now is 12:00:30 minus 90 s, which is 11:59:00, earlier than the stored 12:00:00.
    DriftingDateTimeSingleton::getSingleton()->setDriftInner(-90 * 1000);
    heartbeat("K1ABC");
    EXPECT_TRUE(blacklist().isEmpty());
    EXPECT_EQ(rows(), QStringList{"K1ABC|2026-12-12 11:59:00"});
    // One second into the new window, at 11:59:01, the second heartbeat blacklists as usual.
    heartbeat("K1ABC", 1000);
    EXPECT_EQ(blacklist(), QStringList{"K1ABC"});
}

TEST_F(HeartbeatRateLimitTest, AnUnreadableStoredTimeCountsAsNone)
{
    heartbeat("K1ABC");
    // The stored time is replaced with text that does not parse.
    ASSERT_TRUE(RawDatabase(path()).exec("UPDATE hb_seen_v1 SET last_seen = 'yesterday'"));
    heartbeat("K1ABC", 1000);
    EXPECT_TRUE(blacklist().isEmpty());
    // The unreadable time is overwritten with the current second rather than judged.
    EXPECT_EQ(rows(), QStringList{"K1ABC|2026-12-12 12:00:01"});
}

TEST_F(HeartbeatRateLimitTest, AStoreThatDoesNotOpenLeavesTheHeartbeatUnjudged)
{
    LoggedMessages log("mainwindow.velox", true);
    // The store's directory does not exist, so opening fails for every call to process.
    HeartbeatRateLimit rule(context(), directory.filePath("no/such/dir/hb_blocking.db3"));
    rule.process("K1ABC");
    rule.process("K1ABC");
    EXPECT_TRUE(blacklist().isEmpty());
    // The log says why.
    ASSERT_EQ(log.all.size(), 2);
    EXPECT_EQ(log.all.first(), "HBBlockingDB failed to open: \"unable to open database file\"");
}

} // namespace
