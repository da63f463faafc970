#pragma once

#include "rig/PollingTransceiver.h"
#include "rig/TransceiverFactory.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <memory>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(hamlibtransceiver_velox)

class QSocketNotifier;
struct s_rig;

// Controls a rig through the Hamlib library: every model Hamlib knows, over a
// serial, network or USB port. It is also the PTT-only back end that keys the
// transmitter by DTR or RTS beside a rig program that has no PTT of its own.
//
// Construction configures the Hamlib handle from the rig parameters (and an
// optional options file "hamlib_settings.json" in the configuration location)
// without opening the rig; do_start opens it, do_stop closes it, and the same
// handle can be opened again. Every failing Hamlib call throws
// TransceiverBase::error "Hamlib error: <Hamlib's text> while <operation>".
//
// A rig on a network port (rigctld, and every rig program Hamlib reaches over
// TCP) is watched while it is open: when the other end closes the connection,
// the rig goes offline at once, whether or not it is polled, instead of at
// the next command. The watch reads nothing: it looks at what is waiting on
// the connection without taking it, and what Hamlib has to read stays there.
class HamlibTransceiver final : public PollingTransceiver
{
    Q_OBJECT

public:
    // Adds one entry per Hamlib model to the factory's registry; Hamlib's dummy
    // rig is "None". Hamlib's model list is process-wide and shared by every
    // factory: it stays loaded while any factory that registered is alive.
    static void register_transceivers(TransceiverFactory::Transceivers*);
    static void unregister_transceivers();

    // Keys by DTR or RTS on `ptt_port`, or records PTT only (VOX).
    HamlibTransceiver(TransceiverFactory::PTTMethod, QString const& ptt_port,
                      QObject* parent = nullptr);
    HamlibTransceiver(int model_number, TransceiverFactory::ParameterPack const&,
                      QObject* parent = nullptr);
    ~HamlibTransceiver() override;

    // What a configuration item of the handle holds now, as Hamlib writes it;
    // 128 zero bytes for an item the model does not have.
    QByteArray get_conf(char const* item);

private:
    struct RIGDeleter
    {
        static void cleanup(s_rig*);
        void operator()(s_rig* rig) const { cleanup(rig); }
    };
    using VFOPair = std::pair<unsigned, unsigned>; // receive, transmit

    int do_start() override;
    void do_stop() override;
    void do_frequency(Frequency, MODE, bool no_ignore) override;
    void hamlib_bug_bandaid(TransceiverState const&) override;
    void do_tx_frequency(Frequency, MODE, bool no_ignore) override;
    void do_mode(MODE) override;
    void do_ptt(bool on) override;
    void poll() override;

    // The watch on a network rig's connection, from a successful start to
    // the stop; it looks again after every operation on the handle.
    void watch_connection();
    void stop_watching_connection();
    void connection_readable();

    // Hamlib's process-wide message level, from the levels enabled in
    // "hamlibtransceiver.velox"; polls run at a lower level.
    static int normal_debug_level();
    static int polling_debug_level();

    // The Hamlib handle, for an operation about to run on it (see the .cpp).
    s_rig* rig_handle() const;

    void apply_options_file();
    void set_conf(char const* item, char const* value);
    void error_check(int return_code, QString const& doing) const;
    // Learns how the rig handles its VFOs and reads its state; returns the mode read.
    unsigned long long read_initial_state();
    void restore_dummy_state();
    int measure_resolution();
    VFOPair get_vfos(bool for_split);
    bool has_vfo(unsigned vfo) const; // in the open rig's VFO list
    unsigned vfo_a() const;           // A, or MAIN on a rig without A
    unsigned vfo_b() const;           // B, or SUB on a rig without B
    // Reads the current VFO's mode and sets it when it differs.
    void set_current_mode(unsigned long long hamlib_mode, char const* operation);
    static Frequency from_hamlib(double hz);

    std::unique_ptr<s_rig, RIGDeleter> hamlib_rig_;
    QSocketNotifier* connection_watch_{nullptr}; // child; only while open
    bool rear_data_port_{false};
    bool current_vfo_only_{
        false};                // only the current VFO is addressable; in split TX it is the TX VFO
    bool dummy_rig_{false};    // Hamlib's dummy model: the rig "None" and every PTT-only object
    bool vfos_swapped_{false}; // the rig reports VFO B as current
    bool can_read_frequency_{true};
    bool can_read_mode_{true};
    bool can_read_split_{true};
    bool first_split_pending_{false};
    bool can_read_vfo_{true};
    bool can_switch_vfo_{true};

    // The dummy rig's frequency (Hz) and Hamlib mode, kept from stop to the next
    // start for as long as the program runs, across objects.
    static double dummy_frequency_;
    static unsigned long long dummy_mode_;
};
