/*
 * Checks how notification clips in WAV files are loaded, converted and played. A fixture writes
 * WAV files into a temporary directory with WaveBuilder, a fake audio backend records each sink
 * created and the buffer it plays, and messages logged under notificationaudio.velox give the
 * error texts. Mono clips are duplicated into stereo, 24-bit ones widened to 32-bit, big-endian
 * samples put into host order, clips that loaded are played again from a cache, and failures are
 * only logged. The static conversions and the sound output's refusals are tested on their own.
 */
#include "FakeAudio.h"
#include "WaveBuilder.h"
#include "modem/NotificationAudio.h"
#include "tests/support/LoggedMessages.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class NotificationAudioTest : public ::testing::Test
{
protected:
    // Writes a PCM WAV at 8,000 Hz with block alignment channels × bits / 8, and returns the
    // file's path.
    QString wav(const QString& name, quint16 channels, quint16 bits, const QByteArray& samples,
                bool bigEndian = false)
    {
        WaveBuilder builder(bigEndian);
        builder.fmt(1, channels, 8000, quint16(channels * bits / 8), bits).chunk("data", samples);
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(builder.bytes());
        return file.fileName();
    }
    // The bytes the latest sink plays, or empty when there is no sink or its device is not a
    // QBuffer.
    QByteArray playing() const
    {
        auto* buffer = qobject_cast<QBuffer*>(backend.last() ? backend.last()->device_ : nullptr);
        return buffer ? buffer->data() : QByteArray();
    }
    // For each logged line, the text after "notification error: ".
    QStringList errors() const
    {
        QStringList out;
        for (const QString& line : logged.all)
            out << line.section("notification error: ", 1);
        return out;
    }

    LoggedMessages logged{"notificationaudio.velox", true};
    QTemporaryDir dir;
    FakeAudioBackend backend;
    NotificationAudio audio;
};

TEST_F(NotificationAudioTest, MonoClipsPlayAsStereoAndAreReadOnce)
{
    // Two mono 16-bit samples; each is repeated for left and right, giving 8 bytes.
    const QString path = wav("cq.wav", 1, 16, QByteArray("\x01\x02\x03\x04", 4));
    audio.play(path);
    ASSERT_EQ(backend.streams.size(), 1u);
    EXPECT_EQ(backend.last()->format_.channelCount(), 2);
    EXPECT_EQ(playing(), QByteArray("\x01\x02\x01\x02\x03\x04\x03\x04", 8));

    QFile::remove(path); // the second request plays from the cache
    audio.play(path);
    // Same format as before, so no new sink is made; the existing one is started again.
    EXPECT_EQ(backend.streams.size(), 1u); // same format: the sink is used again
    EXPECT_EQ(backend.last()->starts, 2);
    EXPECT_EQ(playing(), QByteArray("\x01\x02\x01\x02\x03\x04\x03\x04", 8));
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(NotificationAudioTest, TwentyFourBitClipsAreWidened)
{
    // 6,000 bytes are 2,000 24-bit samples, which become 8,000 bytes of Int32.
    audio.play(wav("ok.wav", 2, 24, QByteArray(6000, '\x7f')));
    EXPECT_EQ(playing().size(), 8000);
    EXPECT_EQ(backend.last()->format_.sampleFormat(), QAudioFormat::Int32);

    // 6,001 bytes is not a whole number of 3-byte samples; a clip that fails is not cached, so
    // each play reads and reports it again.
    const QString bad = wav("bad.wav", 2, 24, QByteArray(6001, '\x7f'));
    audio.play(bad);
    audio.play(bad); // not cached: read and reported again
    EXPECT_EQ(errors(), QStringList({"Bad 24-bit PCM size", "Bad 24-bit PCM size"}));
}

TEST_F(NotificationAudioTest, FailuresAreOnlyLogged)
{
    // Five bytes are not whole 16-bit samples, so the mono upmix refuses them.
    audio.play(wav("odd.wav", 1, 16, QByteArray(5, '\x10')));
    audio.play(dir.filePath("missing.wav")); // skipped without a word
    backend.supported = false;
    audio.play(wav("fine.wav", 1, 16, QByteArray(4, '\x10')));
    EXPECT_EQ(errors(), QStringList({"Unsupported mono upmix format",
                                     "Requested output audio format is not supported on device."}));
    EXPECT_TRUE(backend.streams.empty());
}

TEST_F(NotificationAudioTest, ANewAlertCutsOffTheOneSounding)
{
    audio.play(wav("a.wav", 2, 16, QByteArray(400, '\x01')));
    FakeAudioStream* first = backend.last();
    first->enter(QAudio::ActiveState);
    // 100 mono 8-bit samples become 200 stereo bytes.
    audio.play(wav("b.wav", 1, 8, QByteArray(100, '\x02')));
    EXPECT_EQ(first->stops, 1);
    EXPECT_EQ(backend.streams.size(), 2u); // another format, another sink
    EXPECT_EQ(playing(), QByteArray(200, '\x02'));

    // Reaching the end stops the sink; other status texts change nothing.
    FakeAudioStream* second = backend.last();
    // Only entering IdleState stops the sink; a status text alone changes nothing.
    audio.status("idle");
    EXPECT_EQ(second->stops, 0);
    second->enter(QAudio::IdleState);
    EXPECT_EQ(second->stops, 1);
}

TEST_F(NotificationAudioTest, BigEndianSamplesPlayInTheHostByteOrder)
{
    // Big-endian bytes 12 34 must read back as 0x1234 in host order.
    audio.play(wav("rifx.wav", 2, 16, QByteArray("\x12\x34\x56\x78", 4), true));
    std::int16_t samples[2];
    ASSERT_EQ(playing().size(), 4);
    std::memcpy(samples, playing().constData(), 4);
    EXPECT_EQ(samples[0], 0x1234);
    EXPECT_EQ(samples[1], 0x5678);
}

TEST_F(NotificationAudioTest, OutputRefusesWhatItCannotPlay)
{
    NotificationSoundOutput output;
    QStringList texts;
    QObject::connect(&output, &NotificationSoundOutput::error,
                     [&](const QString& t) { texts << t; });
    // One refusal per call, in the order the checks are made below: no device, invalid format,
    // empty data, unsupported format, failed start.
    backend.nullDevices = true;
    output.play("ab", pcm16(8000, 1));
    backend.nullDevices = false;
    output.play("ab", pcm16(0, 1));
    output.play({}, pcm16(8000, 1));
    backend.supported = false;
    output.play("ab", pcm16(8000, 1));
    backend.supported = true;
    backend.errorOnCreate = QAudio::OpenError;
    output.play("ab", pcm16(8000, 1));
    EXPECT_EQ(texts, QStringList({"No audio output device configured.",
                                  "Requested audio format is not valid.", "Audio data is empty.",
                                  "Requested audio format is not supported on device.",
                                  "Failed to start audio output."}));
}

TEST(NotificationConversions, WidenTwentyFourBitSamplesKeepingTheSign)
{
    // Each 3-byte sample goes into the top three bytes with a zero low byte, keeping the sign: FF
    // FF FF becomes −256, 00 00 80 the most negative value.
    const QByteArray out = NotificationAudio::pcm24le_to_int32le(
        QByteArray("\x01\x02\x03\xff\xff\xff\x00\x00\x80", 9));
    ASSERT_EQ(out.size(), 12);
    qint32 values[3];
    std::memcpy(values, out.constData(), 12);
    EXPECT_EQ(values[0], 0x03020100);
    EXPECT_EQ(values[1], -256);
    EXPECT_EQ(values[2], qint32(0x80000000));
    // Input that is not a whole number of 3-byte samples gives an empty result.
    EXPECT_TRUE(NotificationAudio::pcm24le_to_int32le(QByteArray(4, '\0')).isEmpty());
}

TEST(NotificationConversions, UpmixRules)
{
    struct Case
    {
        QAudioFormat::SampleFormat format;
        int channels;
        qsizetype bytes;
        bool accepted;
        qsizetype bytesAfter;
    };
    // Mono data of a whole number of samples doubles in size and its format becomes stereo;
    // refused data keeps its size and channel count; stereo is accepted unchanged.
    const Case cases[] = {
        {QAudioFormat::UInt8, 1, 3, true, 6},  {QAudioFormat::Int16, 1, 4, true, 8},
        {QAudioFormat::Int16, 1, 3, false, 3}, {QAudioFormat::Int32, 1, 6, false, 6},
        {QAudioFormat::Float, 1, 8, true, 16}, {QAudioFormat::Unknown, 1, 4, false, 4},
        {QAudioFormat::Int16, 2, 3, true, 3},
    };
    for (const Case& c : cases) {
        QAudioFormat format = pcm16(8000, c.channels);
        format.setSampleFormat(c.format);
        QByteArray data(c.bytes, '\x05');
        EXPECT_EQ(NotificationAudio::upmixMonoToStereoInPlace(format, data), c.accepted);
        EXPECT_EQ(data.size(), c.bytesAfter);
        EXPECT_EQ(format.channelCount(), c.accepted ? 2 : c.channels);
    }
}

} // namespace
