#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

class QDataStream;

// Knows the rigs the program can drive and the parameters that describe a rig
// choice. The six enumerations are stored in the settings file by their key
// names, so their names and values are fixed; their fixed underlying type keeps
// a number from a settings file that names no enumerator a valid (nameless) value.
class TransceiverFactory : public QObject
{
    Q_OBJECT

public:
    // The built-in rig without CAT control.
    static char const* const basic_transceiver_name_;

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

    using QObject::QObject;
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
