/*
 * Registers each settings value type with Qt's metatype system under a fixed name, so that it can
 * travel in a QVariant, through queued signal connections and into the settings file.
 */
#include "settings/MetaDataRegistry.h"

#include "settings/Configuration.h"
#include "settings/FrequencyList.h"
#include "settings/IARURegions.h"
#include "settings/StationList.h"

#include "rig/Transceiver.h"
#include "rig/TransceiverFactory.h"

#include <QColor>
#include <QList>
#include <QMetaType>

void register_types()
{
    // The v2 and v3 frequency list types get distinct names, so both item layouts and their lists
    // are known together.
    qRegisterMetaType<FrequencyList_v2::Item>("Item_v2");
    qRegisterMetaType<FrequencyList_v2::FrequencyItems>("FrequencyItems_v2");
    qRegisterMetaType<FrequencyList_v3::Item>("Item_v3");
    qRegisterMetaType<FrequencyList_v3::FrequencyItems>("FrequencyItems_v3");
    qRegisterMetaType<AudioDevice::Channel>("AudioDevice::Channel");
    qRegisterMetaType<Configuration::DataMode>("Configuration::DataMode");
    qRegisterMetaType<StationList::Station>("Station");
    qRegisterMetaType<StationList::Stations>("Stations");
    qRegisterMetaType<Transceiver::TransceiverState>("Transceiver::TransceiverState");
    qRegisterMetaType<Transceiver::MODE>("Transceiver::MODE");
    qRegisterMetaType<TransceiverFactory::DataBits>("TransceiverFactory::DataBits");
    qRegisterMetaType<TransceiverFactory::StopBits>("TransceiverFactory::StopBits");
    qRegisterMetaType<TransceiverFactory::Handshake>("TransceiverFactory::Handshake");
    qRegisterMetaType<TransceiverFactory::PTTMethod>("TransceiverFactory::PTTMethod");
    qRegisterMetaType<TransceiverFactory::TXAudioSource>("TransceiverFactory::TXAudioSource");
    qRegisterMetaType<TransceiverFactory::SplitMode>("TransceiverFactory::SplitMode");
    // The colour list is registered as a whole under the name "Colours".
    qRegisterMetaType<QList<QColor>>("Colours");
    qRegisterMetaType<IARURegions::Region>("IARURegions::Region");
}
