/*
 * Checks the station record store and its neighbours. CallActivity.log merges a newly heard record
 * into any record for the same callsign, reports Added, Updated or Ignored, and can put the merged
 * record on a spot queue. logHeardGraph keeps outgoing and incoming edge sets. isCallAged decides
 * aging in whole minutes. BandActivityCache keeps one snapshot per band name. isMyCallIncluded
 * tests whether a text addresses the own call. All times are pinned, so the merge and aging
 * results are exact.
 */
#include "views/Addressing.h"
#include "views/BandActivityCache.h"
#include "views/CallActivity.h"

#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Every record is heard at 12:00 unless a test changes it.
CallDetail heard(QString const& call, QString const& grid = {}, int freq = 1000)
{
    CallDetail record;
    record.call = call;
    record.grid = grid;
    record.freq = freq;
    record.utcTimestamp = utcAt(12, 0, 0);
    return record;
}

TEST(CallActivity, ALaterRecordMergesIntoTheStationsRecord)
{
    CallActivity activity;
    auto first = heard("Q1AAA", "FN42");
    first.through = "Q1AAB";
    first.ackTimestamp = utcAt(11, 0, 0);
    first.cqTimestamp = utcAt(11, 30, 0);
    first.snr = -5;
    // The first record for a callsign reports Added. Later ones report Updated.
    EXPECT_EQ(activity.log(first, false), CallActivity::Logged::Added);

    // Heard directly, without a locator, reply or CQ: those survive, the rest is new.
    auto direct = heard("Q1AAA", {}, 1500);
    direct.snr = 3;
    direct.utcTimestamp = utcAt(12, 5, 0);
    // A locator, reply time and CQ time that are empty in the newer record keep their stored
    // values. The relay is not kept, and frequency, SNR and time are replaced.
    EXPECT_EQ(activity.log(direct, false), CallActivity::Logged::Updated);
    auto const merged = activity.calls.value("Q1AAA");
    EXPECT_EQ(merged.grid, "FN42");
    EXPECT_EQ(merged.through, "");
    EXPECT_EQ(merged.ackTimestamp, utcAt(11, 0, 0));
    EXPECT_EQ(merged.cqTimestamp, utcAt(11, 30, 0));
    EXPECT_EQ(merged.freq, 1500);
    EXPECT_EQ(merged.snr, 3);
    EXPECT_EQ(merged.utcTimestamp, utcAt(12, 5, 0));

    // Passing true queues a spot. The queued record is the merged one, so it still carries the
    // reply time from the first record.
    EXPECT_EQ(activity.log(heard("Q1AAA", "JO62"), true), CallActivity::Logged::Updated);
    EXPECT_EQ(activity.calls.value("Q1AAA").grid, "JO62");
    ASSERT_EQ(activity.spotQueue.size(), 1);
    EXPECT_EQ(activity.spotQueue.first().ackTimestamp, utcAt(11, 0, 0)) << "the merged record";
}

TEST(CallActivity, RecordsWithoutAStationAreIgnored)
{
    CallActivity activity;
    // An empty string, a blank one, and one containing '>' are each ignored: no record and no
    // spot.
    for (auto const* call : {"", "   ", "Q1AAA>Q1AAB"})
        EXPECT_EQ(activity.log(heard(call), true), CallActivity::Logged::Ignored) << call;
    EXPECT_TRUE(activity.calls.isEmpty());
    EXPECT_TRUE(activity.spotQueue.isEmpty());
}

TEST(CallActivity, HeardGraph)
{
    CallActivity activity;
    // With @ALLCALL, only the edge from the first call to the second is added. With a station as
    // the third argument, an edge from the second call to the third is added as well.
    activity.logHeardGraph("Q1ME", "Q1AAA", "@ALLCALL");
    EXPECT_EQ(activity.heardGraphOutgoing, (QMap<QString, QSet<QString>>{{"Q1ME", {"Q1AAA"}}}));
    EXPECT_EQ(activity.heardGraphIncoming, (QMap<QString, QSet<QString>>{{"Q1AAA", {"Q1ME"}}}));

    activity.logHeardGraph("Q1ME", "Q1AAA", "Q1AAB");
    // The same edges logged twice collapse, because each endpoint holds a set.
    activity.logHeardGraph("Q1ME", "Q1AAA", "Q1AAB");
    EXPECT_EQ(activity.heardGraphOutgoing,
              (QMap<QString, QSet<QString>>{{"Q1ME", {"Q1AAA"}}, {"Q1AAA", {"Q1AAB"}}}));
    EXPECT_EQ(activity.heardGraphIncoming,
              (QMap<QString, QSet<QString>>{{"Q1AAA", {"Q1ME"}}, {"Q1AAB", {"Q1AAA"}}}));

    activity.log(heard("Q1AAA"), true);
    activity.clearStations();
    EXPECT_TRUE(activity.calls.isEmpty());
    EXPECT_TRUE(activity.heardGraphOutgoing.isEmpty());
    EXPECT_TRUE(activity.heardGraphIncoming.isEmpty());
    EXPECT_EQ(activity.spotQueue.size(), 1);
}

TEST(CallActivity, AgingCountsWholeMinutes)
{
    auto const heardAt = utcAt(12, 0, 0);
    // With 10 minutes of aging, 9:59 is kept and exactly 10:00 is aged. Aging 0 never ages, and
    // neither does a record that was never heard.
    EXPECT_FALSE(isCallAged(heardAt, utcAt(12, 9, 59), 10));
    EXPECT_TRUE(isCallAged(heardAt, utcAt(12, 10, 0), 10));
    EXPECT_FALSE(isCallAged(heardAt, utcAt(23, 0, 0), 0));
    EXPECT_FALSE(isCallAged({}, utcAt(23, 0, 0), 10)) << "never heard: kept";
}

TEST(BandActivityCache, ABandComesBackAsItWasLeft)
{
    BandActivityCache cache;
    EXPECT_FALSE(cache.find("20m"));

    BandActivityCache::Snapshot twenty;
    twenty.calls.insert("Q1AAA", heard("Q1AAA"));
    twenty.rxTextHtml = "<p>twenty</p>";
    twenty.heardGraphOutgoing.insert("Q1ME", {"Q1AAA"});
    cache.save("20m", twenty);
    BandActivityCache::Snapshot forty;
    forty.rxTextHtml = "<p>forty</p>";
    cache.save("40m", forty);

    auto const found = cache.find("20m");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->calls.keys(), QStringList{"Q1AAA"});
    EXPECT_EQ(found->rxTextHtml, "<p>twenty</p>");
    EXPECT_EQ(found->heardGraphOutgoing.value("Q1ME"), QSet<QString>{"Q1AAA"});
    // find leaves the snapshot in place, so a band can be restored more than once.
    EXPECT_TRUE(cache.find("20m")) << "kept after a restore";

    // Saving under an existing band name replaces that band's snapshot.
    cache.save("20m", forty);
    EXPECT_EQ(cache.find("20m")->rxTextHtml, "<p>forty</p>");
}

TEST(Addressing, WhoATextIsFor)
{
    EXPECT_TRUE(isMyCallIncluded("Q1AAA: Q1ME SNR?", "Q1ME"));
    // A suffixed own call such as Q1ME/P still matches the bare Q1ME in the text.
    EXPECT_TRUE(isMyCallIncluded("Q1AAA: Q1ME SNR?", "Q1ME/P"));
    // Matches are whole words and case-sensitive, and an empty own call matches nothing.
    EXPECT_FALSE(isMyCallIncluded("Q1AAA: Q1MEX SNR?", "Q1ME"));
    EXPECT_FALSE(isMyCallIncluded("Q1AAA: Q1ME SNR?", ""));
    EXPECT_FALSE(isMyCallIncluded("Q1AAA: q1me SNR?", "Q1ME"));
}

} // namespace
