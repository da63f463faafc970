/*
 * Turns start, set and stop requests into ordered calls on a back end's hooks, and reports the
 * outcome through update, failure and finished. Three copies of the rig state are kept: requested_
 * for what was commanded, actual_ for what the back end reported through the update_ operations,
 * and last_ for what the last update carried. Alongside them sits the number of the last completed
 * request. start and set run inside a catch-all, so any exception becomes report_failure.
 * close_connection is shared by shutdown, offline and report_failure; it releases PTT and leaves
 * split before do_stop, and it collects errors instead of stopping at them.
 */
#include "rig/TransceiverBase.h"

#include <QAbstractSocket>
#include <QDebug>
#include <QPointer>
#include <QThread>

#include <limits>

Q_LOGGING_CATEGORY(transceiverbase_velox, "transceiverbase.velox", QtWarningMsg)

namespace {

// The time a rig is given to change over between receive and transmit.
constexpr unsigned long ptt_settle_ms = 100;

// Split follows the transmit frequency only while it is 0 (off) or a plausible
// frequency; anything else leaves split as it is.
bool transmit_frequency_usable(Radio::Frequency tx)
{
    constexpr auto top = std::numeric_limits<Radio::Frequency>::max();
    // A value within 10000 of either end of the range is unusable. For example, 5000 is neither 0
    // nor above 10000, so a request carrying it touches no split state.
    return tx == 0 || (tx > 10000 && tx < top - 10000);
}

// Combines two failure texts into one report. ("", "x") and ("x", "x") both give "x", and two
// distinct texts get one line each.
QString joined(QString const& first, QString const& second)
{
    if (first.isEmpty() || first == second)
        return second;
    if (second.isEmpty())
        return first;
    return first + '\n' + second;
}

} // namespace

QString TransceiverBase::current_failure_reason()
{
    try {
        // Rethrows the exception being handled, so this only works inside a catch block; with no
        // exception in flight, a bare throw calls std::terminate.
        throw;
    } catch (std::exception const& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return tr("Unexpected rig error");
    }
}

TransceiverBase::error::error(QString const& message)
    : std::runtime_error{message.toUtf8().toStdString()}
{
}

void TransceiverBase::start(unsigned sequence_number)
{
    // open closes any earlier connection first, so a repeated start restarts the rig. A failure in
    // either step reaches report_failure, whose update still carries the previous number.
    try {
        open();
        publish(sequence_number);
    } catch (...) {
        report_failure(current_failure_reason());
    }
}

void TransceiverBase::set(Transceiver::TransceiverState const& state, unsigned sequence_number)
{
    qCDebug(transceiverbase_velox) << "TransceiverBase::set:"
                                   << "#:" << sequence_number << state;
    try {
        apply_request(state);
        publish(sequence_number);
    } catch (...) {
        report_failure(current_failure_reason());
    }
}

void TransceiverBase::stop()
{
    try {
        shutdown();
    } catch (...) {
        // Unlike start and set, a failed shutdown emits failure alone, with no update. finished
        // goes out only when shutdown threw nothing.
        Q_EMIT failure(current_failure_reason());
        return;
    }
    Q_EMIT finished();
}

void TransceiverBase::open()
{
    shutdown();
    startup();
}

void TransceiverBase::apply(Transceiver::TransceiverState const& state)
{
    apply_request(state);
}

void TransceiverBase::close()
{
    shutdown();
}

void TransceiverBase::startup()
{
    // resolution is emitted before do_post_start runs. online is set in both copies only after
    // both calls return, so a throw leaves the rig marked offline.
    Q_EMIT resolution(do_start());
    do_post_start();
    actual_.online = true;
    requested_.online = true;
}

void TransceiverBase::apply_request(Transceiver::TransceiverState const& state)
{
    // Going offline closes the rig, and coming online closes and then starts it. An unchanged
    // requested_.online means no restart.
    if (requested_.online && !state.online) {
        shutdown();
    } else if (!requested_.online && state.online) {
        shutdown();
        startup();
    }
    if (!requested_.online)
        return;

    bool ptt_released = false;
    bool ptt_to_key = false;
    // A release happens at once, before any retuning, and is followed by a settle pause. A key is
    // only noted here and done last, after frequency and split.
    if (state.ptt != requested_.ptt) {
        if (state.ptt) {
            ptt_to_key = true;
        } else {
            release_ptt();
            QThread::msleep(ptt_settle_ms);
            ptt_released = true;
        }
    }

    // The receive frequency is resent when it changed, when PTT was just released, or when a real
    // mode change is asked; a frequency of 0 skips the step. For example, with requested_ at
    // 14074000 USB, a request for 14074000 with mode UNK and unchanged PTT sends nothing.
    bool const mode_change = state.mode != UNK && state.mode != requested_.mode;
    if (state.frequency &&
        (state.frequency != requested_.frequency || ptt_released || mode_change)) {
        do_frequency(state.frequency, state.mode, ptt_released);
        do_post_frequency(state.frequency, state.mode);
        // requested_ takes what the back end reported, not the request, so a change the rig did
        // not report is sent again on the next request.
        requested_.frequency = actual_.frequency;
        requested_.mode = actual_.mode;
    }

    // The transmit frequency is also resent just before keying with split on, or on a mode change.
    // An unusable value skips the whole step.
    if (transmit_frequency_usable(state.tx_frequency) &&
        (state.tx_frequency != requested_.tx_frequency || (ptt_to_key && state.tx_frequency) ||
         (state.mode != UNK && state.mode != requested_.mode))) {
        hamlib_bug_bandaid(state);
        do_tx_frequency(state.tx_frequency, state.mode, ptt_to_key);
        do_post_tx_frequency(state.tx_frequency, state.mode);
        requested_.tx_frequency = actual_.tx_frequency;
        // Split is stored only as on or off, so unknown from a back end that never reported reads
        // as off.
        requested_.split = actual_.split == SplitState::on ? SplitState::on : SplitState::off;
    }

    if (ptt_to_key) {
        key_ptt();
        QThread::msleep(ptt_settle_ms);
    }
    // requested_.ptt follows the rig's report, so a key the rig did not report is tried again by
    // the next request with PTT set.
    requested_.ptt = actual_.ptt;
}

void TransceiverBase::key_ptt()
{
    // Set first: a rig that times out may still have keyed.
    ptt_commanded_ = true;
    do_ptt(true);
    do_post_ptt(true);
}

void TransceiverBase::release_ptt()
{
    // may_be_keyed is read before the attempt. A failed release is rethrown unchanged when nothing
    // suggests keying; otherwise it is wrapped in an error saying the transmitter may still be
    // keyed.
    bool const may_be_keyed = ptt_commanded_ || actual_.ptt || requested_.ptt;
    try {
        do_ptt(false);
        do_post_ptt(false);
    } catch (...) {
        auto const reason = current_failure_reason();
        if (!may_be_keyed)
            throw;
        throw error{
            tr("PTT could not be released, the transmitter may still be keyed: %1").arg(reason)};
    }
    // Cleared only after a release that threw nothing.
    ptt_commanded_ = false;
}

TransceiverBase::CloseResult TransceiverBase::close_connection()
{
    CloseResult result;
    // PTT and split are touched only while the rig is open, but do_stop and do_post_stop run in
    // every case.
    if (requested_.online) {
        bool const may_be_keyed = ptt_commanded_ || actual_.ptt || requested_.ptt;
        // A rig that has stopped answering must still be closable, so these
        // errors do not stop the close; only a transmitter that may be left
        // keyed is worth a report.
        try {
            release_ptt();
        } catch (...) {
            if (may_be_keyed)
                result.ptt_release_failure = current_failure_reason();
        }
        try {
            if (requested_.split == SplitState::on) {
                // Transmit frequency 0 switches split off before do_stop. Failures of this step
                // are dropped.
                do_tx_frequency(0, UNK, true);
                do_post_tx_frequency(0, UNK);
            }
        } catch (...) {
        }
    }
    try {
        do_stop();
    } catch (...) {
        result.stop_failure = current_failure_reason();
    }
    // Runs, and the rig is marked offline, even when do_stop threw.
    do_post_stop();
    actual_.online = false;
    requested_.online = false;
    return result;
}

void TransceiverBase::shutdown()
{
    auto const result = close_connection();
    // An update goes out only when do_stop succeeded. A release failure and a stop failure become
    // a single error of two lines.
    if (result.stop_failure.isEmpty())
        update_complete(false);
    auto const problems = joined(result.ptt_release_failure, result.stop_failure);
    if (!problems.isEmpty())
        throw error{problems};
}

void TransceiverBase::offline(QString const& reason)
{
    // Unlike report_failure, no update is emitted, and a stop failure goes unreported.
    auto const result = close_connection();
    Q_EMIT failure(joined(reason, result.ptt_release_failure));
}

void TransceiverBase::offline_when_closed(QAbstractSocket* connection, QString const& program)
{
    // Queued, so that it runs only once the request in hand is over; by then
    // the rig may have been closed, or the connection opened again, which
    // leaves nothing to do. A back end may delete its connection as it stops.
    connect(
        connection, &QAbstractSocket::disconnected, this,
        [this, connection = QPointer<QAbstractSocket>{connection}, program] {
            if (!connection || !requested_.online ||
                connection->state() != QAbstractSocket::UnconnectedState)
                return;
            qCDebug(transceiverbase_velox)
                << "TransceiverBase: the connection closed:" << connection->errorString();
            offline(connection->error() == QAbstractSocket::RemoteHostClosedError
                        ? tr("%1 closed the connection").arg(program)
                        : tr("%1: the connection was lost: %2")
                              .arg(program, connection->errorString()));
        },
        Qt::QueuedConnection);
}

void TransceiverBase::publish(unsigned sequence_number)
{
    last_sequence_number_ = sequence_number;
    // last_sequence_number_ is set before emitting, so later unforced updates carry this number.
    do_pre_update(); // the answer to a request always goes out
    Q_EMIT update(actual_, sequence_number);
    last_ = actual_;
}

void TransceiverBase::report_failure(QString const& reason)
{
    // The update precedes the close, so it shows the state before the rig was marked offline.
    Q_EMIT update(actual_, last_sequence_number_);
    last_ = actual_;
    auto const result = close_connection();
    Q_EMIT failure(joined(reason, result.ptt_release_failure));
}

void TransceiverBase::update_rx_frequency(Frequency f)
{
    // Also sets requested_, so the next request is compared with what the rig reports and resends
    // a frequency only when it differs from that.
    actual_.frequency = f;
    requested_.frequency = f;
}

void TransceiverBase::update_other_frequency(Frequency f)
{
    actual_.tx_frequency = f;
}

void TransceiverBase::update_split(bool on)
{
    actual_.split = on ? SplitState::on : SplitState::off;
}

void TransceiverBase::update_mode(MODE m)
{
    actual_.mode = m;
    requested_.mode = m;
}

void TransceiverBase::update_PTT(bool on)
{
    actual_.ptt = on;
}

void TransceiverBase::update_complete(bool force_signal)
{
    bool const may_publish = do_pre_update();
    // Unforced, an update goes out only when do_pre_update allows it and actual_ differs from
    // last_, so polls that find no change emit nothing.
    if (force_signal || (may_publish && actual_ != last_)) {
        Q_EMIT update(actual_, last_sequence_number_);
        last_ = actual_;
    }
}
