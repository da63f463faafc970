/*
 * Gives MODE its text, stream output and stream input by enumerator key name through the
 * EnumKeyStream helpers. It also prints a TransceiverState on one debug line.
 */
#include "rig/Transceiver.h"

#include "rig/EnumKeyStream.h"

#include <QDebug>

QString enum_to_qstring(Transceiver::MODE const& mode)
{
    return enum_key_string(mode);
}

QDataStream& operator<<(QDataStream& stream, Transceiver::MODE const& mode)
{
    return write_enum_key(stream, mode);
}

QDataStream& operator>>(QDataStream& stream, Transceiver::MODE& mode)
{
    return read_enum_key(stream, mode);
}

namespace {

char const* split_text(Transceiver::SplitState split)
{
    switch (split) {
    case Transceiver::SplitState::on:
        return "on";
    case Transceiver::SplitState::off:
        return "off";
    // Any SplitState other than on or off prints as "unknown".
    default:
        return "unknown";
    }
}

} // namespace

QDebug operator<<(QDebug debug, Transceiver::TransceiverState const& state)
{
    // The saver restores the stream's spacing after nospace, so later output to the same QDebug is
    // unaffected.
    QDebugStateSaver saver{debug};
    debug.nospace() << "Transceiver::TransceiverState(online: " << (state.online ? "yes" : "no")
                    << " Frequency {" << state.frequency << "Hz, " << state.tx_frequency << "Hz} "
                    << state.mode << "; SPLIT: " << split_text(state.split)
                    << "; PTT: " << (state.ptt ? "on" : "off") << ')';
    return debug;
}
