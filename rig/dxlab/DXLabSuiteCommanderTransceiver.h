#pragma once

#include "rig/PollingTransceiver.h"
#include "rig/RigProgramWaits.h"
#include "rig/TransceiverFactory.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocale>
#include <QString>

#include <memory>

class QTcpSocket;

// Controls a rig through DXLab Suite Commander, a rig-control program that
// takes short tagged commands over TCP (default port 52002, IPv4) and does the
// CAT work itself (CommanderProtocol). Commands that set something are not
// answered; the polls that follow confirm them.
//
// Frequencies travel as kHz texts in the user's locale, the locale Commander
// itself uses on the same machine; they are read in that locale too, or in
// the C locale when Commander writes them so.
//
// When PTT does not go through Commander, a PTT-only transceiver built by the
// factory keys the transmitter; its failures become this back end's.
//
// While the transmitter may be keyed Commander is given only the PTT wait to
// answer: one that falls silent is a rig failure within a few seconds, and a
// keying it did not confirm is followed by a release at once. A release
// announced while the rig is still asked whether it follows a keying ends that
// wait, so the release is not held back behind it. A Commander that closes the
// connection takes the rig offline as soon as it does, polled or not.
class DXLabSuiteCommanderTransceiver final : public PollingTransceiver
{
    Q_OBJECT

public:
    static void register_transceivers(TransceiverFactory::Transceivers*, int id);

    DXLabSuiteCommanderTransceiver(std::unique_ptr<TransceiverBase> ptt_rig, QString const& server,
                                   bool ptt_through_commander, int poll_interval_s,
                                   QObject* parent = nullptr, RigProgramWaits waits = {});
    ~DXLabSuiteCommanderTransceiver() override;

private:
    int do_start() override;
    void do_stop() override;
    void do_frequency(Frequency, MODE, bool no_ignore) override;
    void do_tx_frequency(Frequency, MODE, bool no_ignore) override;
    void do_mode(MODE) override;
    void do_ptt(bool on) override;
    void poll() override;

    // Returns the resolution code: what Commander's rig makes of a frequency
    // 55 Hz above a whole hundred.
    int measure_resolution(Frequency dial);
    void set_frequency(Frequency);

    // Waits for the rig to show `on`, within the PTT wait; a keying stops
    // waiting once more releases than `releases` have been announced.
    void confirm_ptt(bool on, unsigned releases);
    QString command_with_reply(QByteArray const& command, bool quiet);
    void simple_command(QByteArray const& command, bool quiet = false);
    bool write_to_port(QByteArray const&);
    QString socket_error() const;
    // The value of the reply to `command` when it begins with `tag`; otherwise
    // traces `trace` for `operation` and throws `failure` followed by the reply.
    QString tagged_reply(QByteArray const& command, QString const& tag, bool quiet,
                         char const* operation, char const* trace, QString const& failure);
    QByteArray frequency_to_string(Frequency) const;
    Frequency string_to_frequency(QString const&) const;
    MODE get_mode(bool quiet);

    std::unique_ptr<TransceiverBase> ptt_rig_; // keys the transmitter unless through Commander
    bool ptt_through_commander_;
    QString server_;
    RigProgramWaits waits_;
    QTcpSocket* socket_{nullptr}; // child, from each start to its stop
    QLocale number_locale_;       // the user's, for frequency texts
    // The end of the PTT wait while a PTT change is being confirmed; no
    // deadline otherwise.
    QDeadlineTimer ptt_deadline_{QDeadlineTimer::Forever};
    // Commander let a PTT wait pass unanswered: nothing more is asked of it
    // until the next start, though a release is still written.
    bool unanswered_{false};
};
