/*
 * Converts between the radio's single stream of 16-bit samples and sound-card frames of one or two
 * channels: store takes one sample from each captured frame, load builds one playback frame from
 * one sample.
 */
#include "modem/AudioDevice.h"

#include <cstring>

bool AudioDevice::initialize(OpenMode mode, Channel channel)
{
    m_channel = channel;
    // Unbuffered keeps QIODevice from adding its own buffer in front of readData and writeData.
    return open(mode | Unbuffered);
}

// Audio buffers carry no alignment promise, so samples are copied byte-wise.
void AudioDevice::store(const char* frames, qint64 count, Channel channel,
                        std::int16_t* destination)
{
    const qint64 stride = bytesPerFrame(channel);
    // For a stereo frame of 4 bytes, the Right sample of frame 3 starts at byte 3*4+2 = 14; Mono,
    // Left and Both read at offset 0.
    const qint64 offset = channel == Right ? 2 : 0;
    for (qint64 i = 0; i < count; ++i)
        std::memcpy(destination + i, frames + i * stride + offset, sizeof(std::int16_t));
}

void AudioDevice::load(std::int16_t sample, Channel channel, char* destination)
{
    const std::int16_t silence = 0;
    const auto put = [destination](int index, std::int16_t value) {
        std::memcpy(destination + index * sizeof value, &value, sizeof value);
    };
    switch (channel) {
    case Mono:
        put(0, sample);
        return;
    case Left:
        put(0, sample);
        // Left and Right put silence on the other channel; Both copies the sample to both.
        put(1, silence);
        return;
    case Right:
        put(0, silence);
        put(1, sample);
        return;
    case Both:
        put(0, sample);
        put(1, sample);
        return;
    }
}
