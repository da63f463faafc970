// Arbitrary files as alert sounds: NotificationAudio reads, converts and plays
// them on an audio backend that takes every format.

#include "fuzz/FuzzEnvironment.h"
#include "modem/NotificationAudio.h"
#include "tests/modem/FakeAudio.h"

#include <QAudioDevice>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static QString const path = fuzz::scratch_directory() + "/alert.wav";
    if (!fuzz::write_file(path, data, size))
        return 0;

    FakeAudioBackend backend;
    NotificationAudio audio;
    audio.setDevice(QAudioDevice{});
    audio.play(path);
    audio.play(path); // the second time from the cache
    audio.stop();
    return 0;
}
