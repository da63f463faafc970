// Registration, construction and the exchange with the Ham Radio Deluxe server:
// connection, protocol version, framing, addressing and the radio re-check.

#include "rig/hrd/HRDTransceiver.h"

#include "rig/NetworkServerLookup.h"
#include "rig/hrd/HRDMessage.h"

#include <QDebug>
#include <QTcpSocket>
#include <QThread>

Q_LOGGING_CATEGORY(hrdtransceiver_velox, "hrdtransceiver.velox", QtWarningMsg)

namespace {

// The port handed to network_server_lookup together with the server setting; it matches the
// default port the header gives for the server.
constexpr quint16 default_port = 7809;
// A silent server is given three waits for a reply.
constexpr int reply_waits = 3;

} // namespace

// Registers a single network entry under the given model id, with CAT PTT and the choice of
// microphone or data audio for transmitting.
void HRDTransceiver::register_transceivers(TransceiverFactory::Transceivers* registry, int id)
{
    TransceiverFactory::Capabilities rig;
    rig.model_number = id;
    rig.port_type = TransceiverFactory::Capabilities::network;
    rig.has_CAT_PTT = true;
    rig.has_CAT_PTT_mic_data = true;
    registry->insert("Ham Radio Deluxe", rig);
}

HRDTransceiver::HRDTransceiver(std::unique_ptr<TransceiverBase> ptt_rig, QString const& server,
                               bool cat_ptt, TransceiverFactory::TXAudioSource source,
                               int poll_interval, QObject* parent, RigProgramWaits waits)
    : PollingTransceiver{poll_interval, parent}, ptt_rig_{std::move(ptt_rig)}, cat_ptt_{cat_ptt},
      tx_audio_source_{source}, server_{server}, waits_{waits}
{
}

HRDTransceiver::~HRDTransceiver() = default;

// The socket is created once, as a child, and its close handler is attached once; later starts
// reuse both. protocol_version_ survives across starts, so only a start that finds it still 0
// probes the server.
void HRDTransceiver::connect_to_server()
{
    auto const [address, port] =
        network_server_lookup(server_, default_port, QHostAddress{QHostAddress::LocalHost},
                              QAbstractSocket::AnyIPProtocol);
    if (!socket_) {
        socket_ = new QTcpSocket{this};
        offline_when_closed(socket_, tr("Ham Radio Deluxe"));
    }
    open_connection(address, port);

    // A server that answers in framed messages speaks version 2; one that does
    // not is spoken to in text lines on a new connection.
    if (!protocol_version_) {
        // send_command frames by protocol_version_, so it must be 2 before the probe; any error
        // the probe raises, whether an invalid reply or no answer, sets it back to 0.
        protocol_version_ = 2;
        try {
            send_command("get context", false, false);
        } catch (error const&) {
            protocol_version_ = 0;
        }
    }
    if (!protocol_version_) {
        protocol_version_ = 1;
        // A fresh connection drops whatever the framed probe left on the old one. If the text-line
        // probe also fails, its error propagates with the version left at 1.
        open_connection(address, port);
        send_command("get context", false, false);
    }
}

// Drops the connection there may be, then connects.
void HRDTransceiver::open_connection(QHostAddress const& address, quint16 port)
{
    // abort discards pending data at once, so a reused socket starts empty.
    socket_->abort();
    socket_->connectToHost(address, port, QIODevice::ReadWrite);
    if (!socket_->waitForConnected(waits_.socket_ms)) {
        qCDebug(transceiverbase_velox)
            << "HRDTransceiver::connect_to_server: failed to connect:" << socket_->errorString();
        throw error{tr("Failed to connect to Ham Radio Deluxe\n") + socket_->errorString()};
    }
}

QString HRDTransceiver::send_command(QString const& command, bool silent, bool addressed,
                                     bool is_recheck)
{
    // Once read_reply has marked the server unanswered, every command is refused until do_start
    // clears the flag.
    if (unanswered_)
        throw error{tr("Ham Radio Deluxe stopped answering while the transmitter may be keyed")};
    if (addressed && current_radio_ && vfo_count_ <= 1)
        QThread::msleep(waits_.command_pause_ms);
    // recheck_radio calls back into send_command with is_recheck set, which ends the recursion.
    // The pause above also applies to that recheck, because it is addressed.
    if (addressed && !is_recheck)
        recheck_radio(silent);

    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        auto const reason = socket_ ? socket_->errorString() : QString{};
        qCDebug(transceiverbase_velox) << "HRDTransceiver::send_command: failed" << reason;
        throw error{tr("Ham Radio Deluxe send command \"%1\" failed %2\n").arg(command, reason)};
    }

    if (!write_command(command, addressed)) {
        qCDebug(transceiverbase_velox)
            << "HRDTransceiver::send_command: failed to write command" << command << "to HRD";
        throw error{tr("Ham Radio Deluxe: failed to write command \"%1\"").arg(command)};
    }

    QString reply;
    // In version 2, the reads are appended until HRDMessage reports a whole reply. A 40-byte reply
    // that arrives as 16 and then 24 bytes takes two reads, and each read gets its own deadline
    // and waits.
    auto bytes = read_reply(command);
    if (protocol_version_ == 2) {
        for (;;) {
            auto const framed = HRDMessage::read_reply(bytes);
            if (framed.status == HRDMessage::Reply::Status::complete) {
                reply = framed.text;
                break;
            }
            if (framed.status == HRDMessage::Reply::Status::invalid) {
                qCDebug(transceiverbase_velox) << "HRDTransceiver::send_command: invalid reply";
                throw error{tr("Ham Radio Deluxe sent an invalid reply to our command \"%1\"")
                                .arg(command)};
            }
            if (!silent)
                qCDebug(transceiverbase_velox)
                    << "HRDTransceiver::send_command: reading more reply data";
            bytes += read_reply(command);
        }
    } else {
        // In version 1, the first chunk read is the whole reply; trimming removes the line ending.
        reply = QString::fromUtf8(bytes).trimmed();
    }
    if (!silent)
        qCDebug(transceiverbase_velox)
            << "HRDTransceiver::send_command:" << command << " ->" << reply;
    return reply;
}

bool HRDTransceiver::write_command(QString const& command, bool addressed)
{
    // With current radio 2, "get frequency" goes out as "[2] get frequency"; before any radio is
    // current, the number written is 0.
    auto const text = addressed ? QString{"[%1] %2"}.arg(current_radio_).arg(command) : command;
    auto const message =
        protocol_version_ == 2 ? HRDMessage::frame(text) : (text + '\r').toLocal8Bit();
    return write_to_port(message.constData(), message.size());
}

void HRDTransceiver::send_simple_command(QString const& command, bool silent)
{
    auto const reply = send_command(command, silent);
    // The comparison is exact: in version 1 it is made after trimming, and in version 2 the text
    // ends at its NUL.
    if (reply != "OK") {
        qCDebug(transceiverbase_velox)
            << "HRDTransceiver::send_simple_command:" << command << "unexpected response" << reply;
        throw error{
            tr("Ham Radio Deluxe didn't respond to command \"%1\" as expected").arg(command)};
    }
}

// The server's current radio may have been changed or switched off since the
// start: no command goes to a radio that is not among those found then.
void HRDTransceiver::recheck_radio(bool silent)
{
    // The command is addressed only once a radio is current. The name the server reports is looked
    // up in radios_, and that entry's number addresses the commands that follow.
    auto const name = send_command("get radio", silent, current_radio_ != 0, true);
    for (auto const& radio : std::as_const(radios_)) {
        if (radio.name == name) {
            current_radio_ = radio.number;
            return;
        }
    }
    qCDebug(transceiverbase_velox) << "HRDTransceiver::send_command: rig disappeared or changed";
    throw error{tr("Ham Radio Deluxe: rig has disappeared or changed")};
}

QByteArray HRDTransceiver::read_reply(QString const& command)
{
    // While a PTT press is in progress or the transmitter is reported keyed, the deadline is the
    // shorter PTT wait.
    auto const deadline = waits_.reply_deadline(changing_ptt_ || actual_state().ptt);
    for (int wait = 0; wait < reply_waits; ++wait) {
        // Bytes already buffered are returned at once; otherwise each wait is bounded by what
        // remains of the deadline.
        if (socket_->bytesAvailable() > 0 || socket_->waitForReadyRead(waits_.reply_wait(deadline)))
            return socket_->readAll();
        // Any socket error other than a timeout fails the command immediately.
        if (socket_->error() != QAbstractSocket::SocketTimeoutError) {
            qCDebug(transceiverbase_velox) << "HRDTransceiver::read_reply:" << command
                                           << "failed to reply" << socket_->errorString();
            throw error{tr("Ham Radio Deluxe failed to reply to command \"%1\" %2\n")
                            .arg(command, socket_->errorString())};
        }
        // An expired deadline can only follow a timeout. It sets unanswered_, so later commands
        // are refused without being written.
        if (deadline.hasExpired()) {
            qCDebug(transceiverbase_velox)
                << "HRDTransceiver::read_reply:" << command << "no reply while keyed";
            unanswered_ = true;
            throw error{tr("Ham Radio Deluxe did not answer command \"%1\" in time while the "
                           "transmitter may be keyed")
                            .arg(command)};
        }
    }
    qCDebug(transceiverbase_velox)
        << "HRDTransceiver::read_reply:" << command << "retries exhausted";
    throw error{tr("Ham Radio Deluxe retries exhausted sending command \"%1\"").arg(command)};
}

bool HRDTransceiver::write_to_port(char const* data, qint64 length)
{
    qint64 written = 0;
    // write may accept fewer bytes than asked, so the loop resumes from the written offset. It
    // stops at a write error or a flush that times out, and reports whether every byte went out.
    while (written < length) {
        auto const count = socket_->write(data + written, length - written);
        if (count <= 0 || !socket_->waitForBytesWritten(waits_.socket_ms))
            break;
        written += count;
    }
    return written == length;
}
