/*
 * Checks Message, a record with a type, a text value and a params map. The tests cover how it
 * writes compact JSON and reads JSON with fromJson, how it stamps or keeps the _ID param, and how
 * it reports unreadable input as std::system_error in its own error category. Ids are stamped from
 * the drift-corrected clock as milliseconds since id_epoch_ms, so the tests that compare ids pin
 * the clock with PinnedClock. The last group checks that copies change independently of each other
 * and that a Message can be carried inside a QVariant.
 */
#include "engine/Message.h"
#include "tests/support/PinnedClock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <system_error>
#include <vector>

namespace {

// Subtracted from the drift-corrected time to form a stamped id.
constexpr qint64 id_epoch_ms = 1499299200000; // 2017-07-06T00:00:00Z

std::string text(QByteArray const& bytes)
{
    return bytes.toStdString();
}

// The JSON a peer sees, with the stamped id of `message` in place of the marker.
std::string withId(Message const& message, QByteArray json)
{
    return text(json.replace("<ID>", QByteArray::number(message.id())));
}

TEST(MessageJson, WritesCompactJsonWithMembersAndParamsInKeyOrder)
{
    // Built without _ID, so it is stamped at construction and its JSON holds the id as text.
    Message const ping("PING", "");
    EXPECT_EQ(text(ping.toJson()),
              withId(ping, R"({"params":{"_ID":"<ID>"},"type":"PING","value":""})"));
    EXPECT_GT(ping.id(), 0);

    Message const close("CLOSE", "");
    EXPECT_EQ(text(close.toJson()),
              withId(close, R"({"params":{"_ID":"<ID>"},"type":"CLOSE","value":""})"));

    // An event for every peer keeps its integer -1; capitals sort before "_ID".
    Message const closing("STATION.CLOSING", "",
                          {{"_ID", -1}, {"REASON", "User closed application"}});
    // Keys sort by code point, and '_' (0x5F) comes after every capital letter, so REASON is
    // written before _ID.
    EXPECT_EQ(text(closing.toJson()), R"({"params":{"REASON":"User closed application","_ID":-1},)"
                                      R"("type":"STATION.CLOSING","value":""})");

    Message const mixed("RX.SPOT", "a \"quoted\" value",
                        {{"_ID", "42"},
                         {"SNR", -7},
                         {"FREQ", 14078500.0},
                         {"OK", true},
                         {"LIST", QVariantList{1, "two"}}});
    // A whole double such as 14078500.0 is written without a fraction, and a list keeps its mixed
    // elements.
    EXPECT_EQ(text(mixed.toJson()),
              R"({"params":{"FREQ":14078500,"LIST":[1,"two"],"OK":true,"SNR":-7,"_ID":"42"},)"
              R"("type":"RX.SPOT","value":"a \"quoted\" value"})");
}

TEST(MessageId, StampsTheDriftCorrectedMillisecondsSinceTheIdEpoch)
{
    // Later than any time stamped so far in this process, so the stamp is exact.
    PinnedClock clock(QDateTime(QDate(2100, 1, 1), QTime(0, 0, 0, 250), Qt::UTC));
    // Moves the drift-corrected time 1500 ms back, so the id is 1500 lower than the pinned time
    // alone would give.
    DriftingDateTimeSingleton::getSingleton()->setDriftInner(-1500);
    Message const message("PING", "");
    EXPECT_EQ(message.id(), clock.now - 1500 - id_epoch_ms);
    // The stamped id is kept in params as text.
    EXPECT_EQ(message.params().value("_ID").typeId(), QMetaType::QString);
}

TEST(MessageId, RequestsStampedInTheSameMillisecondGetDistinctIncreasingIds)
{
    PinnedClock clock(QDateTime(QDate(2026, 12, 12), QTime(12, 0, 0), Qt::UTC));
    std::set<qint64> ids;
    qint64 previous = 0;
    // The pinned clock never advances, so all 100 ids are stamped in the same millisecond and must
    // still rise by at least one each time.
    for (int i = 0; i < 100; ++i) {
        Message request = Message::fromJson(QByteArray(R"({"type":"RX.GET_TEXT"})"));
        qint64 const id = request.ensureId();
        EXPECT_GT(id, previous);
        previous = id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 100u);
}

TEST(MessageId, KeepsANonZeroIdAndStampsOtherwise)
{
    struct Case
    {
        char const* name;
        QVariant id;
        bool kept;
    };
    // A given id is kept only if it reads as a non-zero number, negative ones included; zero, text
    // that is not a number and a missing _ID are replaced by a fresh stamp.
    Case const cases[] = {
        {"event marker", -1, true},
        {"negative text", "-5", true},
        {"text", "42", true},
        {"number", qint64(77), true},
        {"zero", 0, false},
        {"zero text", "0", false},
        {"not numeric", "abc", false},
        {"absent", QVariant(), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Message::Params params{{"X", 1}};
        if (c.id.isValid())
            params.insert("_ID", c.id);
        Message const message("T", "", params);
        if (c.kept) {
            // A kept id also keeps its variant type, whether text or number.
            EXPECT_EQ(message.params().value("_ID"), c.id);
        } else {
            EXPECT_GT(message.id(), 0);
            EXPECT_EQ(message.params().value("_ID"), QString::number(message.id()));
        }
        // Stamping touches only _ID.
        EXPECT_EQ(message.params().value("X"), 1);
    }
}

TEST(MessageId, ReadsZeroWhenAbsentOrNotNumeric)
{
    // A default Message has no _ID and reads 0; id() itself does not stamp.
    EXPECT_EQ(Message().id(), 0);
    EXPECT_EQ(Message::fromJson(QByteArray(R"({"params":{"_ID":"abc"}})")).id(), 0);
    // Numeric text is parsed, so "-1" given as text reads -1.
    EXPECT_EQ(Message::fromJson(QByteArray(R"({"params":{"_ID":"-1"}})")).id(), -1);
}

TEST(MessageJson, ReadsARequestWithoutStampingIt)
{
    // fromJson keeps the given _ID and stamps nothing, so ensureId then returns the existing 1234.
    Message request =
        Message::fromJson(QByteArray(R"({"type":"RX.GET_TEXT","params":{"_ID":1234}})"));
    EXPECT_EQ(request.type(), "RX.GET_TEXT");
    EXPECT_TRUE(request.value().isEmpty());
    EXPECT_EQ(request.id(), 1234);
    EXPECT_EQ(request.ensureId(), 1234);
    // A JSON number stays a number when written back.
    EXPECT_EQ(text(request.toJson()), R"({"params":{"_ID":1234},"type":"RX.GET_TEXT","value":""})");

    Message bare = Message::fromJson(QByteArray(R"({"type":"PING"})"));
    EXPECT_EQ(bare.id(), 0);
    EXPECT_TRUE(bare.params().isEmpty());
}

TEST(MessageJson, WrongMemberKindsLeaveFieldsEmptyAndUnknownMembersAreDropped)
{
    // Members of the wrong JSON kind read as empty, and unknown members such as extra are not
    // written back.
    Message const message =
        Message::fromJson(QByteArray(R"({"type":5,"value":[1,2],"params":"x","extra":"dropped"})"));
    EXPECT_TRUE(message.type().isEmpty());
    EXPECT_TRUE(message.value().isEmpty());
    EXPECT_TRUE(message.params().isEmpty());
    EXPECT_EQ(text(message.toJson()), R"({"params":{},"type":"","value":""})");

    Message const typed = Message::fromJson(
        QByteArray(R"({"params":{"S":"t","N":3,"D":2.5,"B":false,"L":[1],"O":{"k":1},"Z":null}})"));
    auto const params = typed.params();
    EXPECT_EQ(params.value("S").typeId(), QMetaType::QString);
    EXPECT_EQ(params.value("N").typeId(), QMetaType::LongLong);
    EXPECT_EQ(params.value("D").typeId(), QMetaType::Double);
    EXPECT_EQ(params.value("B").typeId(), QMetaType::Bool);
    EXPECT_EQ(params.value("L").typeId(), QMetaType::QVariantList);
    EXPECT_EQ(params.value("O").typeId(), QMetaType::QVariantMap);
    EXPECT_TRUE(params.contains("Z"));
    EXPECT_TRUE(params.value("Z").isNull());
}

// A number, a boolean, an array or an object is no text: a request that gives
// one as its value carries no text, and only a request that checks the kind
// of its value reads the JSON value it was given.
TEST(MessageJson, AValueThatIsNoStringReadsAsNoText)
{
    struct Case
    {
        char const* json;
        QVariant given;
    };
    for (auto const& [json, given] :
         std::vector<Case>{{R"({"type":"TX.SEND_MESSAGE","value":12345})", qint64{12345}},
                           {R"({"type":"STATION.SET_GRID","value":-1.5})", -1.5},
                           {R"({"type":"RIG.SET_TUNE","value":true})", true},
                           {R"({"type":"RIG.SET_TUNE","value":false})", false},
                           {R"({"value":null})", QString{}},
                           {R"({"value":["FN42"]})", QVariantList{"FN42"}},
                           {R"({"value":{"a":"b"}})", QVariantMap{{"a", "b"}}},
                           {R"({"value":"12345"})", QString{"12345"}}}) {
        SCOPED_TRACE(json);
        Message message = Message::fromJson(QByteArray{json});
        // Only a JSON string counts as text; the null case expects an empty QString, so a null
        // value reads as empty text.
        bool const isText = given.typeId() == QMetaType::QString;
        EXPECT_EQ(message.value(), isText ? given.toString() : QString{});
        EXPECT_EQ(message.valueAsGiven().typeId(), given.typeId());
        EXPECT_EQ(message.valueAsGiven(), given);
        // toJsonObject writes value(), so a value that was not a string is written back as an
        // empty string.
        EXPECT_EQ(message.toJsonObject()["value"], QJsonValue{message.value()});
        // setValue replaces the kept JSON value with the new text.
        message.setValue("FN42");
        EXPECT_EQ(message.valueAsGiven(), QVariant{QString{"FN42"}});
    }
}

TEST(MessageJson, ReportsUnreadableJsonInTheMessageCategory)
{
    // Well-formed JSON that is no object, the lone values too.
    for (QByteArray const& json :
         {QByteArray("[1,2]"), QByteArray("12345"), QByteArray(" 7 "),
          QByteArray(R"("TX.SEND_MESSAGE")"), QByteArray("true"), QByteArray("null")}) {
        SCOPED_TRACE(json.toStdString());
        try {
            Message::fromJson(json);
            FAIL() << "only an object is a message";
        } catch (std::system_error const& e) {
            // -1002 is the code for JSON that parses but is not an object.
            EXPECT_EQ(e.code().value(), -1002);
            EXPECT_EQ(&e.code().category(), &MessageError::category());
            EXPECT_STREQ(e.what(), "json not an object");
        }
    }
    for (QByteArray const& bad :
         {QByteArray("{"), QByteArray(""), QByteArray("not json"), QByteArray("1,2"),
          QByteArray("1]"), QByteArray("1] [2"), QByteArray("[1] [2]"), QByteArray("\"tail")}) {
        // Truncated input and trailing content after a complete value, as in 1] or [1] [2], give
        // -1001, and the message ends in ': json parsing error' after some leading detail.
        SCOPED_TRACE(bad.toStdString());
        try {
            Message::fromJson(bad);
            FAIL() << "malformed JSON is no message";
        } catch (std::system_error const& e) {
            EXPECT_EQ(e.code().value(), -1001);
            QString const what = e.what();
            EXPECT_TRUE(what.contains(QRegularExpression("^.+: json parsing error$"))) << e.what();
        }
    }
    EXPECT_STREQ(MessageError::category().name(), "message");
    // A code with no text of its own, such as 7, gets the generic message error.
    EXPECT_EQ(MessageError::category().message(7), "message error");
}

TEST(MessageSharing, CopiesShareUntilOneChanges)
{
    Message const original("RX.ACTIVITY", "text", {{"_ID", -1}});
    Message copy = original;
    // Changing the copy leaves the original's type and value as they were.
    copy.setType("RX.DIRECTED");
    copy.setValue("other");
    EXPECT_EQ(original.type(), "RX.ACTIVITY");
    EXPECT_EQ(original.value(), "text");

    Message shared = Message::fromJson(QByteArray(R"({"type":"T"})"));
    Message const before = shared;
    // ensureId stamps only the message it is called on; the earlier copy still reads 0.
    shared.ensureId();
    EXPECT_EQ(before.id(), 0);
    EXPECT_GT(shared.id(), 0);

    Message moved = std::move(copy);
    EXPECT_EQ(moved.type(), "RX.DIRECTED");
    copy = original; // a moved-from message can be assigned again
    EXPECT_EQ(copy.type(), "RX.ACTIVITY");
}

TEST(MessageSharing, VariantMapHoldsTheThreeMembers)
{
    Message const message("T", "v", {{"_ID", -1}, {"K", "x"}});
    QVariantMap const map = message.toVariantMap();
    // QVariantMap keys come back sorted: params, type, value.
    EXPECT_EQ(map.keys(), (QStringList{"params", "type", "value"}));
    EXPECT_EQ(map.value("params").toMap(), message.params());
    // A round trip through toJsonDocument and fromJson gives the same JSON bytes.
    EXPECT_EQ(Message::fromJson(message.toJsonDocument()).toJson(), message.toJson());
}

TEST(MessageSharing, IsAMetaTypeSoItCanCrossThreadsInQueuedSignals)
{
    // Queued signal connections and QVariant both need the type registered as a meta type.
    QMetaType const type = QMetaType::fromType<Message>();
    ASSERT_TRUE(type.isValid());
    EXPECT_STREQ(type.name(), "Message");
    QVariant const carried = QVariant::fromValue(Message("PING", "queued"));
    EXPECT_EQ(carried.value<Message>().value(), "queued");
}

} // namespace
