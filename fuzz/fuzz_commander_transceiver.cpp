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
#include "rig/dxlab/DXLabSuiteCommanderTransceiver.h"
#include "tests/rig/FakeCommander.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

Transceiver::TransceiverState request(Radio::Frequency rx, Radio::Frequency tx, bool ptt,
                                      Transceiver::MODE mode)
{
    Transceiver::TransceiverState state;
    state.online = true;
    state.frequency = rx;
    state.tx_frequency = tx;
    state.ptt = ptt;
    state.mode = mode;
    return state;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_qt_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    bool const ptt_through_commander = data[0] & 1;
    bool const split = data[0] & 2;
    auto const mode = Transceiver::MODE((data[0] >> 2 & 15) % (Transceiver::DIG_FM + 1));
    auto const lines = std::make_shared<QList<QByteArray>>(
        QByteArray(reinterpret_cast<char const*>(data + 1), qsizetype(size - 1)).split('\n'));

    FakeCommander server;
    server.lock()->reply = [lines, next = qsizetype{0}](QString const&,
                                                         int) mutable -> std::optional<QByteArray> {
        if (next >= lines->size())
            return std::nullopt;
        QByteArray const& line = lines->at(next++);
        if (line == "=")
            return std::nullopt;
        return line;
    };
    if (!server.start())
        std::abort();

    // A reply that never comes is given up after a short while, not waited for.
    RigProgramWaits const waits{-1, 100, 0, 0, 0};
    DXLabSuiteCommanderTransceiver rig{{}, server.address(), ptt_through_commander, 0, nullptr,
                                       waits};
    rig.start(1);
    rig.set(request(14074000, 0, false, mode), 2);
    rig.set(request(14074000, split ? 14076000 : 0, true, mode), 3);
    for (int poll = 0; poll < 3; ++poll)
        QMetaObject::invokeMethod(&rig, "handle_timeout", Qt::DirectConnection);
    rig.set(request(7078000, 0, false, mode), 4);
    rig.stop();
    return 0;
}
