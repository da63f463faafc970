/*
 * Tests the reporter's IPFIX datagrams as a loopback collector receives them, with the clock
 * pinned so export times and the one-hour repeat window are exact. flushAll forces a report and
 * gathers every datagram up to the collector's marker. Datagram walks the sets after the 16-byte
 * message header, reading the receiver set's four strings and decoding each record of the sender
 * set. The tests cover the header and its template sequence, merging by call and band, the
 * five-byte frequency limit, eclipse hearings, string cutting and splitting into datagrams of at
 * most 10,000 bytes.
 */
#include "network/PSKReporter.h"

#include "Loopback.h"
#include "settings/Configuration.h"
#include "tests/support/PinnedClock.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

quint16 be16(QByteArray const& bytes, int at)
{
    // Reads two bytes at the offset as a big-endian number. The caller must keep the offset inside
    // the array.
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

quint32 be32(QByteArray const& bytes, int at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// One sender record, with its fields in wire order.
struct Record
{
    QString callsign;
    QByteArray frequency; // the five bytes as sent
    qint8 snr;
    QString mode;
    QString locator;
    // Seconds since the epoch.
    quint32 time;
};

// One IPFIX message as the collector reads it: its header, its set ids and
// the records of its sender set.
struct Datagram
{
    explicit Datagram(QByteArray const& bytes) : bytes{bytes}
    {
        // Skips the 16-byte message header. Each set then starts with a two-byte id and a two-byte
        // length that counts its own four header bytes, so adding that length reaches the next
        // set.
        int at = 16;
        while (at + 4 <= bytes.size()) {
            quint16 const id = be16(bytes, at);
            quint16 const length = be16(bytes, at + 2);
            sets.push_back({id, length});
            // Set 0x50E2 holds the four receiver strings and set 0x50E3 the sender records.
            if (id == 0x50E2)
                receiver = strings(at + 4, 4);
            if (id == 0x50E3)
                readRecords(at + 4, at + length);
            at += length;
        }
    }

    QStringList strings(int at, int count) const
    {
        QStringList texts;
        for (int i = 0; i < count; ++i) {
            // Each string is one length byte followed by that many UTF-8 bytes, so a string holds
            // 0 to 255 bytes.
            int const length = static_cast<quint8>(bytes[at]);
            texts << QString::fromUtf8(bytes.mid(at + 1, length));
            at += 1 + length;
        }
        return texts;
    }

    // Reads one string and moves the caller's offset past both its length byte and its text.
    QString string(int& at) const
    {
        QString const text = strings(at, 1).constFirst();
        at += 1 + static_cast<quint8>(bytes[at]);
        return text;
    }

    void readRecords(int at, int end)
    {
        // A zero byte where the next callsign's length would be ends the records. This also stops
        // the loop at any trailing zero fill.
        while (at < end && bytes[at] != '\0') {
            Record record;
            record.callsign = string(at);
            // Five frequency bytes, then one signed SNR byte: six bytes in all.
            record.frequency = bytes.mid(at, 5);
            record.snr = static_cast<qint8>(bytes[at + 5]);
            at += 6;
            record.mode = string(at);
            record.locator = string(at);
            // A byte of value 1 comes before the four-byte time, so 1 + 4 = 5 bytes are skipped.
            EXPECT_EQ(bytes[at], '\1');
            record.time = be32(bytes, at + 1);
            at += 5;
            records.push_back(record);
        }
    }

    std::vector<quint16> setIds() const
    {
        std::vector<quint16> ids;
        for (auto [id, length] : sets)
            ids.push_back(id);
        return ids;
    }

    QByteArray bytes;
    // Each set's id and length, in the order they appear.
    std::vector<std::pair<quint16, quint16>> sets;
    QStringList receiver;
    std::vector<Record> records;
};

// The pinned clock's start, and the time every hearing uses unless a test gives another.
QDateTime heard = QDateTime(QDate(2026, 12, 12), QTime(12, 0), Qt::UTC);

class PSKReporterTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the clock is pinned and the settings file sits in
    // the temporary directory before the reporter exists.
    PSKReporterTest()
        : settings{directory.filePath("skyloom.ini"), QSettings::IniFormat},
          configuration{QDir{directory.path()}, &settings}
    {
        reporter.start();
        reporter.setLocalStation("K1ABC", "FN42", "dipole");
    }

    std::vector<Datagram> flushAll()
    {
        reporter.sendReport();
        // The marker arrives after every datagram the report sent, which ends the loop below.
        collector.mark();
        std::vector<Datagram> datagrams;
        for (QByteArray data = collector.nextData(); data != UdpPeer::markerBytes();
             data = collector.nextData())
            datagrams.emplace_back(data);
        return datagrams;
    }

    std::vector<Record> flushedRecords()
    {
        std::vector<Record> records;
        for (Datagram const& datagram : flushAll())
            records.insert(records.end(), datagram.records.begin(), datagram.records.end());
        return records;
    }

    void hear(QString const& call, Radio::Frequency frequency, int snr = -10,
              QDateTime const& time = heard)
    {
        // Every hearing uses locator EM12 and mode VELOX.
        reporter.addRemoteStation(call, "EM12", frequency, "VELOX", snr, time);
    }

    PinnedClock clock{heard};
    QTemporaryDir directory;
    QSettings settings;
    Configuration configuration;
    UdpPeer collector;
    // Declared last because it needs the configuration and the collector's port.
    PSKReporter reporter{&configuration, "Skyloom 1.0", "127.0.0.1", collector.port()};
};

TEST_F(PSKReporterTest, FirstMessagesCarryTheTemplatesThenOnlyTheStation)
{
    hear("W2XYZ", 14078000, -21);
    auto datagrams = flushAll();
    ASSERT_EQ(datagrams.size(), 1u);
    Datagram const& first = datagrams.front();
    // Version 10, then the total length, which equals the datagram's size and is a multiple of 4.
    EXPECT_EQ(be16(first.bytes, 0), 10);
    EXPECT_EQ(be16(first.bytes, 2), first.bytes.size());
    EXPECT_EQ(first.bytes.size() % 4, 0);
    // The export time is the pinned clock in seconds, and the sequence starts at 1.
    EXPECT_EQ(be32(first.bytes, 4), heard.toSecsSinceEpoch());
    EXPECT_EQ(be32(first.bytes, 8), 1u);
    // Sets 2 and 3 carry the templates and come before the receiver and sender sets.
    EXPECT_EQ(first.setIds(), (std::vector<quint16>{2, 3, 0x50E2, 0x50E3}));
    EXPECT_EQ(first.sets[0].second, 60);
    EXPECT_EQ(first.sets[1].second, 44);
    EXPECT_EQ(first.bytes.mid(16, 16).toHex(), "0002003c50e300078001ffff0000768f");
    EXPECT_EQ(first.receiver, (QStringList{"K1ABC", "FN42", "Skyloom 1.0", "dipole"}));
    ASSERT_EQ(first.records.size(), 1u);
    Record const& record = first.records.front();
    EXPECT_EQ(record.callsign, "W2XYZ");
    // 14,078,000 is 0xD6D030, sent big-endian in five bytes.
    EXPECT_EQ(record.frequency.toHex(), "0000d6d030");
    EXPECT_EQ(record.snr, -21);
    EXPECT_EQ(record.mode, "VELOX");
    EXPECT_EQ(record.locator, "EM12");
    EXPECT_EQ(record.time, heard.toSecsSinceEpoch());

    // A flush with nothing queued still says who is listening; the fourth
    // message after the socket was set up has no templates.
    for (quint32 sequence = 2; sequence <= 4; ++sequence) {
        datagrams = flushAll();
        ASSERT_EQ(datagrams.size(), 1u);
        EXPECT_EQ(be32(datagrams[0].bytes, 8), sequence);
        // Sequences 2 and 3 still carry both template sets. From sequence 4 on, only the receiver
        // set remains.
        EXPECT_EQ(datagrams[0].setIds(), sequence < 4 ? (std::vector<quint16>{2, 3, 0x50E2})
                                                      : std::vector<quint16>{0x50E2});
    }
}

TEST_F(PSKReporterTest, StationHeardAgainWithinTheHourIsReportedOnce)
{
    hear("W2XYZ", 14078000, -10);
    hear("W2XYZ", 14079000, -3); // still queued: overwrites
    hear("W2XYZ", 7078000, -7);  // another band
    hear("W3OUT", 1000);         // outside every band
    auto records = flushedRecords();
    // The overwritten hearing keeps its first place but takes the later SNR of -3. The 7 MHz
    // hearing is a second record, and a frequency outside every band is still reported.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].snr, -3);
    EXPECT_EQ(records[1].snr, -7);
    EXPECT_EQ(records[2].callsign, "W3OUT");

    // 59 minutes later neither station is reported again, including W3OUT, which has no band.
    clock.advance(59 * 60'000);
    hear("W2XYZ", 14078000);
    hear("W3OUT", 1000);
    EXPECT_EQ(flushedRecords().size(), 0u);

    // At 61 minutes the hour has passed, so the same station on the same band goes out again.
    clock.advance(2 * 60'000);
    hear("W2XYZ", 14078000);
    EXPECT_EQ(flushedRecords().size(), 1u);
}

// The record's five frequency bytes take every band up to the highest; a
// frequency beyond them is left out rather than cut to another.
TEST_F(PSKReporterTest, FrequenciesFillTheFiveBytesAndNothingBeyondIsReported)
{
    struct Case
    {
        char const* call;
        Radio::Frequency frequency;
        char const* bytes; // as sent; none: not reported
    } const cases[] = {
        {"Q1SHF", 2'300'001'200, "0089173bb0"},
        {"Q2SHF", 10'368'101'500, "0269fcac7c"},
        {"Q3TOP", (Radio::Frequency{1} << 40) - 1, "ffffffffff"},
        {"Q4OUT", Radio::Frequency{1} << 40, nullptr},
        {"Q5OUT", 18'446'744'071'714'585'820u, nullptr},
    };
    // 2^40 − 1 = 1,099,511,627,775 is the largest value five bytes hold. 2^40 and the value near
    // 2^64 are dropped, not wrapped.
    for (auto const& c : cases)
        hear(c.call, c.frequency);
    QStringList sent;
    for (Record const& record : flushedRecords())
        sent << record.callsign + " " + record.frequency.toHex();
    QStringList expected;
    for (auto const& c : cases)
        if (c.bytes)
            expected << QString{"%1 %2"}.arg(c.call, c.bytes);
    // Records come out in the order the stations were heard.
    EXPECT_EQ(sent, expected);
}

TEST_F(PSKReporterTest, NearAnEclipseEveryHearingIsReported)
{
    QDateTime const eclipse{QDate(2026, 8, 12), QTime(17, 47, 5), Qt::UTC};
    // Both hearings are 21,600 seconds, six hours, from the eclipse, while the clock itself stays
    // pinned.
    for (QDateTime const& time : {eclipse.addSecs(-21'600), eclipse.addSecs(21'600)})
        hear("W2XYZ", 14078000, -10, time);
    hear("W2XYZ", 14078000, -10, eclipse.addSecs(21'601)); // merges into the last
    // Two records means both hearings at ±21,600 s went out, and the one at 21,601 s added none.
    EXPECT_EQ(flushedRecords().size(), 2u);
}

TEST_F(PSKReporterTest, LongTextsAreCutOnACharacterBoundary)
{
    QString const call = QString(150, QChar(0x00E9)); // 300 bytes of UTF-8
    QByteArray const encoded = PSKReporter::encodeString(call);
    // 300 bytes do not fit, so the cut lands at 254 bytes, which is 127 whole two-byte characters.
    EXPECT_EQ(static_cast<quint8>(encoded[0]), 254);
    EXPECT_EQ(QString::fromUtf8(encoded.mid(1)), QString(127, QChar(0x00E9)));

    QString const odd = "x" + call; // the 254-byte cut would split a character
    QByteArray const shorter = PSKReporter::encodeString(odd);
    // 1 + 300 = 301 bytes. A cut at 254 would leave "x" plus 126.5 characters, so it backs off to
    // 253, and the length byte plus the text make 254.
    EXPECT_EQ(static_cast<quint8>(shorter[0]), 253);
    EXPECT_EQ(shorter.size(), 254);
    // An empty text is just a zero length byte.
    EXPECT_EQ(PSKReporter::encodeString("").toHex(), "00");
}

TEST_F(PSKReporterTest, ManyReportsSplitIntoDatagramsWithinTheLimitAndNoneIsLost)
{
    // Zero-padded calls W0000XYZ to W0399XYZ, so their order can be checked.
    for (int i = 0; i < 400; ++i)
        hear(QString("W%1XYZ").arg(i, 4, 10, QChar('0')), 14078000);
    auto const datagrams = flushAll();
    ASSERT_GT(datagrams.size(), 1u);
    std::vector<QString> calls;
    for (Datagram const& datagram : datagrams) {
        // No datagram exceeds 10,000 bytes, and each header length matches the datagram's size.
        EXPECT_LE(datagram.bytes.size(), 10'000);
        EXPECT_EQ(be16(datagram.bytes, 2), datagram.bytes.size());
        for (Record const& record : datagram.records)
            calls.push_back(record.callsign);
    }
    // Whatever a full datagram held back goes out no later than the next flush.
    for (Record const& record : flushedRecords())
        calls.push_back(record.callsign);
    // All 400 calls arrive exactly once, in the order heard.
    ASSERT_EQ(calls.size(), 400u);
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(calls[i], QString("W%1XYZ").arg(i, 4, 10, QChar('0')));
}

} // namespace
