#pragma once

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

class QDataStream;
class QThread;
class Transceiver;

// Knows the rigs the program can drive, what each of them can do, and builds the
// transceiver object for the rig the user chose. The six enumerations are stored
// in the settings file by their key names, so their names and values are fixed;
// their fixed underlying type keeps a number from a settings file that names no
// enumerator a valid (nameless) value.
//
// The registry is filled once, by the constructor: every Hamlib model, then the
// back ends that talk to rig programs over TCP, each registering itself under
// its own name and model number.
class TransceiverFactory : public QObject
{
    Q_OBJECT

public:
    // The built-in rig without CAT control.
    static char const* const basic_transceiver_name_;

    // What a registered rig can do; the radio page enables and labels its
    // fields by it. An unregistered name reads as all zeros.
    struct Capabilities
    {
        enum PortType { none, serial, network, usb };

        int model_number{0}; // the Hamlib model, or a number of 9900 and up for a TCP back end
        PortType port_type{none};
        bool has_CAT_PTT{false};
        bool has_CAT_PTT_mic_data{false};        // CAT keying can pick the front or rear input
        bool has_CAT_indirect_serial_PTT{false}; // DTR or RTS keying through the CAT connection
        bool asynchronous{false};                // the poll interval does not apply
    };

    // Rig names in case-sensitive order.
    using Transceivers = QMap<QString, Capabilities>;

    enum DataBits : int { seven_data_bits = 7, eight_data_bits, default_data_bits };
    Q_ENUM(DataBits)
    enum StopBits : int { one_stop_bit = 1, two_stop_bits, default_stop_bits };
    Q_ENUM(StopBits)
    enum Handshake : int {
        handshake_default,
        handshake_none,
        handshake_XonXoff,
        handshake_hardware
    };
    Q_ENUM(Handshake)
    enum PTTMethod : int { PTT_method_VOX, PTT_method_CAT, PTT_method_DTR, PTT_method_RTS };
    Q_ENUM(PTTMethod)
    enum TXAudioSource : int { TX_audio_source_front, TX_audio_source_rear };
    Q_ENUM(TXAudioSource)
    enum SplitMode : int { split_mode_none, split_mode_rig, split_mode_emulate };
    Q_ENUM(SplitMode)

    // A complete rig choice with its connection settings.
    struct ParameterPack
    {
        QString rig_name;
        QString serial_port;
        QString network_port;
        QString usb_port;
        int baud{0};
        DataBits data_bits{default_data_bits};
        StopBits stop_bits{default_stop_bits};
        Handshake handshake{handshake_default};
        bool force_dtr{false};
        bool dtr_high{false};
        bool force_rts{false};
        bool rts_high{false};
        PTTMethod ptt_type{PTT_method_VOX};
        TXAudioSource audio_source{TX_audio_source_front};
        SplitMode split_mode{split_mode_none};
        QString ptt_port;
        int poll_interval{0}; // seconds

        friend bool operator==(ParameterPack const&, ParameterPack const&) = default;
    };

    explicit TransceiverFactory(QObject* parent = nullptr);
    ~TransceiverFactory() override;

    Transceivers const& supported_transceivers() const { return transceivers_; }

    Capabilities::PortType CAT_port_type(QString const& name) const;
    // Always true for the TCP back ends.
    bool has_CAT_PTT(QString const& name) const;
    bool has_CAT_PTT_mic_data(QString const& name) const;
    bool has_CAT_indirect_serial_PTT(QString const& name) const;
    bool has_asynchronous_CAT(QString const& name) const;

    // A new transceiver for the rig choice, wrapped for emulated split when the
    // pack asks for it, and moved with its parts to `thread` unless that is
    // null. An unregistered rig name is built as Hamlib model 0, whose
    // construction fails. Throws what a back end's constructor throws.
    std::unique_ptr<Transceiver> create(ParameterPack const& params, QThread* thread) const;

private:
    Capabilities capabilities(QString const& name) const { return transceivers_.value(name); }

    Transceivers transceivers_;
};

#define SKYLOOM_DECLARE_ENUM_KEY_STREAM(E)                                                         \
    QString enum_to_qstring(E const&);                                                             \
    QDataStream& operator<<(QDataStream&, E const&);                                               \
    QDataStream& operator>>(QDataStream&, E&);

SKYLOOM_DECLARE_ENUM_KEY_STREAM(TransceiverFactory::DataBits)
SKYLOOM_DECLARE_ENUM_KEY_STREAM(TransceiverFactory::StopBits)
SKYLOOM_DECLARE_ENUM_KEY_STREAM(TransceiverFactory::Handshake)
SKYLOOM_DECLARE_ENUM_KEY_STREAM(TransceiverFactory::PTTMethod)
SKYLOOM_DECLARE_ENUM_KEY_STREAM(TransceiverFactory::TXAudioSource)
SKYLOOM_DECLARE_ENUM_KEY_STREAM(TransceiverFactory::SplitMode)

#undef SKYLOOM_DECLARE_ENUM_KEY_STREAM
