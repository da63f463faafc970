// The DXLab Suite Commander back end against a server on a loopback port whose
// replies come from the input: the start with its probe of the tuning step,
// then requests (frequency, split, mode, PTT), polls and the stop. The server is
// the tests' stand-in, which answers whatever the input leaves to it.
//
// Input: a flag byte (bit 0 PTT through Commander, bit 1 a split request,
// bits 2-5 the mode asked for), then one reply per line, sent as it is in
// answer to the next command the back end sends; an empty line sends nothing, a
// line "=" leaves the answer to the stand-in, and so does the end of the input.

#include "fuzz/FuzzEnvironment.h"
#include "fuzz/RigProgramSession.h"
#include "rig/dxlab/DXLabSuiteCommanderTransceiver.h"
#include "tests/rig/FakeCommander.h"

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
    bool const ptt_through_commander = input->option;

    FakeCommander server;
    server.lock()->reply = [next = fuzz::scripted_replies(input->lines)](
                               QString const&, int) mutable { return next(); };
    if (!server.start())
        std::abort();

    DXLabSuiteCommanderTransceiver rig{{}, server.address(), ptt_through_commander,
                                       0,  nullptr,          fuzz::short_waits};
    fuzz::drive_rig_session(rig, *input);
    return 0;
}
