#include "engine/TxMessageQueue.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Entry
{
    int priority;
    qint64 msAfterPrevious; // how far the clock moves before this entry is queued
    QString name;
};

// Queues the entries in order on a pinned clock and returns the names in the
// order the queue gives them back.
QStringList drained(std::vector<Entry> const& entries)
{
    PinnedClock clock(utcAt(12, 0, 0));
    TxMessageQueue queue;
    for (auto const& entry : entries) {
        clock.advance(entry.msAfterPrevious);
        queue.enqueueMessage(entry.priority, entry.name, -1, {});
    }
    QStringList order;
    while (!queue.isEmpty()) {
        order << queue.pop().message;
    }
    return order;
}

TEST(TxMessageQueue, LeavesInTheOrderOfItsHeapProcedures)
{
    struct Case
    {
        char const* what;
        std::vector<Entry> entries;
        QStringList expected;
    };
    std::vector<Case> const cases{
        {"one priority: newest first",
         {{11, 0, "a1"}, {11, 3, "a2"}, {11, 3, "a3"}, {11, 3, "a4"}, {11, 3, "a5"}},
         {"a5", "a4", "a3", "a2", "a1"}},
        {"reply after heartbeat leaves first", {{11, 0, "hb"}, {100, 5, "reply"}}, {"reply", "hb"}},
        {"heartbeat after reply leaves first", {{100, 0, "reply"}, {11, 5, "hb"}}, {"hb", "reply"}},
        {"three different times: newest first whatever the priority",
         {{1000, 0, "t1"}, {11, 10, "t2"}, {100, 10, "t3"}},
         {"t3", "t2", "t1"}},
        {"same millisecond: highest priority first",
         {{11, 0, "hb"}, {1000, 0, "relay"}, {100, 0, "reply"}},
         {"relay", "reply", "hb"}},
        {"four mixed: the walk down lets priority count",
         {{1000, 0, "t1"}, {1000, 10, "t2"}, {100, 10, "t3"}, {1000, 10, "t4"}},
         {"t4", "t2", "t1", "t3"}},
        {"four mixed: an older reply before a newer heartbeat",
         {{100, 0, "t1"}, {100, 10, "t2"}, {11, 10, "t3"}, {1000, 10, "t4"}},
         {"t4", "t2", "t1", "t3"}},
        // The drift-corrected clock moved back between the two: the later entry
        // carries the earlier stamp and counts as the older one.
        {"clock stepped back", {{11, 0, "first"}, {11, -2000, "second"}}, {"first", "second"}},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(drained(c.entries), c.expected) << c.what;
    }
}

TEST(TxMessageQueue, KeepsWhatWasQueuedAndStampsTheDriftCorrectedNow)
{
    PinnedClock clock(utcAt(12, 0, 0, 250));
    DriftingDateTimeSingleton::getSingleton()->setDriftInner(1500);
    TxMessageQueue queue;
    int taken = 0;
    int onAir = 0;
    queue.enqueueMessage(
        100, "Q1AAA: Q2BBB SNR -07", 1200, [&] { ++taken; }, [&] { ++onAir; });
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.top().date, utcAt(12, 0, 1, 750));
    EXPECT_EQ(queue.top().date.timeSpec(), Qt::UTC);

    auto entry = queue.pop();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(entry.priority, 100);
    EXPECT_EQ(entry.message, "Q1AAA: Q2BBB SNR -07");
    EXPECT_EQ(entry.offset, 1200);
    // Taking an entry runs neither hook: the transmit path decides when.
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(onAir, 0);
    entry.callback();
    entry.onAir();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(onAir, 1);
}

// A full queue refuses more, with the hooks of what it refused unrun; once
// cleared it takes entries again.
TEST(TxMessageQueue, HoldsAtMostItsCapacityAndEmptiesOnClear)
{
    PinnedClock clock(utcAt(12, 0, 0));
    TxMessageQueue queue;
    for (std::size_t i = 0; i < TxMessageQueue::capacity; ++i)
        ASSERT_TRUE(queue.enqueueMessage(100, QString::number(i), -1, {}));
    int hooks = 0;
    EXPECT_FALSE(queue.enqueueMessage(
        1000, "one too many", -1, [&] { ++hooks; }, [&] { ++hooks; }));
    EXPECT_EQ(queue.size(), TxMessageQueue::capacity);
    for (auto drained = queue; !drained.isEmpty();)
        EXPECT_NE(drained.pop().message, "one too many");
    EXPECT_EQ(hooks, 0);

    queue.clear();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_TRUE(queue.enqueueMessage(100, "new", -1, {}));
    EXPECT_EQ(queue.top().message, "new");
}

// An automatic answer goes stale once it has waited the answer lifetime by
// the drift-corrected clock, to the millisecond; anything else never does.
TEST(TxMessageQueue, AnAnswerGoesStaleAfterItsLifetime)
{
    struct Case
    {
        char const* what;
        bool answer;
        qint64 waitedMs;
        bool stale;
    };
    qint64 const lifetimeMs = TxMessageQueue::answerLifetimeSeconds * 1000;
    for (auto const& c : {
             Case{"answer, just short of it", true, lifetimeMs - 1, false},
             Case{"answer, at it", true, lifetimeMs, true},
             Case{"answer, a day", true, 86'400'000, true},
             Case{"answer, clock stepped back", true, -lifetimeMs, false},
             Case{"asked for, at it", false, lifetimeMs, false},
             Case{"asked for, a day", false, 86'400'000, false},
         }) {
        SCOPED_TRACE(c.what);
        PinnedClock clock(utcAt(12, 0, 0));
        TxMessageQueue queue;
        if (c.answer)
            queue.enqueueAnswer(100, "Q1AAA SNR -07", -1, {});
        else
            queue.enqueueMessage(100, "Q1AAA SNR -07", -1, {});
        clock.advance(c.waitedMs);
        EXPECT_EQ(queue.top().isStale(driftedCurrentDateTimeUtc()), c.stale);
    }
}

} // namespace
