// The main window's own settings groups, through a real INI file.

#include "app/WindowSettings.h"

#include "tests/support/QtPrinters.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own empty temporary directory, so the INI file that path() names does not
// exist until a QSettings writes it, and the directory is removed when the test ends.
class WindowSettingsFile : public ::testing::Test
{
protected:
    // Every QSettings in a test opens this one file, so a later QSettings reads what an earlier
    // one wrote once that one has been destroyed.
    QString path() const { return dir.filePath("window.ini"); }

    QTemporaryDir dir;
};

// A fixed instant that the heard-station tests pass as the time of writing, so that which stations
// age out does not depend on the real clock.
QDateTime const now{QDate{2026, 12, 12}, QTime{12, 0}, Qt::UTC};

TEST_F(WindowSettingsFile, AnEmptyConfigurationGivesTheDefaults)
{
    QSettings settings{path(), QSettings::IniFormat};
    WindowSettings const store{settings};

    auto const layout = store.readLayout(true);
    EXPECT_TRUE(layout.geometry.isEmpty());
    EXPECT_TRUE(layout.mainSplitter.isEmpty());
    EXPECT_TRUE(layout.bandActivityVisible);
    EXPECT_TRUE(layout.bandHBActivityVisible);
    EXPECT_TRUE(layout.showTooltips);
    EXPECT_TRUE(layout.showStatusbar);
    EXPECT_EQ(layout.timeDrift, 0);
    EXPECT_EQ(layout.rxActivity, "");

    auto const common = store.readCommon();
    // With no keys in the file, every field of Common takes the store's default; the dial of
    // 14078000 comes from the store, not from the file.
    EXPECT_EQ(common.freq, 1500);
    EXPECT_EQ(common.subMode, 0);
    EXPECT_FALSE(common.subModeHB);
    EXPECT_FALSE(common.subModeHBAck);
    EXPECT_TRUE(common.subModeMultiDecode);
    EXPECT_EQ(common.dialFreq, 14078000u);
    EXPECT_EQ(common.outAttenuation, 0);
    EXPECT_EQ(common.hbInterval, 0);
    EXPECT_EQ(common.cqInterval, 0);

    auto const tuning = store.readTuning();
    // The tuning defaults are read from the same empty file and are also numbers of the store's
    // own.
    EXPECT_EQ(tuning.inputBufferFrames, 1200);
    EXPECT_EQ(tuning.outputBufferMs, 0);
    EXPECT_EQ(tuning.audioThreadPriority, 6);
    EXPECT_EQ(tuning.notificationThreadPriority, 2);
    EXPECT_EQ(tuning.decoderThreadPriority, 4);
    EXPECT_EQ(tuning.networkThreadPriority, 2);

    EXPECT_TRUE(store.readHeardStations().isEmpty());
}

TEST_F(WindowSettingsFile, LayoutAndCommonValuesComeBackFromTheFile)
{
    WindowSettings::Layout layout;
    layout.geometry = "geometry";
    layout.geometryNoControls = "without controls";
    layout.state = "state";
    layout.mainSplitter = "main";
    layout.textHorizontalSplitter = "horizontal";
    layout.textVerticalSplitter = "vertical";
    layout.bandActivityVisible = false;
    layout.timeDrift = -1250;
    layout.showTooltips = false;
    layout.showStatusbar = false;
    layout.rxActivity = "<p>Q1ABC: HELLO</p>";
    layout.bandHBActivityVisible = false;

    WindowSettings::Common common;
    common.freq = 1234;
    common.subMode = 4;
    common.subModeHB = true;
    common.subModeHBAck = true;
    common.subModeMultiDecode = false;
    common.dialFreq = 5'000'000'000; // beyond 32 bits
    common.outAttenuation = 250;
    common.pwrBandTxMemory = {{"20m", 120}, {"40m", 80}};
    common.pwrBandTuneMemory = {{"20m", 300}};
    common.sortBy = {{"band", "offset"}, {"call", "snr"}};
    common.showColumns = {{"band.snr", false}};
    common.hbInterval = 30;
    common.cqInterval = 15;
    {
        QSettings settings{path(), QSettings::IniFormat};
        WindowSettings store{settings};
        store.writeLayout(layout);
        store.writeCommon(common);
    }

    QSettings settings{path(), QSettings::IniFormat};
    WindowSettings const store{settings};
    // Layout and Common are compared with ==, so this passes only if every field written comes
    // back, including the dial of 5000000000 that does not fit in 32 bits.
    EXPECT_EQ(store.readLayout(true), layout);
    EXPECT_EQ(store.readCommon(), common);
    // With a fresh start asked for, the received text is not read.
    EXPECT_EQ(store.readLayout(false).rxActivity, "");
}

// Thread priorities are Qt's 0 to 7, whatever a user typed into the file.
TEST_F(WindowSettingsFile, ThreadPrioritiesAreTakenModuloEight)
{
    struct Case
    {
        QVariant stored;
        int priority;
    };
    // Each case writes both keys into the same file and reads them back. 9 gives 1 and 8 gives 0.
    // -1 wraps to 7, not to -1. "high" does not convert to a number and gives 0.
    for (auto const& c : {Case{9, 1}, Case{8, 0}, Case{6, 6}, Case{-1, 7}, Case{"high", 0}}) {
        QSettings settings{path(), QSettings::IniFormat};
        settings.setValue("Tune/Audio/ThreadPriority", c.stored);
        settings.setValue("Tune/Network/NetworkThreadPriority", c.stored);
        auto const tuning = WindowSettings{settings}.readTuning();
        EXPECT_EQ(tuning.audioThreadPriority, c.priority) << c.stored.toString().toStdString();
        EXPECT_EQ(tuning.networkThreadPriority, c.priority) << c.stored.toString().toStdString();
    }
}

// A damaged submode must not keep the program from starting.
TEST_F(WindowSettingsFile, AStoredSubmodeThatNamesNoneReadsAsNormal)
{
    struct Case
    {
        QVariant stored;
        int submode;
    };
    // 8 and 4 are kept as stored. 3, 16, -1 and the text "turbo" all read back as 0 rather than
    // failing the read.
    for (auto const& c :
         {Case{8, 8}, Case{4, 4}, Case{3, 0}, Case{16, 0}, Case{-1, 0}, Case{"turbo", 0}}) {
        QSettings settings{path(), QSettings::IniFormat};
        settings.setValue("Common/SubMode", c.stored);
        EXPECT_EQ(WindowSettings{settings}.readCommon().subMode, c.submode)
            << c.stored.toString().toStdString();
    }
}

// A station heard on 13 cm keeps its dial; one that an earlier version
// stored wrapped to a negative number reads as unknown, 0.
TEST_F(WindowSettingsFile, HeardStationsKeepTheirDialWhole)
{
    CallDetail high;
    high.call = "Q1SHF";
    // 2300000000 is above 2147483647, so a signed 32-bit store would turn it negative. The Q2OLD
    // value written below is exactly 2300000000 less 2^32.
    high.dial = 2'300'000'000;
    high.utcTimestamp = now;
    {
        QSettings settings{path(), QSettings::IniFormat};
        WindowSettings{settings}.writeHeardStations({high}, now, 60);
        // This entry is written directly into the CallActivity group after the store's own write,
        // in the form an older file would hold it.
        settings.setValue("CallActivity/Q2OLD",
                          QVariantMap{{"dial", -1'994'967'296}, {"utcTimestamp", now}});
    }
    QSettings settings{path(), QSettings::IniFormat};
    QMap<QString, Radio::Frequency> dials;
    for (auto const& station : WindowSettings{settings}.readHeardStations())
        dials[station.call] = station.dial;
    EXPECT_EQ(dials, (QMap<QString, Radio::Frequency>{{"Q1SHF", 2'300'000'000}, {"Q2OLD", 0}}));
}

TEST_F(WindowSettingsFile, HeardStationsAreStoredUnlessAgedOutOrNameless)
{
    auto station = [](QString call, QDateTime heard) {
        CallDetail detail;
        detail.call = call;
        detail.utcTimestamp = heard;
        return detail;
    };
    auto portable = station("Q1ABC/P", now.addSecs(-600));
    portable.grid = "FN42";
    portable.dial = 14078000;
    portable.freq = 1210;
    portable.snr = -12;
    portable.tdrift = 0.25f;
    portable.ackTimestamp = now.addSecs(-700);
    portable.submode = 4;
    portable.through = "Q2RLY"; // not stored
    portable.bits = 3;          // not stored
    {
        QSettings settings{path(), QSettings::IniFormat};
        // Q9OLD is not among the calls read back, so writeHeardStations replaces the whole
        // CallActivity group rather than adding to it.
        settings.setValue("CallActivity/Q9OLD", QVariantMap{{"snr", 1}});
        WindowSettings store{settings};
        // With a limit of 60, Q3EDGE, heard 3599 s before now, is kept, and Q4AGED, heard exactly
        // 3600 s before, is dropped. The blank call is dropped, " Q2NEW " comes back trimmed, and
        // Q5NOTIME is kept even though its timestamp is invalid.
        store.writeHeardStations({portable, station("  ", now), station(" Q2NEW ", now),
                                  station("Q3EDGE", now.addSecs(-(60 * 60 - 1))),
                                  station("Q4AGED", now.addSecs(-60 * 60)),
                                  station("Q5NOTIME", QDateTime{})},
                                 now, 60);
    }

    QSettings settings{path(), QSettings::IniFormat};
    auto const stations = WindowSettings{settings}.readHeardStations();
    QStringList calls;
    for (auto const& s : stations)
        calls << s.call;
    calls.sort();
    EXPECT_EQ(calls, (QStringList{"Q1ABC/P", "Q2NEW", "Q3EDGE", "Q5NOTIME"}));

    auto const back = *std::find_if(stations.begin(), stations.end(),
                                    [](CallDetail const& s) { return s.call == "Q1ABC/P"; });
    EXPECT_EQ(back.grid, "FN42");
    EXPECT_EQ(back.dial, 14078000u);
    EXPECT_EQ(back.freq, 1210);
    EXPECT_EQ(back.snr, -12);
    EXPECT_FLOAT_EQ(back.tdrift, 0.25f);
    EXPECT_EQ(back.ackTimestamp, portable.ackTimestamp);
    EXPECT_EQ(back.utcTimestamp, portable.utcTimestamp);
    EXPECT_EQ(back.submode, 4);
    // through and bits are not written, so they come back as their defaults. cqTimestamp was never
    // set and stays invalid.
    EXPECT_EQ(back.through, "");
    EXPECT_EQ(back.bits, 0);
    EXPECT_FALSE(back.cqTimestamp.isValid());
}

TEST_F(WindowSettingsFile, WithoutAgingEveryNamedStationIsStored)
{
    QSettings settings{path(), QSettings::IniFormat};
    WindowSettings store{settings};
    CallDetail old;
    old.call = "Q1OLD";
    old.utcTimestamp = now.addDays(-30);
    // A limit of 0 turns aging off, so a station heard 30 days before now is still stored. The
    // same store reads it back without reopening the file.
    store.writeHeardStations({old}, now, 0);
    ASSERT_EQ(store.readHeardStations().size(), 1);
}

TEST_F(WindowSettingsFile, AStationWithoutSnrReadsAsMinus64)
{
    QSettings settings{path(), QSettings::IniFormat};
    // The entry holds only a grid: the missing snr reads as -64 and the missing timestamp reads as
    // invalid.
    settings.setValue("CallActivity/Q1AAA", QVariantMap{{"grid", "FN42"}});
    auto const stations = WindowSettings{settings}.readHeardStations();
    ASSERT_EQ(stations.size(), 1);
    EXPECT_EQ(stations[0].snr, -64);
    EXPECT_EQ(stations[0].grid, "FN42");
    EXPECT_FALSE(stations[0].utcTimestamp.isValid());
}

} // namespace
