// Frequency, split, mode and PTT commands through Hamlib.

#include "rig/hamlib/HamlibTransceiver.h"

#include "rig/hamlib/HamlibModes.h"

#include <QDebug>

#include <hamlib/rig.h>

#include <utility>

namespace {

// Both codes mean the rig or its back end lacks the function, not that a call failed. Callers test
// for them to treat a missing feature as absent rather than throwing through error_check.
bool unsupported(int return_code)
{
    return return_code == -RIG_ENIMPL || return_code == -RIG_ENAVAIL;
}

// Hamlib's split calls address the transmit VFO kept in the rig's state; it is
// set for the duration of a call and put back afterwards, also when it fails.
class TransmitVFO
{
public:
    // The previous transmit VFO is saved before it is overwritten. The destructor puts it back
    // even when error_check throws inside the scope, so one split call cannot leave Hamlib's state
    // pointing at another VFO. Copying is deleted so the restore happens exactly once.
    TransmitVFO(RIG* rig, vfo_t vfo) : rig_{rig}, saved_{rig->state.tx_vfo}
    {
        rig_->state.tx_vfo = vfo;
    }
    ~TransmitVFO() { rig_->state.tx_vfo = saved_; }
    TransmitVFO(TransmitVFO const&) = delete;
    TransmitVFO& operator=(TransmitVFO const&) = delete;

private:
    RIG* rig_;
    vfo_t saved_;
};

} // namespace

// Returns the receive and transmit VFOs for the next command. A rig that can report its current
// VFO is asked, which refreshes vfos_swapped_. Otherwise, outside split and on a rig that can
// switch VFOs and set split, A/MAIN is made current. Example: for_split on a rig reporting B gives
// rx=A, tx=B, then the swap gives rx=B, tx=A.
HamlibTransceiver::VFOPair HamlibTransceiver::get_vfos(bool for_split)
{
    auto* const rig = rig_handle();
    auto const* const caps = rig->caps;
    if (can_read_vfo_ && caps->get_vfo) {
        vfo_t vfo;
        error_check(rig_get_vfo(rig, &vfo), tr("getting current VFO"));
        qCDebug(transceiverbase_velox)
            << "HamlibTransceiver::get_vfos: rig_get_vfo VFO = " << rig_strvfo(vfo);
        // When neither branch runs, vfos_swapped_ keeps whatever the last start or poll left in
        // it.
        vfos_swapped_ = vfo == RIG_VFO_B;
    } else if (!for_split && can_switch_vfo_ && caps->set_vfo && caps->set_split_vfo) {
        qCDebug(transceiverbase_velox) << "HamlibTransceiver::get_vfos: rig_set_vfo VFO = A/MAIN";
        error_check(rig_set_vfo(rig, vfo_a()), tr("setting current VFO"));
    }

    auto rx = vfo_a();
    // The dummy rig gets the same VFO for both, even in split; outside split both are always the
    // receive VFO.
    auto tx = for_split && !dummy_rig_ ? vfo_b() : rx;
    if (vfos_swapped_) {
        qCDebug(transceiverbase_velox) << "HamlibTransceiver::get_vfos: reversing VFOs";
        std::swap(rx, tx);
    }
    qCDebug(transceiverbase_velox) << "HamlibTransceiver::get_vfos: RX VFO = " << rig_strvfo(rx)
                                   << " TX VFO = " << rig_strvfo(tx);
    return {rx, tx};
}

// Reads the current VFO's mode and sets it only when it differs, keeping the passband as it is.
// `operation` only prefixes the log lines. A failing read or set throws.
void HamlibTransceiver::set_current_mode(unsigned long long hamlib_mode, char const* operation)
{
    auto* const rig = rig_handle();
    rmode_t current;
    pbwidth_t width;
    error_check(rig_get_mode(rig, RIG_VFO_CURR, &current, &width), tr("getting current VFO mode"));
    auto const where = QString{"HamlibTransceiver::%1:"}.arg(operation);
    qCDebug(transceiverbase_velox).noquote()
        << where << "rig_get_mode mode = " << rig_strrmode(current) << "bw =" << width;
    // Already in the wanted mode, so no mode command is sent to the rig.
    if (current == hamlib_mode)
        return;
    qCDebug(transceiverbase_velox).noquote()
        << where << "rig_set_mode mode = " << rig_strrmode(hamlib_mode);
    error_check(rig_set_mode(rig, RIG_VFO_CURR, hamlib_mode, RIG_PASSBAND_NOCHANGE),
                tr("setting current VFO mode"));
}

void HamlibTransceiver::do_frequency(Frequency f, MODE m, bool no_ignore)
{
    qCDebug(transceiverbase_velox)
        << "HamlibTransceiver::do_frequency:" << f << "mode:" << m << "reversed:" << vfos_swapped_;
    auto* const rig = rig_handle();
    // While transmitting in split such a rig's current VFO is the transmit VFO.
    if (actual_state().ptt && actual_state().split == SplitState::on && !no_ignore &&
        current_vfo_only_)
        return;

    // The frequency is recorded only after the rig accepted it, because error_check throws before
    // update_rx_frequency on failure. no_ignore forces this set even while such a rig transmits in
    // split.
    error_check(rig_set_freq(rig, RIG_VFO_CURR, static_cast<freq_t>(f)), tr("setting frequency"));
    update_rx_frequency(f);

    // An unknown mode, or a rig whose mode cannot be read, leaves the mode state untouched after
    // the frequency is set.
    if (m == UNK || !can_read_mode_)
        return;
    auto const wanted = map_mode(m);
    rmode_t current;
    pbwidth_t width;
    error_check(rig_get_mode(rig, RIG_VFO_CURR, &current, &width), tr("getting current VFO mode"));
    qCDebug(transceiverbase_velox)
        << "HamlibTransceiver::do_frequency: rig_get_mode mode = " << rig_strrmode(current)
        << "bw =" << width;
    if (current != wanted) {
        // Some rigs move the frequency with a mode change: mode, frequency, mode.
        qCDebug(transceiverbase_velox)
            << "HamlibTransceiver::do_frequency: rig_set_mode mode = " << rig_strrmode(wanted);
        error_check(rig_set_mode(rig, RIG_VFO_CURR, wanted, RIG_PASSBAND_NOCHANGE),
                    tr("setting current VFO mode"));
        error_check(rig_set_freq(rig, RIG_VFO_CURR, static_cast<freq_t>(f)),
                    tr("setting frequency"));
        qCDebug(transceiverbase_velox)
            << "HamlibTransceiver::do_frequency: rig_set_mode mode = " << rig_strrmode(wanted);
        error_check(rig_set_mode(rig, RIG_VFO_CURR, wanted, RIG_PASSBAND_NOCHANGE),
                    tr("setting current VFO mode"));
    }
    // Recorded whether or not a mode command was needed.
    update_mode(m);
}

// Acts only for a request that is split, keyed and has equal receive and transmit frequencies.
// Example: both at 14074000 sets the current VFO to 14074001.
void HamlibTransceiver::hamlib_bug_bandaid(TransceiverState const& requested)
{
    // Keying split with both VFOs on one frequency goes wrong in Hamlib; moving
    // the receive VFO 1 Hz beforehand keeps the two apart.
    if (requested.frequency != requested.tx_frequency || requested.split != SplitState::on ||
        !requested.ptt)
        return;
    qCDebug(transceiverbase_velox)
        << "HamlibTransceiver::hamlib_bug_bandaid: Fiddling with rx frequency to work around a "
           "hamlib bug.";
    // The moved frequency is sent to the rig only; the recorded receive frequency is not changed
    // here.
    error_check(
        rig_set_freq(rig_handle(), RIG_VFO_CURR, static_cast<freq_t>(requested.frequency + 1)),
        tr("fiddling frequency as a hamlib bug workaround."));
}

// A transmit frequency of 0 means split off. For the dummy rig nothing is sent and no state is
// recorded.
void HamlibTransceiver::do_tx_frequency(Frequency tx, MODE m, bool no_ignore)
{
    qCDebug(transceiverbase_velox)
        << "HamlibTransceiver::do_tx_frequency:" << tx << "reversed:" << vfos_swapped_;
    if (dummy_rig_)
        return;
    auto* const rig = rig_handle();
    bool const split = tx != 0;
    // get_vfos may itself query or switch the current VFO before the split commands below.
    auto const tx_vfo = get_vfos(split).second;

    if (!split) {
        qCDebug(transceiverbase_velox)
            << "HamlibTransceiver::do_tx_frequency: rig_set_split_vfo split =" << RIG_SPLIT_OFF;
        // The transmit VFO is passed even when split is turned off.
        auto const result = rig_set_split_vfo(rig, RIG_VFO_CURR, RIG_SPLIT_OFF, tx_vfo);
        // A rig without split is as good as a rig with split off.
        if (!unsupported(result))
            error_check(result, tr("setting/unsetting split mode"));
        // Split off clears the recorded transmit frequency as well.
        update_other_frequency(0);
        update_split(false);
        return;
    }

    // do_start sets this flag, so the first split request after each start turns split on before
    // the frequency is handled. The flag is then cleared so later requests skip this step.
    if (first_split_pending_) {
        qCDebug(transceiverbase_velox)
            << "HamlibTransceiver::do_tx_frequency: rig_set_split_vfo split =" << RIG_SPLIT_ON;
        error_check(rig_set_split_vfo(rig, RIG_VFO_CURR, RIG_SPLIT_ON, tx_vfo),
                    tr("setting/unsetting split mode"));
        first_split_pending_ = false;
        update_split(true);
    }

    // Such a rig cannot address the transmit VFO while receiving. Only during transmission, when
    // the transmit VFO is current, can its frequency be set directly.
    if (current_vfo_only_) {
        if (actual_state().ptt) {
            // Transmitting: the current VFO is the transmit VFO.
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::do_tx_frequency: rig_set_split_vfo split =" << RIG_SPLIT_ON
                << "rig_set_freq freq =" << tx;
            error_check(rig_set_split_vfo(rig, RIG_VFO_CURR, RIG_SPLIT_ON, tx_vfo),
                        tr("setting split mode"));
            error_check(rig_set_freq(rig, RIG_VFO_CURR, static_cast<freq_t>(tx)),
                        tr("setting frequency"));
            if (m != UNK && can_read_mode_)
                set_current_mode(map_mode(m), "do_tx_frequency");
            update_other_frequency(tx);
            return;
        }
        // Not transmitting and not forced: nothing is sent and the recorded split state and
        // transmit frequency stay as they were.
        if (!no_ignore)
            return; // sent by the request that keys PTT
    }

    {
        // The scope ends before the state updates, so the saved transmit VFO is restored first,
        // and also when a call throws.
        TransmitVFO const on_tx_vfo{rig, tx_vfo};
        // Without a mode only the frequency is set; otherwise frequency and mode go in one split
        // call.
        if (m == UNK) {
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::do_tx_frequency: rig_set_split_freq freq = " << tx;
            error_check(rig_set_split_freq(rig, RIG_VFO_CURR, static_cast<freq_t>(tx)),
                        tr("setting split TX frequency"));
        } else {
            auto const hamlib_mode = map_mode(m);
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::do_tx_frequency: rig_set_split_freq_mode freq = " << tx
                << " mode = " << rig_strrmode(hamlib_mode);
            error_check(rig_set_split_freq_mode(rig, RIG_VFO_CURR, static_cast<freq_t>(tx),
                                                hamlib_mode, RIG_PASSBAND_NOCHANGE),
                        tr("setting split TX frequency and mode"));
        }
        qCDebug(transceiverbase_velox)
            << "HamlibTransceiver::do_tx_frequency: rig_set_split_vfo split =" << RIG_SPLIT_ON;
        // Split is turned on only after the transmit VFO holds its new frequency.
        error_check(rig_set_split_vfo(rig, RIG_VFO_CURR, RIG_SPLIT_ON, tx_vfo),
                    tr("setting split mode"));
    }
    update_other_frequency(tx);
    update_split(true);
}

// Sets the mode on the receive VFO and, in split, on the transmit VFO where it can be reached.
// Example: a current-VFO-only rig keyed in split sets the current (transmit) VFO once. Unkeyed, it
// sets only the receive VFO; other rigs in split read and set the split mode too.
void HamlibTransceiver::do_mode(MODE m)
{
    qCDebug(transceiverbase_velox) << "HamlibTransceiver::do_mode:" << m;
    auto* const rig = rig_handle();
    bool const split = actual_state().split == SplitState::on;
    auto const tx_vfo = get_vfos(split).second;
    auto const wanted = map_mode(m);
    bool const transmitting_on_tx_vfo = actual_state().ptt && split && current_vfo_only_;

    if (!transmitting_on_tx_vfo)
        set_current_mode(wanted, "do_mode");
    if (split) {
        if (transmitting_on_tx_vfo) {
            set_current_mode(wanted, "do_mode");
        } else if (!current_vfo_only_) {
            rmode_t current;
            pbwidth_t width;
            error_check(rig_get_split_mode(rig, RIG_VFO_CURR, &current, &width),
                        tr("getting split TX VFO mode"));
            qCDebug(transceiverbase_velox)
                << "HamlibTransceiver::do_mode: rig_get_split_mode mode = " << rig_strrmode(current)
                << "bw =" << width;
            if (current != wanted) {
                qCDebug(transceiverbase_velox)
                    << "HamlibTransceiver::do_mode: rig_set_split_mode mode = "
                    << rig_strrmode(wanted);
                // Split mode calls address state.tx_vfo, so it points at tx_vfo only for this
                // call.
                TransmitVFO const on_tx_vfo{rig, tx_vfo};
                error_check(rig_set_split_mode(rig, RIG_VFO_CURR, wanted, RIG_PASSBAND_NOCHANGE),
                            tr("setting split TX VFO mode"));
            }
        }
    }
    update_mode(m);
}

// With no PTT line (VOX) nothing is sent and only the state is recorded.
void HamlibTransceiver::do_ptt(bool on)
{
    qCDebug(transceiverbase_velox)
        << "HamlibTransceiver::do_ptt:" << on << actual_state() << "reversed =" << vfos_swapped_;
    auto* const rig = rig_handle();
    // No PTT line (VOX): there is nothing to key, only the state to record.
    if (rig->state.pttport.type.ptt != RIG_PTT_NONE) {
        if (on) {
            qCDebug(transceiverbase_velox) << "HamlibTransceiver::do_ptt: rig_set_ptt PTT = true";
            // Keys the data input only when the rig's own PTT can choose mic or data and the rear
            // data port is selected; otherwise plain PTT on.
            auto const keyed = rig->caps->ptt_type == RIG_PTT_RIG_MICDATA && rear_data_port_
                                   ? RIG_PTT_ON_DATA
                                   : RIG_PTT_ON;
            error_check(rig_set_ptt(rig, RIG_VFO_CURR, keyed), tr("setting PTT on"));
        } else {
            qCDebug(transceiverbase_velox) << "HamlibTransceiver::do_ptt: rig_set_ptt PTT = false";
            error_check(rig_set_ptt(rig, RIG_VFO_CURR, RIG_PTT_OFF), tr("setting PTT off"));
        }
    }
    // Reached only if keying succeeded, or when there is no PTT line at all.
    update_PTT(on);
}
