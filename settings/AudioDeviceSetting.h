#pragma once

#include "modem/AudioDevice.h"
#include "settings/StoredSetting.h"

#include <QAudioDevice>

// The sound-card channel that carries the radio signal is kept by name: "Mono",
// "Left", "Right" or "Both". Reading ignores case and surrounding blanks; any
// other text is Mono.
template <> struct SettingForm<AudioDevice::Channel>
{
    static QVariant write(AudioDevice::Channel channel);
    static AudioDevice::Channel read(QVariant const& stored, AudioDevice::Channel,
                                     StoredSetting const&);
};

// The audio device chosen for one direction, kept as its id and description
// under two keys. The keys are written only while a device is chosen, so that a
// device that is missing for now (unplugged, or forgotten after it failed) is
// found again when it comes back. The settings dialog chooses the device from
// the stored keys when it lists the devices; until then none is chosen.
class AudioDeviceSetting final : public StoredSetting
{
public:
    AudioDeviceSetting(SettingsGroup& group, QString id_key, QString description_key);

    QAudioDevice const& operator()() const { return device_; }
    // Takes a new device, the null device to forget it; true when it differs.
    bool set(QAudioDevice device);

    void read(QSettings&) override {}
    void write(QSettings& settings) const override;

private:
    QString const description_key_;
    QAudioDevice device_;
};
