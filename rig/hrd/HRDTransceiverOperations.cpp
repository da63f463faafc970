// The rig operations of the Ham Radio Deluxe back end, in presses of the
// buttons and selections of the dropdowns found at start. Every operation
// tries its alternatives in a fixed order, as radios differ in what they
// offer.
//
// Orientation: a radio that is not reversed listens on VFO A and, in split,
// transmits on B; a reversed one listens on B and transmits on A.

#include "rig/hrd/HRDTransceiver.h"

#include <QDebug>
#include <QScopeGuard>
#include <QTcpSocket>

namespace {

// Gives the text "true" or "false" for a flag, for the debug log lines below.
char const* yes_no(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// Sends "get frequencies", trims the reply and splits it on '-', dropping empty pieces; for
// example "7074000-7076000" gives {"7074000", "7076000"}, the first for VFO A and the second for
// VFO B. Any reply with fewer than two pieces throws, so callers may index parts[0] and parts[1]
// without checking.
QStringList HRDTransceiver::get_frequencies(bool silent)
{
    // Without both there is no frequency to keep on the other VFO.
    auto const parts =
        send_command("get frequencies", silent).trimmed().split('-', Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        qCDebug(transceiverbase_velox)
            << "HRDTransceiver::get_frequencies: unexpected response" << parts;
        throw error{tr("Ham Radio Deluxe didn't respond to command \"%1\" as expected")
                        .arg("get frequencies")};
    }
    return parts;
}

// True when the radio is reversed, that is, listening on B. With a receiver dropdown, only an item
// equal to the first B item counts as reversed; the first A item, or any other item, gives false.
// Otherwise, a checked A-side button (the RX A button, else VFO A) wins over the B side. A radio
// with neither control is taken as not reversed.
bool HRDTransceiver::read_orientation(bool silent)
{
    if (dropdown_receiver_ >= 0 && !rx_a_items_.isEmpty()) {
        auto const item = get_dropdown(dropdown_receiver_);
        return item != rx_a_items_.first() && !rx_b_items_.isEmpty() && item == rx_b_items_.first();
    }
    if (button_vfo_b_ >= 0 || button_rx_b_ >= 0) {
        if (is_button_checked(button_rx_a_ >= 0 ? button_rx_a_ : button_vfo_a_, silent))
            return false;
        return is_button_checked(button_rx_b_ >= 0 ? button_rx_b_ : button_vfo_b_, silent);
    }
    return false;
}

// Falls back to the swap button when the side has no VFO button of its own.
int HRDTransceiver::vfo_button(bool b_side) const
{
    auto const own = b_side ? button_vfo_b_ : button_vfo_a_;
    return own >= 0 ? own : button_vfo_swap_;
}

// Puts reception back on the receive side of the current orientation. It tries, in order, both RX
// buttons, then the receiver dropdown's first item of that side, then the VFO button.
void HRDTransceiver::select_receive_side()
{
    if (button_rx_a_ >= 0 && button_rx_b_ >= 0) {
        set_button(reversed_ ? button_rx_b_ : button_rx_a_);
    } else if (dropdown_receiver_ >= 0 && !rx_a_items_.isEmpty() && !rx_b_items_.isEmpty()) {
        set_dropdown(dropdown_receiver_, (reversed_ ? rx_b_items_ : rx_a_items_).first());
    } else {
        set_button(reversed_ ? button_vfo_b_ : button_vfo_a_);
    }
}

// Maps the mode to a dropdown item through the table and selects that item.
void HRDTransceiver::set_mode(int dropdown, ModeItemTable const& table, MODE mode)
{
    set_dropdown(dropdown, lookup_mode(mode, table));
}

void HRDTransceiver::do_frequency(Frequency f, MODE mode, bool)
{
    qCDebug(transceiverbase_velox)
        << "HRDTransceiver::do_frequency:" << f << "reversed" << yes_no(reversed_);
    // The mode is set first, so that it applies to the receive side before that side is retuned.
    if (mode != UNK)
        do_mode(mode);
    // Reversed with two VFOs, reception is on B, so both are set and A keeps its current value.
    // For example, reply "14074000-14076000" and f = 14080000 send "set frequencies-hz 14074000
    // 14080000".
    if (vfo_count_ > 1 && reversed_) {
        auto const parts = get_frequencies();
        send_simple_command(QString{"set frequencies-hz %1 %2"}.arg(parts[0]).arg(f));
    } else {
        send_simple_command(QString{"set frequency-hz %1"}.arg(f));
    }
    update_rx_frequency(f);
}

void HRDTransceiver::do_mode(MODE mode)
{
    qCDebug(transceiverbase_velox) << "HRDTransceiver::do_mode:" << mode;
    // The receive side's mode goes to its own dropdown. A reversed radio without a B dropdown
    // falls back to the A dropdown.
    if (reversed_ && dropdown_mode_b_ >= 0)
        set_mode(dropdown_mode_b_, mode_table_b_, mode);
    else
        set_mode(dropdown_mode_a_, mode_table_a_, mode);

    // Split is judged from the last known state, not read again from the radio. When it is on, the
    // transmit side gets the same mode.
    if (mode != UNK && actual_state().split == SplitState::on) {
        if (dropdown_mode_b_ >= 0) {
            if (reversed_)
                set_mode(dropdown_mode_a_, mode_table_a_, mode);
            else
                set_mode(dropdown_mode_b_, mode_table_b_, mode);
        } else {
            // The one mode dropdown serves the side that is selected.
            if (button_rx_b_ >= 0) {
                set_button(reversed_ ? button_rx_a_ : button_rx_b_);
                set_mode(dropdown_mode_a_, mode_table_a_, mode);
                set_button(reversed_ ? button_rx_b_ : button_rx_a_);
            } else if (dropdown_receiver_ >= 0 && !rx_a_items_.isEmpty() &&
                       !rx_b_items_.isEmpty()) {
                set_dropdown(dropdown_receiver_, (reversed_ ? rx_a_items_ : rx_b_items_).first());
                set_mode(dropdown_mode_a_, mode_table_a_, mode);
                set_dropdown(dropdown_receiver_, (reversed_ ? rx_b_items_ : rx_a_items_).first());
            } else if (vfo_count_ > 1 &&
                       ((button_vfo_a_ >= 0 && button_vfo_b_ >= 0) || button_vfo_swap_ >= 0)) {
                // vfo_button(!reversed_) is the transmit side and vfo_button(reversed_) the
                // receive side. With only a swap button, both calls press swap: once to go over
                // and once to come back.
                set_button(vfo_button(!reversed_));
                set_mode(dropdown_mode_a_, mode_table_a_, mode);
                set_button(vfo_button(reversed_));
            }
            // After the side switches, the transmit side's TX button, where there is one, is
            // pressed so that transmission is left on that side.
            auto const tx_button = reversed_ ? button_tx_a_ : button_tx_b_;
            if (tx_button >= 0)
                set_button(tx_button);
        }
    }
    set_data_mode(mode);
    update_mode(mode);
}

void HRDTransceiver::do_tx_frequency(Frequency tx, MODE mode, bool)
{
    qCDebug(transceiverbase_velox)
        << "HRDTransceiver::do_tx_frequency:" << tx << "reversed" << yes_no(reversed_);
    // The steps below depend on which side receives, so the orientation is read from the radio
    // here instead of taken from the last poll.
    reversed_ = read_orientation(false);
    if (tx) {
        if (mode != UNK) {
            // A side's VFO button when switching sides to set its mode.
            auto const side_vfo_button = [this](bool b_side) {
                // Without an A button the way back would be swap, so both presses use swap. The
                // trip stays a matched pair even when a B button exists.
                return button_vfo_a_ < 0 ? button_vfo_swap_ : vfo_button(b_side);
            };
            if (dropdown_mode_b_ >= 0) {
                if (reversed_)
                    set_mode(dropdown_mode_a_, mode_table_a_, mode);
                else
                    set_mode(dropdown_mode_b_, mode_table_b_, mode);
            } else if (button_rx_b_ >= 0) {
                set_button(reversed_ ? button_rx_a_ : button_rx_b_);
                set_mode(dropdown_mode_a_, mode_table_a_, mode);
                set_data_mode(mode);
                set_button(reversed_ ? button_rx_b_ : button_rx_a_);
            } else if (dropdown_receiver_ >= 0 && !rx_a_items_.isEmpty() &&
                       !rx_b_items_.isEmpty()) {
                set_dropdown(dropdown_receiver_, (reversed_ ? rx_a_items_ : rx_b_items_).first());
                set_mode(dropdown_mode_a_, mode_table_a_, mode);
                set_data_mode(mode);
                set_dropdown(dropdown_receiver_, (reversed_ ? rx_b_items_ : rx_a_items_).first());
            } else if (vfo_count_ > 1 &&
                       ((button_vfo_a_ >= 0 && button_vfo_b_ >= 0) || button_vfo_swap_ >= 0)) {
                set_button(side_vfo_button(!reversed_));
                set_mode(dropdown_mode_a_, mode_table_a_, mode);
                set_data_mode(mode);
                set_button(side_vfo_button(reversed_));
            }
        }

        // Reversed, transmission is on A. Both frequencies are sent with tx first and B's current
        // value kept; reply "7074000-7076000" and tx 7080000 send "set frequencies-hz 7080000
        // 7076000".
        if (reversed_) {
            auto const parts = get_frequencies();
            send_simple_command(QString{"set frequencies-hz %1 %2"}.arg(tx).arg(parts[1]));
        } else if (vfo_count_ <= 1) {
            // One VFO at a time: select B, tune it, select A again.
            if ((button_vfo_b_ >= 0 && (button_vfo_a_ >= 0 || button_vfo_swap_ >= 0)) ||
                (button_vfo_b_ < 0 && button_vfo_swap_ >= 0)) {
                // Either B's own button with a way back (the A button or swap) or swap alone is
                // needed, or B cannot be tuned.
                set_button(button_vfo_b_ >= 0 ? button_vfo_b_ : button_vfo_swap_);
                send_simple_command(QString{"set frequency-hz %1"}.arg(tx));
                // While B is selected, the single mode dropdown applies to B.
                if (mode != UNK && dropdown_mode_b_ < 0) {
                    set_mode(dropdown_mode_a_, mode_table_a_, mode);
                    set_data_mode(mode);
                }
                set_button(button_vfo_a_ >= 0 ? button_vfo_a_ : button_vfo_swap_);
            }
        } else {
            // Two VFOs, not reversed: A keeps its value and B takes tx.
            auto const parts = get_frequencies();
            send_simple_command(QString{"set frequencies-hz %1 %2"}.arg(parts[0]).arg(tx));
        }
    }
    update_other_frequency(tx);

    // A tx of zero turns split off. A split button is pressed, or the dedicated off button is used
    // when turning off. Otherwise the split dropdown's first on or off item is chosen.
    if (button_split_ >= 0) {
        if (!tx && button_split_off_ >= 0)
            set_button(button_split_off_);
        else
            set_button(button_split_, tx != 0);
    } else if (dropdown_split_ >= 0 && !split_off_items_.isEmpty() && !split_on_items_.isEmpty()) {
        set_dropdown(dropdown_split_, (tx ? split_on_items_ : split_off_items_).first());
    } else if (button_vfo_a_ >= 0 && button_vfo_b_ >= 0 && button_tx_a_ >= 0 && button_tx_b_ >= 0) {
        if (tx) {
            // Split on is needed when transmission is still on the receive side. Not reversed, a
            // checked TX A means transmitting where listening; reversed, an unchecked TX A means
            // the same on B.
            if (is_button_checked(button_tx_a_) != reversed_) {
                select_receive_side();
                set_button(reversed_ ? button_tx_a_ : button_tx_b_);
            }
        } else if (is_button_checked(button_tx_b_) != reversed_) {
            select_receive_side();
            set_button(reversed_ ? button_tx_b_ : button_tx_a_);
        }
    }
    update_split(tx != 0);
}

void HRDTransceiver::do_ptt(bool on)
{
    qCDebug(transceiverbase_velox) << "HRDTransceiver::do_ptt:" << yes_no(on);
    // With CAT PTT, the alternative PTT button is used only when it exists and the rear audio
    // source is chosen. The guard clears changing_ptt_ on every exit, a throw included.
    if (cat_ptt_) {
        auto const button =
            button_ptt_alt_ >= 0 && tx_audio_source_ == TransceiverFactory::TX_audio_source_rear
                ? button_ptt_alt_
                : button_ptt_;
        if (button >= 0) {
            changing_ptt_ = true;
            auto const done = qScopeGuard([this] { changing_ptt_ = false; });
            try {
                set_button(button, on);
            } catch (...) {
                // The press may still take effect: the release is written now,
                // without waiting for a server that did not answer.
                write_command("set button-select " + buttons_.value(button) + " 0", true);
                throw;
            }
        }
    } else if (ptt_rig_) {
        auto state = ptt_rig_->actual_state();
        state.ptt = on;
        ptt_rig_->apply(state);
    }
    update_PTT(on);
}

void HRDTransceiver::poll()
{
    // Queries run silently unless the debug category is on, and then every control is dumped
    // first.
    bool const silent = !hrdtransceiver_velox().isDebugEnabled();
    if (!silent)
        poll_dump();
    if (button_split_off_ < 0)
        poll_split(silent);

    bool const one_vfo = vfo_count_ < 2;
    if (!one_vfo) {
        // poll_split may have updated reversed_ above, so the receive frequency is taken from the
        // right piece. For example, reply "7074000-7076000" on a reversed radio gives receive
        // 7076000 and other 7074000.
        auto const parts = get_frequencies(silent);
        update_rx_frequency(parts[reversed_ ? 1 : 0].toULongLong());
        update_other_frequency(parts[reversed_ ? 0 : 1].toULongLong());
    } else if (!actual_state().ptt) {
        update_rx_frequency(get_frequency(silent));
    }
    // A radio with one VFO shows the transmit frequency and mode while transmitting.
    if (!one_vfo || !actual_state().ptt)
        update_mode(get_data_mode(
            lookup_mode(get_dropdown(dropdown_mode_a_, silent), mode_table_a_), silent));
}

void HRDTransceiver::poll_split(bool silent)
{
    // The split button is trusted only when the TX A and B buttons are not both present.
    if (button_split_ >= 0 && (button_tx_a_ < 0 || button_tx_b_ < 0)) {
        update_split(is_button_checked(button_split_, silent));
    } else if (dropdown_split_ >= 0) {
        // Once the split dropdown fails to give a usable item, the flag stays set and it is never
        // queried again.
        if (split_dropdown_unreadable_)
            return;
        auto const item = get_dropdown(dropdown_split_, silent);
        if (item < 0 || split_off_items_.isEmpty() || split_on_items_.isEmpty())
            split_dropdown_unreadable_ = true;
        else
            update_split(item == split_on_items_.first());
    } else if (button_vfo_a_ >= 0 && button_vfo_b_ >= 0 && button_tx_a_ >= 0 && button_tx_b_ >= 0) {
        // Split is on when transmission is away from the receive side. For example, not reversed
        // (receiving on A) and TX A unchecked give false == false, so split is on. The orientation
        // read here also refreshes reversed_.
        auto const transmits_on_a = is_button_checked(button_tx_a_, silent);
        auto const reversed = read_orientation(silent);
        update_split(transmits_on_a == reversed);
        reversed_ = reversed;
    }
}

void HRDTransceiver::poll_dump()
{
    // Every control is queried only so that its reply shows in the debug log; the results are
    // discarded.
    qCDebug(hrdtransceiver_velox) << "HRDTransceiver::poll: +++++++ poll dump +++++++";
    qCDebug(hrdtransceiver_velox) << "HRDTransceiver::poll: reversed:" << yes_no(reversed_);
    for (auto const button : {button_vfo_a_, button_vfo_b_, button_vfo_swap_, button_split_,
                              button_split_off_, button_rx_a_, button_rx_b_})
        is_button_checked(button);
    get_dropdown(dropdown_receiver_);
    for (auto const button : {button_tx_a_, button_tx_b_, button_ptt_, button_ptt_alt_})
        is_button_checked(button);
    get_dropdown(dropdown_mode_a_);
    get_dropdown(dropdown_mode_b_);
    for (auto const button : {button_data_, button_data_on_, button_data_off_})
        is_button_checked(button);
    if (!data_on_items_.isEmpty() && !data_off_items_.isEmpty())
        get_dropdown(dropdown_data_);
    if (!split_dropdown_unreadable_)
        get_dropdown(dropdown_split_);
    qCDebug(hrdtransceiver_velox) << "HRDTransceiver::poll: ------- poll dump -------";
}

void HRDTransceiver::do_stop()
{
    // Closes the server connection and any separate PTT rig, then logs the last known state.
    if (socket_)
        socket_->close();
    if (ptt_rig_)
        ptt_rig_->close();
    qCDebug(transceiverbase_velox)
        << "HRDTransceiver::do_stop: stopped" << actual_state() << "reversed" << yes_no(reversed_);
}
