/*
 * Checks ApiRequestDispatcher against an ApiTestStation. Each Message is dispatched and its value
 * and parameters are checked strictly. The change is carried out on the fake window, the station
 * model, the configuration or the records. The answer is captured from sendApiMessage with the
 * request's _ID, or comes back as an API.ERROR that leaves every observable state as it was.
 * Requests without answer, events without _ID, boxes raised while handling, inbox and
 * settings-file failures, findFreeOffsets' gap search and parameters of every wrong shape are
 * covered too.
 */
#include "network/ApiRequestDispatcher.h"
#include "network/FreeOffsets.h"

#include "FakeApiStation.h"
#include "tests/support/BlockedFolder.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"
#include "widgets/VELOXMessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ApiRequests : public ::testing::Test
{
protected:
    ApiRequests() { QCoreApplication::setApplicationVersion("1.2.3"); }

    // The pinned clock's moment; heard() and the call-activity test measure ages back from it.
    QDateTime const start{QDate{2026, 3, 1}, QTime{12, 0}, Qt::UTC};
    PinnedClock clock{start};
    // Answers the box a settings file that takes no writes brings up.
    ScriptedPresenter user;
    // Declared after clock and user, so the clock is pinned and the presenter in place before the
    // station is built. The references below bind to parts of it and so need it declared first.
    ApiTestStation test;
    FakeApiStation& station = test.window;
    StationState& model = test.model;
    Configuration& configuration = *test.configuration;
    // Reached through the pointer each time because useInbox replaces the dispatcher.
    ApiRequestDispatcher& dispatcher() { return *test.dispatcher; }

    // Holds `text` for the operator's confirmation; the ids count from 0.
    void pendConfirmation(QString const& text)
    {
        test.confirmation.confirmThenEnqueueMessage(60, 100, text, 1500, {});
    }
    // The NORVIK logger at the UDP API's address.
    void shareNorvikEndpoint()
    {
        // Points the NORVIK settings at the UDP API's own server name and port and stores them.
        // RIG.GET_FREQ and the status event are then withheld, as the tests below expect.
        test.editSettings([](auto& s) {
            s.norvik_protocol_enabled.set(true);
            s.norvik_server_name.set(s.udp_server_name());
            s.norvik_server_port.set(s.udp_server_port());
        });
    }
    // The texts the transmit queue holds, taken out.
    std::vector<QString> takeQueued()
    {
        // Pops every entry, so a later call sees only texts queued since.
        std::vector<QString> texts;
        while (!test.queue.isEmpty())
            texts.push_back(test.queue.pop().message);
        return texts;
    }

    // Dispatches the request and returns the one message it sent.
    SentMessage ask(QString const& type, QString const& value = {}, Message::Params params = {})
    {
        // QMap insert replaces any _ID the caller gave, so every reply must echo 77.
        params.insert("_ID", 77);
        dispatcher().dispatch(Message{type, value, params});
        EXPECT_EQ(station.sent.size(), 1u) << type.toStdString();
        // Without a reply a default SentMessage is returned, so the test fails on its fields
        // rather than on an empty vector. The clear lets the next ask count from zero.
        SentMessage answer = station.sent.empty() ? SentMessage{} : station.sent.back();
        station.sent.clear();
        return answer;
    }

    ActivityDetail heard(int offset, int secondsAgo, int submode = 0)
    {
        ActivityDetail detail;
        detail.offset = offset;
        // Ages count back from the pinned start, which is the dispatcher's now.
        detail.utcTimestamp = start.addSecs(-secondsAgo);
        detail.submode = submode;
        return detail;
    }
};

TEST_F(ApiRequests, PingAndUnknownTypesGetNoAnswer)
{
    // Only PING is taken, and it sends nothing. Type names are case-sensitive, and unknown or
    // empty types are not taken.
    for (QString type : {"PING", "ping", "RIG.GET_FREQUENCY", ""}) {
        bool const taken = dispatcher().dispatch(Message{type, "x"});
        EXPECT_EQ(taken, type == "PING") << type.toStdString();
    }
    // A send request with an empty text is not taken either, and nothing reaches the queue.
    EXPECT_FALSE(dispatcher().dispatch(Message{"TX.SEND_MESSAGE", ""}));
    EXPECT_TRUE(station.queued.empty());
    EXPECT_TRUE(station.sent.empty());
}

// Every request is traced at debug level, which is off unless asked for.
TEST_F(ApiRequests, RequestsAreNotTracedByDefault)
{
    // Captures the category requests are traced to; with debug output off, neither request leaves
    // a message.
    LoggedMessages log{"mainwindow.velox"};
    dispatcher().dispatch(Message{"PING", ""});
    dispatcher().dispatch(Message{"NO.SUCH.REQUEST", ""});
    EXPECT_TRUE(log.all.isEmpty()) << log.all.join('\n').toStdString();
}

TEST_F(ApiRequests, ReplyCarriesTheRequestIdAsANumber)
{
    // The _ID arrives as the JSON string "1234" and must come back as the number 1234.
    dispatcher().dispatch(Message::fromJson(
        QByteArray{R"({"type":"STATION.GET_CALLSIGN","value":"","params":{"_ID":"1234"}})"}));
    ASSERT_EQ(station.sent.size(), 1u);
    QJsonObject const reply = station.sent[0].json();
    EXPECT_EQ(reply["type"].toString(), "STATION.CALLSIGN");
    EXPECT_EQ(reply["value"].toString(), "K1ABC");
    EXPECT_TRUE(reply["params"].toObject()["_ID"].isDouble());
    EXPECT_EQ(reply["params"].toObject()["_ID"].toInteger(), 1234);
}

// Everything a request can change on the station, as one comparable text.
QString stationState(ApiTestStation const& t)
{
    FakeApiStation const& s = t.window;
    // Configuration's accessors are not const, hence the cast on the const station.
    Configuration& c = *const_cast<StationConfiguration&>(t.configuration);
    // Dial, number of dial changes, offset, stored settings, filter, submode, pending confirmation
    // 0 and queue size. A rejected request that changed any of them gives a different string.
    QStringList state{QString::number(t.model.tuning()),
                      QString::number(s.dial),
                      QString::number(s.dialsSet.size()),
                      QString::number(t.model.audioOffset()),
                      QString::number(s.hbInterval),
                      QString::number(c.stored().autoreply_confirmation()),
                      QString::number(c.stored().avoid_allcall()),
                      QString::number(s.center),
                      QString::number(s.width),
                      QString::number(s.filterOn),
                      QString::number(t.model.submode()),
                      QString::number(t.confirmation.isPending(0)),
                      QString::number(t.queue.size())};
    // Every switch by index, up to switchCount, as "index=state".
    for (int which = 0; which < StationState::switchCount; ++which)
        state << QString{"%1=%2"}.arg(which).arg(t.model.isOn(StationState::Switch(which)));
    return state.join(',');
}

TEST_F(ApiRequests, FlagsReadStrictlyInAnyCase)
{
    struct Case
    {
        QString value;
        bool on;
    };
    // Each spelling is tried with the tuning set the other way first, so a request that changed
    // nothing would fail.
    for (auto const& [value, on] : std::vector<Case>{{"true", true},
                                                     {"TRUE", true},
                                                     {"1", true},
                                                     {"on", true},
                                                     {"On", true},
                                                     {"yes", true},
                                                     {"YES", true},
                                                     {"false", false},
                                                     {"False", false},
                                                     {"0", false},
                                                     {"off", false},
                                                     {"OFF", false},
                                                     {"no", false},
                                                     {"No", false}}) {
        model.setTuning(!on);
        SentMessage const reply = ask("RIG.SET_TUNE", value);
        EXPECT_EQ(model.tuning(), on) << value.toStdString();
        // The reply echoes the new state in its "value" parameter.
        EXPECT_EQ(reply.params.value("value").toBool(), on) << value.toStdString();
    }
    // JSON true and false, and the numbers 1 and 0, as the value.
    for (auto const& [json, on] : std::vector<std::pair<QByteArray, bool>>{
             {R"({"type":"STATION.SET_SPOT","value":true})", true},
             {R"({"type":"STATION.SET_SPOT","value":false})", false},
             {R"({"type":"STATION.SET_SPOT","value":1})", true},
             {R"({"type":"STATION.SET_SPOT","value":0})", false}}) {
        model.setOn(StationState::Switch::Spotting, !on);
        dispatcher().dispatch(Message::fromJson(json));
        EXPECT_EQ(model.isOn(StationState::Switch::Spotting), on) << json.toStdString();
    }
    // Other JSON values are no flag.
    model.setTuning(true);
    station.sent.clear();
    // Here null is an error, while a null message to send is not taken at all.
    for (QByteArray value : {"2", "0.5", "-1", "null", "[true]", "{}"}) {
        dispatcher().dispatch(
            Message::fromJson(R"({"type":"RIG.SET_TUNE","value":)" + value + "}"));
        ASSERT_EQ(station.sent.size(), 1u) << value.toStdString();
        EXPECT_EQ(station.sent.back().type, "API.ERROR") << value.toStdString();
        EXPECT_TRUE(model.tuning()) << value.toStdString();
        station.sent.clear();
    }
}

// A number or a boolean as the value is no text: it is never keyed as a frame
// nor taken as the station's grid, information or status. A message to send
// given as anything but text is refused with an error, so that the peer
// learns it was not sent.
TEST_F(ApiRequests, ANumberOrABooleanAsTheValueIsNoText)
{
    // The value is spliced in raw, so "12345" is a JSON number and R"("")" an empty string.
    auto const request = [](char const* type, char const* value) {
        return Message::fromJson(
            QString{R"({"type":"%1","value":%2,"params":{"_ID":77}})"}.arg(type, value).toUtf8());
    };
    for (char const* value : {"12345", "true", "1.5", R"(["Q1ABC: HELLO"])", R"({"a":"b"})"}) {
        // Taken, so that an error can go back, but nothing is queued.
        EXPECT_TRUE(dispatcher().dispatch(request("TX.SEND_MESSAGE", value))) << value;
        EXPECT_TRUE(station.queued.empty()) << value;
        ASSERT_EQ(station.sent.size(), 1u) << value;
        EXPECT_EQ(station.sent[0].type, "API.ERROR") << value;
        EXPECT_EQ(station.sent[0].value, "Invalid value: the message to send is no text") << value;
        EXPECT_EQ(station.sent[0].params.value("_ID").toInt(), 77) << value;
        station.sent.clear();
    }
    // No value, or null, is no request to send: as an unknown one, unanswered.
    for (char const* value : {R"("")", "null"}) {
        EXPECT_FALSE(dispatcher().dispatch(request("TX.SEND_MESSAGE", value))) << value;
        EXPECT_TRUE(station.sent.empty()) << value;
    }
    // The grid before the requests: the grid request must answer with it unchanged.
    QString const grid = configuration.my_grid();
    for (char const* value : {"12345", "false"}) {
        dispatcher().dispatch(request("STATION.SET_GRID", value));
        dispatcher().dispatch(request("STATION.SET_INFO", value));
        dispatcher().dispatch(request("STATION.SET_STATUS", value));
        dispatcher().dispatch(request("TX.SET_TEXT", value));
        ASSERT_EQ(station.sent.size(), 4u) << value;
        EXPECT_EQ(station.sent[0].value, grid) << value;
        for (SentMessage const& reply : station.sent)
            EXPECT_FALSE(reply.value.contains(value)) << reply.type.toStdString() << " " << value;
        station.sent.clear();
    }
}

// Every request that changes the rig, the transmitter or the station, given a
// flag or a number it does not allow: an API.ERROR that names the parameter,
// with the request's id, and the station exactly as it was.
TEST_F(ApiRequests, AnInvalidFlagOrNumberIsAnErrorThatChangesNothing)
{
    // Pends confirmation 0, so CONFIRM_ID 0 names a real one and its state is part of
    // stationState.
    pendConfirmation("W1AW SNR -12");
    struct Case
    {
        QString type;
        QString value;
        Message::Params params;
        QString named;
    };
    QStringList const flagRequests{"RIG.SET_TUNE",
                                   "STATION.SET_SPOT",
                                   "STATION.SET_AUTO_REPLY",
                                   "STATION.SET_VELOXHB",
                                   "STATION.SET_HBACK",
                                   "STATION.SET_MULTI_DECODER",
                                   "STATION.SET_HB_TIMER",
                                   "STATION.SET_AUTOREPLY_CONFIRMATION",
                                   "STATION.SET_AVOID_ALLCALL",
                                   "RX.SET_FILTER_ENABLED"};
    std::vector<Case> cases;
    // Eight malformed flags for each request. " true" fails among them, so flags are not trimmed.
    for (QString const& type : flagRequests)
        for (QString bad : {"", "maybe", "2", "-1", "tru", " true", "y", "enable"})
            cases.push_back({type, bad, {}, "value"});
    // Each case names the parameter the error must contain. DIAL must be a whole number inside an
    // amateur band. 6999999 and 7300001 sit one hertz outside 7000000 and 7300000, which the next
    // test accepts. With DIAL "abc" beside a good OFFSET of 900, DIAL is named and the offset is
    // not applied either. OFFSET 5001 and -1 fail where 0 and 5000 pass, and INTERVAL 1441, CENTER
    // 6000 and SPEED 3 fail too.
    cases.insert(
        cases.end(),
        {
            {"STATION.AUTOREPLY_CONFIRM_RESPONSE", "perhaps", {{"CONFIRM_ID", 0}}, "value"},
            {"STATION.AUTOREPLY_CONFIRM_RESPONSE", "true", {{"CONFIRM_ID", -3}}, "CONFIRM_ID"},
            {"STATION.AUTOREPLY_CONFIRM_RESPONSE", "true", {{"CONFIRM_ID", "three"}}, "CONFIRM_ID"},
            {"RIG.SET_FREQ", "", {{"DIAL", -7078000}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", 0}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", 3e9}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", "abc"}, {"OFFSET", 900}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", 7078000.5}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", QVariantList{1, 2}}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", true}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", 7078000}, {"OFFSET", 5001}}, "OFFSET"},
            {"RIG.SET_FREQ", "", {{"DIAL", 7078000}, {"OFFSET", -1}}, "OFFSET"},
            {"RIG.SET_FREQ", "", {{"OFFSET", "1500Hz"}}, "OFFSET"},
            // A dial outside every amateur band, the edges of one just beside it.
            {"RIG.SET_FREQ", "", {{"DIAL", 2147483647}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", 2000000000}, {"OFFSET", 900}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", 1}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", 6999999}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", "7300001"}}, "DIAL"},
            {"RIG.SET_FREQ", "", {{"DIAL", 27555000}}, "DIAL"},
            {"STATION.SET_HB_INTERVAL", "", {{"INTERVAL", -5}}, "INTERVAL"},
            {"STATION.SET_HB_INTERVAL", "", {{"INTERVAL", "ten"}}, "INTERVAL"},
            {"STATION.SET_HB_INTERVAL", "", {{"INTERVAL", 1441}}, "INTERVAL"},
            {"RX.SET_FILTER", "", {{"CENTER", 1000}, {"WIDTH", -10}}, "WIDTH"},
            {"RX.SET_FILTER", "", {{"CENTER", 6000}, {"WIDTH", 100}}, "CENTER"},
            {"RX.SET_FILTER", "", {{"CENTER", -1}}, "CENTER"},
            {"MODE.SET_SPEED", "", {{"SPEED", 3}}, "SPEED"},
            {"MODE.SET_SPEED", "", {{"SPEED", "fast"}}, "SPEED"},
            {"MODE.SET_SPEED", "", {{"SPEED", -1}}, "SPEED"},
        });
    for (Case const& c : cases) {
        QString const before = stationState(test);
        // Each case is compared with the state captured just before it, so the cases do not depend
        // on each other.
        SentMessage const answer = ask(c.type, c.value, c.params);
        std::string const what = (c.type + " " + c.value + " " + c.named).toStdString();
        EXPECT_EQ(answer.type, "API.ERROR") << what;
        EXPECT_TRUE(answer.value.contains(c.named)) << what << ": " << answer.value.toStdString();
        EXPECT_EQ(answer.params.value("_ID").toLongLong(), 77) << what;
        EXPECT_EQ(stationState(test), before) << what;
    }
}

TEST_F(ApiRequests, NumbersWithinTheirBoundsAreCarriedOut)
{
    // Both parameters are applied: the dial through the window, the offset on the model.
    dispatcher().dispatch(Message{"RIG.SET_FREQ", "", {{"DIAL", 7078000}, {"OFFSET", 1200}}});
    EXPECT_EQ(station.dialsSet, std::vector<int>{7078000});
    EXPECT_EQ(model.audioOffset(), 1200);
    // A numeric string counts as a number. OFFSET alone changes only the offset, so dialsSet gains
    // only 14078000.
    dispatcher().dispatch(Message{"RIG.SET_FREQ", "", {{"DIAL", "14078000"}, {"OFFSET", 0}}});
    dispatcher().dispatch(Message{"RIG.SET_FREQ", "", {{"OFFSET", 5000.0}}});
    EXPECT_EQ(station.dialsSet, (std::vector<int>{7078000, 14078000}));
    EXPECT_EQ(model.audioOffset(), 5000);
    // A band's edges are in it, from the lowest band to the highest a dial reaches.
    for (int dial : {7000000, 7300000, 136000, 1300000000})
        dispatcher().dispatch(Message{"RIG.SET_FREQ", "", {{"DIAL", dial}}});
    EXPECT_EQ(station.dialsSet,
              (std::vector<int>{7078000, 14078000, 7000000, 7300000, 136000, 1300000000}));
    // A successful frequency change is not answered.
    EXPECT_TRUE(station.sent.empty()) << "RIG.SET_FREQ answers nothing";

    EXPECT_EQ(ask("STATION.SET_HB_INTERVAL", "", {{"INTERVAL", 10}}).params.value("HB_INTERVAL"),
              10);
    // Zero is an accepted interval.
    EXPECT_EQ(ask("STATION.SET_HB_INTERVAL", "", {{"INTERVAL", 0}}).params.value("HB_INTERVAL"), 0);
    SentMessage const filter = ask("RX.SET_FILTER", "", {{"CENTER", 0}, {"WIDTH", 5000}});
    EXPECT_EQ(filter.params.value("CENTER").toInt(), 0);
    EXPECT_EQ(filter.params.value("WIDTH").toInt(), 5000);
    EXPECT_EQ(ask("MODE.SET_SPEED", "", {{"SPEED", 8}}).params.value("SPEED").toInt(), 8);
    // SPEED may be a numeric string. With no SPEED at all, the request reports the speed now set,
    // 4.
    EXPECT_EQ(ask("MODE.SET_SPEED", "", {{"SPEED", "4"}}).params.value("SPEED").toInt(), 4);
    EXPECT_EQ(ask("MODE.SET_SPEED").params.value("SPEED").toInt(), 4);
}

// A message the full transmit queue cannot take is refused, never dropped unseen.
TEST_F(ApiRequests, SendMessageBeyondAFullQueueIsAnError)
{
    // A queued message is not answered; only a refusal is.
    EXPECT_TRUE(dispatcher().dispatch(Message{"TX.SEND_MESSAGE", "Q1ABC: HELLO", {{"_ID", 5}}}));
    EXPECT_EQ(station.queued, std::vector<QString>{"Q1ABC: HELLO"});
    EXPECT_TRUE(station.sent.empty());

    // queueMessage now returns false, and the dispatcher turns that into an error carrying the
    // request's id.
    station.queueFull = true;
    SentMessage const refused = ask("TX.SEND_MESSAGE", "Q1ABC: AGAIN");
    EXPECT_EQ(refused.type, "API.ERROR");
    EXPECT_EQ(refused.value, "Transmit queue full");
    EXPECT_EQ(refused.params.value("_ID").toInt(), 77);
    EXPECT_EQ(station.queued.size(), 1u);
}

// A request whose handling raises a box that only tells something goes on
// without waiting for the operator, who finds the box on the screen; what a
// warning said is the requester's API.ERROR too.
TEST_F(ApiRequests, WhatABoxRaisedByTheRequestSaysIsTheRequestersErrorToo)
{
    // The window's queueMessage raises a warning box. The fake's carryOut runs the work unattended
    // and returns what the boxes said, and the dispatcher answers with "title: text".
    station.onQueue = [] {
        VELOXMessageBox::warning_message(nullptr, "Message Not Sent",
                                         "It appears you may have a stuck key.");
    };
    SentMessage const refused = ask("TX.SEND_MESSAGE", "EEEEEEEEEE");
    EXPECT_EQ(refused.type, "API.ERROR");
    EXPECT_EQ(refused.value, "Message Not Sent: It appears you may have a stuck key.");
    EXPECT_EQ(refused.params.value("_ID").toInt(), 77);
    // The box still reached the presenter and stays visible on screen.
    ASSERT_EQ(user.shown().size(), 1u);
    EXPECT_EQ(user.shown().back().text, "Message Not Sent");
    auto const boxes = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::any_of(boxes.cbegin(), boxes.cend(), [](QWidget* widget) {
        auto* const box = qobject_cast<QMessageBox*>(widget);
        return box && box->isVisible() && box->text() == "Message Not Sent";
    }));
    // Closes the box so later tests do not find it.
    for (auto* widget : boxes)
        widget->close();
}

TEST_F(ApiRequests, PttStatusShowsTheFrameOnlyWhileTransmitting)
{
    // While idle the frame is hidden and MESSAGE is empty. Once the model transmits, PTT is true
    // and the frame is sent.
    station.frame = "K1ABC: HELLO";
    SentMessage idle = ask("RIG.GET_PTT");
    EXPECT_EQ(idle.type, "RIG.PTT_STATUS");
    EXPECT_FALSE(idle.params.value("PTT").toBool());
    EXPECT_EQ(idle.params.value("MESSAGE").toString(), "");
    model.setTransmitting(true);
    SentMessage busy = ask("RIG.GET_PTT");
    EXPECT_TRUE(busy.params.value("PTT").toBool());
    EXPECT_EQ(busy.params.value("MESSAGE").toString(), "K1ABC: HELLO");
}

TEST_F(ApiRequests, GetFreqIsHeldBackWhenTheNorvikPeerSharesTheEndpoint)
{
    station.dial = 7078000;
    model.setAudioOffset(1500);
    SentMessage const freq = ask("RIG.GET_FREQ");
    EXPECT_EQ(freq.type, "RIG.FREQ");
    // FREQ is dial plus offset: 7078000 + 1500 = 7079500.
    EXPECT_EQ(freq.params.value("FREQ").toULongLong(), 7079500u);
    EXPECT_EQ(freq.params.value("DIAL").toULongLong(), 7078000u);
    EXPECT_EQ(freq.params.value("OFFSET").toULongLong(), 1500u);
    // Each frequency request also publishes the NORVIK status.
    EXPECT_EQ(station.norvikStatuses, 1);

    shareNorvikEndpoint();
    // With the endpoints shared the reply is withheld, but the NORVIK status still goes out,
    // making two.
    dispatcher().dispatch(Message{"RIG.GET_FREQ", ""});
    EXPECT_TRUE(station.sent.empty());
    EXPECT_EQ(station.norvikStatuses, 2);
}

TEST_F(ApiRequests, StatusEventCarriesFrequencyOffsetSpeedAndSelection)
{
    model.setSubmode(Varicode::Slow);
    station.selected = "W1AW";
    // An event, so it carries no _ID. The fake's default dial 14078000 plus the offset 1500 gives
    // 14079500.
    dispatcher().publishStatus();
    ASSERT_EQ(station.sent.size(), 1u);
    SentMessage const status = station.sent[0];
    EXPECT_EQ(status.type, "STATION.STATUS");
    EXPECT_EQ(status.value, "");
    EXPECT_FALSE(status.params.contains("_ID"));
    EXPECT_EQ(status.params.value("FREQ").toULongLong(), 14079500u);
    EXPECT_EQ(status.params.value("DIAL").toULongLong(), 14078000u);
    EXPECT_EQ(status.params.value("OFFSET").toInt(), 1500);
    EXPECT_EQ(status.params.value("SPEED").toInt(), 4);
    EXPECT_EQ(status.params.value("SELECTED").toString(), "W1AW");

    station.sent.clear();
    shareNorvikEndpoint();
    // Withheld too once the endpoints are shared, with the NORVIK status published instead.
    dispatcher().publishStatus();
    EXPECT_TRUE(station.sent.empty());
    EXPECT_EQ(station.norvikStatuses, 2);
}

TEST_F(ApiRequests, StationTextsAreSetAndReadBack)
{
    // The grid is trimmed but keeps its case.
    EXPECT_EQ(ask("STATION.SET_GRID", "  FN42ab ").value, "FN42ab");
    EXPECT_EQ(ask("STATION.SET_INFO", "RIG IC-7300").value, "RIG IC-7300");
    SentMessage const status = ask("STATION.SET_STATUS", "QRV");
    EXPECT_EQ(status.type, "STATION.STATUS");
    EXPECT_EQ(status.value, "QRV");
    // The answer to SET_STATUS carries only the id, unlike the status event.
    EXPECT_EQ(status.params.keys(), QStringList{"_ID"});
}

TEST_F(ApiRequests, ConfigListsEverySwitch)
{
    model.setSubmode(Varicode::Turbo);
    SentMessage const config = ask("STATION.GET_CONFIG");
    // QMap keeps keys sorted, so the list comes in that order with _ID last.
    EXPECT_EQ(config.params.keys(),
              (QStringList{"AUTOREPLY_CONFIRMATION", "AUTO_REPLY", "AVOID_ALLCALL", "CAN_HB",
                           "HBACK", "HB_INTERVAL", "HB_TIMER_ACTIVE", "MONITOR", "MULTI_DECODER",
                           "MY_GROUPS", "SPEED", "TX_ENABLED", "VELOXHB", "_ID"}));
    EXPECT_FALSE(config.params.value("CAN_HB").toBool());
    EXPECT_EQ(config.json()["params"].toObject()["MY_GROUPS"].toArray().at(0).toString(),
              "@GROUP1");
}

TEST_F(ApiRequests, SwitchRequestsAnswerTheStateAfterwards)
{
    struct Case
    {
        QString request;
        StationState::Switch which;
        QString key;
    };
    // Each switch turned on with "yes" must show as on both in the model and under its key in the
    // reply.
    for (auto const& c : std::vector<Case>{
             {"STATION.SET_AUTO_REPLY", StationState::Switch::AutoReply, "AUTO_REPLY"},
             {"STATION.SET_VELOXHB", StationState::Switch::Heartbeat, "VELOXHB"},
             {"STATION.SET_HBACK", StationState::Switch::HeartbeatAcks, "HBACK"},
             {"STATION.SET_MULTI_DECODER", StationState::Switch::MultiDecode, "MULTI_DECODER"},
             {"STATION.SET_HB_TIMER", StationState::Switch::HeartbeatTimer, "HB_TIMER_ACTIVE"}}) {
        SentMessage const reply = ask(c.request, "yes");
        EXPECT_TRUE(model.isOn(c.which)) << c.request.toStdString();
        EXPECT_TRUE(reply.params.value(c.key).toBool()) << c.request.toStdString();
    }
    EXPECT_TRUE(ask("STATION.SET_AUTOREPLY_CONFIRMATION", "yes")
                    .params.value("AUTOREPLY_CONFIRMATION")
                    .toBool());
    // This one is a setting, so it is read back from the stored configuration.
    EXPECT_TRUE(configuration.stored().autoreply_confirmation());
}

TEST_F(ApiRequests, ConfirmationResponseQueuesOnceAndAnnouncesTheAnswer)
{
    // Two confirmations are pending, with ids 0 and 1.
    pendConfirmation("W1AW SNR -12");
    pendConfirmation("W1AW ACK");
    dispatcher().dispatch(
        Message{"STATION.AUTOREPLY_CONFIRM_RESPONSE", "true", {{"CONFIRM_ID", 0}}});
    ASSERT_EQ(station.sent.size(), 1u);
    SentMessage const event = station.sent[0];
    EXPECT_EQ(event.type, "STATION.AUTOREPLY_CONFIRMED");
    // An _ID of -1 marks an event that answers no request.
    EXPECT_EQ(event.params.value("_ID").toInt(), -1);
    EXPECT_TRUE(event.params.value("ACCEPTED").toBool());
    EXPECT_EQ(event.params.value("MESSAGE").toString(), "W1AW SNR -12");
    std::vector<QString> const confirmedQueued = takeQueued();
    EXPECT_EQ(confirmedQueued, std::vector<QString>{"W1AW SNR -12"});

    // Confirmation 0 is resolved, so answering it again does nothing and sends nothing.
    dispatcher().dispatch(
        Message{"STATION.AUTOREPLY_CONFIRM_RESPONSE", "true", {{"CONFIRM_ID", 0}}});
    EXPECT_EQ(station.sent.size(), 1u);

    dispatcher().dispatch(
        Message{"STATION.AUTOREPLY_CONFIRM_RESPONSE", "false", {{"CONFIRM_ID", 1}}});
    ASSERT_EQ(station.sent.size(), 2u);
    EXPECT_FALSE(station.sent[1].params.value("ACCEPTED").toBool());
    // Rejecting 1 queues nothing: over both answers, one text was queued.
    EXPECT_EQ(confirmedQueued.size() + takeQueued().size(), 1u);
}

TEST_F(ApiRequests, GroupsAreCheckedBeforeAnyIsStored)
{
    // One disallowed group refuses the whole list, and the stored groups stay.
    SentMessage refused = ask("STATION.SET_GROUPS", "", {{"GROUPS", QVariantList{"@APRSIS"}}});
    EXPECT_EQ(refused.params.value("ERROR").toString(), "Group not allowed: @APRSIS");
    EXPECT_EQ(configuration.my_groups().values(), QStringList{"@GROUP1"});

    SentMessage kept =
        ask("STATION.SET_GROUPS", "", {{"GROUPS", QVariantList{"  ", "GROUP2", " @NEW "}}});
    EXPECT_EQ(configuration.my_groups().values(), QStringList{"@NEW"});
    EXPECT_EQ(kept.params.value("GROUPS").toStringList(), QStringList{"@NEW"});

    // A missing GROUPS, a single string or a number clears the groups, and the reply holds an
    // empty array.
    for (QVariant const& notAList : {QVariant{}, QVariant{"@NEW"}, QVariant{7}}) {
        configuration.setMyGroups({"@NEW"});
        Message::Params params;
        if (notAList.isValid())
            params.insert("GROUPS", notAList);
        SentMessage const cleared = ask("STATION.SET_GROUPS", "", params);
        EXPECT_TRUE(configuration.my_groups().isEmpty());
        EXPECT_TRUE(cleared.json()["params"].toObject()["GROUPS"].toArray().isEmpty());
    }
}

TEST(FreeOffsets, GapsBetweenFreshSignals)
{
    QDateTime const now{QDate{2026, 3, 1}, QTime{12, 0}, Qt::UTC};
    // One record per offset, at its age in seconds before now.
    auto at = [&](int offset, int secondsAgo) {
        ActivityDetail detail;
        detail.offset = offset;
        detail.utcTimestamp = now.addSecs(-secondsAgo);
        return QList<ActivityDetail>{detail};
    };
    // Each signal's own width, 50 for any submode. The unary plus turns the capture-free lambda
    // into a function pointer.
    auto bw = [](int) { return 50; };
    struct Case
    {
        char const* what;
        QMap<int, QList<ActivityDetail>> band;
        int bandwidth;
        QList<FreeRange> free;
    };
    // Worked with bandwidth 50: a signal at 1000 blocks 950 to 1050. Signals at 1000 and 1150
    // leave 1050 to 1100, exactly 50 wide, which is kept; at 1149 the gap of 49 is dropped. A
    // record 30 s old no longer counts, while one 29 s old or stamped ahead still does. A signal
    // at 2480 cuts the top at 2430.
    for (auto const& c : std::vector<Case>{
             {"nothing heard", {}, 50, {{500, 2500}}},
             {"one signal", {{1000, at(1000, 10)}}, 50, {{500, 950}, {1050, 2500}}},
             {"heard 30 s ago", {{1000, at(1000, 30)}}, 50, {{500, 2500}}},
             {"heard 29 s ago", {{1000, at(1000, 29)}}, 50, {{500, 950}, {1050, 2500}}},
             {"stamped in the future", {{1000, at(1000, -5)}}, 50, {{500, 950}, {1050, 2500}}},
             {"gap exactly wide enough",
              {{1000, at(1000, 1)}, {1150, at(1150, 1)}},
              50,
              {{500, 950}, {1050, 1100}, {1200, 2500}}},
             {"gap too narrow",
              {{1000, at(1000, 1)}, {1149, at(1149, 1)}},
              50,
              {{500, 950}, {1199, 2500}}},
             {"overlapping ranges merge",
              {{1000, at(1000, 1)}, {1040, at(1040, 1)}},
              50,
              {{500, 950}, {1090, 2500}}},
             {"busy past the top", {{2480, at(2480, 1)}}, 50, {{500, 2430}}},
         }) {
        EXPECT_EQ(findFreeOffsets(c.band, now, c.bandwidth, 500, 2500, +bw), c.free) << c.what;
    }
    // A low edge above the high edge gives no ranges.
    EXPECT_TRUE(findFreeOffsets({}, now, 50, 2500, 500, +bw).isEmpty());
}

TEST_F(ApiRequests, FreeOffsetsReplyAndAnUnknownSpeed)
{
    // With nothing heard, the whole 500 to 2500 range is free and 2000 wide, at the default speed
    // 0 with bandwidth 50.
    SentMessage const reply = ask("RX.GET_FREE_OFFSETS");
    EXPECT_EQ(reply.type, "RX.FREE_OFFSETS");
    EXPECT_EQ(reply.params.value("SPEED").toInt(), 0);
    EXPECT_EQ(reply.params.value("BANDWIDTH").toInt(), 50);
    QVariantList const free = reply.params.value("FREE").toList();
    ASSERT_EQ(free.size(), 1);
    EXPECT_EQ(free[0].toMap(), (QVariantMap{{"LOW", 500}, {"HIGH", 2500}, {"WIDTH", 2000}}));

    // Speeds naming no submode are refused.
    for (int speed : {3, 16, -1}) {
        SentMessage const refused = ask("RX.GET_FREE_OFFSETS", "", {{"SPEED", speed}});
        EXPECT_EQ(refused.type, "API.ERROR");
    }
}

TEST_F(ApiRequests, CallActivityDropsStationsPastTheAgingLimit)
{
    // Inserted by callsign, so the reply's keys come out sorted.
    auto call = [&](QString name, int secondsAgo) {
        CallDetail detail;
        detail.call = name;
        detail.grid = "FN42";
        detail.snr = -7;
        detail.utcTimestamp = start.addSecs(-secondsAgo);
        test.calls.insert(name, detail);
    };
    call("OLD", 300);
    call("RECENT", 299);
    // By default both stations are listed.
    EXPECT_EQ(ask("RX.GET_CALL_ACTIVITY").params.keys(), (QStringList{"OLD", "RECENT", "_ID"}));
    // With callsign_aging 5, the station 300 s old is dropped and the one 299 s old is kept.
    test.editSettings([](auto& s) { s.callsign_aging.set(5); });
    SentMessage const aged = ask("RX.GET_CALL_ACTIVITY");
    EXPECT_EQ(aged.params.keys(), (QStringList{"RECENT", "_ID"}));
    // UTC is milliseconds since the epoch.
    EXPECT_EQ(aged.params.value("RECENT").toMap(),
              (QVariantMap{{"SNR", -7},
                           {"GRID", "FN42"},
                           {"UTC", start.addSecs(-299).toMSecsSinceEpoch()}}));
}

TEST_F(ApiRequests, BandActivityListsTheNewestRecordPerOffset)
{
    ActivityDetail older = heard(1500, 40);
    older.text = "OLD";
    ActivityDetail newer = heard(1500, 10);
    newer.text = "NEW";
    newer.dial = 7078000;
    newer.snr = 3;
    // Of the two records at 1500, the one heard 10 s ago wins. Offset 900 has no record and is
    // left out. FREQ is 7078000 + 1500.
    test.activity.bandActivity = {{1500, {older, newer}}, {900, {}}};
    SentMessage const reply = ask("RX.GET_BAND_ACTIVITY");
    EXPECT_EQ(reply.params.keys(), (QStringList{"1500", "_ID"}));
    QVariantMap const entry = reply.params.value("1500").toMap();
    EXPECT_EQ(entry.value("TEXT"), "NEW");
    EXPECT_EQ(entry.value("FREQ").toInt(), 7079500);
    EXPECT_EQ(entry.value("SNR").toInt(), 3);
}

TEST_F(ApiRequests, TextsAreCutToTheirLast1024Characters)
{
    // 5000 characters in, the last 1024 out: 24 'a' followed by the 1000 'b'.
    station.rxText = QString(4000, 'a') + QString(1000, 'b');
    QString const text = ask("RX.GET_TEXT").value;
    EXPECT_EQ(text.size(), 1024);
    EXPECT_TRUE(text.endsWith(QString(1000, 'b')));

    station.compose = "KEEP";
    // The fake ignores new compose text while transmitting, and the reply reports the text kept.
    model.setTransmitting(true);
    EXPECT_EQ(ask("TX.SET_TEXT", "NEW").value, "KEEP");
}

TEST_F(ApiRequests, QueueDepthCountsTheTransmissionUnderWay)
{
    // Idle and empty gives 0, transmitting with an empty queue gives 1, and transmitting with
    // three queued gives 3.
    EXPECT_EQ(ask("TX.GET_QUEUE_DEPTH").params.value("DEPTH").toInt(), 0);
    model.setTransmitting(true);
    EXPECT_EQ(ask("TX.GET_QUEUE_DEPTH").params.value("DEPTH").toInt(), 1);
    for (QString text : {"ONE", "TWO", "THREE"})
        test.queue.enqueueMessage(100, text, 1500, {});
    EXPECT_EQ(ask("TX.GET_QUEUE_DEPTH").params.value("DEPTH").toInt(), 3);

    // A send request goes to the window's queueMessage, not straight into the transmit queue, and
    // sends no answer.
    dispatcher().dispatch(Message{"TX.SEND_MESSAGE", "W1AW HELLO"});
    EXPECT_EQ(station.queued, std::vector<QString>{"W1AW HELLO"});
    EXPECT_TRUE(station.sent.empty());
}

TEST_F(ApiRequests, InboxStoresAndListsTheConversationNewestFirst)
{
    QTemporaryDir directory;
    // A fresh file, so the ids start at 1.
    test.useInbox(directory.filePath("inbox.db3"));
    // Without a callsign or with empty text, nothing is stored and nothing answered.
    dispatcher().dispatch(Message{"INBOX.STORE_MESSAGE", "", {{"CALLSIGN", "W1AW"}, {"TEXT", ""}}});
    dispatcher().dispatch(Message{"INBOX.STORE_MESSAGE", "", {{"TEXT", "HELLO"}}});
    EXPECT_TRUE(station.sent.empty());

    SentMessage const first =
        ask("INBOX.STORE_MESSAGE", "", {{"CALLSIGN", "W1AW"}, {"TEXT", "FIRST"}});
    EXPECT_EQ(first.type, "INBOX.MESSAGE");
    EXPECT_EQ(first.params.value("ID").toInt(), 1);
    // A minute later, so SECOND is the newer of the two.
    clock.advance(60000);
    EXPECT_EQ(ask("INBOX.STORE_MESSAGE", "", {{"CALLSIGN", "W1AW"}, {"TEXT", "SECOND"}})
                  .params.value("ID")
                  .toInt(),
              2);
    ask("INBOX.STORE_MESSAGE", "", {{"CALLSIGN", "K9XYZ"}, {"TEXT", "OTHER"}});

    // Lower case still finds both, newest first, and each entry keeps its type and params.
    SentMessage const conversation = ask("INBOX.GET_MESSAGES", "", {{"CALLSIGN", "w1aw"}});
    EXPECT_EQ(conversation.type, "INBOX.MESSAGES");
    QVariantList const messages = conversation.params.value("MESSAGES").toList();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toMap().value("params").toMap().value("TEXT"), "SECOND");
    EXPECT_EQ(messages[1].toMap().value("type"), "STORE");
    // Without a callsign, every stored message is listed.
    EXPECT_EQ(ask("INBOX.GET_MESSAGES").params.value("MESSAGES").toList().size(), 3);
    // CALLSIGN is a LIKE pattern.
    struct Case
    {
        QString pattern;
        int found;
    };
    for (auto const& [pattern, found] :
         std::vector<Case>{{"W1_W", 2}, {"_1AW", 2}, {"%9X%", 1}, {"W1AW_", 0}, {"%", 3}}) {
        SentMessage const matched = ask("INBOX.GET_MESSAGES", "", {{"CALLSIGN", pattern}});
        EXPECT_EQ(matched.params.value("MESSAGES").toList().size(), found) << pattern.toStdString();
    }
}

TEST_F(ApiRequests, AnUnopenableInboxIsReportedAsAnErrorWithTheReason)
{
    QTemporaryDir directory;
    // Folders that do not exist, so the database cannot be opened; both errors carry the
    // database's own reason.
    test.useInbox(directory.filePath("missing/folder/inbox.db3"));
    SentMessage const listed = ask("INBOX.GET_MESSAGES");
    EXPECT_EQ(listed.type, "API.ERROR");
    EXPECT_EQ(listed.value, "Inbox not available: unable to open database file");
    SentMessage const stored =
        ask("INBOX.STORE_MESSAGE", "", {{"CALLSIGN", "W1AW"}, {"TEXT", "HI"}});
    EXPECT_EQ(stored.type, "API.ERROR");
    EXPECT_EQ(stored.value, "Message not stored: unable to open database file");
}

// A setting the request changed but the settings file did not take is an error,
// not the usual answer.
TEST_F(ApiRequests, AChangeTheSettingsFileDidNotTakeIsAnError)
{
    // Each request asked with "false" and `other`, then with "true" and `params`:
    // one of them changes the setting.
    struct Case
    {
        QString type;
        Message::Params params;
        Message::Params other;
    };
    // Each request alternates values, so one of the two asks changes the setting whatever it was
    // before.
    Case const cases[] = {{"STATION.SET_SPOT", {}, {}},
                          {"STATION.SET_AUTOREPLY_CONFIRMATION", {}, {}},
                          {"STATION.SET_GROUPS",
                           {{"GROUPS", QVariantList{"@GROUP2"}}},
                           {{"GROUPS", QVariantList{"@GROUP3"}}}},
                          {"STATION.SET_AVOID_ALLCALL", {}, {}}};
    for (auto const& c : cases) {
        ask(c.type, "false", c.other);
        EXPECT_NE(ask(c.type, "true", c.params).type, "API.ERROR") << c.type.toStdString();
        // With the settings folder blocked, the "false" ask changes the setting back and its write
        // fails.
        BlockedFolder const full{QFileInfo{test.settingsFile()}.absolutePath()};
        SentMessage const refused = ask(c.type, "false", c.other);
        EXPECT_EQ(refused.type, "API.ERROR") << c.type.toStdString();
        // The error names the settings file by its full path.
        EXPECT_EQ(refused.value,
                  QString{"Settings not saved: The settings file \"%1\" cannot be written"}.arg(
                      test.settingsFile()));
        EXPECT_EQ(refused.params.value("_ID").toInt(), 77);
    }
}

// Every request type with parameters of every wrong shape: each is answered or
// ignored, never a crash.
TEST_F(ApiRequests, WronglyTypedParametersNeverCrash)
{
    // Every request type that reads parameters, each given every shape in turn.
    QStringList const types{"RIG.GET_PTT",
                            "RIG.SET_TUNE",
                            "RIG.TX_HALT",
                            "RIG.GET_FREQ",
                            "RIG.SET_FREQ",
                            "WINDOW.RAISE",
                            "STATION.SET_GRID",
                            "STATION.SET_HB_INTERVAL",
                            "STATION.AUTOREPLY_CONFIRM_RESPONSE",
                            "STATION.SET_GROUPS",
                            "RX.GET_FREE_OFFSETS",
                            "RX.SET_FILTER",
                            "MODE.SET_SPEED",
                            "INBOX.GET_MESSAGES",
                            "INBOX.STORE_MESSAGE",
                            "TX.SEND_MESSAGE"};
    // No value, text, the lowest int, a huge double, a list, a map and a boolean. -2147483647 - 1
    // is written so because the literal 2147483648 would not be an int.
    QList<QVariant> const shapes{QVariant{},
                                 QVariant{"text"},
                                 QVariant{-2147483647 - 1},
                                 QVariant{1e300},
                                 QVariant{QVariantList{QVariantMap{}}},
                                 QVariant{QVariantMap{{"a", 1}}},
                                 QVariant{true}};
    for (QString const& type : types)
        for (QVariant const& shape : shapes) {
            Message::Params params;
            // Every parameter any handler reads gets the same shape at once, and the value is the
            // shape as text.
            for (QString key : {"DIAL", "OFFSET", "INTERVAL", "CONFIRM_ID", "GROUPS", "SPEED",
                                "LOW", "HIGH", "CENTER", "WIDTH", "CALLSIGN", "TEXT"})
                params.insert(key, shape);
            dispatcher().dispatch(Message{type, shape.toString(), params});
        }
    // Reaching this line is the test.
    SUCCEED();
}

} // namespace
