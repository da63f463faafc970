#include "rig/TransceiverFactory.h"

#include "rig/EnumKeyStream.h"

char const* const TransceiverFactory::basic_transceiver_name_ = "None";

#define SKYLOOM_DEFINE_ENUM_KEY_STREAM(E)                                                          \
    QString enum_to_qstring(E const& value)                                                        \
    {                                                                                              \
        return enum_key_string(value);                                                             \
    }                                                                                              \
    QDataStream& operator<<(QDataStream& stream, E const& value)                                   \
    {                                                                                              \
        return write_enum_key(stream, value);                                                      \
    }                                                                                              \
    QDataStream& operator>>(QDataStream& stream, E& value)                                         \
    {                                                                                              \
        return read_enum_key(stream, value);                                                       \
    }

SKYLOOM_DEFINE_ENUM_KEY_STREAM(TransceiverFactory::DataBits)
SKYLOOM_DEFINE_ENUM_KEY_STREAM(TransceiverFactory::StopBits)
SKYLOOM_DEFINE_ENUM_KEY_STREAM(TransceiverFactory::Handshake)
SKYLOOM_DEFINE_ENUM_KEY_STREAM(TransceiverFactory::PTTMethod)
SKYLOOM_DEFINE_ENUM_KEY_STREAM(TransceiverFactory::TXAudioSource)
SKYLOOM_DEFINE_ENUM_KEY_STREAM(TransceiverFactory::SplitMode)
