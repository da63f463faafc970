/*
 * Reads and writes two audio settings: the signal channel as a word, and a device as its id and
 * description under separate keys. AudioDeviceSetting::read resolves the stored pair to a present
 * device through match_audio_device. set replaces the device in memory, and write stores the
 * chosen device's current id and description.
 */
#include "settings/AudioDeviceSetting.h"

#include "settings/AudioDeviceMatch.h"

#include <QMediaDevices>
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
    // Mono and any value outside the three named ones are written as "Mono".
    default:
        return QStringLiteral("Mono");
    }
}

// Neither the default nor the setting argument is consulted. Text such as " LEFT " folds to "left"
// and gives Left.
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

// The id key goes to StoredSetting; the description key is kept to build its own path.
AudioDeviceSetting::AudioDeviceSetting(SettingsGroup& group, QAudioDevice::Mode mode,
                                       QString id_key, QString description_key)
    : StoredSetting{group, std::move(id_key)}, mode_{mode}, description_key_{
                                                                std::move(description_key)}
{
}

QList<QAudioDevice> present_audio_devices(QAudioDevice::Mode mode)
{
    // Input lists inputs; every other mode, Null included, lists outputs.
    return mode == QAudioDevice::Input ? QMediaDevices::audioInputs()
                                       : QMediaDevices::audioOutputs();
}

void AudioDeviceSetting::read(QSettings& settings)
{
    // The stored text is kept even when no device is found, so that stored_id() and
    // stored_description() still report it.
    stored_id_ = stored_value(settings, QString{}).toString();
    stored_description_ = settings.value(path_of(description_key_)).toString();
    // The previous device is dropped first, so a re-read never keeps a choice the file no longer
    // names.
    device_ = {};
    // Nothing stored, nothing to look for: the system's devices are not listed.
    if (stored_id_.isEmpty() && stored_description_.isEmpty())
        return;
    device_ =
        match_audio_device(present_audio_devices(mode_), mode_, stored_id_, stored_description_)
            .device;
}

bool AudioDeviceSetting::set(QAudioDevice device)
{
    // QAudioDevice equality decides; false means no change to report.
    if (device == device_)
        return false;
    device_ = std::move(device);
    return true;
}

void AudioDeviceSetting::write(QSettings& settings) const
{
    if (device_.isNull())
        return;
    // The id written is the device's current one, which may differ from stored_id_ when the device
    // was found by description.
    store(settings, device_.id());
    settings.setValue(path_of(description_key_), device_.description());
}
