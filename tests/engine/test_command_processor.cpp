/*
 * Drives the command processor through CommandStation: each test builds a station from optional
 * setting overrides and arranges heard calls, inbox contents, host flags or the clock. It then
 * feeds directed commands through receive and compares the replies it queues, what the host
 * recorded and what the inbox holds. The fixture pins the clock at 12:00:00 so that ages, time
 * stamps and rate windows come out exact, and time-dependent tests move it forward with advance.
 * hold and heard build stored messages and heard-call records. Later steps are driven by hand:
 * queued replies are pulled with drain or through taken entries whose onAir and callback hooks run
 * as if sent, and the confirmation box is answered, expired or settled by an API client.
 */
#include "engine/AgeText.h"
#include "engine/Inbox.h"
#include "tests/engine/CommandStation.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds a message here for `to`, as a " MSG TO:" from `from` would.
int hold(CommandStation& station, QString const& from, QString const& to, QString const& text,
         QDateTime const& utc = driftedCurrentDateTimeUtc())
{
    // The command is first built as addressed to this station, then its recipient and time are
    // replaced. Stored under STORE, the message waits for collection, and the id returned is the
    // one later QUERY MSG commands name. In a fresh station the first hold returns 1, as the MSG
    // ID 1 replies below show.
    auto d = directed(from, "W9XYZ", " MSG TO:", text);
    d.to = to;
    d.utc = utc;
    return station.inbox.addCommandToStorage("STORE", d);
}

// The SNR defaults to -10, so a record that gives no report still has a value the QUERY CALL reply
// can show.
CallDetail heard(QString const& call, QDateTime const& when, int snr = -10)
{
    CallDetail detail;
    detail.call = call;
    detail.utcTimestamp = when;
    detail.snr = snr;
    return detail;
}

// Every test shares this fixture, so all of them start at the same pinned time.
class CommandProcessorTest : public ::testing::Test
{
protected:
    // utcAt(12, 0, 0) is also what the tests compare time stamps against, so anything stamped
    // before advance is called must equal it.
    PinnedClock clock{utcAt(12, 0, 0)};
};

// The table shows the rounding: under 15 s reads now, and so does a time in the future (-30).
// Below a minute the age drops to a multiple of 15, so 44 reads 30s and 59 reads 45s. Above that
// only whole units count, so 3599 reads 59m and 86399 reads 23h.
TEST_F(CommandProcessorTest, AgesReadInTheirLargestWholeUnit)
{
    struct Case
    {
        // Positive values lie in the past: the time formatted is this many seconds before noon.
        qint64 secondsAgo;
        char const* text;
    } const cases[] = {{0, "now"},     {14, "now"},   {15, "15s"},   {44, "30s"},
                       {59, "45s"},    {60, "1m"},    {3599, "59m"}, {3600, "1h"},
                       {86399, "23h"}, {86400, "1d"}, {-30, "now"}};
    // Streaming secondsAgo into the expectation names the failing row, since every row shares one
    // line.
    for (auto const& c : cases)
        EXPECT_EQ(formatAge(utcAt(12, 0, 0).addSecs(-c.secondsAgo)), c.text) << c.secondsAgo;
}

// Each row is one scenario on a fresh station: settings, optional setup, the incoming command, and
// the exact lines expected in the transmit queue, where an empty list means nothing may be queued.
TEST_F(CommandProcessorTest, AnswersEachDirectedCommandWithItsReply)
{
    struct Case
    {
        char const* what;
        // Only keys listed here differ from the station's defaults; {} keeps them all.
        StationConfiguration::Values settings;
        // Runs after the station is built and before the command arrives, so it can seed heard
        // calls, the inbox or host flags.
        std::function<void(CommandStation&)> setUp;
        CommandDetail command;
        QStringList queued;
    };
    // Used by rows whose outcome depends only on settings and the command.
    auto const none = [](CommandStation&) {};
    // Heard-call times in the rows are offsets from this same pinned instant, so their ages are
    // exact.
    auto const now = utcAt(12, 0, 0);
    std::vector<Case> const cases{
        {"SNR", {}, none, directed("Q1AAA", "W9XYZ", " SNR?", {}, -7), {"100 Q1AAA SNR -07"}},
        {"to the base callsign",
         {{"MyCall", "W9XYZ/P"}},
         none,
         directed("Q1AAA", "W9XYZ", " SNR?", {}, 12),
         {"100 Q1AAA SNR +12"}},
        {"SNR beyond what the frame carries",
         {},
         none,
         directed("Q1AAA", "W9XYZ", " SNR?", {}, 38),
         {"100 Q1AAA SNR +31"}},
        {"own callsign stored with blanks",
         {{"MyCall", " W9XYZ "}},
         none,
         directed("Q1AAA", "W9XYZ", " SNR?"),
         {"100 Q1AAA SNR -07"}},
        {"SNR to all", {}, none, directed("Q1AAA", "@ALLCALL", " SNR?"), {}},
        {"INFO",
         {{"MyInfo", "RIG 100W <MYGRID4>"}},
         none,
         directed("Q1AAA", "W9XYZ", " INFO?"),
         {"100 Q1AAA INFO [RIG 100W <MYGRID4>]"}},
        {"INFO without information",
         {{"MyInfo", ""}},
         none,
         directed("Q1AAA", "W9XYZ", " INFO?"),
         {}},
        {"STATUS",
         {{"MyStatus", "QRV"}},
         none,
         directed("Q1AAA", "W9XYZ", " STATUS?"),
         {"100 Q1AAA STATUS [QRV]"}},
        {"GRID", {}, none, directed("Q1AAA", "W9XYZ", " GRID?"), {"100 Q1AAA GRID FN42"}},
        {"HEARING: newest first, four at most, not the asker, within the aging",
         {{"CallsignAging", 10}},
         [now](CommandStation& s) {
             // With an aging of 10, Q4DDD at 630 s is left out. Q3CCC at 599 s is still within it
             // but loses to four newer calls. Q1AAA is the asker and is skipped, which leaves -30,
             // -60, -120 and -180 s, newest first.
             s.calls = {
                 {"Q1AAA", heard("Q1AAA", now)},
                 {"Q2BBB", heard("Q2BBB", now.addSecs(-30))},
                 {"Q3CCC", heard("Q3CCC", now.addSecs(-599))},
                 {"Q4DDD", heard("Q4DDD", now.addSecs(-630))},
                 {"Q5EEE", heard("Q5EEE", now.addSecs(-60))},
                 {"Q6FFF", heard("Q6FFF", now.addSecs(-120))},
                 {"Q7GGG", heard("Q7GGG", now.addSecs(-180))},
             };
         },
         directed("Q1AAA", "W9XYZ", " HEARING?"),
         {"100 Q1AAA HEARING Q2BBB Q5EEE Q6FFF Q7GGG"}},
        {"HEARING: only the asker heard",
         {},
         [now](CommandStation& s) {
             // The only heard call is the asker's own, so the reply carries the HEARING word with
             // no callsigns.
             s.calls = {{"Q1AAA", heard("Q1AAA", now)}};
         },
         directed("Q1AAA", "W9XYZ", " HEARING?"),
         {"100 Q1AAA HEARING"}},
        {"AGN",
         {},
         [](CommandStation& s) { s.host.lastTx = "Q1AAA SNR -03  "; },
         directed("Q1AAA", "W9XYZ", " AGN?"),
         {"100 Q1AAA SNR -03"}},
        {"AGN to a group",
         {{"MyGroups", QStringList{"@NET"}}},
         [](CommandStation& s) { s.host.lastTx = "Q1AAA SNR -03"; },
         directed("Q1AAA", "@NET", " AGN?"),
         {}},
        {"QUERY CALL through the base callsign",
         {},
         [now](CommandStation& s) {
             // The heard entry carries a prefix while the question names the bare call; the match
             // still succeeds, and the reply reports its -12 and its 30 s age in the short form
             // tested above.
             s.calls = {{"VE/Q5EEE", heard("VE/Q5EEE", now.addSecs(-30), -12)}};
         },
         directed("Q1AAA", "@ALLCALL", " QUERY CALL", "Q5EEE"),
         {"100 Q1AAA YES -12 (30s)"}},
        {"QUERY CALL for a station not heard",
         {},
         none,
         directed("Q1AAA", "W9XYZ", " QUERY CALL", "Q5EEE"),
         {}},
        {"QUERY CALL with automatic replies off",
         {},
         [now](CommandStation& s) {
             // The station has heard the call, so turning AutoReply off on the next line is the
             // only reason nothing is queued.
             s.calls = {{"Q5EEE", heard("Q5EEE", now)}};
             s.model().setOn(StationState::Switch::AutoReply, false);
         },
         directed("Q1AAA", "W9XYZ", " QUERY CALL", "Q5EEE"),
         {}},
        {"MSG", {}, none, directed("Q1AAA", "W9XYZ", " MSG", "HELLO THERE"), {"100 Q1AAA ACK"}},
        {"relayed MSG",
         {},
         none,
         directed("Q2BBB", "W9XYZ", " MSG", "HELLO *DE* Q1AAA"),
         {"100 Q2BBB>Q1AAA ACK"}},
        {"MSG the inbox cannot store",
         {},
         [](CommandStation& s) { QDir{}.mkpath(s.inbox.path()); },
         directed("Q1AAA", "W9XYZ", " MSG", "HELLO"),
         {}},
        {"MSG TO: the inbox cannot store",
         {},
         [](CommandStation& s) { QDir{}.mkpath(s.inbox.path()); },
         directed("Q1AAA", "W9XYZ", " MSG TO:", "Q2BBB HI THERE"),
         {}},
        {"MSG TO:",
         {},
         none,
         directed("Q1AAA", "W9XYZ", " MSG TO:", "VE/Q2BBB HI THERE"),
         {"100 Q1AAA ACK"}},
        {"MSG TO: without relaying",
         {{"RelayOFF", true}},
         none,
         directed("Q1AAA", "W9XYZ", " MSG TO:", "Q2BBB HI"),
         {}},
        {"MSG TO: with a blank target",
         {},
         none,
         directed("Q1AAA", "W9XYZ", " MSG TO:", " HI"),
         {}},
        {"QUERY MSGS with nothing held",
         {},
         none,
         directed("Q1AAA", "W9XYZ", " QUERY MSGS"),
         {"100 Q1AAA NO"}},
        {"QUERY MSGS to all with nothing held",
         {},
         none,
         directed("Q1AAA", "@ALLCALL", " QUERY MSGS"),
         {}},
        {"QUERY MSGS with one held",
         {},
         [](CommandStation& s) { hold(s, "Q2BBB", "Q1AAA", "ONE"); },
         directed("Q1AAA", "W9XYZ", " QUERY MSGS"),
         {"100 Q1AAA YES MSG ID 1"}},
        {"QUERY MSGS with three held",
         {},
         [](CommandStation& s) {
             // Ids 1, 2 and 3 are all for Q1AAA; the reply gives the first id and counts the other
             // two as +2.
             for (auto const* text : {"ONE", "TWO", "THREE"})
                 hold(s, "Q2BBB", "Q1AAA", text);
         },
         directed("Q1AAA", "W9XYZ", " QUERY MSGS"),
         {"100 Q1AAA YES MSG ID 1 +2"}},
        {"QUERY MSG: the last one",
         {},
         [](CommandStation& s) { hold(s, "Q2BBB", "Q1AAA", "ONE"); },
         directed("Q1AAA", "W9XYZ", " QUERY", "MSG 1"),
         {"100 Q1AAA MSG ONE FROM Q2BBB"}},
        {"QUERY MSG: one more waiting",
         {},
         [](CommandStation& s) {
             // After id 1 is read out, id 2 is named as the next one, with nothing counted beyond
             // it.
             hold(s, "Q2BBB", "Q1AAA", "ONE");
             hold(s, "Q2BBB", "Q1AAA", "TWO");
         },
         directed("Q1AAA", "W9XYZ", " QUERY", "MSG 1"),
         {"100 Q1AAA MSG ONE FROM Q2BBB NEXT MSG ID 2"}},
        {"QUERY MSG: five waiting",
         {},
         [](CommandStation& s) {
             // Five messages get ids 1 to 5: M0 is sent, id 2 is named next, and the three after
             // it become +3.
             for (int i = 0; i < 5; ++i)
                 hold(s, "Q2BBB", "Q1AAA", QString{"M%1"}.arg(i));
         },
         directed("Q1AAA", "W9XYZ", " QUERY", "MSG 1"),
         {"100 Q1AAA MSG M0 FROM Q2BBB NEXT MSG ID 2 +3"}},
        {"QUERY MSG held for another station",
         {},
         [](CommandStation& s) { hold(s, "Q2BBB", "Q3CCC", "PRIVATE"); },
         directed("Q1AAA", "W9XYZ", " QUERY", "MSG 1"),
         {}},
        {"QUERY MSG with a bad id",
         {},
         [](CommandStation& s) { hold(s, "Q2BBB", "Q1AAA", "ONE"); },
         directed("Q1AAA", "W9XYZ", " QUERY", "MSG X1"),
         {}},
        {"QUERY MSG of a group message held here",
         {},
         [](CommandStation& s) { hold(s, "Q2BBB", "@NET", "NEWS"); },
         directed("Q1AAA", "W9XYZ", " QUERY", "MSG 1"),
         {"100 Q1AAA MSG NEWS FROM Q2BBB"}},
        // Retrieval hands out only what is held for collection: not this
        // station's own group mail, nor a group message past its two days.
        {"QUERY MSG of group mail this station received",
         {},
         [](CommandStation& s) {
             // This goes into the station's own inbox rather than the collection store, so a query
             // for id 1 finds nothing to hand out.
             auto d = directed("Q2BBB", "@NET", " MSG ", "FOR THE NET ONLY");
             s.inbox.addCommandToMyInbox(d);
         },
         directed("Q1AAA", "W9XYZ", " QUERY", "MSG 1"),
         {}},
        {"QUERY MSG of an old group message",
         {},
         [now](CommandStation& s) { hold(s, "Q2BBB", "@NET", "OLD NEWS", now.addDays(-3)); },
         directed("Q1AAA", "W9XYZ", " QUERY", "MSG 1"),
         {}},
        {"HB acknowledged with two messages waiting",
         {},
         [](CommandStation& s) {
             // Only i = 0 and i = 2 are for Q1AAA, giving it ids 1 and 3 among the six; the
             // acknowledgement names id 1 and counts one more.
             for (int i = 0; i < 6; ++i)
                 hold(s, "Q2BBB", i == 0 || i == 2 ? "Q1AAA" : "Q3CCC", "M");
         },
         directed("Q1AAA", "@HB", " HEARTBEAT"),
         {"11 Q1AAA HEARTBEAT SNR -07 MSG ID 1 +1)"}},
        {"HB acknowledged with one message waiting",
         {},
         [](CommandStation& s) { hold(s, "Q2BBB", "Q1AAA", "M"); },
         directed("Q1AAA", "@HB", " HEARTBEAT"),
         {"11 Q1AAA HEARTBEAT SNR -07 MSG ID 1"}},
        {"HB acknowledged with nothing waiting",
         {},
         none,
         directed("Q1AAA", "@HB", " HB"),
         {"11 Q1AAA HEARTBEAT SNR -07"}},
        {"HB acknowledged beyond what the frame carries",
         {},
         none,
         directed("Q1AAA", "@HB", " HB", {}, -45),
         {"11 Q1AAA HEARTBEAT SNR -30"}},
        {"HB while acknowledgements are off",
         {},
         [](CommandStation& s) { s.host.heartbeatAcks = false; },
         directed("Q1AAA", "@HB", " HEARTBEAT"),
         {}},
        {"HB while a message is being received",
         {},
         [](CommandStation& s) { s.activity.messageBuffer[900]; },
         directed("Q1AAA", "@HB", " HEARTBEAT"),
         {}},
        {"HB during a contact",
         {},
         [](CommandStation& s) { s.host.selected = "Q5EEE"; },
         directed("Q1AAA", "@HB", " HEARTBEAT"),
         {}},
        {"HB from a station the rate limit blacklists",
         {{"HBRateLimit", true}},
         // Its heartbeat before this one opened the window this one falls in.
         [](CommandStation& s) { s.rateLimit.process("Q1AAA"); },
         directed("Q1AAA", "@HB", " HEARTBEAT"),
         {}},
        {"heartbeat acknowledgement received",
         {},
         none,
         directed("Q1AAA", "W9XYZ", " HEARTBEAT SNR", "-07"),
         {}},
        {"avoid-allcall stops a question to all",
         {{"AvoidAllcall", true}},
         [](CommandStation& s) {
             // A default record is enough to make Q5EEE known, so only the avoid-allcall setting
             // can explain the silence.
             s.calls = {{"Q5EEE", CallDetail{}}};
         },
         directed("Q1AAA", "@ALLCALL", " QUERY CALL", "Q5EEE"),
         {}},
        {"avoid-allcall lets heartbeats through",
         {{"AvoidAllcall", true}},
         none,
         directed("Q1AAA", "@HB", " HEARTBEAT"),
         {"11 Q1AAA HEARTBEAT SNR -07"}},
        {"a group this station has not joined",
         {},
         none,
         directed("Q1AAA", "@RAGCHEW", " SNR?"),
         {}},
        {"for another station", {}, none, directed("Q1AAA", "Q2BBB", " SNR?"), {}},
        {"placeholder sender", {}, none, directed("<....>", "W9XYZ", " SNR?"), {}},
        {"whitelist without the sender",
         {{"AutoWhitelist", QStringList{"Q2BBB"}}},
         none,
         directed("Q1AAA", "W9XYZ", " SNR?"),
         {}},
        {"whitelist with the base callsign",
         {{"AutoWhitelist", QStringList{"Q1AAA"}}},
         none,
         directed("VE/Q1AAA", "W9XYZ", " SNR?"),
         {"100 VE/Q1AAA SNR -07"}},
        {"blacklist",
         {{"AutoBlacklist", QStringList{"Q1AAA"}}},
         none,
         directed("Q1AAA/P", "W9XYZ", " SNR?"),
         {}},
        {"idle timeout",
         {},
         [](CommandStation& s) { s.model().setIdleTimedOut(true); },
         directed("Q1AAA", "W9XYZ", " SNR?"),
         {}},
        {"operator typing",
         {},
         [](CommandStation& s) { s.host.compose = "CQ"; },
         directed("Q1AAA", "W9XYZ", " SNR?"),
         {}},
        {"open message to this station",
         {},
         [](CommandStation& s) { s.host.openBufferToMe = true; },
         directed("Q1AAA", "W9XYZ", " SNR?"),
         {}},
        {"no reply to a report", {}, none, directed("Q1AAA", "W9XYZ", " SNR", "-07"), {}},
    };
    // A new station per row keeps inbox files, heard calls and caches from leaking between
    // scenarios; SCOPED_TRACE tags any failure with the row's label.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        CommandStation station{c.settings};
        c.setUp(station);
        EXPECT_EQ(station.receive(c.command), c.queued);
    }
}

// The first command goes to a group this station has not joined. The test expects it to be written
// to the directed text, events, spots and heard graph, but not shown and not answered.
TEST_F(CommandProcessorTest, LogsEveryCommandButShowsAndAnswersOnlyWhatIsForThisStation)
{
    // Default settings: the station has not joined @RAGCHEW.
    CommandStation station;
    auto d = directed("Q1AAA", "@RAGCHEW", " SNR?");
    // The bits value is passed through, and the marker it produces appears at the end of both the
    // text line and the event.
    d.bits = 2;
    EXPECT_TRUE(station.receive(d).isEmpty());
    EXPECT_EQ(station.host.directedTxt, QStringList{"Q1AAA: @RAGCHEW SNR? \u2662 "});
    EXPECT_EQ(station.host.events, QStringList{"RX.DIRECTED @RAGCHEW SNR? \u2662 "});
    EXPECT_EQ(station.host.lastParams.value("FREQ").toInt(), 7079500);
    EXPECT_EQ(station.host.spots, QStringList{"Q1AAA"});
    EXPECT_EQ(station.host.heardGraph, QStringList{"Q1AAA>@RAGCHEW"});
    EXPECT_TRUE(station.host.shown.isEmpty());
    ASSERT_EQ(station.host.logged.size(), 1);
    // The command was not for this station, so its log entry gets no acknowledgement time.
    EXPECT_FALSE(station.host.logged[0].ackTimestamp.isValid());

    // Set beforehand, so the next line can show that a command for this station stops the CQ loop.
    station.host.cqLoopActive = true;
    station.receive(directed("Q1AAA", "W9XYZ", " SNR?"));
    EXPECT_EQ(station.host.shown, QStringList{"Q1AAA: W9XYZ SNR?"});
    // A command for this station is stamped with the pinned clock time as acknowledged.
    EXPECT_EQ(station.host.logged.last().ackTimestamp, utcAt(12, 0, 0));
    EXPECT_FALSE(station.host.cqLoopActive);
    EXPECT_EQ(station.host.notified, QStringList{"directed"});

    // Free text to all is shown, a heartbeat is not.
    station.receive(directed("Q2BBB", "@ALLCALL", " ", "HELLO ALL"));
    station.receive(directed("Q3CCC", "@HB", " HEARTBEAT"));
    EXPECT_EQ(station.host.shown.size(), 2);
    EXPECT_EQ(station.host.shown.last(), "Q2BBB: @ALLCALL  HELLO ALL");

    // An empty queue does nothing at all; a placeholder callsign is dropped
    // before anything is recorded.
    station.host.events.clear();
    // Runs the processor with nothing queued; it must raise no events.
    station.processor.processCommandActivity();
    EXPECT_TRUE(station.host.events.isEmpty());
    // The counts are taken before the placeholder command, so the checks below show it added
    // nothing.
    auto const logged = station.host.logged.size();
    auto const lines = station.host.directedTxt.size();
    // The placeholder sits in the recipient position here, unlike the placeholder-sender row
    // above.
    station.receive(directed("Q1AAA", "<....>", " SNR?"));
    EXPECT_EQ(station.host.logged.size(), logged);
    EXPECT_EQ(station.host.directedTxt.size(), lines);
    EXPECT_TRUE(station.host.events.isEmpty());
}

// After answering a QUERY CALL on @ALLCALL, the station keeps quiet to the same asker for 900 s:
// 899 s later it stays silent, and at 900 s it answers again.
TEST_F(CommandProcessorTest, AStationAnsweredOnAllcallWaitsFifteenMinutes)
{
    CommandStation station;
    // The call is heard at noon, so the first question finds it.
    station.calls = {{"Q5EEE", heard("Q5EEE", utcAt(12, 0, 0))}};
    // Returns how many lines the question queued, which is 1 for an answer and 0 for silence.
    auto const ask = [&] {
        return station.receive(directed("Q1AAA", "@ALLCALL", " QUERY CALL", "Q5EEE")).size();
    };
    EXPECT_EQ(ask(), 1);
    // 899 s: one second short of fifteen minutes.
    clock.advance(899 * 1000);
    // The heard time is refreshed so that the call is still fresh and only the waiting period can
    // keep the station quiet.
    station.calls["Q5EEE"].utcTimestamp = driftedCurrentDateTimeUtc();
    EXPECT_EQ(ask(), 0);
    // This second brings the total to 900 s, so the wait is over.
    clock.advance(1000);
    EXPECT_EQ(ask(), 1);

    // A heartbeat acknowledgement costs 5 of the cache's 100, an answer 25:
    // four answered stations later the first one is forgotten.
    for (auto const* other : {"Q2BBB", "Q3CCC", "Q4DDD", "Q6FFF"})
        station.receive(directed(other, "@ALLCALL", " QUERY CALL", "Q5EEE"));
    // No time passes between the answer at 900 s and this ask, so only the cache forgetting Q1AAA
    // can explain the answer.
    EXPECT_EQ(ask(), 1);
}

// With AutoReply off and a message held for Q1AAA, the test expects QUERY MSGS to go unanswered
// both on @ALLCALL and sent directly, while SNR? is still answered.
TEST_F(CommandProcessorTest, AutomaticRepliesToAllNeedAutoreplyOn)
{
    CommandStation station;
    hold(station, "Q2BBB", "Q1AAA", "ONE");
    station.model().setOn(StationState::Switch::AutoReply, false);
    EXPECT_TRUE(station.receive(directed("Q1AAA", "@ALLCALL", " QUERY MSGS")).isEmpty());
    EXPECT_TRUE(station.receive(directed("Q1AAA", "W9XYZ", " QUERY MSGS")).isEmpty());
    EXPECT_EQ(station.receive(directed("Q1AAA", "W9XYZ", " SNR?")),
              QStringList{"100 Q1AAA SNR -07"});
}

// Two messages are held, one for Q1AAA and one for @NET, and both are queried. Each reply is taken
// from the queue, but delivery is recorded only when its onAir hook runs.
TEST_F(CommandProcessorTest, ARetrievedMessageIsDeliveredOnceItIsOnTheAir)
{
    CommandStation station;
    int const id = hold(station, "Q2BBB", "Q1AAA", "ONE");
    int const group = hold(station, "Q2BBB", "@NET", "NEWS");
    // The id returned by hold is fed back into the query, so the test does not depend on how ids
    // are numbered.
    station.receive(directed("Q1AAA", "W9XYZ", " QUERY", QString{"MSG %1"}.arg(id)));
    station.receive(directed("Q1AAA", "W9XYZ", " QUERY", QString{"MSG %1"}.arg(group)));
    // One taken entry per query; both must exist before their hooks can be run.
    ASSERT_EQ(station.taken.size(), 2);
    // A second Inbox on the same path reads what the station wrote, with no cached state.
    Inbox inbox{station.inbox.path()};
    ASSERT_TRUE(inbox.open());
    // Taken from the queue is not sent yet.
    EXPECT_EQ(inbox.value(id).type(), "STORE");
    EXPECT_EQ(station.inbox.getNextGroupMessageIdForCallsign("@NET", "Q1AAA"), group);
    for (auto const& entry : station.taken)
        entry.onAir();
    // The direct message changes from STORE to DELIVERED.
    EXPECT_EQ(inbox.value(id).type(), "DELIVERED");
    // The group message now counts as delivered for Q1AAA only, so Q3CCC is still offered the same
    // id.
    EXPECT_EQ(station.inbox.getNextGroupMessageIdForCallsign("@NET", "Q1AAA"), -1);
    EXPECT_EQ(station.inbox.getNextGroupMessageIdForCallsign("@NET", "Q3CCC"), group);
}

// A relayed MSG is filed as UNREAD, keeps its path and notifies the sender. A MSG TO: is held as
// STORE for the named call with its suffix removed and the target cut from the text, while a MSG
// TO: with a blank target stores nothing.
TEST_F(CommandProcessorTest, MessagesAreStoredForTheirAddressee)
{
    CommandStation station;
    station.receive(directed("Q2BBB", "W9XYZ", " MSG", "HELLO *DE* Q1AAA"));
    station.receive(directed("Q1AAA", "W9XYZ", " MSG TO:", "Q3CCC/P SEE YOU"));
    station.receive(directed("Q1AAA", "W9XYZ", " MSG TO:", " NOBODY"));
    Inbox inbox{station.inbox.path()};
    ASSERT_TRUE(inbox.open());
    // Only one UNREAD row exists: the relayed MSG. The two MSG TO: commands go elsewhere or
    // nowhere.
    auto const unread = inbox.values("UNREAD", "$", "%", 0, 10);
    ASSERT_EQ(unread.size(), 1);
    EXPECT_EQ(unread[0].second.params().value("CMD").toString(), " MSG ");
    EXPECT_EQ(unread[0].second.params().value("PATH").toString(), "Q2BBB>Q1AAA");
    // The notice names the station that passed the message on, the first hop of the path.
    EXPECT_EQ(station.host.newMessages, QStringList{"Q2BBB"});
    auto const held = inbox.values("STORE", "$", "%", 0, 10);
    ASSERT_EQ(held.size(), 1);
    // The target was given as Q3CCC/P but is stored without the suffix.
    EXPECT_EQ(held[0].second.params().value("TO").toString(), "Q3CCC");
    EXPECT_EQ(held[0].second.params().value("TEXT").toString(), "SEE YOU");
    // Counts are keyed by that same first hop, Q2BBB.
    EXPECT_EQ(station.inbox.inboxCounts().value("Q2BBB"), 1);
}

// A QUERY MSGS that arrives through a relay is answered for the station at the end of the path,
// and the reply goes back along that path.
TEST_F(CommandProcessorTest, ARelayedQueryLooksUpTheStationAtTheFarEndOfThePath)
{
    CommandStation station{{{"MyGroups", QStringList{"@NET"}}}};
    // In a fresh station this is id 1, which the next line marks as delivered to Q1AAA.
    hold(station, "Q9ZZZ", "@NET", "NEWS");
    station.inbox.markGroupMsgDeliveredForCallsign(1, "Q1AAA");
    auto d = directed("Q2BBB", "@NET", " QUERY MSGS");
    d.relayPath = "Q2BBB>Q1AAA";
    // Q1AAA has had the group message; the relay Q2BBB has not.
    EXPECT_EQ(station.receive(d), QStringList{"100 Q2BBB>Q1AAA NO"});
}

// A MSG from Q4GATE to @APRSIS is filed only when it is addressed TO: this station. It is stored
// with APRS as its sender and path, no reply is queued, and a repeat within the minute is dropped.
TEST_F(CommandProcessorTest, AnAprsMessageReachesTheInboxOncePerMinute)
{
    // An empty group list, so none of the station's own groups plays a part.
    CommandStation station{{{"MyGroups", QStringList{}}}};
    auto const aprs = [&](QString const& text) {
        return station.receive(directed("Q4GATE", "@APRSIS", " MSG", text));
    };
    EXPECT_TRUE(aprs("TO:W9XYZ HELLO DE N0CALL").isEmpty());
    // The same text in another letter case still counts as a repeat within the minute and is not
    // stored again.
    aprs("TO:W9XYZ hello DE n0call");
    // Addressed to another station, so nothing is filed.
    aprs("TO:Q7OTH HELLO");
    // The APRS row is not counted as unread for this station's own call.
    EXPECT_EQ(station.inbox.countUnreadForCallsign("W9XYZ"), 0);
    Inbox inbox{station.inbox.path()};
    ASSERT_TRUE(inbox.open());
    auto const rows = inbox.values("UNREAD", "$", "%", 0, 10);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].second.params().value("FROM").toString(), "APRS");
    EXPECT_EQ(rows[0].second.params().value("PATH").toString(), "APRS");
    // The TO:W9XYZ prefix is cut off, leaving only the text.
    EXPECT_EQ(rows[0].second.params().value("TEXT").toString(), "HELLO DE N0CALL");
    // After 61 s the minute has passed, so the same text is filed again as a second row.
    clock.advance(61 * 1000);
    aprs("TO:W9XYZ HELLO DE N0CALL");
    EXPECT_EQ(inbox.values("UNREAD", "$", "%", 0, 10).size(), 2);
}

// A CQ on @ALLCALL with avoid-allcall on is not answered, but it is still logged. Its missing time
// is taken from the pinned clock.
TEST_F(CommandProcessorTest, ACqIsRecordedWithItsTime)
{
    CommandStation station{{{"AvoidAllcall", true}}};
    auto d = directed("Q1AAA", "@ALLCALL", " CQ");
    // An invalid time, so the stamp checked below can only come from the clock.
    d.utc = QDateTime{};
    EXPECT_TRUE(station.receive(d).isEmpty());
    // The second entry is the one that carries the CQ time.
    ASSERT_EQ(station.host.logged.size(), 2);
    EXPECT_EQ(station.host.logged[1].cqTimestamp, utcAt(12, 0, 0));
}

// Every answer the station queues by itself goes stale in the transmit queue:
// replies to directed commands (a relayed text passed on among them),
// acknowledgements of heartbeats, and both once the operator confirmed them.
TEST_F(CommandProcessorTest, WhatTheStationAnswersByItselfGoesStale)
{
    // Each row runs once without confirmation and once with it, so both routes are shown to mark
    // their queued entry as an answer.
    struct Case
    {
        char const* what;
        bool confirmed;
        CommandDetail command;
    };
    for (auto const& c : {
             // The relay row is a ">" command; passing its text on to Q3CCC is also an answer.
             Case{"reply", false, directed("Q1AAA", "W9XYZ", " SNR?")},
             Case{"relay passed on", false, directed("Q1AAA", "W9XYZ", ">", "Q3CCC HELLO")},
             Case{"heartbeat acknowledgement", false, directed("Q1AAA", "@HB", " HEARTBEAT")},
             Case{"confirmed reply", true, directed("Q1AAA", "W9XYZ", " SNR?")},
             Case{"confirmed acknowledgement", true, directed("Q1AAA", "@HB", " HEARTBEAT")},
         }) {
        SCOPED_TRACE(c.what);
        CommandStation station{{{"AutoreplyConfirmation", c.confirmed}}};
        // The command is pushed straight onto the receive queue and processed by hand instead of
        // going through receive.
        station.activity.rxCommandQueue << c.command;
        station.processor.processCommandActivity();
        // With confirmation on, nothing is queued until the operator accepts request 0.
        if (c.confirmed)
            station.confirmation.boxFinished(0, true);
        // Exactly one entry, so top() is the reply under test.
        ASSERT_EQ(station.queue.size(), 1u);
        EXPECT_TRUE(station.queue.top().answer);
    }
}

// Three stations: Q1AAA asks Q2BBB to pass a text on to Q3CCC.
TEST_F(CommandProcessorTest, ARelayTravelsAlongTheChainAndItsAcknowledgementBack)
{
    // The relay, Q2BBB, is built first; each station has its own call set through MyCall.
    CommandStation b{{{"MyCall", "Q2BBB"}}};
    CommandStation c{{{"MyCall", "Q3CCC"}}};
    CommandStation a{{{"MyCall", "Q1AAA"}}};

    // The target can be written with a space or with ">", and both give the same queued text,
    // which carries the originator after *DE*.
    EXPECT_EQ(b.receive(directed("Q1AAA", "Q2BBB", ">", "Q3CCC HELLO")),
              QStringList{"100 Q3CCC>HELLO *DE* Q1AAA"});
    EXPECT_EQ(b.receive(directed("Q1AAA", "Q2BBB", ">", "Q3CCC>HELLO")),
              QStringList{"100 Q3CCC>HELLO *DE* Q1AAA"});

    // The last hop gets the text with its origin marked, and it acknowledges back along the
    // reversed path.
    EXPECT_EQ(c.receive(directed("Q2BBB", "Q3CCC", ">", "HELLO *DE* Q1AAA", -9)),
              QStringList{"100 Q2BBB>Q1AAA ACK"});
    auto const& logged = c.host.logged;
    ASSERT_EQ(logged.size(), 3);
    // The relay itself was heard directly, with its own report; the originator
    // only through it.
    EXPECT_EQ(logged[1].call, "Q2BBB");
    EXPECT_EQ(logged[1].through, "");
    EXPECT_EQ(logged[1].snr, -9);
    EXPECT_EQ(logged[2].call, "Q1AAA");
    EXPECT_EQ(logged[2].through, "Q2BBB");
    // The originator is logged with this fixed report, not with the -9 measured on the relay.
    EXPECT_EQ(logged[2].snr, -64);

    // The relay turns the ACK around toward Q1AAA, marking Q3CCC as its source.
    EXPECT_EQ(b.receive(directed("Q3CCC", "Q2BBB", ">", "Q1AAA ACK")),
              QStringList{"100 Q1AAA>ACK *DE* Q3CCC"});
    // At the originator, a relayed ACK ends the chain with nothing queued.
    EXPECT_TRUE(a.receive(directed("Q2BBB", "Q1AAA", ">", "ACK *DE* Q3CCC")).isEmpty());
}

// For each text relayed by Q2BBB on behalf of Q1AAA, the answer goes back to Q2BBB>Q1AAA, and the
// test expects the receive queue to be empty afterwards. A relayed ACK gets no reply.
TEST_F(CommandProcessorTest, ARelayedCommandIsAnsweredAlongItsPath)
{
    struct Case
    {
        QString text;
        QStringList queued;
    } const cases[] = {
        {"SNR? *DE* Q1AAA", {"100 Q2BBB>Q1AAA SNR +00"}},
        {"GRID? *DE* Q1AAA", {"100 Q2BBB>Q1AAA GRID FN42"}},
        {"MSG TO:Q5EEE SEE YOU *DE* Q1AAA", {"100 Q2BBB>Q1AAA ACK"}},
        {"QUERY MSGS *DE* Q1AAA", {"100 Q2BBB>Q1AAA NO"}},
        {"HOW ARE YOU *DE* Q1AAA", {"100 Q2BBB>Q1AAA ACK"}},
        {"ACK *DE* Q1AAA", {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        CommandStation station;
        EXPECT_EQ(station.receive(directed("Q2BBB", "W9XYZ", ">", c.text)), c.queued);
        // The command unpacked from the relay text must not be left on the receive queue.
        EXPECT_TRUE(station.activity.rxCommandQueue.isEmpty());
    }

    CommandStation station;
    // The relayed MSG TO: is held for Q5EEE with its suffix removed. The stored text keeps the
    // *DE* origin and the path records the relay.
    station.receive(directed("Q2BBB", "W9XYZ", ">", "MSG TO:Q5EEE/P SEE YOU *DE* Q1AAA"));
    Inbox inbox{station.inbox.path()};
    ASSERT_TRUE(inbox.open());
    auto const held = inbox.values("STORE", "$", "%", 0, 10);
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].second.params().value("TO").toString(), "Q5EEE");
    EXPECT_EQ(held[0].second.params().value("TEXT").toString(), "SEE YOU *DE* Q1AAA");
    EXPECT_EQ(held[0].second.params().value("PATH").toString(), "Q2BBB>Q1AAA");

    // Addressed to a group, a relay text has arrived, whatever it starts with;
    // with relaying off nothing is handled.
    CommandStation member{{{"MyGroups", QStringList{"@NET"}}}};
    // Sent to a joined group, a relay text is acknowledged to the sender alone, without passing it
    // on.
    EXPECT_EQ(member.receive(directed("Q2BBB", "@NET", ">", "Q3CCC HELLO")),
              QStringList{"100 Q2BBB ACK"});
    CommandStation off{{{"RelayOFF", true}}};
    EXPECT_TRUE(off.receive(directed("Q1AAA", "W9XYZ", ">", "Q3CCC HELLO")).isEmpty());
}

// With confirmation on, replies are held until the operator answers. Each request gets its own id
// counting up from 0 and a 90 s timeout. The first accept or expiry decides it, and later answers
// to the same id change nothing.
TEST_F(CommandProcessorTest, WithConfirmationOnARepliesWaitsForTheOperator)
{
    // Confirmation on, so the replies below wait for a decision instead of being queued at once.
    CommandStation station{{{"AutoreplyConfirmation", true}}};
    QList<int> requested;
    QStringList events;
    QObject::connect(&station.confirmation, &AutoreplyConfirmation::confirmationRequested,
                     [&](int id, QString const&, int timeout) {
                         requested << id;
                         EXPECT_EQ(timeout, 90);
                     });
    QObject::connect(&station.confirmation, &AutoreplyConfirmation::networkEvent,
                     [&](QString const& type, QString const& value, QVariantMap const& params) {
                         events << QString{"%1 %2 %3 %4"}.arg(type, value,
                                                              params.value("CONFIRM_ID").toString(),
                                                              params.value("MESSAGE").toString());
                     });
    // With confirmation on, receive queues nothing directly.
    EXPECT_TRUE(station.receive(directed("Q1AAA", "W9XYZ", " SNR?")).isEmpty());
    EXPECT_TRUE(station.receive(directed("Q1AAA", "W9XYZ", " SNR?")).isEmpty());
    EXPECT_EQ(requested, (QList<int>{0, 1}));

    // The second accept of id 0, and the expiry after it, are ignored: drain yields one reply.
    station.confirmation.boxFinished(0, true);
    station.confirmation.boxFinished(0, true);
    station.confirmation.expire(0);
    EXPECT_EQ(station.drain(), QStringList{"100 Q1AAA SNR -07"});
    // Expiring id 1 first means the later accept finds nothing, so no reply is queued.
    station.confirmation.expire(1);
    station.confirmation.boxFinished(1, true);
    EXPECT_TRUE(station.drain().isEmpty());
    // Four events in order: two requests, one accept and one expiry. An expiry puts the callsign
    // and text in other fields.
    EXPECT_EQ(events, (QStringList{
                          "STATION.AUTOREPLY_CONFIRM_REQUEST Q1AAA SNR -07 0 ",
                          "STATION.AUTOREPLY_CONFIRM_REQUEST Q1AAA SNR -07 1 ",
                          "STATION.AUTOREPLY_CONFIRM_ACCEPTED Q1AAA SNR -07 0 ",
                          "STATION.AUTOREPLY_CONFIRM_EXPIRED  1 Q1AAA SNR -07",
                      }));

    // An API client settles it before the box: the box's answer finds nothing.
    station.receive(directed("Q1AAA", "W9XYZ", " SNR?"));
    // The first response settles id 2; answering again, or naming id 7 which was never issued,
    // returns false.
    EXPECT_TRUE(station.confirmation.respond(2, true));
    EXPECT_FALSE(station.confirmation.respond(2, true));
    EXPECT_FALSE(station.confirmation.respond(7, true));
    // The box's refusal comes after the API's acceptance, so the reply still goes out.
    station.confirmation.boxFinished(2, false);
    EXPECT_EQ(station.drain(), QStringList{"100 Q1AAA SNR -07"});

    // A heartbeat acknowledgement asks too, at its own priority, and its hook
    // runs the transmit queue once it is taken.
    station.receive(directed("Q5EEE", "@HB", " HEARTBEAT"));
    station.confirmation.boxFinished(3, true);
    EXPECT_EQ(station.drain(), QStringList{"11 Q5EEE HEARTBEAT SNR -07"});
    // Running the taken entry's callback counts as one run of the transmit queue.
    station.taken.last().callback();
    EXPECT_EQ(station.host.txQueueRuns, 1);
}

} // namespace
