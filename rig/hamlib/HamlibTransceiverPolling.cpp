// Starting, polling and stopping a rig through Hamlib.

#include "rig/hamlib/HamlibTransceiver.h"

#include "rig/hamlib/FrequencyResolution.h"
#include "rig/hamlib/HamlibModes.h"

#include <QDebug>
#include <QSocketNotifier>

#include <hamlib/rig.h>

#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cmath>
#include <cstring>

// Present in builds with LeakSanitizer only.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

// Opens the rig. Hamlib's network back end (rigctld) keeps lists it parses
// from rigctld's capabilities at every open after the first and never frees
// them, some 750 bytes a reopen: in builds with LeakSanitizer what that open
// allocates is not counted as leaked, so that the rest is, a handle of
// Hamlib's the program fails to release among it.
int open_rig(RIG* rig)
{
    bool const overlooked = rig->caps->rig_model == RIG_MODEL_NETRIGCTL && __lsan_disable;
    if (overlooked)
        __lsan_disable();
    int const result = rig_open(rig);
    if (overlooked)
        __lsan_enable();
    return result;
}

bool unsupported(int return_code)
{
    return return_code == -RIG_ENIMPL || return_code == -RIG_ENAVAIL;
}

// Polls run at a lower Hamlib message level than the rest, so that a rig that
// is polled every second does not fill the log.
class QuietHamlib
{
public:
    QuietHamlib(int quiet, int normal) : normal_{normal}
    {
        rig_set_debug(static_cast<rig_debug_level_e>(quiet));
    }
    ~QuietHamlib() { rig_set_debug(static_cast<rig_debug_level_e>(normal_)); }
    QuietHamlib(QuietHamlib const&) = delete;
    QuietHamlib& operator=(QuietHamlib const&) = delete;

private:
    int normal_;
};

} // namespace

Radio::Frequency HamlibTransceiver::from_hamlib(double hz)
{
    // Whole hertz, halves away from zero; a reading no frequency can have is 0.
    return Radio::frequency(QVariant{hz}, 0);
}

bool HamlibTransceiver::has_vfo(unsigned vfo) const
{
    return hamlib_rig_->state.vfo_list & vfo;
}

unsigned HamlibTransceiver::vfo_a() const
{
    return has_vfo(RIG_VFO_A) ? RIG_VFO_A : RIG_VFO_MAIN;
}

unsigned HamlibTransceiver::vfo_b() const
{
    return has_vfo(RIG_VFO_B) ? RIG_VFO_B : RIG_VFO_SUB;
}

int HamlibTransceiver::do_start()
{
    auto* const rig = rig_handle();
    auto const* const caps = rig->caps;
    qCDebug(transceiverbase_velox)
        << "HamlibTransceiver::do_start:" << QString::fromLatin1(caps->mfg_name).trimmed()
        << QString::fromLatin1(caps->model_name).trimmed();
    error_check(open_rig(rig), tr("opening connection to rig"));

    current_vfo_only_ = false;
    vfos_swapped_ = false;
    can_read_frequency_ = caps->get_freq;
    can_read_mode_ = caps->get_mode;
    can_read_split_ = caps->get_split_vfo;
    first_split_pending_ = false;
    can_read_vfo_ = true;
    can_switch_vfo_ = true;

    vfo_t probed_vfo;
    auto const probe = rig_get_vfo(rig, &probed_vfo);
    if (unsupported(probe)) {
        can_read_vfo_ = false;
        current_vfo_only_ = has_vfo(RIG_VFO_B);
    } else {
        error_check(probe, "testing getting current VFO");
    }

    if (dummy_rig_) {
        restore_dummy_state();
    } else if (caps->set_split_vfo) {
        update_mode(map_mode(read_initial_state()));
    }
    first_split_pending_ = true;

    auto const resolution = measure_resolution();
    poll();
    watch_connection();
    qCDebug(transceiverbase_velox)
        << "HamlibTransceiver::do_start: exit" << actual_state() << "reversed =" << vfos_swapped_
        << "resolution = " << resolution;
    return resolution;
}

void HamlibTransceiver::watch_connection()
{
    auto const& port = hamlib_rig_->state.rigport;
    if (port.type.rig != RIG_PORT_NETWORK || port.fd < 0)
        return;
    connection_watch_ = new QSocketNotifier{port.fd, QSocketNotifier::Read, this};
    connect(connection_watch_, &QSocketNotifier::activated, this,
            &HamlibTransceiver::connection_readable);
}

void HamlibTransceiver::stop_watching_connection()
{
    if (!connection_watch_)
        return;
    // Not deleted at once: this may run inside the watch's own signal.
    connection_watch_->setEnabled(false);
    connection_watch_->deleteLater();
    connection_watch_ = nullptr;
}

// Between Hamlib's operations nothing is due from the rig: a connection that
// becomes readable then was closed by the other end (a read of 0 bytes, or an
// error), or holds bytes that are Hamlib's to read or flush at its next
// operation. The watch peeks at one byte and leaves it; for such bytes it
// rests until the next operation has run (rig_handle wakes it), so that
// data waiting on the connection does not wake it again and again.
void HamlibTransceiver::connection_readable()
{
    if (!connection_watch_)
        return;
    char byte;
    auto const peeked = ::recv(int(connection_watch_->socket()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    int const error = errno;
    if (peeked > 0 || (peeked < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR))) {
        connection_watch_->setEnabled(peeked < 0);
        return;
    }
    auto const where = QString::fromLatin1(hamlib_rig_->state.rigport.pathname);
    auto const reason = peeked == 0
                            ? tr("Hamlib error: the rig closed the connection %1").arg(where)
                            : tr("Hamlib error: %1 on the connection %2")
                                  .arg(QString::fromLocal8Bit(std::strerror(error)), where);
    stop_watching_connection();
    offline(reason);
}

unsigned long long HamlibTransceiver::read_initial_state()
{
    auto* const rig = rig_handle();
    auto const* const caps = rig->caps;
    rmode_t mode = RIG_MODE_USB;
    pbwidth_t width;

    if (can_read_frequency_ && (!can_read_vfo_ || !caps->get_vfo)) {
        // The rig cannot say which VFO is current: read both.
        freq_t raw;
        error_check(rig_get_freq(rig, RIG_VFO_CURR, &raw), tr("getting current frequency"));
        auto current = from_hamlib(raw);
        qCDebug(transceiverbase_velox)
            << "HamlibTransceiver::do_start: current frequency =" << current;
        error_check(rig_get_mode(rig, RIG_VFO_CURR, &mode, &width), tr("getting current mode"));
        qCDebug(transceiverbase_velox)
            << "HamlibTransceiver::do_start: current mode =" << rig_strrmode(mode)
            << "bw =" << width;

        int switched;
        if (caps->set_vfo) {
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::do_start: rig_set_vfo to other VFO";
            switched = rig_set_vfo(rig, vfo_b());
            if (unsupported(switched)) {
                qCDebug(transceiverbase_velox) << "HamlibTransceiver::do_start: rig_vfo_op TOGGLE";
                switched = rig_vfo_op(rig, RIG_VFO_CURR, RIG_OP_TOGGLE);
            }
        } else {
            qCDebug(transceiverbase_velox) << "HamlibTransceiver::do_start: rig_vfo_op TOGGLE";
            switched = rig_vfo_op(rig, RIG_VFO_CURR, RIG_OP_TOGGLE);
        }
        if (unsupported(switched)) {
            // The closing poll records the frequency.
            can_switch_vfo_ = false;
            current_vfo_only_ = false;
            return mode;
        }
        error_check(switched, tr("exchanging VFOs"));

        error_check(rig_get_freq(rig, RIG_VFO_CURR, &raw), tr("getting other VFO frequency"));
        auto const other = from_hamlib(raw);
        qCDebug(transceiverbase_velox)
            << "HamlibTransceiver::do_start: rig_get_freq other frequency =" << other;
        rmode_t other_mode;
        pbwidth_t other_width;
        error_check(rig_get_mode(rig, RIG_VFO_CURR, &other_mode, &other_width),
                    tr("getting other VFO mode"));
        qCDebug(transceiverbase_velox)
            << "HamlibTransceiver::do_start: rig_get_mode other mode =" << rig_strrmode(other_mode)
            << "bw =" << other_width;
        update_other_frequency(other);

        if (caps->set_vfo) {
            qCDebug(transceiverbase_velox) << "HamlibTransceiver::do_start: rig_set_vfo A/MAIN";
            error_check(rig_set_vfo(rig, vfo_a()), tr("setting current VFO"));
        } else {
            qCDebug(transceiverbase_velox) << "HamlibTransceiver::do_start: rig_vfo_op TOGGLE";
            error_check(rig_vfo_op(rig, RIG_VFO_CURR, RIG_OP_TOGGLE), tr("exchanging VFOs"));
        }

        if (current == other && mode == other_mode && width == other_width) {
            // The two VFOs cannot be told apart: read the current one again.
            error_check(rig_get_freq(rig, RIG_VFO_CURR, &raw), tr("getting frequency"));
            current = from_hamlib(raw);
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::do_start: rig_get_freq frequency =" << current;
            error_check(rig_get_mode(rig, RIG_VFO_CURR, &mode, &width), tr("getting mode"));
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::do_start: rig_get_mode mode =" << rig_strrmode(mode)
                << "bw =" << width;
        }
        update_rx_frequency(current);
        return mode;
    }

    vfo_t vfo = RIG_VFO_A;
    if (can_read_vfo_ && caps->get_vfo) {
        error_check(rig_get_vfo(rig, &vfo), tr("getting current VFO"));
        qCDebug(transceiverbase_velox)
            << "HamlibTransceiver::do_start: rig_get_vfo current VFO =" << rig_strvfo(vfo);
    }
    vfos_swapped_ = vfo == RIG_VFO_B;
    if (can_read_mode_ && !(caps->targetable_vfo & (RIG_TARGETABLE_MODE | RIG_TARGETABLE_PURE))) {
        rmode_t read_mode;
        if (rig_get_mode(rig, RIG_VFO_CURR, &read_mode, &width) != RIG_OK) {
            can_read_mode_ = false;
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::do_start: rig_get_mode can't do on this rig";
        } else {
            mode = read_mode;
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::do_start: rig_get_mode current mode =" << rig_strrmode(mode)
                << "bw =" << width;
        }
    }
    return mode;
}

void HamlibTransceiver::restore_dummy_state()
{
    auto* const rig = rig_handle();
    // Nothing to check: the dummy rig takes any frequency and mode.
    if (dummy_frequency_ != 0.) {
        rig_set_freq(rig, RIG_VFO_CURR, dummy_frequency_);
        update_rx_frequency(from_hamlib(dummy_frequency_));
    }
    if (dummy_mode_) {
        rig_set_mode(rig, RIG_VFO_CURR, dummy_mode_, RIG_PASSBAND_NOCHANGE);
        update_mode(map_mode(dummy_mode_));
    }
}

int HamlibTransceiver::measure_resolution()
{
    if (!can_read_frequency_)
        return -1;
    auto* const rig = rig_handle();
    freq_t current;
    error_check(rig_get_freq(rig, RIG_VFO_CURR, &current), tr("getting current VFO frequency"));
    auto const f = from_hamlib(current);
    if (f == 0 || f % 10)
        return 0;

    auto const hundred = f / 100 * 100;
    auto const probe = [&](Frequency test) {
        error_check(rig_set_freq(rig, RIG_VFO_CURR, static_cast<freq_t>(test)),
                    tr("setting frequency"));
        freq_t reading;
        error_check(rig_get_freq(rig, RIG_VFO_CURR, &reading), tr("getting current VFO frequency"));
        return reading;
    };
    auto const first = from_hamlib(probe(hundred + 55));
    auto code = frequency_resolution::after_first_probe(static_cast<long long>(first) -
                                                        static_cast<long long>(hundred + 55));
    if (!code)
        code = frequency_resolution::after_second_probe(probe(hundred + 51) ==
                                                        static_cast<freq_t>(hundred + 60));
    error_check(rig_set_freq(rig, RIG_VFO_CURR, current), tr("setting frequency"));
    return *code;
}

void HamlibTransceiver::poll()
{
    QuietHamlib const quiet{polling_debug_level(), normal_debug_level()};
    auto* const rig = rig_handle();
    auto const* const caps = rig->caps;

    if (can_read_vfo_ && caps->get_vfo) {
        vfo_t vfo;
        error_check(rig_get_vfo(rig, &vfo), tr("getting current VFO"));
        qCDebug(transceiverbase_velox) << "HamlibTransceiver::poll: VFO =" << rig_strvfo(vfo);
        vfos_swapped_ = vfo == RIG_VFO_B;
    }

    if (!dummy_rig_ && caps->get_split_vfo && can_read_split_) {
        split_t split;
        vfo_t tx_vfo = 0;
        if (rig_get_split_vfo(rig, RIG_VFO_CURR, &split, &tx_vfo) == RIG_OK) {
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::poll: rig_get_split_vfo split = " << split
                << " VFO = " << rig_strvfo(tx_vfo);
            update_split(split == RIG_SPLIT_ON);
        } else {
            // Not retried until the next start.
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::poll: rig_get_split_vfo can't do on this rig";
            can_read_split_ = false;
        }
    }

    // While transmitting in split the current VFO may be the transmit VFO.
    auto const transmitting_split = actual_state().ptt && actual_state().split == SplitState::on;
    if (can_read_frequency_) {
        freq_t raw;
        if (!transmitting_split) {
            error_check(rig_get_freq(rig, RIG_VFO_CURR, &raw), tr("getting current VFO frequency"));
            auto const f = from_hamlib(raw);
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::poll: rig_get_freq frequency =" << f;
            update_rx_frequency(f);
        }
        if (!dummy_rig_ && actual_state().split == SplitState::on &&
            (caps->targetable_vfo & (RIG_TARGETABLE_FREQ | RIG_TARGETABLE_PURE)) &&
            !current_vfo_only_) {
            auto const other_vfo = vfos_swapped_ ? vfo_a() : vfo_b();
            error_check(rig_get_freq(rig, other_vfo, &raw), tr("getting other VFO frequency"));
            auto const f = from_hamlib(raw);
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::poll: rig_get_freq other VFO =" << f;
            update_other_frequency(f);
        }
    }

    if (!transmitting_split && can_read_mode_) {
        rmode_t mode;
        pbwidth_t width;
        auto const read = rig_get_mode(rig, RIG_VFO_CURR, &mode, &width);
        if (read == RIG_OK) {
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::poll: rig_get_mode mode =" << rig_strrmode(mode)
                << "bw =" << width;
            update_mode(map_mode(mode));
        } else {
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::poll: rig_get_mode mode failed with rc:" << read
                << "ignoring";
        }
    }

    if (rig->state.pttport.type.ptt != RIG_PTT_NONE && caps->get_ptt) {
        ptt_t ptt;
        auto const read = rig_get_ptt(rig, RIG_VFO_CURR, &ptt);
        if (!unsupported(read)) {
            error_check(read, tr("getting PTT state"));
            qCDebug(transceiverbase_velox) << "HamlibTransceiver::poll: rig_get_ptt PTT =" << ptt;
            update_PTT(ptt != RIG_PTT_OFF);
        }
    }
}

void HamlibTransceiver::do_stop()
{
    stop_watching_connection();
    auto* const rig = rig_handle();
    if (dummy_rig_) {
        // Kept only from a rig that answers, so that closing a handle that was
        // never opened cannot wipe what an earlier object saved.
        freq_t frequency;
        if (rig_get_freq(rig, RIG_VFO_CURR, &frequency) == RIG_OK)
            dummy_frequency_ = std::round(frequency);
        rmode_t mode;
        pbwidth_t width;
        if (can_read_mode_ && rig_get_mode(rig, RIG_VFO_CURR, &mode, &width) == RIG_OK)
            dummy_mode_ = mode;
    }
    rig_close(rig);
    qCDebug(transceiverbase_velox)
        << "HamlibTransceiver::do_stop: state:" << actual_state() << "reversed =" << vfos_swapped_;
}
