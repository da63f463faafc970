#include "settings/AudioDeviceSetting.h"

#include <QSettings>

QVariant SettingForm<AudioDevice::Channel>::write(AudioDevice::Channel channel)
{
    switch (channel) {
    case AudioDevice::Left:
        return QStringLiteral("Left");
    case AudioDevice::Right:
        return QStringLiteral("Right");
    case AudioDevice::Both:
        return QStringLiteral("Both");
    default:
        return QStringLiteral("Mono");
    }
}

AudioDevice::Channel SettingForm<AudioDevice::Channel>::read(QVariant const& stored,
                                                             AudioDevice::Channel,
                                                             StoredSetting const&)
{
    auto const folded = stored.toString().trimmed().toCaseFolded();
    if (folded == u"both")
        return AudioDevice::Both;
    if (folded == u"right")
        return AudioDevice::Right;
    if (folded == u"left")
        return AudioDevice::Left;
    return AudioDevice::Mono;
}

AudioDeviceSetting::AudioDeviceSetting(SettingsGroup& group, QString id_key,
                                       QString description_key)
    : StoredSetting{group, std::move(id_key)}, description_key_{std::move(description_key)}
{
}

bool AudioDeviceSetting::set(QAudioDevice device)
{
    if (device == device_)
        return false;
    device_ = std::move(device);
    return true;
}

void AudioDeviceSetting::write(QSettings& settings) const
{
    if (device_.isNull())
        return;
    store(settings, device_.id());
    settings.setValue(path_of(description_key_), device_.description());
}
