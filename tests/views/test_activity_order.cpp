/*
 * Checks the two ordering functions behind the activity views: orderBandActivity, which orders a
 * band map keyed by offset, and orderCallActivity, which orders a station map keyed by callsign,
 * measured from a fixed own locator and with a map of waiting-message counts. Both take a sort key
 * and a reverse flag. Small helpers build the maps from bare records, with every time pinned to
 * 12:00 plus some seconds. The tests check each key in both directions, how ties fall, and where
 * records without a value land.
 */
#include "views/ActivityOrder.h"

#include "codec/Varicode.h"

#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Each row becomes one frame appended under its own offset, so two rows with the same offset would
// share one list. Only the second of each time differs, so the "timestamp" cases below order by
// the fourth column alone.
QMap<int, QList<ActivityDetail>> bandWith(QList<std::tuple<int, int, int, int>> const& rows)
{
    QMap<int, QList<ActivityDetail>> band;
    for (auto const& [offset, snr, submode, second] : rows) {
        ActivityDetail frame;
        frame.offset = offset;
        frame.snr = snr;
        frame.submode = submode;
        frame.utcTimestamp = utcAt(12, 0, second);
        band[offset].append(frame);
    }
    return band;
}

TEST(ActivityOrder, BandOffsetsByTheirNewestFrame)
{
    using V = Varicode::SubmodeType;
    // offset, SNR, submode, second heard
    auto band = bandWith({{500, -5, V::Ultra, 30},
                          {700, -64, V::Normal, 10},
                          {900, -5, V::Slow, 20},
                          {1100, 75, V::Fast, 40},
                          {1300, 12, V::Turbo, 0}});
    // operator[] inserts an empty list at 1500. It is last in every unreversed order and first in
    // every reversed one.
    band[1500]; // no frames: last in every order before reversal
    struct Case
    {
        char const* by;
        bool reverse;
        QList<int> offsets;
    };
    // Traced from the rows above: "timestamp" ascending is 1300 (0 s), 700 (10 s), 900 (20 s), 500
    // (30 s), 1100 (40 s). "submode" ascending is Slow, Normal, Fast, Turbo, Ultra. "grid" gives
    // plain ascending offsets, because no frame here differs on it.
    Case const cases[] = {
        {"offset", false, {500, 700, 900, 1100, 1300, 1500}},
        {"offset", true, {1500, 1300, 1100, 900, 700, 500}},
        {"grid", false, {500, 700, 900, 1100, 1300, 1500}},
        {"timestamp", false, {1300, 700, 900, 500, 1100, 1500}},
        {"timestamp", true, {1500, 1100, 500, 900, 700, 1300}},
        // -64 (no SNR) last both ways, 75 first both ways; equal SNRs keep
        // ascending offsets, descending when reversed.
        {"snr", false, {1100, 500, 900, 1300, 700, 1500}},
        {"snr", true, {1500, 1100, 1300, 900, 500, 700}},
        {"submode", false, {900, 700, 1100, 1300, 500, 1500}},
        {"submode", true, {1500, 500, 1300, 1100, 700, 900}},
    };
    // The key and direction are streamed into the failure message, so a broken case names itself.
    for (auto const& c : cases)
        EXPECT_EQ(orderBandActivity(band, {c.by, c.reverse}), c.offsets)
            << c.by << (c.reverse ? " reversed" : "");
}

// The defaults give every station the same frequency (1000), SNR (0) and empty locator unless a
// test overrides them. This makes ties the normal case.
CallDetail station(QString const& call, int freq = 1000, int snr = 0, QString const& grid = {})
{
    CallDetail record;
    record.call = call;
    record.freq = freq;
    record.snr = snr;
    record.grid = grid;
    return record;
}

// The records go into a QMap keyed by callsign. So the input order does not matter, and a repeated
// callsign keeps only its last record. Distance and azimuth are measured from FN31pr.
QList<QString> order(QList<CallDetail> const& stations, char const* sortKey,
                     QMap<QString, int> const& inbox = {})
{
    QMap<QString, CallDetail> calls;
    for (auto const& s : stations)
        calls.insert(s.call, s);
    QString const key = QString::fromLatin1(sortKey);
    // A leading '-' means reversed. For example, "-snr" becomes key "snr" with reverse true, and
    // "snr" stays as it is with reverse false.
    SortByReverse const sort{key.startsWith('-') ? key.mid(1) : key, key.startsWith('-')};
    return orderCallActivity(calls, sort, "FN31pr", inbox);
}

TEST(ActivityOrder, StationsByOffsetKeepCallsignOrderOnTies)
{
    // All three stations tie on offset and on grid. The expected lists show ties falling back to
    // callsign order, ascending for "offset" and "grid" and descending for "-offset" and "-grid".
    QList<CallDetail> const same{station("Q1AAB"), station("Q1AAC"), station("Q1AAA")};
    EXPECT_EQ(order(same, "offset"), (QStringList{"Q1AAA", "Q1AAB", "Q1AAC"}));
    EXPECT_EQ(order(same, "-offset"), (QStringList{"Q1AAC", "Q1AAB", "Q1AAA"}));
    // With different frequencies, the lower offset (900) comes before 1500, whatever the
    // callsigns.
    EXPECT_EQ(order({station("Q1B", 900), station("Q1A", 1500)}, "offset"),
              (QStringList{"Q1B", "Q1A"}));
    EXPECT_EQ(order(same, "grid"), (QStringList{"Q1AAA", "Q1AAB", "Q1AAC"}));
    EXPECT_EQ(order(same, "-grid"), (QStringList{"Q1AAC", "Q1AAB", "Q1AAA"}));
}

TEST(ActivityOrder, StationsWithoutAValueSortLastBothWays)
{
    // -64 counts as no SNR. Q1C is last both ways, while -5 and 12 swap places between the two
    // directions.
    QList<CallDetail> const snrs{station("Q1A", 0, -5), station("Q1B", 0, 12),
                                 station("Q1C", 0, -64)};
    EXPECT_EQ(order(snrs, "snr"), (QStringList{"Q1A", "Q1B", "Q1C"}));
    EXPECT_EQ(order(snrs, "-snr"), (QStringList{"Q1B", "Q1A", "Q1C"}));

    // From FN31pr: FN31pq a few km, FN31 (coarse, near: counts as 120 km),
    // FN42 some 200 km, JO62 thousands, and none without a locator.
    QList<CallDetail> const places{
        station("Q1NONE"), station("Q1FAR", 0, 0, "JO62qm"), station("Q1NEAR", 0, 0, "FN31pq"),
        station("Q1COARSE", 0, 0, "FN31"), station("Q1MID", 0, 0, "FN42hn")};
    EXPECT_EQ(order(places, "distance"),
              (QStringList{"Q1NEAR", "Q1COARSE", "Q1MID", "Q1FAR", "Q1NONE"}));
    EXPECT_EQ(order(places, "-distance"),
              (QStringList{"Q1FAR", "Q1MID", "Q1COARSE", "Q1NEAR", "Q1NONE"}));
    // Only the position of the station without a locator is pinned here: last, both ways.
    EXPECT_EQ(order(places, "azimuth").last(), "Q1NONE");
    EXPECT_EQ(order(places, "-azimuth").last(), "Q1NONE");
}

TEST(ActivityOrder, StationsByTimeReplyAndSpeed)
{
    // d never gets a timestamp. Unlike a missing SNR, it sorts first ascending and last when
    // reversed.
    auto a = station("Q1A"), b = station("Q1B"), c = station("Q1C"), d = station("Q1D");
    a.utcTimestamp = utcAt(12, 0, 30);
    b.utcTimestamp = utcAt(12, 0, 10);
    c.utcTimestamp = utcAt(12, 0, 20);
    EXPECT_EQ(order({a, b, c, d}, "timestamp"), (QStringList{"Q1D", "Q1B", "Q1C", "Q1A"}));
    EXPECT_EQ(order({a, b, c, d}, "-timestamp"), (QStringList{"Q1A", "Q1C", "Q1B", "Q1D"}));

    // Only b and d have a reply time. The expected list puts them newest first (D at 11:30, then B
    // at 11:00), with A and C after them in callsign order.
    b.ackTimestamp = utcAt(11, 0, 0);
    d.ackTimestamp = utcAt(11, 30, 0);
    EXPECT_EQ(order({a, b, c, d}, "ackTimestamp"), (QStringList{"Q1D", "Q1B", "Q1A", "Q1C"}));

    a.submode = Varicode::Ultra;
    b.submode = Varicode::Slow;
    c.submode = Varicode::Normal;
    // Slow, Normal, Ultra ascending, which matches the submode order of the band test above.
    EXPECT_EQ(order({a, b, c}, "submode"), (QStringList{"Q1B", "Q1C", "Q1A"}));
    EXPECT_EQ(order({a, b, c}, "-submode"), (QStringList{"Q1A", "Q1C", "Q1B"}));
}

TEST(ActivityOrder, StationsWithWaitingMessagesComeFirst)
{
    QList<CallDetail> const stations{station("Q1A", 400), station("Q1B", 300), station("Q1C", 200),
                                     station("Q1D", 100)};
    // Q1C (2) and Q1A (1) have waiting messages and lead, ordered by the chosen key among
    // themselves. A count of 0, as for Q1D, ranks the same as having no entry: by offset it gives
    // C(200), A(400), D(100), B(300).
    QMap<QString, int> const inbox{{"Q1A", 1}, {"Q1C", 2}, {"Q1D", 0}};
    EXPECT_EQ(order(stations, "offset", inbox), (QStringList{"Q1C", "Q1A", "Q1D", "Q1B"}));
    EXPECT_EQ(order(stations, "callsign", inbox), (QStringList{"Q1A", "Q1C", "Q1B", "Q1D"}));
}

} // namespace
