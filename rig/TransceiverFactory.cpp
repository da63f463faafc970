/*
 * Fills the registry of drivable rigs, answers capability questions from it and builds the
 * transceiver object for a rig choice. It also defines the settings-stream operators for the
 * factory's enumerations. The constructor has each back end register its rigs into transceivers_,
 * the two TCP back ends under fixed model numbers, and the destructor undoes Hamlib's
 * registration. Capability queries look the name up in that map, so an unknown name reads as all
 * zeros. create picks a back end by the registered model number and adds a PTT-only Hamlib object
 * for the TCP back ends when keying is not by CAT. It may then wrap the result for emulated split,
 * moving each object to the target thread.
 */
#include "rig/TransceiverFactory.h"

#include "rig/EmulateSplitTransceiver.h"
#include "rig/EnumKeyStream.h"
#include "rig/dxlab/DXLabSuiteCommanderTransceiver.h"
#include "rig/hamlib/HamlibTransceiver.h"
#include "rig/hrd/HRDTransceiver.h"

#include <QThread>

char const* const TransceiverFactory::basic_transceiver_name_ = "None";

namespace {

// Model numbers from here on belong to the back ends that talk to rig programs.
constexpr int first_tcp_back_end_model = 9900;
// Both numbers must stay at or above first_tcp_back_end_model, because has_CAT_PTT treats every
// model from there up as able to key by CAT.
constexpr int commander_model = 9900;
constexpr int hrd_model = 9901;

// A null thread leaves the object on the thread that created it.
void move_to(QObject* object, QThread* thread)
{
    if (thread)
        object->moveToThread(thread);
}

} // namespace

TransceiverFactory::TransceiverFactory(QObject* parent) : QObject{parent}
{
    HamlibTransceiver::register_transceivers(&transceivers_);
    DXLabSuiteCommanderTransceiver::register_transceivers(&transceivers_, commander_model);
    HRDTransceiver::register_transceivers(&transceivers_, hrd_model);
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
    // A name registered with model 9901 and has_CAT_PTT false still gives true.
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
    // An unregistered name gives model 0, which falls to the Hamlib branch.
    auto const model = capabilities(params.rig_name).model_number;
    std::unique_ptr<Transceiver> result;
    if (model == hrd_model || model == commander_model) {
        // Without CAT keying, a PTT-only Hamlib object keys the transmitter
        // beside the rig program.
        bool const cat_ptt = params.ptt_type == PTT_method_CAT;
        std::unique_ptr<TransceiverBase> ptt_rig;
        // Any method other than CAT, VOX included, builds the PTT-only Hamlib object from the PTT
        // method and port. It is moved to the thread before being handed to the TCP back end.
        if (!cat_ptt) {
            ptt_rig = std::make_unique<HamlibTransceiver>(params.ptt_type, params.ptt_port);
            move_to(ptt_rig.get(), thread);
        }
        if (model == hrd_model)
            result =
                std::make_unique<HRDTransceiver>(std::move(ptt_rig), params.network_port, cat_ptt,
                                                 params.audio_source, params.poll_interval);
        else
            result = std::make_unique<DXLabSuiteCommanderTransceiver>(
                std::move(ptt_rig), params.network_port, cat_ptt, params.poll_interval);
    } else {
        result = std::make_unique<HamlibTransceiver>(model, params);
    }
    // The inner object is moved before wrapping, so the wrapper and what it wraps end up on the
    // same thread.
    move_to(result.get(), thread);
    if (params.split_mode == split_mode_emulate) {
        result = std::make_unique<EmulateSplitTransceiver>(std::move(result));
        move_to(result.get(), thread);
    }
    return result;
}

// Each expansion defines, for one enumeration, the three functions the header declares. All of
// them go through the key-name helpers from EnumKeyStream.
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
