/*
 * Tests BWFFile reading and writing WAVE files. The cases cover the header and sizes written on
 * close, pad bytes, bext and LIST INFO metadata placed after the data, accepted and rejected
 * formats, big-endian input, malformed files, appending, and error reporting. The fixture supplies
 * a temporary directory, helpers that write raw bytes to it and read a file back, and a 16-bit
 * stereo 48 kHz format. Input files come from WaveBuilder, and reads use a default QAudioFormat,
 * so the format comes from the file.
 */
#include "WaveBuilder.h"
#include "modem/BWFFile.h"
#include "tests/support/PinnedClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The caller keeps at + 4 within bytes.
quint32 le32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

class BWFFileTest : public ::testing::Test
{
protected:
    // The QFile closes when it goes out of scope, so the bytes are on disk before the returned
    // path is used.
    QString write(const QByteArray& bytes, const QString& name = "in.wav")
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, and the size assertions that follow then
        // fail.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QAudioFormat stereo48k = [] {
        QAudioFormat f;
        f.setSampleRate(48000);
        f.setChannelCount(2);
        f.setSampleFormat(QAudioFormat::Int16);
        return f;
    }();
};

TEST_F(BWFFileTest, WritesTheHeaderAndSizesOnClose)
{
    const QString path = dir.filePath("out.wav");
    {
        BWFFile file(stereo48k, path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(QByteArray(1000, '\x11')), 1000);
        EXPECT_EQ(file.size(), 1000);
    }
    const QByteArray bytes = contents(path);
    ASSERT_EQ(bytes.size(), 1044);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(le32(bytes, 4), 1036u);
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(bytes, 16), 16u);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 20), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 22), 2);
    EXPECT_EQ(le32(bytes, 24), 48000u);
    EXPECT_EQ(le32(bytes, 28), 192000u);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 32), 4);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 34), 16);
    EXPECT_EQ(bytes.mid(36, 4), "data");
    EXPECT_EQ(le32(bytes, 40), 1000u);

    BWFFile back(QAudioFormat(), path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.format(), stereo48k);
    EXPECT_EQ(back.readAll(), QByteArray(1000, '\x11'));
}

// Seven data bytes are stored as eight, making the file 52 bytes. The data size stays 7, and the
// RIFF size 43 = 36 + 7 leaves the pad byte out.
TEST_F(BWFFileTest, OddDataGetsAPadByteThatNoSizeCounts)
{
    const QString path = dir.filePath("odd.wav");
    {
        BWFFile file(stereo48k, path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(7, '\x01'));
    }
    const QByteArray bytes = contents(path);
    ASSERT_EQ(bytes.size(), 52);
    EXPECT_EQ(bytes.back(), '\0');
    EXPECT_EQ(le32(bytes, 40), 7u);
    EXPECT_EQ(le32(bytes, 4), 43u);
}

TEST_F(BWFFileTest, MetadataChunksFollowTheDataAndReadBack)
{
    // The pinned clock makes the origination time stamped by the first bext field written equal
    // utcAt(6, 30, 15).
    PinnedClock clock(utcAt(6, 30, 15));
    const QString path = dir.filePath("meta.wav");
    {
        BWFFile file(stereo48k, path, {{{'I', 'N', 'A', 'M'}, "Alert"}});
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.bext_origination_date_time().isNull());
        EXPECT_TRUE(file.bext_description().isEmpty());
        EXPECT_EQ(file.bext_time_reference(), 0u);
        file.bext_description("CQ heard");
        EXPECT_EQ(file.bext_origination_date_time(), utcAt(6, 30, 15));
        file.bext_time_reference(0x123456789abull);
        file.bext_coding_history(QByteArray("A=PCM\0ignored", 13));
        file.write(QByteArray(8, '\x22'));
    }
    BWFFile back(QAudioFormat(), path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray(8, '\x22')); // not the chunks that follow
    EXPECT_EQ(back.bext_description(), "CQ heard");
    EXPECT_EQ(back.bext_time_reference(), 0x123456789abull);
    EXPECT_EQ(back.bext_coding_history(), "A=PCM");
    EXPECT_EQ(back.bext_origination_date_time(), utcAt(6, 30, 15));
    // The zero byte that ended the value in the file is part of the value read.
    EXPECT_EQ(back.list_info().value({'I', 'N', 'A', 'M'}), QByteArray("Alert\0", 6));
}

TEST_F(BWFFileTest, ReadsFormatsAndRejectsInconsistentOnes)
{
    struct Case
    {
        const char* what;
        quint16 tag, channels, align, bits;
        bool accepted;
        QAudioFormat::SampleFormat format;
    };
    // Tag 0 is read as tag 1, and 24-bit samples map to Int32. "bad align" fails because 2
    // channels of 16 bits need an align of 4, not 2. A float tag with 16 bits, a 12-bit PCM depth,
    // ADPCM and the extensible tag are all refused.
    const Case cases[] = {
        {"16-bit", 1, 2, 4, 16, true, QAudioFormat::Int16},
        {"tag 0 as 1", 0, 1, 2, 16, true, QAudioFormat::Int16},
        {"8-bit", 1, 1, 1, 8, true, QAudioFormat::UInt8},
        {"24-bit", 1, 2, 6, 24, true, QAudioFormat::Int32},
        {"32-bit int", 1, 1, 4, 32, true, QAudioFormat::Int32},
        {"float", 3, 2, 8, 32, true, QAudioFormat::Float},
        {"ADPCM", 2, 1, 2, 16, false, {}},
        {"extensible", 0xFFFE, 1, 2, 16, false, {}},
        {"16-bit float", 3, 1, 2, 16, false, {}},
        {"12-bit", 1, 1, 2, 12, false, {}},
        {"bad align", 1, 2, 2, 16, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(WaveBuilder()
                                       .fmt(c.tag, c.channels, 8000, c.align, c.bits)
                                       .chunk("data", QByteArray(12, 'x'))
                                       .bytes());
        BWFFile file(QAudioFormat(), path);
        ASSERT_EQ(file.open(QIODevice::ReadOnly), c.accepted);
        // A rejected format leaves the file closed and gives the same error text for every cause.
        if (!c.accepted) {
            EXPECT_EQ(file.errorString(), "Unable to read file header");
            EXPECT_FALSE(file.isOpen());
            continue;
        }
        EXPECT_EQ(file.format().sampleFormat(), c.format);
        EXPECT_EQ(file.format().channelCount(), c.channels);
        EXPECT_EQ(file.format().sampleRate(), 8000);
        EXPECT_EQ(file.bitsPerSample(), c.bits);
        EXPECT_EQ(file.blockAlign(), c.align);
    }
}

TEST_F(BWFFileTest, ReadsBigEndianFilesAndSaysSo)
{
    // The RIFX variant also writes every header number big-endian.
    WaveBuilder rifx(true);
    rifx.fmt(1, 1, 12000, 2, 16).chunk("data", QByteArray("\x12\x34\x56\x78", 4));
    BWFFile file(QAudioFormat(), write(rifx.bytes()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.isBigEndian());
    EXPECT_EQ(file.format().sampleRate(), 12000);
    // The sample bytes come back exactly as stored, with no byte swapping.
    EXPECT_EQ(file.readAll(), QByteArray("\x12\x34\x56\x78", 4));
    file.close();

    // Only little-endian headers are written: a RIFX file is not opened for writing.
    EXPECT_FALSE(file.open(QIODevice::ReadWrite));
    EXPECT_EQ(file.errorString(), "Unable to update file header");
}

TEST_F(BWFFileTest, MalformedFilesFailQuicklyWithoutHugeAllocations)
{
    // Copying fmt16 into each WaveBuilder starts every case with the same valid 16-bit mono fmt
    // chunk.
    const WaveBuilder fmt16 = WaveBuilder().fmt(1, 1, 8000, 2, 16);
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    // Each case must fail to open. The huge-size cases claim up to about four gigabytes in their
    // chunk or outer size, so they must fail on the sizes alone, without reading or allocating
    // what is claimed. "RIFF later" shows the RIFF header has to come first in the file.
    const Case cases[] = {
        {"empty", {}},
        {"truncated header", QByteArray("RIFF\x10\0", 6)},
        {"not RIFF", WaveBuilder().fmt(1, 1, 8000, 2, 16).chunk("data", "ab").bytes("JUNK")},
        {"RIFF later", QByteArray("JUNK\4\0\0\0abcd") + fmt16.bytes()},
        {"not WAVE", QByteArray("RIFF\4\0\0\0AVI ")},
        {"no data chunk", WaveBuilder().fmt(1, 1, 8000, 2, 16).bytes()},
        {"huge bext",
         WaveBuilder(fmt16).rawChunk("bext", 0xFFFFFFF0u, "x").bytes(nullptr, 0xFFFFFFFFll)},
        {"huge INFO value", WaveBuilder(fmt16)
                                .rawChunk("LIST", 100, "INFOINAM\xf0\xff\xff\xff")
                                .bytes(nullptr, 0xFFFFFFFFll)},
        {"chunk size that wraps 32 bits",
         WaveBuilder(fmt16).rawChunk("junk", 0xFFFFFFF4u, {}).bytes(nullptr, 0xFFFFFFFFll)},
        {"short fmt", WaveBuilder().chunk("fmt ", "abcd").chunk("data", "ab").bytes()},
        {"truncated chunk header", WaveBuilder(fmt16).bytes(nullptr, 200) + "dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BWFFile file(QAudioFormat(), write(c.bytes));
        EXPECT_FALSE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.isOpen());
    }

    // A data chunk that claims more than the file holds reads what is there.
    BWFFile file(
        QAudioFormat(),
        write(WaveBuilder(fmt16).rawChunk("data", 0xFFFFFFF0u, "abcd").bytes(nullptr, 36)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 4);
    EXPECT_EQ(file.readAll(), "abcd");
}

// A bext chunk too short for its fixed fields reads as absent, and setting a
// field after opening for writing starts a complete chunk of its own.
TEST_F(BWFFileTest, ShortBextChunkIsTreatedAsAbsent)
{
    // Thirty bytes: the outer header, a bext chunk holding just two bytes, and an empty data
    // chunk.
    const QByteArray shortBext("RIFF\x16\0\0\0WAVEbext\x02\0\0\0ABdata\0\0\0\0", 30);
    const QString path = write(shortBext);
    {
        BWFFile file(QAudioFormat(), path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.bext_description().isEmpty());
        EXPECT_TRUE(file.bext_originator_reference().isEmpty());
        EXPECT_TRUE(file.bext_origination_date_time().isNull());
        EXPECT_EQ(file.bext_time_reference(), 0u);
        EXPECT_EQ(file.bext_version(), BWFFile::BextVersion::v0);
        EXPECT_EQ(file.bext_umid(), BWFFile::UMID{});
        EXPECT_EQ(file.bext_max_short_term_loudness(), 0);
        EXPECT_TRUE(file.bext_coding_history().isEmpty());
    }
    {
        BWFFile file(QAudioFormat(), path);
        // Opening ReadWrite keeps the existing samples, and writing "cd" replaces the empty data.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_EQ(file.bext_loudness_value(), 0);
        file.bext_loudness_value(0x1234);
        file.write("cd");
    }
    BWFFile back(QAudioFormat(), path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "cd");
    EXPECT_EQ(back.bext_loudness_value(), 0x1234);
}

TEST_F(BWFFileTest, ReopeningForWritingAppendsAfterTheSamples)
{
    const QString path = dir.filePath("again.wav");
    {
        // The INFO chunk is written after the samples, so appending must move past it to stay
        // within the data.
        BWFFile file(stereo48k, path, {{{'I', 'C', 'M', 'T'}, "x"}});
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4, 'a'));
    }
    {
        BWFFile file(stereo48k, path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Append));
        // Append puts the position at the end of the four samples already written.
        EXPECT_EQ(file.pos(), 4);
        file.write(QByteArray(4, 'b'));
    }
    BWFFile file(QAudioFormat(), path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "aaaabbbb");
    // Written again, the stored value gains a second zero byte.
    EXPECT_EQ(file.list_info().value({'I', 'C', 'M', 'T'}), QByteArray("x\0\0", 3));
}

TEST_F(BWFFileTest, PositionAndOpenErrors)
{
    const QString path =
        write(WaveBuilder().fmt(1, 1, 8000, 2, 16).chunk("data", "abcdef").bytes());
    BWFFile file(QAudioFormat(), path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A failed seek keeps the file open, sets a PositionError, and gives the text checked next.
    EXPECT_FALSE(file.seek(-1));
    EXPECT_EQ(file.errorString(), "Attempt to seek before beginning of data");
    EXPECT_EQ(file.error(), QFileDevice::PositionError);
    // Position 2 counts from the start of the data, not of the file, so the read gives bytes 2 to
    // 4.
    ASSERT_TRUE(file.seek(2));
    EXPECT_EQ(file.read(3), "cde");
    file.close();

    EXPECT_FALSE(file.reset());
    EXPECT_EQ(file.errorString(), "File not open");

    FILE* handle = std::fopen(path.toLocal8Bit().constData(), "rb");
    ASSERT_NE(handle, nullptr);
    // Opening from a FILE handle requires read access. The WriteOnly attempt fails and leaves the
    // handle usable for the next open.
    EXPECT_FALSE(file.open(handle, QIODevice::WriteOnly));
    EXPECT_EQ(file.errorString(), "Read or read/write access must be specified");
    EXPECT_TRUE(file.open(handle, QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "abcdef");
    // The BWFFile is closed before the handle it was given.
    file.close();
    std::fclose(handle);

    BWFFile missing(QAudioFormat(), dir.filePath("missing.wav"));
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(missing.error(), QFileDevice::OpenError);
}

} // namespace
