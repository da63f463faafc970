#pragma once

// A rig back end whose radio is a plain value the test sets, which writes every
// hook call into a journal and throws where the test tells it to. It lives on
// the test's thread, so its reports arrive synchronously; polls are driven by
// invoking the poll slot, never by waiting for the timer.

#include "rig/PollingTransceiver.h"
#include "tests/support/QtPrinters.h"

#include <QMap>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>

class ScriptedRig final : public PollingTransceiver
{
public:
    using State = Transceiver::TransceiverState;

    // An interval long enough never to fire during a test gives the rig a timer.
    explicit ScriptedRig(int poll_interval_seconds = 0) : PollingTransceiver{poll_interval_seconds}
    {
    }

    // What the radio shows; a compliant radio follows every command at once.
    State radio;
    bool compliant{true};
    int resolution_code{0};
    // Hook name ("do_start", "do_ptt(false)", "poll", ...) to the text it throws;
    // the text "!" throws something that is not a std::exception.
    QMap<QString, QString> failures;
    QStringList journal;

    void run_poll() { QMetaObject::invokeMethod(this, "handle_timeout", Qt::DirectConnection); }
    QTimer* timer() const { return findChild<QTimer*>(); }

private:
    void hook(QString const& call)
    {
        journal << call;
        for (auto const& name : {call, call.section('(', 0, 0)}) {
            if (!failures.contains(name))
                continue;
            if (failures[name] == "!")
                throw 42;
            throw error{failures[name]};
        }
    }

    int do_start() override
    {
        hook("do_start");
        read_radio();
        return resolution_code;
    }
    void do_stop() override { hook("do_stop"); }
    void do_frequency(Frequency f, MODE m, bool no_ignore) override
    {
        hook(QString{"do_frequency(%1,%2,%3)"}.arg(f).arg(enum_to_qstring(m)).arg(no_ignore));
        if (compliant) {
            radio.frequency = f;
            if (m != UNK)
                radio.mode = m;
        }
        update_rx_frequency(f);
        if (m != UNK)
            update_mode(m);
    }
    void do_tx_frequency(Frequency tx, MODE, bool no_ignore) override
    {
        hook(QString{"do_tx_frequency(%1,%2)"}.arg(tx).arg(no_ignore));
        if (compliant) {
            radio.tx_frequency = tx;
            radio.split = tx ? SplitState::on : SplitState::off;
        }
        update_other_frequency(tx);
        update_split(tx != 0);
    }
    void do_mode(MODE m) override
    {
        hook(QString{"do_mode(%1)"}.arg(enum_to_qstring(m)));
        update_mode(m);
    }
    void do_ptt(bool on) override
    {
        hook(QString{"do_ptt(%1)"}.arg(on ? "true" : "false"));
        if (compliant)
            radio.ptt = on;
        update_PTT(on);
    }
    void poll() override
    {
        hook("poll");
        read_radio();
    }

    void read_radio()
    {
        update_rx_frequency(radio.frequency);
        update_other_frequency(radio.tx_frequency);
        update_split(radio.split == SplitState::on);
        update_mode(radio.mode);
        update_PTT(radio.ptt);
    }
};

// Everything a transceiver tells its owner, in order, as short texts:
// "resolution 2", "update #6", "update #6 offline", "failure: <reason>",
// "finished". Reports from a rig on another thread are queued to this thread.
class RigEvents
{
public:
    explicit RigEvents(Transceiver* rig)
    {
        QObject::connect(rig, &Transceiver::resolution, &receiver_,
                         [this](int code) { events << QString{"resolution %1"}.arg(code); });
        QObject::connect(rig, &Transceiver::update, &receiver_,
                         [this](Transceiver::TransceiverState const& state, unsigned number) {
                             updates << state;
                             events << QString{"update #%1%2"}.arg(number).arg(
                                 state.online ? "" : " offline");
                         });
        QObject::connect(rig, &Transceiver::failure, &receiver_,
                         [this](QString const& reason) { events << "failure: " + reason; });
        QObject::connect(rig, &Transceiver::finished, &receiver_, [this] { events << "finished"; });
    }

    QStringList events;
    QList<Transceiver::TransceiverState> updates;

private:
    QObject receiver_;
};
