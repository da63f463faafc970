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
// found again when it comes back. Reading finds the stored device among the
// devices of its mode present now, by id, then by description; none is chosen
// when it is not there.
class AudioDeviceSetting final : public StoredSetting
{
public:
    AudioDeviceSetting(SettingsGroup& group, QAudioDevice::Mode mode, QString id_key,
                       QString description_key);

    QAudioDevice const& operator()() const { return device_; }
    // Takes a new device, the null device to forget it; true when it differs.
    bool set(QAudioDevice device);

    QAudioDevice::Mode mode() const { return mode_; }
    // The id and description as the file held them when it was read.
    QString const& stored_id() const { return stored_id_; }
    QString const& stored_description() const { return stored_description_; }

    void read(QSettings& settings) override;
    void write(QSettings& settings) const override;

private:
    QAudioDevice::Mode const mode_;
    QString const description_key_;
    QString stored_id_;
    QString stored_description_;
    QAudioDevice device_;
};

// The devices of a mode that the system lists now.
QList<QAudioDevice> present_audio_devices(QAudioDevice::Mode mode);
