#pragma once

// What the rig-program targets share: the input's layout (a flag byte, then one
// scripted reply per line) and the session each drives through its back end.

#include "rig/RigProgramWaits.h"
#include "rig/Transceiver.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace fuzz {

struct RigProgramInput
{
    bool option = false;                       // bit 0 of the flag byte, the target's own choice
    bool split = false;                        // bit 1
    Transceiver::MODE mode = Transceiver::UNK; // bits 2-5
    std::shared_ptr<QList<QByteArray>> lines;  // the scripted replies
};

inline std::optional<RigProgramInput> read_rig_program_input(std::uint8_t const* data,
                                                             std::size_t size)
{
    if (size == 0)
        return std::nullopt;
    RigProgramInput input;
    input.option = data[0] & 1;
    input.split = data[0] & 2;
    input.mode = Transceiver::MODE((data[0] >> 2 & 15) % (Transceiver::DIG_FM + 1));
    input.lines = std::make_shared<QList<QByteArray>>(
        QByteArray(reinterpret_cast<char const*>(data + 1), qsizetype(size - 1)).split('\n'));
    return input;
}

// The next scripted reply, or none where the stand-in answers itself: a line
// "=" and the end of the script.
inline auto scripted_replies(std::shared_ptr<QList<QByteArray>> lines)
{
    return [lines = std::move(lines), next = qsizetype{0}]() mutable -> std::optional<QByteArray> {
        if (next >= lines->size())
            return std::nullopt;
        QByteArray const& line = lines->at(next++);
        if (line == "=")
            return std::nullopt;
        return line;
    };
}

// A reply that never comes is given up after a short while, not waited for.
inline RigProgramWaits const short_waits{-1, 100, 0, 0, 0};

inline Transceiver::TransceiverState request(Radio::Frequency rx, Radio::Frequency tx, bool ptt,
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

// Start, a frequency, a (split) transmission, three polls, a retune and the stop.
template <typename Rig> void drive_rig_session(Rig& rig, RigProgramInput const& input)
{
    rig.start(1);
    rig.set(request(14074000, 0, false, input.mode), 2);
    rig.set(request(14074000, input.split ? 14076000 : 0, true, input.mode), 3);
    for (int poll = 0; poll < 3; ++poll)
        QMetaObject::invokeMethod(&rig, "handle_timeout", Qt::DirectConnection);
    rig.set(request(7078000, 0, false, input.mode), 4);
    rig.stop();
}

} // namespace fuzz
