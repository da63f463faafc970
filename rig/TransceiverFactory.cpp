#include "rig/TransceiverFactory.h"

#include "rig/EmulateSplitTransceiver.h"
#include "rig/EnumKeyStream.h"
#include "rig/hamlib/HamlibTransceiver.h"

#include <QThread>

char const* const TransceiverFactory::basic_transceiver_name_ = "None";

namespace {

// Model numbers from here on belong to the back ends that talk to rig programs.
constexpr int first_tcp_back_end_model = 9900;

void move_to(QObject* object, QThread* thread)
{
    if (thread)
        object->moveToThread(thread);
}

} // namespace

TransceiverFactory::TransceiverFactory(QObject* parent) : QObject{parent}
{
    HamlibTransceiver::register_transceivers(&transceivers_);
}

TransceiverFactory::~TransceiverFactory()
{
    HamlibTransceiver::unregister_transceivers();
}

TransceiverFactory::Capabilities::PortType
TransceiverFactory::CAT_port_type(QString const& name) const
{
    return capabilities(name).port_type;
}

bool TransceiverFactory::has_CAT_PTT(QString const& name) const
{
    auto const rig = capabilities(name);
    return rig.has_CAT_PTT || rig.model_number >= first_tcp_back_end_model;
}

bool TransceiverFactory::has_CAT_PTT_mic_data(QString const& name) const
{
    return capabilities(name).has_CAT_PTT_mic_data;
}

bool TransceiverFactory::has_CAT_indirect_serial_PTT(QString const& name) const
{
    return capabilities(name).has_CAT_indirect_serial_PTT;
}

bool TransceiverFactory::has_asynchronous_CAT(QString const& name) const
{
    return capabilities(name).asynchronous;
}

std::unique_ptr<Transceiver> TransceiverFactory::create(ParameterPack const& params,
                                                        QThread* thread) const
{
    std::unique_ptr<Transceiver> result =
        std::make_unique<HamlibTransceiver>(capabilities(params.rig_name).model_number, params);
    move_to(result.get(), thread);
    if (params.split_mode == split_mode_emulate) {
        result = std::make_unique<EmulateSplitTransceiver>(std::move(result));
        move_to(result.get(), thread);
    }
    return result;
}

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
