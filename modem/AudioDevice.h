#pragma once

#include <QIODevice>
#include <QMetaType>

#include <cstdint>

// Base of the modem's two audio endpoints, the receive sink and the transmit
// source: a sequential device of 16-bit native-order samples that knows which
// sound-card channel carries the radio signal.
class AudioDevice : public QIODevice
{
    Q_OBJECT

public:
    // Numbers are stored in the settings and travel as signed 32-bit values.
    enum Channel : int { Mono, Left, Right, Both };

    explicit AudioDevice(QObject* parent = nullptr) : QIODevice(parent) {}

    // Remembers the channel and opens the device, always unbuffered.
    bool initialize(OpenMode mode, Channel channel);

    bool isSequential() const override { return true; }

    static constexpr qint64 bytesPerFrame(Channel channel) { return channel == Mono ? 2 : 4; }

    // Capture: one radio sample out of each of `count` frames laid out for `channel`.
    static void store(const char* frames, qint64 count, Channel channel, std::int16_t* destination);
    // Playback: spreads one sample over the frame at `destination`.
    static void load(std::int16_t sample, Channel channel, char* destination);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }

    Channel m_channel = Mono;
};

Q_DECLARE_METATYPE(AudioDevice::Channel)
