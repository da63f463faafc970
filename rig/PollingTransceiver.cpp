/*
 * Drives TransceiverBase from a timer. Each tick calls poll, and the post hooks record in
 * expected_state_ what the commands should produce, starting a settling count whenever it changes.
 * While that count runs, readings that differ from expected_state_ are held back. publish_polled
 * ends the period by copying the reading into expected_state_ and published_state_ before
 * reporting. Outside settling, only a reading that differs from published_state_ is reported.
 */
#include "rig/PollingTransceiver.h"

#include <QTimer>

namespace {

constexpr int settling_polls = 3;

} // namespace

PollingTransceiver::PollingTransceiver(int poll_interval_seconds, QObject* parent)
    : TransceiverBase{parent}, interval_{poll_interval_seconds * 1000}
{
}

void PollingTransceiver::start_timer()
{
    // An interval of 0 stops any running timer and creates none.
    if (!interval_) {
        stop_timer();
        return;
    }
    if (!poll_timer_) {
        poll_timer_ = new QTimer{this};
        connect(poll_timer_, &QTimer::timeout, this, &PollingTransceiver::handle_timeout);
    }
    // Restarting an active QTimer resets its countdown.
    poll_timer_->start(interval_);
}

void PollingTransceiver::stop_timer()
{
    if (poll_timer_)
        poll_timer_->stop();
}

void PollingTransceiver::settle()
{
    settle_count_ = settling_polls;
}

void PollingTransceiver::do_post_start()
{
    start_timer();
    // Only the first start of an object waits for the rig to settle.
    if (!expected_state_.online) {
        expected_state_.online = true;
        settle();
    }
}

void PollingTransceiver::do_post_stop()
{
    stop_timer();
}

void PollingTransceiver::do_post_frequency(Frequency f, MODE m)
{
    // A new frequency settles even when the mode is UNK; UNK never overwrites a known mode.
    if (f != expected_state_.frequency) {
        expected_state_.frequency = f;
        if (m != UNK)
            expected_state_.mode = m;
        settle();
    } else if (m != UNK && m != expected_state_.mode) {
        expected_state_.mode = m;
        settle();
    }
}

void PollingTransceiver::do_post_tx_frequency(Frequency f, MODE)
{
    if (f != expected_state_.tx_frequency) {
        expected_state_.tx_frequency = f;
        // A transmit frequency of 0 means split off.
        expected_state_.split = f ? SplitState::on : SplitState::off;
        settle();
    }
}

void PollingTransceiver::do_post_mode(MODE m)
{
    if (m != UNK && m != expected_state_.mode) {
        expected_state_.mode = m;
        settle();
    }
}

void PollingTransceiver::do_post_ptt(bool on)
{
    if (on != expected_state_.ptt) {
        expected_state_.ptt = on;
        settle();
    }
}

bool PollingTransceiver::do_pre_update()
{
    // Returns false only while settling and the reading still differs, so base updates are held
    // back.
    return !(settle_count_ > 0 && actual_state() != expected_state_);
}

void PollingTransceiver::publish_polled()
{
    settle_count_ = 0;
    expected_state_ = actual_state();
    published_state_ = actual_state();
    update_complete(true);
}

void PollingTransceiver::do_sync(bool force_signal, bool no_poll)
{
    if (!no_poll)
        poll();
    // Settling example: count 3, readings keep differing. The first two syncs decrement to 2 and 1
    // and return; the third reaches 0 and publishes anyway. force_signal publishes at once.
    if (settle_count_ > 0) {
        --settle_count_;
        if (!force_signal && settle_count_ > 0 && actual_state() != expected_state_)
            return;
    } else if (!force_signal && actual_state() == published_state_) {
        return;
    }
    publish_polled();
}

void PollingTransceiver::handle_timeout()
{
    try {
        poll();
        // Same countdown as do_sync, but a matching reading publishes early.
        if (settle_count_ > 0) {
            --settle_count_;
            if (actual_state() == expected_state_ || settle_count_ == 0)
                publish_polled();
        } else if (actual_state() != published_state_) {
            publish_polled();
        }
    } catch (...) {
        // Any exception from poll takes the rig offline with the base's current failure reason.
        offline(current_failure_reason());
    }
}
