// The Ham Radio Deluxe back end against a server on a loopback port whose
// replies come from the input: the discovery of the radio and its controls at
// start, then requests (frequency, split, mode, PTT), polls and the stop. The
// server is the tests' stand-in, a two-VFO radio with a split button and a mode
// dropdown, which answers whatever the input leaves to it.
//
// Input: a flag byte (bit 0 text lines instead of framed messages, bit 1 a
// split request, bits 2-5 the mode asked for), then one reply per line, each
// answering the next command the back end sends (its address left out); a line
// "=" leaves the answer to the stand-in, and so does the end of the input.

#include "fuzz/FuzzEnvironment.h"
#include "fuzz/RigProgramSession.h"
#include "rig/hrd/HRDTransceiver.h"
#include "tests/rig/FakeHamRadioDeluxe.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_qt_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const input = fuzz::read_rig_program_input(data, size);
    if (!input)
        return 0;
    bool const text_lines = input->option;

    FakeHamRadioDeluxe server;
    {
        auto radio = server.lock();
        radio->framed = !text_lines;
        radio->buttons = QStringList{"VFO A", "VFO B", "Split", "TX"};
        radio->down["VFO A"] = true;
        radio->add_dropdown("Mode", {"LSB", "USB", "CW", "CW-R", "AM", "FM", "SPEC"}, "USB");
        radio->reply = [next = fuzz::scripted_replies(input->lines)](
                           QString const&) mutable -> std::optional<QString> {
            auto const line = next();
            if (!line)
                return std::nullopt;
            return QString::fromUtf8(*line);
        };
    }
    if (!server.start())
        std::abort();

    HRDTransceiver rig{
        {},      server.address(), true, TransceiverFactory::TX_audio_source_front, 0,
        nullptr, fuzz::short_waits};
    fuzz::drive_rig_session(rig, *input);
    return 0;
}
