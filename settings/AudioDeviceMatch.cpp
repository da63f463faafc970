/*
 * Restores a saved audio device by matching it against the devices present now. match_audio_device
 * reduces each present QAudioDevice to its id, description and mode, and find_stored_audio_device
 * picks an index from those. The result is the device, the entry label to show and whether its id
 * changed.
 */
#include "settings/AudioDeviceMatch.h"

#include <QCoreApplication>

#include <limits>

AudioDeviceProperties AudioDeviceProperties::of(QAudioDevice const& device)
{
    return {device.id(), device.description(), device.mode()};
}

int find_stored_audio_device(QList<AudioDeviceProperties> const& devices, QAudioDevice::Mode mode,
                             QString const& stored_id, QString const& stored_description)
{
    // The raw id bytes are read as UTF-8 to compare with the stored text; an id match ends the
    // search at once.
    if (!stored_id.isEmpty()) {
        for (int i = 0; i < devices.size(); ++i)
            if (QString::fromUtf8(devices[i].id) == stored_id)
                return i;
    }
    if (stored_description.isEmpty())
        return -1;
    int best = -1;
    int best_score = std::numeric_limits<int>::min();
    for (int i = 0; i < devices.size(); ++i) {
        auto const& device = devices[i];
        if (device.description != stored_description)
            continue;
        // Mode outweighs having an id: same description with the right mode and an id scores 11,
        // the right mode without an id 10, another mode with an id -9. The strict > keeps the
        // earliest of equal scores.
        int const score = (device.mode == mode ? 10 : -10) + (device.id.isEmpty() ? 0 : 1);
        if (score > best_score) {
            best = i;
            best_score = score;
        }
    }
    return best;
}

bool audio_device_needs_lookup(AudioDeviceProperties const& chosen, QString const& stored_id)
{
    // Mode Null stands for no device chosen.
    if (chosen.mode == QAudioDevice::Null)
        return true;
    return !stored_id.isEmpty() && QString::fromUtf8(chosen.id) != stored_id;
}

QString audio_device_not_found_label(QString const& stored_description)
{
    return stored_description + QStringLiteral(" (") +
           QCoreApplication::translate("Configuration::impl", "Not found") + u')';
}

AudioDeviceMatch match_audio_device(QList<QAudioDevice> const& devices, QAudioDevice::Mode mode,
                                    QString const& stored_id, QString const& stored_description)
{
    QList<AudioDeviceProperties> properties;
    properties.reserve(devices.size());
    for (auto const& device : devices)
        properties.append(AudioDeviceProperties::of(device));
    int const found = find_stored_audio_device(properties, mode, stored_id, stored_description);
    AudioDeviceMatch match;
    if (found >= 0) {
        match.device = devices[found];
        match.label = match.device.description();
        // With no id stored, a found device that has an id also counts as changed.
        match.id_changed = QString::fromUtf8(match.device.id()) != stored_id;
    } else if (!stored_description.isEmpty()) {
        match.label = audio_device_not_found_label(stored_description);
    }
    return match;
}
