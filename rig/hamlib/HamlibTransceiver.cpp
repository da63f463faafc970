// Registration of Hamlib's models, construction of the Hamlib handle from the
// rig parameters, configuration access and error conversion.

#include "rig/hamlib/HamlibTransceiver.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <hamlib/rig.h>

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <mutex>

Q_LOGGING_CATEGORY(hamlibtransceiver_velox, "hamlibtransceiver.velox", QtWarningMsg)

double HamlibTransceiver::dummy_frequency_ = 0.;
unsigned long long HamlibTransceiver::dummy_mode_ = 0;

namespace {

// Hamlib's model list is one table for the whole process. It is loaded by the
// first factory and unloaded only when the last one goes, so that a factory
// that is destroyed never takes the models from under another one.
std::mutex registration_mutex;
int registered_factories = 0;

// Never listed.
constexpr rig_model_t hidden_model = 6;

// A warning of Hamlib's that tells the operator nothing: its line reader
// writes "port_read is busy? direct=1" each time it finds EAGAIN in errno after
// a read, also one that succeeded, and then waits 5 ms and reads again, up to
// ten times.
bool is_noise(QByteArray const& message)
{
    return message.contains("port_read is busy?");
}

// A notice that Hamlib gives at its error level though nothing failed: its
// network back end says "netrigctl_close: done" each time it has closed the
// connection, so at every end of the program and every change of rig.
bool is_notice(QByteArray const& message)
{
    return message.endsWith("_close: done");
}

int log_hamlib_message(enum rig_debug_level_e level, rig_ptr_t, char const* format,
                       va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    auto const message = QByteArray{text}.trimmed();
    switch (level) {
    case RIG_DEBUG_BUG:
    case RIG_DEBUG_ERR:
        if (is_notice(message))
            qCDebug(hamlibtransceiver_velox, "Hamlib: %s", message.constData());
        else
            qCCritical(hamlibtransceiver_velox, "Hamlib: %s", message.constData());
        break;
    case RIG_DEBUG_WARN:
        if (is_noise(message))
            qCDebug(hamlibtransceiver_velox, "Hamlib: %s", message.constData());
        else
            qCWarning(hamlibtransceiver_velox, "Hamlib: %s", message.constData());
        break;
    default:
        qCDebug(hamlibtransceiver_velox, "Hamlib: %s", message.constData());
        break;
    }
    return 0;
}

QString latin1_trimmed(char const* text)
{
    return QString::fromLatin1(text ? text : "").trimmed();
}

TransceiverFactory::Capabilities::PortType port_type(long long hamlib_port)
{
    switch (hamlib_port) {
    case RIG_PORT_SERIAL:
        return TransceiverFactory::Capabilities::serial;
    case RIG_PORT_NETWORK:
        return TransceiverFactory::Capabilities::network;
    case RIG_PORT_USB:
        return TransceiverFactory::Capabilities::usb;
    default:
        return TransceiverFactory::Capabilities::none;
    }
}

int register_model(rig_model_t const model, rig_ptr_t data)
{
    if (model == hidden_model)
        return 1;
    auto* const transceivers = static_cast<TransceiverFactory::Transceivers*>(data);
    auto const name = model == RIG_MODEL_DUMMY
                          ? QString::fromLatin1(TransceiverFactory::basic_transceiver_name_)
                          : latin1_trimmed(rig_get_caps_cptr(model, RIG_CAPS_MFG_NAME_CPTR)) + ' ' +
                                latin1_trimmed(rig_get_caps_cptr(model, RIG_CAPS_MODEL_NAME_CPTR));
    auto const ptt_type = rig_get_caps_int(model, RIG_CAPS_PTT_TYPE);
    TransceiverFactory::Capabilities rig;
    rig.model_number = static_cast<int>(model);
    rig.port_type = port_type(rig_get_caps_int(model, RIG_CAPS_PORT_TYPE));
    rig.has_CAT_PTT =
        (ptt_type == RIG_PTT_RIG || ptt_type == RIG_PTT_RIG_MICDATA) && model != RIG_MODEL_DUMMY;
    rig.has_CAT_PTT_mic_data = ptt_type == RIG_PTT_RIG_MICDATA;
    // Of two models with the same name, the one visited later stands.
    transceivers->insert(name, rig);
    return 1;
}

int unregister_model(rig_model_t const model, rig_ptr_t)
{
    rig_unregister(model);
    return 1;
}

char const* serial_handshake(TransceiverFactory::Handshake handshake)
{
    switch (handshake) {
    case TransceiverFactory::handshake_none:
        return "None";
    case TransceiverFactory::handshake_XonXoff:
        return "XONXOFF";
    case TransceiverFactory::handshake_hardware:
        return "Hardware";
    default:
        return nullptr;
    }
}

char const* keying_line(TransceiverFactory::PTTMethod method)
{
    switch (method) {
    case TransceiverFactory::PTT_method_DTR:
        return "DTR";
    case TransceiverFactory::PTT_method_RTS:
        return "RTS";
    default:
        return nullptr;
    }
}

} // namespace

void HamlibTransceiver::register_transceivers(TransceiverFactory::Transceivers* transceivers)
{
    std::lock_guard lock{registration_mutex};
    if (registered_factories++ == 0) {
        // Hamlib switches the numeric locale to "C" around its exchanges and then
        // back to a name it read before the switch, which the switch has freed
        // unless that name is the built-in "C". The program formats numbers
        // through QLocale, so the C library's numeric locale can stay "C".
        std::setlocale(LC_NUMERIC, "C");
        rig_set_debug_callback(log_hamlib_message, nullptr);
        rig_set_debug(static_cast<rig_debug_level_e>(normal_debug_level()));
        rig_load_all_backends();
    }
    rig_list_foreach_model(register_model, transceivers);
}

void HamlibTransceiver::unregister_transceivers()
{
    std::lock_guard lock{registration_mutex};
    if (registered_factories > 0 && --registered_factories == 0)
        rig_list_foreach_model(unregister_model, nullptr);
}

int HamlibTransceiver::normal_debug_level()
{
    if (hamlibtransceiver_velox().isDebugEnabled())
        return RIG_DEBUG_TRACE;
    if (hamlibtransceiver_velox().isInfoEnabled())
        return RIG_DEBUG_VERBOSE;
    if (hamlibtransceiver_velox().isWarningEnabled())
        return RIG_DEBUG_WARN;
    return RIG_DEBUG_ERR;
}

int HamlibTransceiver::polling_debug_level()
{
    return hamlibtransceiver_velox().isDebugEnabled() ? RIG_DEBUG_WARN : RIG_DEBUG_ERR;
}

void HamlibTransceiver::RIGDeleter::cleanup(s_rig* rig)
{
    if (rig)
        rig_cleanup(rig);
}

HamlibTransceiver::HamlibTransceiver(TransceiverFactory::PTTMethod method, QString const& ptt_port,
                                     QObject* parent)
    : PollingTransceiver{0, parent}, hamlib_rig_{rig_init(RIG_MODEL_DUMMY)}, dummy_rig_{true}
{
    if (!hamlib_rig_)
        throw error{tr("Hamlib initialisation error")};
    if (auto const line = keying_line(method)) {
        if (!ptt_port.isEmpty())
            set_conf("ptt_pathname", ptt_port.toLatin1().constData());
        set_conf("ptt_type", line);
    } else if (method == TransceiverFactory::PTT_method_VOX) {
        set_conf("ptt_type", "None");
    }
}

HamlibTransceiver::HamlibTransceiver(int model_number,
                                     TransceiverFactory::ParameterPack const& params,
                                     QObject* parent)
    : PollingTransceiver{params.poll_interval, parent}
      // Hamlib ends the process when asked for model 0 (an unregistered rig name).
      ,
      hamlib_rig_{model_number > 0 ? rig_init(static_cast<rig_model_t>(model_number)) : nullptr},
      rear_data_port_{params.audio_source == TransceiverFactory::TX_audio_source_rear},
      dummy_rig_{model_number == RIG_MODEL_DUMMY}
{
    if (!hamlib_rig_)
        throw error{tr("Hamlib initialisation error")};
    auto const* const caps = hamlib_rig_->caps;
    can_read_frequency_ = caps->get_freq;
    can_read_mode_ = caps->get_mode;
    can_read_split_ = caps->get_split_vfo;

    if (!dummy_rig_) {
        // The rig parameters come after the file, so they win where both set a token.
        apply_options_file();
        switch (caps->port_type) {
        case RIG_PORT_SERIAL:
            if (!params.serial_port.isEmpty())
                set_conf("rig_pathname", params.serial_port.toLatin1().constData());
            set_conf("serial_speed", QByteArray::number(params.baud).constData());
            if (params.data_bits != TransceiverFactory::default_data_bits)
                set_conf("data_bits",
                         params.data_bits == TransceiverFactory::seven_data_bits ? "7" : "8");
            if (params.stop_bits != TransceiverFactory::default_stop_bits)
                set_conf("stop_bits",
                         params.stop_bits == TransceiverFactory::one_stop_bit ? "1" : "2");
            if (auto const handshake = serial_handshake(params.handshake))
                set_conf("serial_handshake", handshake);
            if (params.force_dtr)
                set_conf("dtr_state", params.dtr_high ? "ON" : "OFF");
            if (params.force_rts && params.handshake != TransceiverFactory::handshake_hardware)
                set_conf("rts_state", params.rts_high ? "ON" : "OFF");
            break;
        case RIG_PORT_NETWORK:
            if (!params.network_port.isEmpty())
                set_conf("rig_pathname", params.network_port.toLatin1().constData());
            break;
        case RIG_PORT_USB:
            if (!params.usb_port.isEmpty())
                set_conf("rig_pathname", params.usb_port.toLatin1().constData());
            break;
        default:
            throw error{tr("Unsupported CAT type")};
        }
    }

    if (auto const line = keying_line(params.ptt_type)) {
        // Keying on the CAT port itself needs no second path.
        if (!params.ptt_port.isEmpty() && params.ptt_port != "None" &&
            (dummy_rig_ || params.ptt_port != params.serial_port))
            set_conf("ptt_pathname", params.ptt_port.toLatin1().constData());
        set_conf("ptt_type", line);
    } else if (params.ptt_type == TransceiverFactory::PTT_method_VOX) {
        set_conf("ptt_type", "None");
    }
    set_conf("no_xchg", "1");
}

HamlibTransceiver::~HamlibTransceiver() = default;

// Hamlib keeps no lock around a handle: every operation runs on the thread this
// object lives on, and one that does not is logged as the fault it is. errno is
// cleared first, so that an EAGAIN left by whatever ran before on the thread
// does not make Hamlib's line reader take the port for busy: it would wait
// 5 ms and read again up to ten times, delaying the operation (a keying among
// them) by as much as 50 ms.
s_rig* HamlibTransceiver::rig_handle() const
{
    if (QThread::currentThread() != thread())
        qCCritical(hamlibtransceiver_velox)
            << "Hamlib handle used on thread" << QThread::currentThread()
            << "while the rig lives on" << thread();
    errno = 0;
    // The connection's watch looks again once this operation is over.
    if (connection_watch_)
        connection_watch_->setEnabled(true);
    return hamlib_rig_.get();
}

void HamlibTransceiver::apply_options_file()
{
    auto const path =
        QStandardPaths::locate(QStandardPaths::AppConfigLocation, "hamlib_settings.json");
    if (path.isEmpty())
        return;
    qCDebug(hamlibtransceiver_velox) << "Using Hamlib settings file:" << path;
    QFile file{path};
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError parse;
    auto const document = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError)
        throw error{tr("Hamlib settings file error: %1 at character offset %2")
                        .arg(parse.errorString())
                        .arg(parse.offset)};
    qCDebug(hamlibtransceiver_velox) << "Hamlib settings JSON:" << document.toJson();
    if (!document.isObject())
        throw error{tr("Hamlib settings file error: top level must be a JSON object")};
    auto const top = document.object();
    if (!top.contains("config"))
        return;
    auto const config = top.value("config");
    if (!config.isObject())
        throw error{tr("Hamlib settings file error: config must be a JSON object")};
    auto const items = config.toObject();
    for (auto item = items.begin(); item != items.end(); ++item)
        set_conf(item.key().toLocal8Bit().constData(),
                 item.value().toVariant().toString().toLocal8Bit().constData());
}

void HamlibTransceiver::set_conf(char const* item, char const* value)
{
    auto const token = rig_token_lookup(hamlib_rig_.get(), item);
    if (token == RIG_CONF_END) // the model has no such item
        return;
    error_check(rig_set_conf(hamlib_rig_.get(), token, value), tr("setting a configuration item"));
}

QByteArray HamlibTransceiver::get_conf(char const* item)
{
    QByteArray value(128, '\0');
    auto const token = rig_token_lookup(hamlib_rig_.get(), item);
    if (token != RIG_CONF_END)
        error_check(rig_get_conf2(hamlib_rig_.get(), token, value.data(), value.size()),
                    tr("getting a configuration item"));
    return value;
}

void HamlibTransceiver::error_check(int return_code, QString const& doing) const
{
    if (return_code == RIG_OK)
        return;
    // rigerror() would add Hamlib's recent debug output to the text.
    auto const text = QString::fromLocal8Bit(rigerror2(return_code)).trimmed();
    qCDebug(transceiverbase_velox) << "HamlibTransceiver::error_check:"
                                   << "error:" << text;
    throw error{tr("Hamlib error: %1 while %2").arg(text, doing)};
}
