// Two stations on one air. The program has a text of its own to send, asked
// for through the API in the middle of a quiet period: its transmit queue
// hands it on at once, and it would go out at the next period's lead-in.
// Before then the other station's message to it begins, a message of several
// frames, one a period. The program cannot hear while it sends, so it must not
// key while that message is arriving, and it sends its own text once the
// message has ended.

#include "tests/app/station/StationBench.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace station;

namespace {

// Whether the program reported (RX.ACTIVITY) the first frame of a message to
// it from the other station, decoded before `beforeMs` by its own clock.
bool firstFrameHeard(Api const& api, qint64 fromMs, qint64 beforeMs)
{
    for (auto const& event : api.events("RX.ACTIVITY")) {
        auto const params = event["params"].toObject();
        qint64 const utc = params["UTC"].toInteger();
        if ((params["BITS"].toInt() & Varicode::FirstFrame) && utc >= fromMs && utc < beforeMs &&
            event["value"].toString().contains(peer + ": " + me))
            return true;
    }
    return false;
}

} // namespace

TEST(StationOnAir, KeysNotWhileAMessageToItArrivesAndSendsItsOwnTextAfter)
{
    StationBench bench;
    ASSERT_TRUE(bench.ready());
    Program station{bench.home, "onair.log"};
    Api api{bench.apiPort};
    api.connect();
    dialOnceOnline(api, bench.rigctld);

    auto const incoming = Varicode::buildMessageFrames(
        peer, "EM73", "", me + " HELLO THERE HOW COPY MY SIGNAL OM", false, false, submode);
    ASSERT_EQ(incoming.size(), 3);
    QString const own = peer + " SNR?";
    // Where a frame ends in its period (after the start delay, the tones),
    // and the lead-in at which the program keys for the next period (the
    // default transmit delay of 0.2 s before it).
    auto const frameEnd = VELOX::Submode::startDelayMS(submode) +
                          qint64(VELOX::Submode::dataDuration(submode) * 1000);
    qint64 const leadIn = periodMs() - 200;

    // The sound server drops stretches of the played input now and then on a
    // busy machine. An attempt in which the program did not hear the first
    // frame before it would have keyed proves nothing of the hold: it is
    // played again, at most three times.
    for (int attempt = 1;; ++attempt) {
        // The program is idle: nothing keyed for a whole period.
        waitUntil([&] {
            return bench.ptt.changes().empty() ||
                   (!bench.ptt.on() && nowMs() - bench.ptt.changes().back().first > periodMs());
        });
        qint64 const first = nextPeriodStart(2000);
        bench.input.send(incoming, first, playedSnr);
        qint64 const lastEnd = first + qint64(incoming.size() - 1) * periodMs() + frameEnd;

        // Asked for 4 s into the first frame's period: no decoder run is due
        // then (they come in the last seconds of a period and its first
        // second), so the queue hands the text on at once, well before the
        // first frame is on the air long enough to be decoded.
        waitUntil([&] { return nowMs() >= first + 4000; });
        qint64 const askedAt = nowMs();
        std::size_t const framesBefore = api.events("TX.FRAME").size();
        api.tell("TX.SEND_MESSAGE", own);
        ASSERT_TRUE(waitUntilUtc(first + 8000, [&] {
            return api.ask("TX.GET_QUEUE_DEPTH")["params"].toObject()["DEPTH"].toInt(-1) == 0;
        })) << "the text was not handed on by the queue";
        ASSERT_FALSE(bench.ptt.onDuring(askedAt, nowMs() + 1));

        // Nothing keyed while the message arrives; its own text keyed after.
        // Once the last frame is decoded, the message closes within a second
        // and the text goes at the next lead-in (or late in the period after
        // a decoder run). Should the last frame be lost, the message closes
        // 60 s after its last frame heard; two periods more are allowed.
        qint64 const deadline = lastEnd + 60000 + 2 * periodMs();
        bool const keyedAfter = waitUntilUtc(
            deadline, [&] { return bench.ptt.onDuring(first, nowMs() + 1) && nowMs() > lastEnd; });
        bool const heard = firstFrameHeard(api, first, first + leadIn);
        if (!heard) {
            ASSERT_LT(attempt, 3) << "the program did not hear the first frame in time";
            report("message to the program", "first frame not heard in its period: played again");
            continue;
        }
        QStringList keying;
        for (auto const& [at, on] : bench.ptt.changes())
            if (at >= first)
                keying << QString{"%1 %2"}.arg(on ? "on" : "off").arg(at - first);
        report("PTT changes after the first frame's period start (ms)", keying.join(", "));
        EXPECT_FALSE(bench.ptt.onDuring(askedAt, lastEnd))
            << "keyed while the message to it was arriving";
        ASSERT_TRUE(keyedAfter) << "its own text was not sent after the message";
        qint64 keyedAt = 0;
        for (auto const& [at, on] : bench.ptt.changes())
            if (on && at >= first) {
                keyedAt = at;
                break;
            }
        report("first keying after the text was asked for",
               QString{"%1 ms after the incoming message ended"}.arg(keyedAt - lastEnd));
        // What it keyed is its own text, by its own account of the tones.
        ASSERT_TRUE(waitUntilUtc(keyedAt + periodMs(),
                                 [&] { return api.events("TX.FRAME").size() > framesBefore; }));
        auto const sent = decodeReportedFrames({api.events("TX.FRAME").at(framesBefore)},
                                               periodKeyedFor(keyedAt));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.front().simplified(), (me + ": " + own).simplified());
        break;
    }
    station.terminate(SIGTERM, 10000);
}
