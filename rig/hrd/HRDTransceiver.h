#pragma once

#include "rig/PollingTransceiver.h"
#include "rig/RigProgramWaits.h"
#include "rig/TransceiverFactory.h"

#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(hrdtransceiver_velox)

class QHostAddress;
class QRegularExpression;
class QTcpSocket;
class QTextStream;

// Controls a rig through Ham Radio Deluxe, a rig-control program that offers
// the controls of its rig window over TCP (default port 7809): named buttons
// that are up or down, named dropdowns with lists of items, and the dial
// frequencies. Radios differ in what they offer, so every start learns which
// radio is selected and which controls it has, writes them to
// "HRD Interface Information.txt" in the data directory for the user, and maps
// the program's operations onto them by name patterns; every operation then
// tries its alternatives in a fixed order.
//
// The server speaks CR-terminated text lines (version 1) or framed messages
// (version 2, HRDMessage); the first start finds out which. Every command to
// the radio is addressed to it and preceded by a check that the server's
// current radio is still the one found at start.
//
// When PTT does not go through Ham Radio Deluxe, a PTT-only transceiver built
// by the factory keys the transmitter; its failures become this back end's.
//
// While the transmitter may be keyed the server is given only the PTT wait to
// answer: one that falls silent is a rig failure within a few seconds, and a
// PTT button press it did not answer is followed by a release at once. A server
// that closes the connection takes the rig offline as soon as it does, polled
// or not.
class HRDTransceiver final : public PollingTransceiver
{
    Q_OBJECT

public:
    static void register_transceivers(TransceiverFactory::Transceivers*, int id);

    HRDTransceiver(std::unique_ptr<TransceiverBase> ptt_rig, QString const& server, bool cat_ptt,
                   TransceiverFactory::TXAudioSource, int poll_interval, QObject* parent = nullptr,
                   RigProgramWaits waits = {});
    ~HRDTransceiver() override;

private:
    using ItemList = QList<int>; // positions in one dropdown's item list
    using ModeItemTable = QList<QPair<MODE, ItemList>>;
    struct RadioEntry
    {
        quint32 number;
        QString name;
    };

    int do_start() override;
    void do_stop() override;
    void do_frequency(Frequency, MODE, bool no_ignore) override;
    void do_tx_frequency(Frequency, MODE, bool no_ignore) override;
    void do_mode(MODE) override;
    void do_ptt(bool on) override;
    void poll() override;

    // The exchange with the server.
    void connect_to_server();
    void open_connection(QHostAddress const&, quint16 port);
    QString send_command(QString const& command, bool silent = false, bool addressed = true,
                         bool is_recheck = false);
    // Frames and writes one command, reading nothing.
    bool write_command(QString const& command, bool addressed);
    void send_simple_command(QString const& command, bool silent = false);
    void recheck_radio(bool silent);
    QByteArray read_reply(QString const& command);
    bool write_to_port(char const* data, qint64 length);

    // Discovery of the radio's controls at start.
    void discover_controls(QTextStream& information, QString const& radio_name);
    void find_controls(QString const& radio_name);
    void read_initial_state();
    int measure_resolution();
    int find_button(QRegularExpression const&) const;
    int find_dropdown(QRegularExpression const&) const;
    ItemList find_dropdown_selection(int dropdown, QRegularExpression const&) const;
    void map_modes(int dropdown, ModeItemTable*);
    int lookup_mode(MODE, ModeItemTable const&) const;
    MODE lookup_mode(int item, ModeItemTable const&) const;
    MODE get_data_mode(MODE, bool silent);
    void set_data_mode(MODE);
    bool is_button_checked(int button, bool silent = false);
    void set_button(int button, bool pressed = true);
    int get_dropdown(int dropdown, bool silent = false);
    void set_dropdown(int dropdown, int item);
    Frequency get_frequency(bool silent = false);
    // VFO A's and VFO B's frequencies as the server wrote them.
    QStringList get_frequencies(bool silent = false);

    // The operations' building blocks.
    bool read_orientation(bool silent);
    void select_receive_side();
    int vfo_button(bool b_side) const; // the side's own button, or swap without it
    void set_mode(int dropdown, ModeItemTable const&, MODE);
    void poll_dump();
    void poll_split(bool silent);

    std::unique_ptr<TransceiverBase> ptt_rig_; // keys the transmitter unless cat_ptt_
    bool cat_ptt_;
    TransceiverFactory::TXAudioSource tx_audio_source_;
    QString server_;
    RigProgramWaits waits_;
    QTcpSocket* socket_{nullptr}; // child, created by the first start
    int protocol_version_{0};     // 0 not known yet, 1 text lines, 2 framed messages
    QList<RadioEntry> radios_;
    quint32 current_radio_{0}; // commands are addressed to it; 0 for none yet
    quint32 vfo_count_{0};

    QStringList buttons_; // spaces as "~"
    QStringList dropdown_names_;
    QMap<QString, QStringList> dropdowns_;
    QStringList slider_names_; // spaces as "~"
    QMap<QString, QStringList> slider_ranges_;

    // Control indexes into buttons_ or dropdown_names_; -1 for a control the
    // radio does not have.
    int button_vfo_a_{-1};
    int button_vfo_b_{-1};
    int button_vfo_swap_{-1};
    int dropdown_mode_a_{-1};
    ModeItemTable mode_table_a_;
    int dropdown_mode_b_{-1};
    ModeItemTable mode_table_b_;
    int button_data_{-1};
    int button_data_on_{-1};
    int button_data_off_{-1};
    int dropdown_data_{-1};
    ItemList data_on_items_;
    ItemList data_off_items_;
    int button_split_{-1};
    int dropdown_split_{-1};
    bool split_dropdown_unreadable_{false}; // polling no longer reads it
    ItemList split_on_items_;
    ItemList split_off_items_;
    int button_split_off_{-1};
    int button_tx_a_{-1};
    int button_tx_b_{-1};
    int button_rx_a_{-1};
    int button_rx_b_{-1};
    int dropdown_receiver_{-1};
    ItemList rx_a_items_;
    ItemList rx_b_items_;
    int button_ptt_{-1};
    int button_ptt_alt_{-1};
    // The radio listens on VFO B (sub), so in split it transmits on A.
    bool reversed_{false};
    // A PTT button is being pressed or let go.
    bool changing_ptt_{false};
    // The server let a PTT wait pass unanswered: nothing more is asked of it
    // until the next start, though a release is still written.
    bool unanswered_{false};
};
