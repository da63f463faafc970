#pragma once

#include "rig/Transceiver.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(transceiverbase_velox)

class QAbstractSocket;

// The Transceiver contract for real rigs. Each request becomes a fixed sequence
// of calls on the hooks a back end supplies; the base keeps what was asked for,
// what the rig reported and what was last told to the owner.
//
// Back ends report trouble only by throwing. Every exception from a request ends
// in one update carrying the number of the last completed request, then one
// failure report; the rig is closed before the failure goes out. PTT is always
// released before the rig is retuned and keyed only after it. A transmitter that
// may be keyed and cannot be released is never passed over in silence: the
// failure says so, and a stop that could not release it reports a failure, not
// finished().
//
// Everything runs on the thread the object lives on; nothing is locked.
class TransceiverBase : public Transceiver
{
    Q_OBJECT

public:
    // Thrown by back ends with a translated, self-explanatory message.
    class error : public std::runtime_error
    {
    public:
        explicit error(QString const& message);
    };

    using Transceiver::Transceiver;

    void set(Transceiver::TransceiverState const& state, unsigned sequence_number) override;
    void start(unsigned sequence_number) override;
    void stop() override;

    // For a back end that drives another one from inside its own hooks (a PTT
    // port beside a rig program): the steps of start, set and stop without the
    // reports, every failure thrown to the caller so that it becomes the driving
    // back end's own failure instead of a report that nobody hears.
    void open();
    void apply(Transceiver::TransceiverState const& state);
    void close();
    // The rig as last reported through the update operations.
    Transceiver::TransceiverState const& actual_state() const { return actual_; }

protected:
    // Opens the connection and reads the rig's state through the update
    // operations; returns the resolution code that start announces.
    virtual int do_start() = 0;
    virtual void do_post_start() {}
    virtual void do_stop() = 0;
    virtual void do_post_stop() {}
    // Sets the receive frequency and, unless the mode is UNK, the mode.
    // no_ignore asks for the frequency to be sent even where the back end's own
    // rules would skip it (PTT was just released by the same request).
    virtual void do_frequency(Frequency rx, MODE, bool no_ignore) = 0;
    virtual void do_post_frequency(Frequency, MODE) {}
    // Called with the whole request just before every do_tx_frequency.
    virtual void hamlib_bug_bandaid(Transceiver::TransceiverState const&) {}
    // 0 switches split off, anything else switches it on with that transmit
    // frequency; no_ignore: PTT is about to be keyed by the same request.
    virtual void do_tx_frequency(Frequency tx, MODE, bool no_ignore) = 0;
    virtual void do_post_tx_frequency(Frequency, MODE) {}
    // Never called by the base; back ends call it from their own operations.
    virtual void do_mode(MODE) = 0;
    virtual void do_post_mode(MODE) {}
    virtual void do_ptt(bool on) = 0;
    virtual void do_post_ptt(bool) {}
    virtual void do_sync(bool force_signal = false, bool no_poll = false) = 0;
    // Whether an unforced update may be published now.
    virtual bool do_pre_update() { return true; }

    // How back ends record what the rig did or reported.
    void update_rx_frequency(Frequency);
    void update_other_frequency(Frequency = 0);
    void update_split(bool on);
    void update_mode(MODE);
    void update_PTT(bool on = true);
    // Publishes the actual state when forced, or when it changed and
    // do_pre_update() allows it.
    void update_complete(bool force_signal = false);

    void startup();
    // Closes the rig. A keyed transmitter that could not be released and a close
    // that failed are thrown after the rig has been marked closed.
    void shutdown();
    // Reports a failure found outside a request (a poll) and closes the rig.
    void offline(QString const& reason);
    // For a back end on a connection of its own to a rig program (`program`
    // names it in the failure): from now on, when the program closes the
    // connection while the rig is open, the rig goes offline at once, polled
    // or not, instead of at the next command. The close is looked at from the
    // event loop, between requests: one that a request runs into fails that
    // request instead, and the connections the back end closes or replaces
    // itself (a stop, a restart) are no failure.
    void offline_when_closed(QAbstractSocket* connection, QString const& program);

    // Only called from a catch block: the text of the exception in flight,
    // "Unexpected rig error" for one that is not a std::exception.
    static QString current_failure_reason();

private:
    struct CloseResult
    {
        QString ptt_release_failure;
        QString stop_failure;
    };

    void apply_request(Transceiver::TransceiverState const& state);
    void release_ptt();
    void key_ptt();
    CloseResult close_connection();
    void publish(unsigned sequence_number);
    void report_failure(QString const& reason);

    Transceiver::TransceiverState requested_; // what was last commanded
    Transceiver::TransceiverState actual_;    // what the rig reported
    Transceiver::TransceiverState last_;      // what the last update carried
    unsigned last_sequence_number_{0};        // the last request that completed
    bool ptt_commanded_{false};               // a key command may have reached the rig
};
