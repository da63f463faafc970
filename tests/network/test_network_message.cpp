/*
 * Builds and parses NORVIK datagrams with NetworkMessage's Builder and Reader and checks them
 * against the raw fields that the test-side wire::Writer and wire::Reader write and read. The
 * tests cover which schemas are accepted, the protocol version each schema maps to, how null and
 * empty texts, floats and times are encoded, and how unknown message types and short headers are
 * handled. LogCapture swaps in a process-wide Qt message handler for as long as it lives, so the
 * logging test can see the one line that Reader writes.
 */
#include "network/NetworkMessage.h"

#include "Loopback.h"
#include "NorvikWire.h"

#include <QByteArray>
#include <QTime>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace NetworkMessage;

// Collects what is written to the default logging category.
class LogCapture
{
public:
    // Installs the handler and keeps the one it replaced, which the destructor puts back, so a
    // capture lasts exactly as long as its scope.
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        // A single list shared by every capture and kept between them, which is why each loop
        // clears it before it constructs a Reader.
        static QStringList captured;
        return captured;
    }

private:
    // Type and context are ignored, so text from any category is kept, and none of it reaches the
    // handler that was replaced.
    static void handler(QtMsgType, QMessageLogContext const&, QString const& text)
    {
        lines() << text;
    }
    QtMessageHandler previous_;
};

// Constructs a Reader only to see whether it throws, and gives the exception's text or "no error".
std::string readerError(QByteArray const& datagram)
{
    try {
        Reader reader(datagram);
        return "no error";
    } catch (std::runtime_error const& e) {
        return e.what();
    }
}

TEST(NorvikFormat, BuilderWritesTheHeaderAtTheSchemasVersion)
{
    struct Case
    {
        unsigned schema;
        int version;
    };
    // Schemas 0 and 1 both map to version 13, schema 2 to 15 and schema 3 to 16, and the schema
    // number appears unchanged in the header bytes.
    for (Case const c : {Case{0, 13}, Case{1, 13}, Case{2, 15}, Case{3, 16}}) {
        SCOPED_TRACE(c.schema);
        QByteArray datagram;
        Builder out(&datagram, Status, "skyloom", c.schema);
        EXPECT_EQ(out.version(), c.version);
        EXPECT_EQ(datagram.toHex().toStdString(), "adbccbda"
                                                  "0000000" +
                                                      std::to_string(c.schema) +
                                                      "00000001"
                                                      "00000007" +
                                                      QByteArray("skyloom").toHex().toStdString());
    }
    // Schema 4 throws before anything is written, so the target datagram stays empty.
    QByteArray untouched;
    EXPECT_THROW(Builder(&untouched, Status, "skyloom", 4), std::runtime_error);
    EXPECT_TRUE(untouched.isEmpty());
    try {
        Builder(&untouched, Status, "skyloom", 4);
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Unrecognized message schema");
    }
}

TEST(NorvikFormat, WritesTextsNullOrEmptyAndFloatsAsDoubles)
{
    QByteArray datagram;
    // The null QString id is read back by the wire reader as "<null>".
    Builder out(&datagram, Decode, QString(), 2);
    out << QString().toUtf8() << QString("").toUtf8() << 0.5f << QTime() << QTime(1, 2, 3, 4);
    wire::Reader in(datagram);
    auto const header = in.header();
    EXPECT_EQ(header.id, "<null>");
    // A null text is written with the length 0xffffffff, while an empty one has length 0, so the
    // two stay distinct on the wire.
    EXPECT_EQ(in.u32(), 0xffffffffu);
    EXPECT_EQ(in.u32(), 0u);
    EXPECT_EQ(in.u64(), 0x3fe0000000000000u);
    EXPECT_EQ(in.u32(), 0xffffffffu);
    // 1:02:03.004 is (62 × 60 + 3) × 1000 + 4 = 3 723 004 ms after midnight.
    EXPECT_EQ(in.u32(), quint32(((1 * 60 + 2) * 60 + 3) * 1000 + 4));
    EXPECT_TRUE(in.atEnd());
}

TEST(NorvikFormat, ReaderChecksMagicAndSchema)
{
    // Any datagram shorter than the four magic bytes is a format error, the empty one included.
    for (QByteArray const& shorter :
         {QByteArray(), QByteArray("\xad"), QByteArray("\xad\xbc"), QByteArray("\xad\xbc\xcb")}) {
        EXPECT_EQ(readerError(shorter), "Invalid message format") << shorter.size();
    }
    // A well-formed header that starts with a different magic is rejected the same way as a
    // truncated one.
    EXPECT_EQ(readerError(wire::Writer().u32(0xadbccbdb).u32(2).u32(0).text("x").bytes()),
              "Invalid message format");
    EXPECT_EQ(readerError(wire::Writer().header(4, Heartbeat).bytes()),
              "Unrecognized message schema");

    struct Case
    {
        quint32 schema;
        int version;
    };
    for (Case const c : {Case{0, 13}, Case{1, 13}, Case{2, 15}, Case{3, 16}}) {
        Reader in(wire::Writer().header(c.schema, Location, "other").text("JO22").bytes());
        EXPECT_EQ(in.schema(), c.schema);
        EXPECT_EQ(in.version(), c.version);
        EXPECT_EQ(in.type(), Location);
        EXPECT_EQ(in.id(), "other");
        QByteArray grid;
        in >> grid;
        EXPECT_EQ(grid, "JO22");
        EXPECT_EQ(in.status(), QDataStream::Ok);
    }
}

TEST(NorvikFormat, ReaderMapsUnknownTypesTo17AndSaysSo)
{
    LogCapture log;
    // 18 and the largest 32-bit value are mapped to Unrecognized, just as 17 is, and each one logs
    // exactly one line naming the type and the sender id.
    for (quint32 type : {17u, 18u, 4294967295u}) {
        SCOPED_TRACE(type);
        LogCapture::lines().clear();
        Reader in(wire::Writer().header(2, type, "peer").bytes());
        EXPECT_EQ(in.type(), Unrecognized);
        EXPECT_EQ(int(in.type()), 17);
        ASSERT_EQ(LogCapture::lines().size(), 1);
        EXPECT_EQ(LogCapture::lines().at(0),
                  QString("Unrecognized message type: %1 from id: \"peer\"").arg(type));
    }
    // Type 16 keeps its own value.
    Reader known(wire::Writer().header(2, 16).bytes());
    EXPECT_EQ(int(known.type()), 16);
}

TEST(NorvikFormat, AHeaderCutShortShowsInTheStreamStatus)
{
    // The id claims more bytes than remain.
    QByteArray const datagram =
        wire::Writer().u32(wire::magic).u32(2).u32(9).u32(10).raw("abc").bytes();
    // A header cut short does not throw here: the short read only shows in status() as
    // ReadPastEnd.
    Reader in(datagram);
    EXPECT_EQ(in.status(), QDataStream::ReadPastEnd);
}

} // namespace
