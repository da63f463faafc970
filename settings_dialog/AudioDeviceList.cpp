/*
 * Turns the platform's audio devices into the entries of the audio page's combo boxes and keeps
 * their selections consistent. load_audio_devices logs each device and reduces it to a candidate.
 * audio_device_entries filters and labels the candidates, and each entry keeps an index into the
 * original list so the real QAudioDevice can be stored under Qt::UserRole. reload_audio_chooser
 * reads the current pick before refilling, because the refill clears it. update_audio_channels
 * then reads the device back from the list to decide which channel items stay enabled.
 * put_audio_match places a looked-up stored device at the top.
 */
#include "settings_dialog/AudioDeviceList.h"

#include <QComboBox>
#include <QHash>
#include <QLoggingCategory>
#include <QStandardItemModel>

// The settings store's category "configuration.velox".
Q_DECLARE_LOGGING_CATEGORY(configuration_velox)

namespace {

// Any one of Int16, Int32 or Float suffices. An empty list, or one with only other formats such as
// UInt8, makes the device unusable.
bool usable(QList<QAudioFormat::SampleFormat> const& formats)
{
    for (auto const format : formats)
        if (format == QAudioFormat::Int16 || format == QAudioFormat::Int32 ||
            format == QAudioFormat::Float)
            return true;
    return false;
}

// Copies just the fields the labelling needs, so audio_device_entries works on plain data rather
// than on live devices.
AudioDeviceCandidate candidate(QAudioDevice const& device)
{
    return {device.id(), device.description(), device.supportedSampleFormats()};
}

void log_device(QAudioDevice const& device)
{
    qCDebug(configuration_velox).noquote()
        << "Configuration::impl::load_audio_devices"
        << "\n                      id:" << device.id()
        << "\n                    name:" << device.description()
        << "\n                    mode:" << device.mode()
        << "\n    channelConfiguration:" << int(device.channelConfiguration())
        << "\n  supportedSampleFormats:" << device.supportedSampleFormats()
        << "\n         preferredFormat:" << device.preferredFormat();
}

} // namespace

// lastIndexOf gives -1 when there is no '.', and adding one turns that into position 0, the whole
// id. Examples: "a.b.c" gives "c", "abc" gives "abc", and "abc." gives an empty string.
QString audio_device_short_id(QByteArray const& id)
{
    auto const text = QString::fromUtf8(id);
    return text.mid(text.lastIndexOf(u'.') + 1);
}

QList<AudioDeviceEntry> audio_device_entries(QList<AudioDeviceCandidate> const& devices)
{
    // Counts every device, usable or not, so a usable device that shares its description only with
    // an unusable one still gets a suffix.
    QHash<QString, int> sharing;
    for (auto const& device : devices)
        ++sharing[device.description];
    QList<AudioDeviceEntry> entries;
    for (int i = 0; i < devices.size(); ++i) {
        auto const& device = devices[i];
        if (!usable(device.formats))
            continue;
        auto label = device.description;
        auto const short_id = audio_device_short_id(device.id);
        // An empty short id leaves the label plain. Example: two "Speakers" with ids "x.1" and
        // "y.2" become "Speakers (1)" and "Speakers (2)".
        if (sharing[device.description] > 1 && !short_id.isEmpty())
            label += QStringLiteral(" (") + short_id + u')';
        // Stores i, the position in the full candidate list, so callers can index their own device
        // list directly.
        entries.append({i, label});
    }
    return entries;
}

// A positive count decides alone: 1 means mono and 2 does not. A count of zero or less falls back
// to the configuration, and an unknown configuration counts as mono.
bool audio_device_is_mono(int channel_count, QAudioFormat::ChannelConfig config)
{
    if (channel_count > 0)
        return channel_count == 1;
    return config == QAudioFormat::ChannelConfigUnknown ||
           config == QAudioFormat::ChannelConfigMono;
}

std::array<bool, 4> audio_channels_enabled(bool mono, bool allow_both)
{
    // Example: mono gives {true, false, false, false}, and stereo without allow_both gives {false,
    // true, true, false}.
    return {mono, !mono, !mono, !mono && allow_both};
}

QAudioDevice selected_audio_device(QComboBox const* combo)
{
    // With no current entry the QVariant is invalid, and value<QAudioDevice>() yields a default,
    // null device.
    return combo->currentData(Qt::UserRole).value<QAudioDevice>();
}

void load_audio_devices(QComboBox* combo, QList<QAudioDevice> const& devices,
                        QAudioDevice const& current)
{
    combo->clear();
    QList<AudioDeviceCandidate> candidates;
    for (auto const& device : devices) {
        log_device(device);
        candidates.append(candidate(device));
    }
    // A null `current` wants nothing, and the check at the match also skips the comparison.
    auto const wanted = current.isNull() ? QByteArray{} : current.id();
    int selected = -1;
    for (auto const& entry : audio_device_entries(candidates)) {
        auto const& device = devices[entry.device];
        combo->addItem(entry.label, QVariant::fromValue(device));
        // When several entries share the id, the last one wins; count() - 1 is the entry just
        // added.
        if (!current.isNull() && device.id() == wanted)
            selected = combo->count() - 1;
    }
    // Falls back to the first entry. An empty list keeps -1, so nothing is selected.
    if (selected < 0 && combo->count() > 0)
        selected = 0;
    combo->setCurrentIndex(selected);
}

void put_audio_match(QComboBox* combo, AudioDeviceMatch const& match)
{
    // An empty label means the look-up produced no entry to show.
    if (match.label.isEmpty())
        return;
    // Walks backwards so removals don't shift the indices still to visit. Only entries holding the
    // null device, which are earlier not-found entries, are removed.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (combo->itemData(i, Qt::UserRole).value<QAudioDevice>().isNull())
            combo->removeItem(i);
    combo->insertItem(0, match.label, QVariant::fromValue(match.device));
    combo->setCurrentIndex(0);
}

void update_audio_channels(QComboBox const* device_combo, QComboBox const* channel_combo, int index,
                           bool allow_both)
{
    // A channel list whose model is not a QStandardItemModel is left untouched.
    auto* const items = qobject_cast<QStandardItemModel*>(channel_combo->model());
    if (!items)
        return;
    auto const device = device_combo->itemData(index, Qt::UserRole).value<QAudioDevice>();
    // A null device yields count 0 and an unknown configuration, which counts as mono, so only
    // Mono stays enabled.
    auto const count = device.isNull() ? 0 : device.preferredFormat().channelCount();
    auto const config =
        device.isNull() ? QAudioFormat::ChannelConfigUnknown : device.channelConfiguration();
    auto const enabled = audio_channels_enabled(audio_device_is_mono(count, config), allow_both);
    // Bounded by both sizes, so a channel list with fewer than four items is handled.
    for (int i = 0; i < int(enabled.size()) && i < items->rowCount(); ++i)
        items->item(i)->setEnabled(enabled[i]);
}

void reload_audio_chooser(QComboBox* device_combo, QComboBox* channel_combo,
                          QList<QAudioDevice> const& devices, QAudioDevice const& recorded,
                          AudioDevice::Channel recorded_channel, bool allow_both)
{
    // Read before load_audio_devices clears the list, which would lose the pick.
    auto const picked = selected_audio_device(device_combo);
    auto const picked_channel = channel_combo ? channel_combo->currentIndex() : -1;
    load_audio_devices(device_combo, devices, picked.isNull() ? recorded : picked);
    if (!channel_combo)
        return;
    update_audio_channels(device_combo, channel_combo, device_combo->currentIndex(), allow_both);
    // The previous channel index is kept only when a device had been picked and a channel was
    // current. Otherwise the recorded channel's integer value is used as the item index.
    channel_combo->setCurrentIndex(!picked.isNull() && picked_channel >= 0 ? picked_channel
                                                                           : int(recorded_channel));
}
