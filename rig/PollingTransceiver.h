#pragma once

#include "rig/TransceiverBase.h"

class QTimer;

// Adds polling to TransceiverBase: changes made at the radio itself reach the
// program only by reading the rig at a fixed interval. After every command that
// changes what the rig should show, a settling period of up to three polls holds
// back readings that do not match it yet, so the owner does not see the rig
// flicker back to its old state; the period ends, with one publication, at the
// first poll that reads the expected state or after the third poll.
class PollingTransceiver : public TransceiverBase
{
    Q_OBJECT

public:
    // An interval of 0 seconds means no polling: only the reports that end
    // start and set go out.
    explicit PollingTransceiver(int poll_interval_seconds, QObject* parent = nullptr);

protected:
    // Reads frequency, transmit frequency, split, mode and PTT from the rig
    // through the update operations; throws on failure.
    virtual void poll() = 0;

    void do_post_start() override;
    void do_post_stop() override;
    void do_post_frequency(Frequency, MODE) override;
    void do_post_tx_frequency(Frequency, MODE) override;
    void do_post_mode(MODE) override;
    void do_post_ptt(bool on) override;
    void do_sync(bool force_signal = false, bool no_poll = false) override;
    bool do_pre_update() override;

private:
    // Driven by the poll timer, once per interval while the rig is started.
    Q_SLOT void handle_timeout();

    void start_timer();
    void stop_timer();
    void settle();
    void publish_polled();

    int interval_;                // ms
    QTimer* poll_timer_{nullptr}; // child, created on first use
    TransceiverState published_state_;
    TransceiverState expected_state_; // what the commands so far should have produced
    int settle_count_{0};             // polls left in the settling period
};
