/*
 * Checks how Transceiver::TransceiverState prints through QDebug and how it compares, and how
 * Transceiver and TransceiverFactory enums cross a QDataStream. Each enum value is written as its
 * key name in the stream's C string form and read back by that name. A name with no matching key
 * reads as the first enumerator, UNK for modes. A mode held in a QVariant also goes by name.
 * ParameterPack equality is checked field by field, and names compare with case.
 */
#include "rig/Transceiver.h"
#include "rig/TransceiverFactory.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Serialises one value into a fresh byte array so that tests can compare exact encodings.
template <typename T> QByteArray streamed(T const& value)
{
    QByteArray bytes;
    QDataStream out{&bytes, QIODevice::WriteOnly};
    out << value;
    return bytes;
}

// T starts value-initialised, so the result is defined even if operator>> stores nothing.
template <typename T> T read_back(QByteArray const& bytes)
{
    QDataStream in{bytes};
    T value{};
    in >> value;
    return value;
}

// A stream C string as another program or an older file would hold it.
QByteArray c_string(QByteArray const& text)
{
    // QDataStream writes a char pointer as a 32-bit length that counts the terminating null, then
    // the bytes including that null; "USB" becomes a length of 4 followed by U, S, B and a zero
    // byte.
    QByteArray bytes;
    QDataStream out{&bytes, QIODevice::WriteOnly};
    out << text.constData();
    return bytes;
}

QString debug_text(Transceiver::TransceiverState const& state)
{
    QString text;
    QDebug{&text} << state;
    return text;
}

} // namespace

TEST(TransceiverState, DefaultStatePrintsEveryFieldAsOff)
{
    EXPECT_EQ(debug_text({}), "Transceiver::TransceiverState(online: no Frequency {0Hz, 0Hz} "
                              "Transceiver::UNK; SPLIT: unknown; PTT: off) ");
}

TEST(TransceiverState, DebugFormShowsSplitAndPtt)
{
    Transceiver::TransceiverState state;
    state.online = true;
    state.frequency = 14078000;
    state.tx_frequency = 14079500;
    state.mode = Transceiver::DIG_U;
    state.split = Transceiver::SplitState::on;
    state.ptt = true;
    EXPECT_EQ(debug_text(state), "Transceiver::TransceiverState(online: yes Frequency {14078000Hz, "
                                 "14079500Hz} Transceiver::DIG_U; SPLIT: on; PTT: on) ");
    state.split = Transceiver::SplitState::off;
    EXPECT_TRUE(debug_text(state).contains("SPLIT: off;"));
    // A split value outside the enum prints as unknown, the same as the default.
    state.split = static_cast<Transceiver::SplitState>(7);
    EXPECT_TRUE(debug_text(state).contains("SPLIT: unknown;"));
}

// Changing any one of these fields from the default breaks equality, and a fresh default equals
// base.
TEST(TransceiverState, EveryFieldTakesPartInEquality)
{
    Transceiver::TransceiverState const base;
    auto differing = base;
    differing.ptt = true;
    EXPECT_NE(base, differing);
    differing = base;
    differing.tx_frequency = 1;
    EXPECT_NE(base, differing);
    differing = base;
    differing.split = Transceiver::SplitState::off;
    EXPECT_NE(base, differing);
    EXPECT_EQ(base, Transceiver::TransceiverState{});
}

TEST(TransceiverMode, StreamsByKeyNameAsCString)
{
    EXPECT_EQ(streamed(Transceiver::DIG_FM), c_string("DIG_FM"));
    EXPECT_EQ(enum_to_qstring(Transceiver::USB), "USB");
    // A value with no key name converts to an empty QString.
    EXPECT_EQ(enum_to_qstring(static_cast<Transceiver::MODE>(42)), "");
    // A value without a key is written as an empty (zero-length) string.
    EXPECT_EQ(streamed(static_cast<Transceiver::MODE>(42)), QByteArray(4, '\0'));

    // Round-trips every value from UNK through DIG_FM, which relies on those enumerators being
    // contiguous.
    for (int m = Transceiver::UNK; m <= Transceiver::DIG_FM; ++m) {
        auto const mode = static_cast<Transceiver::MODE>(m);
        EXPECT_EQ(read_back<Transceiver::MODE>(streamed(mode)), mode);
    }
}

TEST(TransceiverMode, UnknownOrMissingKeyReadsAsUnk)
{
    EXPECT_EQ(read_back<Transceiver::MODE>(c_string("DIG_FM")), Transceiver::DIG_FM);
    // Names must match exactly: "SSB" is no key and "usb" differs in case from USB, so both read
    // as UNK, as do a zero-length string and an empty stream.
    EXPECT_EQ(read_back<Transceiver::MODE>(c_string("SSB")), Transceiver::UNK);
    EXPECT_EQ(read_back<Transceiver::MODE>(c_string("usb")), Transceiver::UNK);
    EXPECT_EQ(read_back<Transceiver::MODE>(QByteArray(4, '\0')), Transceiver::UNK);
    EXPECT_EQ(read_back<Transceiver::MODE>(QByteArray{}), Transceiver::UNK);
}

TEST(TransceiverMode, VariantStreamUsesTheKeyName)
{
    // The settings file stores modes held in variants: they must go by name too.
    auto const bytes = streamed(QVariant::fromValue(Transceiver::FSK_R));
    // The variant's bytes contain the same C string that streaming FSK_R on its own would produce.
    EXPECT_TRUE(bytes.contains(c_string("FSK_R")));
    auto const back = read_back<QVariant>(bytes);
    EXPECT_EQ(back.value<Transceiver::MODE>(), Transceiver::FSK_R);
}

TEST(TransceiverFactoryEnums, KeyNamesRoundTripAndUnknownNamesReadAsFirstEnumerator)
{
    EXPECT_EQ(
        read_back<TransceiverFactory::DataBits>(streamed(TransceiverFactory::eight_data_bits)),
        TransceiverFactory::eight_data_bits);
    EXPECT_EQ(streamed(TransceiverFactory::default_stop_bits), c_string("default_stop_bits"));
    EXPECT_EQ(enum_to_qstring(TransceiverFactory::split_mode_emulate), "split_mode_emulate");

    // Unknown or empty names read as each enum's first enumerator: seven_data_bits, one_stop_bit
    // and handshake_default.
    EXPECT_EQ(read_back<TransceiverFactory::DataBits>(c_string("nine")),
              TransceiverFactory::seven_data_bits);
    EXPECT_EQ(read_back<TransceiverFactory::StopBits>(c_string("")),
              TransceiverFactory::one_stop_bit);
    EXPECT_EQ(read_back<TransceiverFactory::Handshake>(c_string("x")),
              TransceiverFactory::handshake_default);
    EXPECT_EQ(read_back<TransceiverFactory::PTTMethod>(c_string("PTT_method_RTS")),
              TransceiverFactory::PTT_method_RTS);
    EXPECT_EQ(read_back<TransceiverFactory::TXAudioSource>(c_string("TX_audio_source_rear")),
              TransceiverFactory::TX_audio_source_rear);
    EXPECT_EQ(read_back<TransceiverFactory::SplitMode>(c_string("split_mode_rig")),
              TransceiverFactory::split_mode_rig);
}

TEST(TransceiverFactoryParameters, PacksCompareEveryFieldExactly)
{
    TransceiverFactory::ParameterPack a;
    a.rig_name = "Ham Radio Deluxe";
    auto b = a;
    EXPECT_EQ(a, b);
    // rig_name compares with case, so two packs that differ only in the case of their names are
    // unequal.
    b.rig_name = "ham radio deluxe";
    EXPECT_NE(a, b);
    b = a;
    b.poll_interval = 1;
    EXPECT_NE(a, b);
    EXPECT_STREQ(TransceiverFactory::basic_transceiver_name_, "None");
}
