/*
 * Drives a rig through DXLab Suite Commander over one TCP socket. Commands are written as byte
 * strings built by CommanderProtocol. Setters write and read nothing back, while queries wait for
 * a reply and take the value after its tag. do_start must run first, since it creates the socket
 * that every exchange uses, and do_stop deletes it again. ptt_deadline_ and unanswered_ are shared
 * between the PTT path and command_with_reply: they shorten the reply wait while keyed and shut
 * out further queries after a silent Commander.
 */
#include "rig/dxlab/DXLabSuiteCommanderTransceiver.h"

#include "rig/NetworkServerLookup.h"
#include "rig/dxlab/CommanderProtocol.h"

#include <QDebug>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>

namespace protocol = CommanderProtocol;

namespace {

// Passed to network_server_lookup together with server_ as the port to use.
constexpr quint16 default_port = 52002;
// A silent Commander is given four waits for a reply.
constexpr int reply_waits = 4;
// How often the rig is asked whether it follows a PTT command.
constexpr unsigned long ptt_recheck_ms = 10;

char const* yes_no(bool value)
{
    return value ? "true" : "false";
}

// Turns bytes into text for the trace output only.
QString text(QByteArray const& bytes)
{
    return QString::fromLocal8Bit(bytes);
}

} // namespace

// Adds a single entry to the registry: a network rig that can key through CAT.
void DXLabSuiteCommanderTransceiver::register_transceivers(
    TransceiverFactory::Transceivers* registry, int id)
{
    TransceiverFactory::Capabilities rig;
    rig.model_number = id;
    rig.port_type = TransceiverFactory::Capabilities::network;
    rig.has_CAT_PTT = true;
    registry->insert("DX Lab Suite Commander", rig);
}

DXLabSuiteCommanderTransceiver::DXLabSuiteCommanderTransceiver(
    std::unique_ptr<TransceiverBase> ptt_rig, QString const& server, bool ptt_through_commander,
    int poll_interval_s, QObject* parent, RigProgramWaits waits)
    : PollingTransceiver{poll_interval_s, parent}, ptt_rig_{std::move(ptt_rig)},
      ptt_through_commander_{ptt_through_commander}, server_{server}, waits_{waits}
{
}

DXLabSuiteCommanderTransceiver::~DXLabSuiteCommanderTransceiver() = default;

// Opens the PTT rig before connecting, and clears unanswered_ so that a new start may ask
// Commander again. The tuning-step code is what this returns.
int DXLabSuiteCommanderTransceiver::do_start()
{
    qCDebug(transceiverbase_velox) << "DXLabSuiteCommanderTransceiver::do_start: starting";
    if (ptt_rig_)
        ptt_rig_->open();
    unanswered_ = false;

    auto const [address, port] =
        network_server_lookup(server_, default_port, QHostAddress{QHostAddress::LocalHost},
                              QAbstractSocket::IPv4Protocol);
    // do_stop deletes the socket and nulls it, so each start after a stop builds a fresh one.
    if (!socket_) {
        socket_ = new QTcpSocket{this};
        offline_when_closed(socket_, tr("DX Lab Suite Commander"));
    }
    socket_->connectToHost(address, port, QIODevice::ReadWrite);
    // On failure the socket is kept, and do_stop closes and deletes it.
    if (!socket_->waitForConnected(waits_.socket_ms)) {
        qCDebug(transceiverbase_velox)
            << "DXLabSuiteCommanderTransceiver::do_start: failed to connect"
            << socket_->errorString();
        throw error{tr("Failed to connect to DX Lab Suite Commander\n") + socket_->errorString()};
    }
    QThread::msleep(waits_.settle_ms);

    auto const dial = string_to_frequency(
        tagged_reply(protocol::frequency_query, protocol::frequency_tag, false, "do_start",
                     "get frequency unexpected response",
                     tr("DX Lab Suite Commander didn't respond correctly reading frequency: ")));
    // The step is probed only for a nonzero dial on a whole 10 Hz. For example, 14074005 Hz gives
    // 14074005 % 10 = 5, so the code is 0 and nothing is probed.
    auto const code = dial && !(dial % 10) ? measure_resolution(dial) : 0;
    // Fills frequency, split and mode before the start reports success.
    poll();
    return code;
}

// The rig is asked for 55 Hz above a whole hundred and read back; the offset
// tells its tuning step. The dial is always set back to where it was, also
// after a read-back that is no frequency.
int DXLabSuiteCommanderTransceiver::measure_resolution(Frequency dial)
{
    // For example, dial 14074230 gives base 14074200, so the test frequency is 14074255.
    auto const base = dial - dial % 100;
    auto const offset_from = [this](Frequency asked, QString const& value) {
        return static_cast<Radio::FrequencyDelta>(string_to_frequency(value) - asked);
    };
    int code = 0;
    try {
        set_frequency(base + 55);
        QThread::msleep(waits_.settle_ms);
        // Read without tagged_reply, so a reply that lacks the tag leaves code 0 instead of
        // throwing.
        auto const reply = command_with_reply(protocol::frequency_query, false);
        if (auto const value = protocol::tagged_value(reply, protocol::frequency_tag)) {
            // For example, asking for 14074255 and reading back 14074250 gives -5, so the code is
            // -1.
            switch (offset_from(base + 55, *value)) {
            case -5:
                code = -1;
                break;
            case 45:
                code = 2;
                break;
            case -55:
            case -15:
                code = -2;
                break;
            case 5:
                // A reading 5 Hz above is probed a second time at base+51. Reading back 14074260
                // for 14074251 gives 9, so the code is 2; any other reading gives 1.
                set_frequency(base + 51);
                QThread::msleep(waits_.settle_ms);
                code = offset_from(base + 51, protocol::value(command_with_reply(
                                                  protocol::frequency_query, false))) == 9
                           ? 2
                           : 1;
                break;
            default:
                break;
            }
        }
    } catch (...) {
        try {
            set_frequency(dial);
        } catch (...) {
        }
        throw;
    }
    set_frequency(dial);
    return code;
}

void DXLabSuiteCommanderTransceiver::set_frequency(Frequency f)
{
    // Writes the command and reads no reply.
    simple_command(
        protocol::command("CmdSetFreq", protocol::field("xcvrfreq", frequency_to_string(f))));
}

// Closes the socket before the PTT rig. Once socket_ is null, write_to_port reports failure, so
// commands sent after a stop throw.
void DXLabSuiteCommanderTransceiver::do_stop()
{
    if (socket_) {
        socket_->close();
        delete socket_;
        socket_ = nullptr;
    }
    if (ptt_rig_)
        ptt_rig_->close();
    qCDebug(transceiverbase_velox) << "DXLabSuiteCommanderTransceiver::do_stop: stopped";
}

void DXLabSuiteCommanderTransceiver::poll()
{
    // Quiet only when debug tracing is off, so each poll does not add trace lines for every query.
    bool const quiet = !transceiverbase_velox().isDebugEnabled();
    auto const f = string_to_frequency(
        tagged_reply(protocol::frequency_query, protocol::frequency_tag, quiet, "poll",
                     "get frequency unexpected response",
                     tr("DX Lab Suite Commander didn't respond correctly polling frequency: ")));
    // While transmitting the rig may show the transmit frequency.
    if (f && !actual_state().ptt)
        update_rx_frequency(f);

    // The split state read at the end of the previous poll decides this query, so a newly enabled
    // split shows its TX frequency on the next poll.
    if (actual_state().split == SplitState::on) {
        auto const tx = string_to_frequency(tagged_reply(
            protocol::tx_frequency_query, protocol::tx_frequency_tag, quiet, "poll",
            "get tx frequency unexpected response",
            tr("DX Lab Suite Commander didn't respond correctly polling TX frequency: ")));
        if (tx && !actual_state().ptt)
            update_other_frequency(tx);
    }

    // Only the exact texts "ON" and "OFF" are accepted; any other text throws.
    auto const split =
        tagged_reply(protocol::split_query, protocol::split_tag, quiet, "poll",
                     "get split mode unexpected response",
                     tr("DX Lab Suite Commander didn't respond correctly polling split status: "));
    if (split == "ON") {
        update_split(true);
    } else if (split == "OFF") {
        update_split(false);
    } else {
        qCDebug(transceiverbase_velox)
            << "DXLabSuiteCommanderTransceiver::poll: unexpected split state" << split;
        throw error{tr("DX Lab Suite Commander sent an unrecognised split state: ") + split};
    }

    get_mode(quiet);
}

// Asks Commander for its mode name and maps it. An unknown name throws, and a known one also
// updates the state.
Transceiver::MODE DXLabSuiteCommanderTransceiver::get_mode(bool quiet)
{
    auto const name = tagged_reply(
        protocol::mode_query, protocol::mode_tag, quiet, "get_mode", "unexpected response",
        tr("DX Lab Suite Commander didn't respond correctly polling mode: "));
    auto const mode = protocol::mode_from_name(name);
    if (!mode) {
        qCDebug(transceiverbase_velox)
            << "DXLabSuiteCommanderTransceiver::get_mode: unexpected mode name" << name;
        throw error{tr("DX Lab Suite Commander sent an unrecognised mode: \"") + name + '"'};
    }
    update_mode(*mode);
    return *mode;
}

void DXLabSuiteCommanderTransceiver::do_ptt(bool on)
{
    qCDebug(transceiverbase_velox)
        << "DXLabSuiteCommanderTransceiver::do_ptt:" << yes_no(on) << actual_state();
    // When PTT does not go through Commander, ptt_rig_ keys the transmitter. With no ptt_rig_,
    // only the reported state changes.
    if (!ptt_through_commander_) {
        if (ptt_rig_) {
            auto state = ptt_rig_->actual_state();
            state.ptt = on;
            ptt_rig_->apply(state);
        }
        update_PTT(on);
        return;
    }

    // The count is read before the command is sent. A release announced while the keying is being
    // confirmed then shows as a different count in confirm_ptt.
    auto const releases = releases_announced();
    simple_command(protocol::command(on ? "CmdTX" : "CmdRX"));
    // A finite deadline makes command_with_reply use the shorter wait while keyed. The guard puts
    // it back to Forever on every way out, including a throw.
    ptt_deadline_ = QDeadlineTimer{waits_.ptt_ms};
    auto const done = qScopeGuard([this] { ptt_deadline_ = QDeadlineTimer::Forever; });
    try {
        confirm_ptt(on, releases);
    } catch (...) {
        // A keying that was not confirmed may still take effect: the release
        // goes out now, not after the failure has been reported.
        if (on) {
            try {
                simple_command(protocol::command("CmdRX"));
            } catch (...) {
            }
        }
        throw;
    }
}

// Asks for the TX state every 10 ms until it matches `on` or the PTT deadline passes. The loop
// body always runs at least once.
void DXLabSuiteCommanderTransceiver::confirm_ptt(bool on, unsigned releases)
{
    bool transmitting = !on;
    do {
        auto const state = tagged_reply(
            protocol::tx_query, protocol::tx_tag, false, "do_ptt", "get TX unexpected response",
            tr("DX Lab Suite Commander didn't respond correctly polling TX status: "));
        if (state == "ON") {
            transmitting = true;
        } else if (state == "OFF") {
            transmitting = false;
        } else {
            qCDebug(transceiverbase_velox)
                << "DXLabSuiteCommanderTransceiver::do_ptt: unexpected TX state" << state;
            throw error{tr("DX Lab Suite Commander sent an unrecognised TX state: ") + state};
        }
        if (transmitting == on) {
            update_PTT(transmitting);
            return;
        }
        if (on && releases_announced() != releases) {
            // The keying counts as done, as the rig may follow it yet: the
            // release on its way is then carried out next.
            update_PTT(true);
            return;
        }
        QThread::msleep(ptt_recheck_ms);
    } while (!ptt_deadline_.hasExpired());
    // After the deadline the last state read is reported before the throw, so the program's state
    // follows the rig even on failure.
    update_PTT(transmitting);
    qCDebug(transceiverbase_velox)
        << "DXLabSuiteCommanderTransceiver::do_ptt: rig failed to respond to PTT:" << yes_no(on);
    throw error{tr("DX Lab Suite Commander rig did not respond to PTT: ") + (on ? "ON" : "OFF")};
}

// The mode is sent only when one is given and it differs from Commander's current mode, which
// costs one extra query. Split and dual are asked to stay as they are.
void DXLabSuiteCommanderTransceiver::do_frequency(Frequency f, MODE mode, bool)
{
    qCDebug(transceiverbase_velox)
        << "DXLabSuiteCommanderTransceiver::do_frequency:" << f << actual_state();
    auto const frequency = protocol::field("xcvrfreq", frequency_to_string(f));
    if (mode != UNK && mode != get_mode(false)) {
        simple_command(protocol::command(
            "CmdSetFreqMode", frequency + protocol::field("xcvrmode", protocol::mode_name(mode)) +
                                  protocol::field("preservesplitanddual", "Y")));
        update_mode(mode);
    } else {
        simple_command(protocol::command("CmdSetFreq", frequency));
    }
    update_rx_frequency(f);
}

void DXLabSuiteCommanderTransceiver::do_tx_frequency(Frequency tx, MODE mode, bool)
{
    qCDebug(transceiverbase_velox)
        << "DXLabSuiteCommanderTransceiver::do_tx_frequency:" << tx << actual_state();
    // A TX frequency of 0 means split off.
    if (tx) {
        auto parameters = protocol::field("xcvrfreq", frequency_to_string(tx)) +
                          protocol::field("SuppressDual", "Y");
        // With no mode given, Commander is asked to keep the mode unchanged.
        if (mode == UNK)
            parameters += protocol::field("SuppressModeChange", "Y");
        simple_command(protocol::command("CmdQSXSplit", parameters));
    } else {
        simple_command(protocol::command("CmdSplit", protocol::field("1", "off")));
    }
    update_split(tx != 0);
    update_other_frequency(tx);
}

void DXLabSuiteCommanderTransceiver::do_mode(MODE mode)
{
    qCDebug(transceiverbase_velox)
        << "DXLabSuiteCommanderTransceiver::do_mode:" << mode << actual_state();
    simple_command(
        protocol::command("CmdSetMode", protocol::field("1", protocol::mode_name(mode))));
    update_mode(mode);
}

// Throws when not every byte could be written.
void DXLabSuiteCommanderTransceiver::simple_command(QByteArray const& command, bool quiet)
{
    if (!quiet)
        qCDebug(transceiverbase_velox)
            << "DXLabSuiteCommanderTransceiver::simple_command:" << text(command);
    if (!write_to_port(command)) {
        qCDebug(transceiverbase_velox)
            << "DXLabSuiteCommanderTransceiver::simple_command: failed:" << socket_error();
        throw error{tr("DX Lab Suite Commander send command failed\n") + socket_error()};
    }
}

QString DXLabSuiteCommanderTransceiver::command_with_reply(QByteArray const& command, bool quiet)
{
    // After a silent keyed wait, every query is refused until the next do_start clears the flag;
    // simple_command still writes.
    if (unanswered_)
        throw error{tr("DX Lab Suite Commander stopped answering while the transmitter may be "
                       "keyed")};
    // The argument is true while a PTT change is being confirmed or the state says keyed.
    auto const deadline = waits_.reply_deadline(!ptt_deadline_.isForever() || actual_state().ptt);
    if (!write_to_port(command)) {
        qCDebug(transceiverbase_velox)
            << "DXLabSuiteCommanderTransceiver::command_with_reply: failed to send command:"
            << socket_error();
        throw error{tr("DX Lab Suite Commander failed to send command \"%1\": %2\n")
                        .arg(text(command), socket_error())};
    }

    // A reply that arrives in pieces is read until it is whole.
    QByteArray reply;
    int timeouts = 0;
    while (!protocol::reply_complete(reply)) {
        if (socket_->bytesAvailable() > 0 ||
            socket_->waitForReadyRead(waits_.reply_wait(deadline))) {
            // Never reads beyond max_reply_size in total.
            reply += socket_->read(protocol::max_reply_size - reply.size());
            continue;
        }
        // Only a read timeout leads to another wait; any other socket error throws at once.
        if (socket_->error() != QAbstractSocket::SocketTimeoutError) {
            qCDebug(transceiverbase_velox)
                << "DXLabSuiteCommanderTransceiver::command_with_reply: failed to read reply:"
                << socket_->errorString();
            throw error{tr("DX Lab Suite Commander send command \"%1\" read reply failed: %2\n")
                            .arg(text(command), socket_->errorString())};
        }
        // Passing the deadline sets unanswered_, which blocks later queries, not just this one.
        if (deadline.hasExpired()) {
            qCDebug(transceiverbase_velox)
                << "DXLabSuiteCommanderTransceiver::command_with_reply: no reply while keyed";
            unanswered_ = true;
            throw error{tr("DX Lab Suite Commander did not answer command \"%1\" in time while "
                           "the transmitter may be keyed")
                            .arg(text(command))};
        }
        // The fourth timeout throws. Each wait lasts reply_wait(deadline).
        if (++timeouts == reply_waits) {
            qCDebug(transceiverbase_velox)
                << "DXLabSuiteCommanderTransceiver::command_with_reply: retries exhausted";
            throw error{tr("DX Lab Suite Commander retries exhausted sending command \"%1\"")
                            .arg(text(command))};
        }
    }
    auto const decoded = QString::fromUtf8(reply);
    if (!quiet)
        qCDebug(transceiverbase_velox)
            << "DXLabSuiteCommanderTransceiver::command_with_reply:" << text(command) << "->"
            << decoded;
    return decoded;
}

QString DXLabSuiteCommanderTransceiver::tagged_reply(QByteArray const& command, QString const& tag,
                                                     bool quiet, char const* operation,
                                                     char const* trace, QString const& failure)
{
    auto const reply = command_with_reply(command, quiet);
    auto const value = protocol::tagged_value(reply, tag);
    if (!value) {
        qCDebug(transceiverbase_velox).noquote()
            << QString{"DXLabSuiteCommanderTransceiver::%1:"}.arg(operation) << trace << reply;
        throw error{failure + reply};
    }
    return *value;
}

QString DXLabSuiteCommanderTransceiver::socket_error() const
{
    return socket_ ? socket_->errorString() : QString{};
}

// Writes in pieces until every byte is out. For example, a 30-byte command written as 20 bytes and
// then 10 returns true. A failed write or an unfinished flush stops the loop and returns false. An
// empty command returns true without touching the socket.
bool DXLabSuiteCommanderTransceiver::write_to_port(QByteArray const& bytes)
{
    if (!socket_)
        return false;
    qint64 written = 0;
    while (written < bytes.size()) {
        auto const count = socket_->write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0 || !socket_->waitForBytesWritten(waits_.socket_ms))
            break;
        written += count;
    }
    return written == bytes.size();
}

// Uses the number locale for frequency text, both outbound and inbound.
QByteArray DXLabSuiteCommanderTransceiver::frequency_to_string(Frequency f) const
{
    return protocol::frequency_text(f, number_locale_).toLocal8Bit();
}

Transceiver::Frequency
DXLabSuiteCommanderTransceiver::string_to_frequency(QString const& value) const
{
    auto const f = protocol::read_frequency(value, number_locale_);
    if (!f)
        throw error{tr("DX Lab Suite Commander sent an unrecognized frequency")};
    return *f;
}
