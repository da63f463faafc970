// Arbitrary files through BWFFile: read as a recording, and opened read-write,
// changed and closed, which writes its chunks back.

#include "fuzz/FuzzEnvironment.h"
#include "modem/BWFFile.h"

#include <QAudioFormat>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// Touches every getter, including all the bext fields, so that each parsed chunk is used. It then
// reads the audio in 1000-byte blocks until read returns zero or less, and finally reads one more
// block after seeking to half the size, which checks reads after a seek.
void read_everything(BWFFile& file)
{
    file.format();
    file.bitsPerSample();
    file.blockAlign();
    file.list_info();
    file.bext_description();
    file.bext_originator();
    file.bext_originator_reference();
    file.bext_origination_date_time();
    file.bext_time_reference();
    file.bext_version();
    file.bext_umid();
    file.bext_loudness_value();
    file.bext_loudness_range();
    file.bext_max_true_peak_level();
    file.bext_max_momentary_loudness();
    file.bext_max_short_term_loudness();
    file.bext_coding_history();

    char block[1000];
    while (file.read(block, sizeof block) > 0) {
    }
    file.seek(file.size() / 2);
    file.read(block, sizeof block);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // One file, overwritten for each input, so repeated runs leave nothing behind but the last
    // input.
    static QString const path = fuzz::scratch_directory() + "/input.wav";
    if (!fuzz::write_file(path, data, size))
        return 0;

    {
        // The braces close the read-only file before the same path is opened read-write.
        BWFFile file{QAudioFormat{}, path};
        if (file.open(QIODevice::ReadOnly))
            read_everything(file);
    }

    BWFFile file{QAudioFormat{}, path};
    if (!file.open(QIODevice::ReadWrite))
        return 0;
    read_everything(file);
    // Changing a bext field, the description and an INFO entry, then appending audio, makes close
    // write the chunks back.
    file.bext_loudness_value(1);
    file.bext_description("fuzz");
    file.list_info()[{'I', 'C', 'M', 'T'}] = "fuzz";
    file.seek(file.size());
    file.write("\1\2\3\4", 4);
    file.close();

    // The rewritten file is parsed again, so what close produced is read back too.
    BWFFile reread{QAudioFormat{}, path};
    if (reread.open(QIODevice::ReadOnly))
        read_everything(reread);
    return 0;
}
