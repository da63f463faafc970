#pragma once

#include "modem/AudioStream.h"

#include <QString>

#include <ostream>
#include <vector>

// A stream that records what is asked of it; the test drives its state and error.
class FakeAudioStream : public AudioStream
{
public:
    explicit FakeAudioStream(const QAudioFormat& format) : format_(format) {}

    QAudioFormat format() const override { return format_; }
    void setBufferSize(qsizetype bytes) override { bufferSize_ = bytes; }
    qsizetype bufferSize() const override { return bufferSize_; }
    void start(QIODevice* device) override
    {
        device_ = device;
        ++starts;
    }
    void stop() override { ++stops; }
    void reset() override { ++resets; }
    void suspend() override { ++suspends; }
    void resume() override { ++resumes; }
    QAudio::Error error() const override { return error_; }
    QAudio::State state() const override { return state_; }
    void setVolume(qreal volume) override { volume_ = volume; }

    void enter(QAudio::State state, QAudio::Error error = QAudio::NoError)
    {
        state_ = state;
        error_ = error;
        emit stateChanged(state);
    }

    QAudioFormat format_;
    qsizetype bufferSize_ = -1;
    QIODevice* device_ = nullptr;
    QAudio::Error error_ = QAudio::NoError;
    QAudio::State state_ = QAudio::StoppedState;
    qreal volume_ = -1;
    int starts = 0, stops = 0, resets = 0, suspends = 0, resumes = 0;
};

// What the code under test owns: it forwards every call to a FakeAudioStream
// that the backend keeps, so a test can still read a stream's record after the
// code under test has replaced and destroyed it.
class FakeAudioStreamHandle : public AudioStream
{
public:
    explicit FakeAudioStreamHandle(FakeAudioStream* stream) : stream_(stream)
    {
        connect(stream, &AudioStream::stateChanged, this, &AudioStream::stateChanged);
    }

    QAudioFormat format() const override { return stream_->format(); }
    void setBufferSize(qsizetype bytes) override { stream_->setBufferSize(bytes); }
    qsizetype bufferSize() const override { return stream_->bufferSize(); }
    void start(QIODevice* device) override { stream_->start(device); }
    void stop() override { stream_->stop(); }
    void reset() override { stream_->reset(); }
    void suspend() override { stream_->suspend(); }
    void resume() override { stream_->resume(); }
    QAudio::Error error() const override { return stream_->error(); }
    QAudio::State state() const override { return stream_->state(); }
    void setVolume(qreal volume) override { stream_->setVolume(volume); }

private:
    FakeAudioStream* stream_;
};

// Installed for the life of the object: every device is "present" unless
// `nullDevices` is set, and supports every format unless `supported` is false.
class FakeAudioBackend : public AudioBackend
{
public:
    FakeAudioBackend() { AudioBackend::setInstance(this); }
    ~FakeAudioBackend() override { AudioBackend::setInstance(nullptr); }

    bool isNull(const QAudioDevice&) const override { return nullDevices; }
    QAudioFormat preferredFormat(const QAudioDevice&) const override { return preferred; }
    bool isFormatSupported(const QAudioDevice&, const QAudioFormat& format) const override
    {
        asked.push_back(format);
        return supported;
    }
    std::unique_ptr<AudioStream> createSource(const QAudioDevice&,
                                              const QAudioFormat& format) override
    {
        return make(format);
    }
    std::unique_ptr<AudioStream> createSink(const QAudioDevice&,
                                            const QAudioFormat& format) override
    {
        return make(format);
    }

    FakeAudioStream* last() const { return streams.empty() ? nullptr : streams.back(); }

    bool nullDevices = false;
    bool supported = true;
    QAudio::Error errorOnCreate = QAudio::NoError;
    QAudioFormat preferred;
    mutable std::vector<QAudioFormat> asked;
    std::vector<FakeAudioStream*> streams; // every stream made, in order; owned by `made_`

private:
    std::unique_ptr<AudioStream> make(const QAudioFormat& format)
    {
        auto& stream = made_.emplace_back(std::make_unique<FakeAudioStream>(format));
        stream->error_ = errorOnCreate;
        streams.push_back(stream.get());
        return std::make_unique<FakeAudioStreamHandle>(stream.get());
    }

    std::vector<std::unique_ptr<FakeAudioStream>> made_;
};

inline QAudioFormat pcm16(int rate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Readable test failures for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
