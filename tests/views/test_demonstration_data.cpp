/*
 * Tests the static helpers of DemonstrationData: the rig-name switch, joining the demonstration
 * group, the generated call and band activity, the replay of group and station messages, the
 * scratch inbox exercise and the logged decode. The activity and message tests share one fixed
 * instant, so every expected timestamp and identifier is an exact value. Logging filter rules are
 * process-wide, so the inbox test puts them back when it is done.
 */
#include "views/DemonstrationData.h"

#include "engine/Inbox.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/QtPrinters.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fixed instant keeps the derived times exact: five minutes before it is 11:55 UTC, and twenty
// minutes before it is 11:40 UTC.
QDateTime const now{QDate{2026, 12, 12}, QTime{12, 0, 0}, Qt::UTC};

// The match is case-sensitive and may sit inside a longer word: "mydummyrig" turns it on, but
// "Dummy" with a capital does not.
TEST(DemonstrationData, OnlyARigNameWithDummyTurnsItOn)
{
    EXPECT_TRUE(DemonstrationData::isOn("skyloom - dummy"));
    EXPECT_TRUE(DemonstrationData::isOn("skyloom - mydummyrig"));
    EXPECT_FALSE(DemonstrationData::isOn("skyloom"));
    EXPECT_FALSE(DemonstrationData::isOn("skyloom - Dummy"));
}

// The operator's own groups stay; the demonstration group joins them once.
TEST(DemonstrationData, JoiningTheGroupKeepsTheOperatorsGroups)
{
    StationConfiguration configuration{{{"MyGroups", QStringList{"@HAMS"}}}};
    DemonstrationData::joinGroup(*configuration);
    // Joining a second time must leave exactly the operator's group plus the demonstration group.
    DemonstrationData::joinGroup(*configuration);
    EXPECT_EQ(configuration->my_groups(), (QSet<QString>{"@HAMS", "@GROUP42"}));
}

TEST(DemonstrationData, FourteenStationsHeardFiveMinutesAgo)
{
    auto const calls = DemonstrationData::callActivity(now);
    ASSERT_EQ(calls.size(), 14);
    for (int i = 0; i < calls.size(); ++i) {
        // Frequencies step by 100 Hz from 500, so the fourteenth station (index 13) sits at 1800
        // Hz, and the submodes cycle 0, 1, 2.
        EXPECT_EQ(calls[i].freq, 500 + 100 * i);
        EXPECT_EQ(calls[i].utcTimestamp, now.addSecs(-300));
        EXPECT_EQ(calls[i].submode, i % 3);
    }
    EXPECT_EQ(calls[1].ackTimestamp, now.addSecs(-1200)); // 600 Hz has heard us
    EXPECT_EQ(calls[2].through, "Q9AAA");                 // 700 Hz through the first
    EXPECT_EQ(calls[3].snr, -100);
    EXPECT_EQ(calls[5].grid, "J042");
    EXPECT_EQ(calls[6].grid, " FN42FN42FN");
    EXPECT_FALSE(calls[0].ackTimestamp.isValid());

    // "Q1ME" is passed as our own call, and frame 9 is addressed to it.
    auto const frames = DemonstrationData::bandActivity(now, "Q1ME");
    ASSERT_EQ(frames.size(), 16);
    EXPECT_EQ(frames[9].text, "Q9HHH: Q1ME TEST MESSAGE");
    EXPECT_EQ(frames[9].bits, 3);
    // The last two frames share the 750 Hz offset and differ in bits, 1 then 2; only the start of
    // frame 14's text is fixed.
    EXPECT_EQ(frames[14].offset, 750);
    EXPECT_EQ(frames[14].bits, 1);
    EXPECT_TRUE(frames[14].text.startsWith("Q9AAA: HB AUTO "));
    EXPECT_EQ(frames[15].offset, 750);
    EXPECT_EQ(frames[15].bits, 2);
    EXPECT_EQ(frames[15].text, " MSG ID 1");
}

TEST(DemonstrationData, MessageQueriesAskForTheIdsOfTheirMoment)
{
    QStringList handled;
    int groupAsked = 0;
    // The first callback returns 7 and notes how many commands were handled before it was asked,
    // the second returns -1, and the third records each command as from>to cmd|text.
    DemonstrationData::sendGroupMessages(
        now,
        [&] {
            groupAsked = handled.size();
            return 7;
        },
        [] { return -1; },
        [&](CommandDetail const& command) {
            handled << QStringLiteral("%1>%2%3|%4")
                           .arg(command.from, command.to, command.cmd, command.text);
        });
    // A value of 3 shows the group's id was asked for only after the first three commands, at the
    // moment of the query that carries it.
    EXPECT_EQ(groupAsked, 3);
    EXPECT_EQ(handled, (QStringList{
                           "Q9AAA>@GROUP42 MSG TO:|@GROUP42 TEST MESSAGE TO GROUP",
                           "Q9AAA>@GROUP42 MSG TO:|@GROUP42 ANOTHER TEST MESSAGE TO GROUP",
                           "Q9WWW>@GROUP42 QUERY MSGS|",
                           "Q9WWW>@GROUP42 QUERY|MSG 7",
                           "Q9AAA>Q9RRR MSG TO:|Q9WWW TEST MESSAGE TO STATION",
                           "Q9AAA>Q9RRR MSG TO:|Q9WWW ANOTHER TEST MESSAGE TO STATION",
                           "Q9WWW>Q9RRR QUERY MSGS|",
                           "Q9WWW>Q9RRR QUERY|MSG -1",
                           "Q9WWW> HB|",
                       }));
}

// The scratch database must not grow from one start to the next, whether the
// debug lines are written or not.
TEST(DemonstrationData, TheInboxExerciseLeavesTheTestDatabaseAsItFoundIt)
{
    QTemporaryDir dir;
    auto const path = dir.filePath("test.db3");
    // Three runs that switch debug logging on and off would pile up rows if any run left its data
    // behind.
    for (auto const debug : {false, true, false}) {
        QLoggingCategory::setFilterRules(debug ? "demonstrationdata.velox.debug=true"
                                               : "demonstrationdata.velox.debug=false");
        EXPECT_TRUE(DemonstrationData::exerciseTestInbox(path));
    }
    QLoggingCategory::setFilterRules({});
    Inbox inbox{path};
    ASSERT_TRUE(inbox.open());
    // No matching rows after three runs shows that each exercise removed what it added.
    EXPECT_EQ(inbox.count("test", "$", "%"), 0);

    // A path inside a folder that does not exist makes the exercise report failure.
    EXPECT_FALSE(DemonstrationData::exerciseTestInbox(dir.filePath("missing/test.db3")));
}

// The first station's query to the third reads back as it was sent, and is
// written as a debug line after the two callsigns.
TEST(DemonstrationData, TheDecodedFrameIsLoggedAfterTheTwoStations)
{
    // Collects what is logged under the demonstration category so that log.all can be compared.
    LoggedMessages log{"demonstrationdata.velox", true};
    // A directed frame's text ends in a blank, as the decoder gives it.
    EXPECT_EQ(DemonstrationData::logDecodedFrame(), "Q9AAA: Q9EEE SNR? ");
    EXPECT_EQ(log.all, QStringList{"Q9AAA to Q9EEE: Q9AAA: Q9EEE SNR? "});
}

} // namespace
