// Arbitrary bytes through the stream readers of the value types the settings
// store keeps: once as a settings file holds them ("@Variant(...)", read with
// the oldest stream version, as QSettings does) and once with the current one.
//
// Input: one byte chooses the type, the rest is the stored value.

#include "base/Radio.h"
#include "fuzz/FuzzEnvironment.h"
#include "settings/MetaDataRegistry.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMetaType>
#include <QVariant>

#include <cstddef>
#include <cstdint>

namespace {

// The value types of the settings with stream operators of the project's own.
// (The colour list is Qt's own list, which the settings never read.)
constexpr char const* kTypes[] = {
    "Frequency",
    "FrequencyDelta",
    "Frequencies",
    "Item_v2",
    "FrequencyItems_v2",
    "Item_v3",
    "FrequencyItems_v3",
    "AudioDevice::Channel",
    "Configuration::DataMode",
    "Station",
    "Stations",
    "Transceiver::MODE",
    "TransceiverFactory::DataBits",
    "TransceiverFactory::StopBits",
    "TransceiverFactory::Handshake",
    "TransceiverFactory::PTTMethod",
    "TransceiverFactory::TXAudioSource",
    "TransceiverFactory::SplitMode",
    "IARURegions::Region",
    "Modes::Mode",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_qt_application();
    Radio::register_types();
    register_types();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    char const* const name = kTypes[data[0] % std::size(kTypes)];
    QByteArray const value(reinterpret_cast<char const*>(data + 1), qsizetype(size - 1));

    // QSettings' form of a value of a user type: the type's name, then the value.
    QByteArray stored;
    {
        QDataStream out{&stored, QIODevice::WriteOnly};
        out.setVersion(QDataStream::Qt_4_0);
        out << quint32{127} << QByteArray{name};
    }
    stored += value;
    QDataStream settings_stream{stored};
    settings_stream.setVersion(QDataStream::Qt_4_0);
    QVariant variant;
    settings_stream >> variant;
    variant.toString();

    QMetaType const type = QMetaType::fromName(name);
    void* const object = type.create();
    QDataStream current_stream{value};
    type.load(current_stream, object);
    type.destroy(object);
    return 0;
}
