/*
 * Drives SoundOutput and SoundInput against FakeAudioBackend, which records each stream the
 * classes create, the formats they ask for and the calls made on each stream. It also lets a test
 * refuse formats, hide devices or fail creation. Tests read the newest stream through
 * backend.last() and push state changes into it with enter(), then compare the status and error
 * text the classes emit.
 */
#include "FakeAudio.h"
#include "modem/Detector.h"
#include "modem/SoundInput.h"
#include "modem/SoundOutput.h"

#include <QBuffer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Collects the first argument of each emission the spy recorded, in emission order, so a whole
// sequence of messages is compared at once.
QStringList texts(const QSignalSpy& spy)
{
    QStringList out;
    for (const auto& args : spy)
        out << args.at(0).toString();
    return out;
}

class SoundOutputTest : public ::testing::Test
{
protected:
    FakeAudioBackend backend;
    SoundOutput output;
    QSignalSpy errors{&output, &SoundOutput::error};
    QSignalSpy statuses{&output, &SoundOutput::status};
    QBuffer source;
};

// Attenuation is in dB and becomes an amplitude factor: 20 dB gives 10^(-20/20) = 0.1 and 0 dB
// gives 1.0. Changes made after restart reach the live stream, and resetAttenuation() returns to 0
// dB whatever was set before.
TEST_F(SoundOutputTest, AttenuationIsAVolume)
{
    output.setFormat(QAudioDevice(), 2);
    output.setAttenuation(20);
    EXPECT_NEAR(output.attenuation(), 20, 1e-9);
    output.restart(&source);
    EXPECT_NEAR(backend.last()->volume_, 0.1, 1e-12);
    output.setAttenuation(0);
    EXPECT_DOUBLE_EQ(backend.last()->volume_, 1.0);
    output.setAttenuation(6);
    output.resetAttenuation();
    EXPECT_DOUBLE_EQ(backend.last()->volume_, 1.0);
    EXPECT_NEAR(output.attenuation(), 0, 1e-12);
}

// Three bad formats (zero rate, zero channels, unknown sample type) are each refused as not valid,
// the unsupported one gets its own message, and none of the four replaces the 48 kHz stereo
// format.
TEST_F(SoundOutputTest, RefusesInvalidAndUnsupportedFormatsKeepingThePrevious)
{
    output.setFormat(QAudioDevice(), 2, 100);
    ASSERT_EQ(output.format(), pcm16(48000, 2));
    QAudioFormat unknownSamples = pcm16(48000, 1);
    unknownSamples.setSampleFormat(QAudioFormat::Unknown);
    for (const QAudioFormat& bad : {pcm16(0, 2), pcm16(48000, 0), unknownSamples})
        output.setDeviceFormat(QAudioDevice(), bad);
    backend.supported = false;
    output.setFormat(QAudioDevice(), 1);
    EXPECT_EQ(texts(errors),
              QStringList({"Requested output audio format is not valid.",
                           "Requested output audio format is not valid.",
                           "Requested output audio format is not valid.",
                           "Requested output audio format is not supported on device."}));
    EXPECT_EQ(output.format(), pcm16(48000, 2));

    // msBuffered 100 of 48 kHz, 2 channels, 16 bits.
    output.restart(&source);
    // 48000 frames/s × 0.1 s = 4800 frames, × 2 channels × 2 bytes = 19200 bytes.
    EXPECT_EQ(backend.last()->bufferSize_, 19200);
    EXPECT_EQ(backend.last()->device_, &source);
}

TEST_F(SoundOutputTest, DefaultBufferWhenNoLengthIsGiven)
{
    output.setFormat(QAudioDevice(), 1);
    output.restart(&source);
    // No length gives a recorded size of -1 rather than one derived from the format.
    EXPECT_EQ(backend.last()->bufferSize_, -1);
}

TEST_F(SoundOutputTest, NoDeviceIsReportedOnceThenAnEarlierStreamIsReused)
{
    // With no device and no earlier stream, the first restart reports the error, the second stays
    // silent, and no stream is created either time.
    backend.nullDevices = true;
    output.restart(&source);
    output.restart(&source);
    EXPECT_EQ(texts(errors), QStringList({"No audio output device configured."}));
    EXPECT_TRUE(backend.streams.empty());

    backend.nullDevices = false;
    output.setFormat(QAudioDevice(), 1);
    output.restart(&source);
    ASSERT_EQ(backend.streams.size(), 1u);
    // Once a stream exists, losing the device does not matter: the same stream is restarted on the
    // new source, so starts reaches 2.
    backend.nullDevices = true;
    QBuffer other;
    output.restart(&other);
    EXPECT_EQ(backend.streams.size(), 1u);
    EXPECT_EQ(backend.last()->device_, &other);
    EXPECT_EQ(backend.last()->starts, 2);
}

TEST_F(SoundOutputTest, SuspendAndResumeOnlyFromTheMatchingState)
{
    output.setFormat(QAudioDevice(), 1);
    output.restart(&source);
    FakeAudioStream* stream = backend.last();
    // suspend() acts only on an Active stream and resume() only on a Suspended one, so from Idle
    // both are ignored.
    stream->state_ = QAudio::IdleState;
    output.suspend();
    output.resume();
    EXPECT_EQ(stream->suspends + stream->resumes, 0);
    stream->state_ = QAudio::ActiveState;
    output.suspend();
    stream->state_ = QAudio::SuspendedState;
    output.resume();
    EXPECT_EQ(stream->suspends, 1);
    EXPECT_EQ(stream->resumes, 1);
    // stop() both resets and stops the stream, once each.
    output.stop();
    EXPECT_EQ(stream->resets, 1);
    EXPECT_EQ(stream->stops, 1);
}

TEST_F(SoundOutputTest, ReportsStatesAndErrors)
{
    output.setFormat(QAudioDevice(), 1);
    output.restart(&source);
    FakeAudioStream* stream = backend.last();
    stream->enter(QAudio::ActiveState);
    stream->enter(QAudio::SuspendedState);
    stream->enter(QAudio::IdleState);
    stream->enter(QAudio::StoppedState);
    // A Stopped state carrying an error is reported as the status Error, not Stopped, and the
    // underrun adds its own message.
    stream->enter(QAudio::StoppedState, QAudio::UnderrunError);
    EXPECT_EQ(texts(statuses), QStringList({"Sending", "Suspended", "Idle", "Stopped", "Error"}));
    EXPECT_EQ(texts(errors),
              QStringList({"Audio data not being fed to the audio output device fast enough."}));
}

class SoundInputTest : public ::testing::Test
{
protected:
    FakeAudioBackend backend;
    SoundInput input;
    QSignalSpy errors{&input, &SoundInput::error};
    QSignalSpy statuses{&input, &SoundInput::status};
};

TEST_F(SoundInputTest, AsksFor48kHz16BitWithOneOrTwoChannels)
{
    // The float 44.1 kHz preference is ignored: each case asks for 48 kHz 16-bit, one channel for
    // Mono and two otherwise, with 1024 frames × 2 bytes × channels, e.g. 4096 bytes in stereo,
    // and opens the detector unbuffered as the device.
    backend.preferred = pcm16(44100, 2);
    backend.preferred.setSampleFormat(QAudioFormat::Float);
    Detector sink(12000, 60);
    struct Case
    {
        AudioDevice::Channel channel;
        int channels;
    };
    for (const Case& c : {Case{AudioDevice::Mono, 1}, Case{AudioDevice::Left, 2},
                          Case{AudioDevice::Right, 2}, Case{AudioDevice::Both, 2}}) {
        input.start(QAudioDevice(), 1024, &sink, c.channel);
        EXPECT_EQ(backend.asked.back(), pcm16(48000, c.channels));
        EXPECT_EQ(backend.last()->bufferSize_, 1024 * 2 * c.channels);
        EXPECT_EQ(backend.last()->device_, &sink);
        EXPECT_TRUE(sink.isOpen());
        EXPECT_TRUE(sink.openMode() & QIODevice::Unbuffered);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SoundInputTest, UnsupportedFormatLeavesNoStream)
{
    Detector sink(12000, 60);
    input.start(QAudioDevice(), 1024, &sink);
    backend.supported = false;
    // A refused format creates no second stream and closes the sink the first start opened.
    input.start(QAudioDevice(), 1024, &sink);
    EXPECT_EQ(texts(errors),
              QStringList({"Requested input audio format is not supported on device."}));
    EXPECT_EQ(backend.streams.size(), 1u);
    EXPECT_FALSE(sink.isOpen());
    input.suspend(); // no stream: nothing to do
    input.stop();
}

TEST_F(SoundInputTest, RestartClosesThePreviousSinkFirst)
{
    Detector first(12000, 60), second(12000, 60);
    input.start(QAudioDevice(), 512, &first);
    // Unlike output, each input start builds a new stream, after closing the previous sink.
    input.start(QAudioDevice(), 512, &second);
    EXPECT_FALSE(first.isOpen());
    EXPECT_TRUE(second.isOpen());
    EXPECT_EQ(backend.streams.size(), 2u);
}

TEST_F(SoundInputTest, ResumeAfterTheSinkIsGoneStillResumes)
{
    auto sink = std::make_unique<Detector>(12000, 60);
    input.start(QAudioDevice(), 512, sink.get());
    FakeAudioStream* stream = backend.last();
    // Destroying the sink does not stop resume() from reaching the stream.
    sink.reset();
    input.resume();
    EXPECT_EQ(stream->resumes, 1);
}

TEST_F(SoundInputTest, ReportsStreamErrorsBeforeTheErrorState)
{
    Detector sink(12000, 60);
    input.start(QAudioDevice(), 512, &sink);
    FakeAudioStream* stream = backend.last();
    stream->enter(QAudio::ActiveState);
    stream->enter(QAudio::StoppedState);
    stream->enter(QAudio::StoppedState, QAudio::IOError);
    EXPECT_EQ(texts(statuses), QStringList({"Receiving", "Stopped", "Error"}));
    EXPECT_EQ(texts(errors),
              QStringList({"An error occurred during read from the audio input device."}));
}

TEST_F(SoundInputTest, AStreamThatFailsToOpenIsReported)
{
    // A stream that fails on creation is still recorded but never started, and the sink stays
    // closed.
    backend.errorOnCreate = QAudio::OpenError;
    Detector sink(12000, 60);
    input.start(QAudioDevice(), 512, &sink);
    EXPECT_EQ(texts(errors),
              QStringList({"An error opening the audio input device has occurred."}));
    EXPECT_EQ(backend.last()->starts, 0);
    EXPECT_FALSE(sink.isOpen());
}

} // namespace
