/*
 * Tests that the mapper turns its calls into outgoing wire datagrams and turns datagrams from the
 * server into API messages, using a real client over loopback with a UdpPeer as the server. The
 * fixture first drains the heartbeat the client sends when it is built, then enables the client.
 * next() reads each later datagram and checks its header type. The reader's calls must then follow
 * the field order exactly and end at atEnd(). Datagrams queued with server.answer reach the
 * mapper, whose callback records each API message in apiMessages.
 */
#include "network/NorvikMessageMapper.h"

#include "network/NorvikMessageClient.h"

#include "Loopback.h"
#include "NorvikWire.h"
#include "tests/support/LoggedMessages.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace wire;

class NorvikMapperTest : public ::testing::Test
{
protected:
    NorvikMapperTest()
    {
        // The client's first datagram is a heartbeat. Reading it here keeps it out of every test's
        // next() calls.
        wire::Reader in(server.nextData());
        EXPECT_EQ(in.header().type, Heartbeat);
        client.enable(true);
    }

    // The next datagram's reader, past its header of the expected type.
    wire::Reader next(quint32 type)
    {
        wire::Reader in(server.nextData());
        EXPECT_EQ(in.header().type, type);
        return in;
    }

    // Declared before client, which takes this peer's port while members are initialised.
    UdpPeer server;
    NorvikMessageClient client{"skyloom", "1.2.3", "", "127.0.0.1", server.port(), {}, 1};
    std::vector<std::pair<QString, QString>> apiMessages;
    // Declared after apiMessages so the vector exists before the callback can append to it. Each
    // message is kept as a type and value pair, in arrival order.
    NorvikMessageMapper mapper{&client, [this](QString const& type, QString const& value) {
                                   apiMessages.emplace_back(type, value);
                               }};
};

TEST_F(NorvikMapperTest, StatusFillsTheFieldsThisProgramHasNoValueFor)
{
    mapper.sendStatusUpdate(7'078'000, 1500, "VELOX", "DL1ABC", "N0CALL", "FN42", "JO62", true,
                            false, true, "");
    wire::Reader in = next(Status);
    // The frequency is dial plus offset: 7,078,000 + 1,500 = 7,079,500.
    EXPECT_EQ(in.u64(), 7'079'500u);
    EXPECT_EQ(in.text(), "VELOX");
    EXPECT_EQ(in.text(), "DL1ABC");
    EXPECT_EQ(in.bytes().value_or("<null>"), ""); // report: empty, not null
    EXPECT_EQ(in.text(), "VELOX");
    EXPECT_TRUE(in.boolean());
    EXPECT_FALSE(in.boolean());
    EXPECT_TRUE(in.boolean());
    // The offset goes out twice in a row.
    EXPECT_EQ(in.u32(), 1500u);
    EXPECT_EQ(in.u32(), 1500u);
    EXPECT_EQ(in.text(), "N0CALL");
    EXPECT_EQ(in.text(), "FN42");
    EXPECT_EQ(in.text(), "JO62");
    EXPECT_FALSE(in.boolean());
    EXPECT_EQ(in.text(), "VELOX");
    EXPECT_FALSE(in.boolean());
    // Trailing fields this program has no value for go out as a zero byte, two all-ones words and
    // two empty byte strings.
    EXPECT_EQ(in.u8(), 0u);
    EXPECT_EQ(in.u32(), 0xffffffffu);
    EXPECT_EQ(in.u32(), 0xffffffffu);
    EXPECT_EQ(in.bytes().value_or("<null>"), ""); // configuration name
    EXPECT_EQ(in.bytes().value_or("<null>"), "");
    // atEnd confirms that nothing follows the last field.
    EXPECT_TRUE(in.atEnd());
}

// Every status and decode is traced at debug level, which is off unless asked for.
TEST_F(NorvikMapperTest, StatusAndDecodesAreNotTracedByDefault)
{
    // Captures what is logged under this category while the object is in scope.
    LoggedMessages log{"norvik.mapper.velox"};
    mapper.sendStatusUpdate(7'078'000, 1500, "VELOX", "", "N0CALL", "FN42", "", false, false, false,
                            "");
    mapper.sendDecode(true, QTime{12, 0, 15}, -7, 0.2f, 1500, "VELOX", "HELLO", false);
    // Both send calls have returned and the status has arrived before the log is checked.
    next(Status);
    EXPECT_TRUE(log.all.isEmpty()) << log.all.join('\n').toStdString();
}

TEST_F(NorvikMapperTest, ALoggedContactIsOnAsLongAsItWasOff)
{
    QDateTime const off(QDate(2026, 12, 12), QTime(10, 11, 12), Qt::UTC);
    mapper.sendQSOLogged(off, "DL1ABC", "JO62", 14'078'000, "VELOX", "-05", "+02", "N0CALL",
                         "FN42");
    wire::Reader in = next(QSOLogged);
    // Time off comes first. Time on follows the six byte strings and must match it in both day and
    // milliseconds.
    auto const timeOff = in.dateTime();
    EXPECT_EQ(in.text(), "DL1ABC");
    EXPECT_EQ(in.text(), "JO62");
    EXPECT_EQ(in.u64(), 14'078'000u);
    for (char const* expected : {"VELOX", "-05", "+02", "", "", ""})
        EXPECT_EQ(in.bytes().value_or("<null>"), expected);
    auto const timeOn = in.dateTime();
    EXPECT_EQ(timeOn.julian_day, timeOff.julian_day);
    EXPECT_EQ(timeOn.ms, timeOff.ms);
    for (char const* expected : {"", "N0CALL", "FN42", "", "", ""})
        EXPECT_EQ(in.bytes().value_or("<null>"), expected);
    EXPECT_TRUE(in.atEnd());
}

TEST_F(NorvikMapperTest, FreeTextAndLocationBecomeApiMessagesReplyAndHaltDoNothing)
{
    // Each answer is a datagram the server sends back to the client, in this order.
    server.answer(wire::Writer().header(2, FreeText).text("HELLO").boolean(false).bytes());
    // The reply and the halt request yield no API message, so all four expected entries come from
    // the free texts and the location.
    server.answer(wire::snrQueryReply());
    server.answer(wire::Writer().header(2, HaltTx).boolean(true).bytes());
    // With its flag true, free text yields a set-text and then a send-message.
    server.answer(wire::Writer().header(2, FreeText).text("CQ CQ").boolean(true).bytes());
    server.answer(wire::Writer().header(2, Location).text("JO62qm").bytes());
    waitUntil([&] { return apiMessages.size() == 4; });
    EXPECT_EQ(apiMessages,
              (std::vector<std::pair<QString, QString>>{{"TX.SET_TEXT", "HELLO"},
                                                        {"TX.SET_TEXT", "CQ CQ"},
                                                        {"TX.SEND_MESSAGE", "CQ CQ"},
                                                        {"STATION.SET_GRID", "JO62qm"}}));
}

} // namespace
