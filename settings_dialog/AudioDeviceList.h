#pragma once

#include "modem/AudioDevice.h"
#include "settings/AudioDeviceMatch.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QList>
#include <QString>

#include <array>

class QComboBox;

// The sound-device lists of the settings dialog's audio page. Each entry shows a
// label and holds its QAudioDevice under Qt::UserRole; the entry of a stored
// device that is missing holds the null device.

// The part of a device id after its last "."; the whole id when it has none.
QString audio_device_short_id(QByteArray const& id);

// A device as the lists see it.
struct AudioDeviceCandidate
{
    QByteArray id;
    QString description;
    QList<QAudioFormat::SampleFormat> formats;
};

struct AudioDeviceEntry
{
    int device; // index into the candidates
    QString label;
};

// The entries of a list, in the platform's order: only devices that offer 16-bit
// or 32-bit integer or floating-point samples. A description that two or more
// devices share (usable or not) is told apart by the short id in brackets.
QList<AudioDeviceEntry> audio_device_entries(QList<AudioDeviceCandidate> const& devices);

// Whether a device counts as one-channel: by its preferred channel count, or,
// when that is unknown, by its channel configuration (unknown or mono).
bool audio_device_is_mono(int channel_count, QAudioFormat::ChannelConfig config);

// Which of the channel items Mono, Left, Right, Both suit such a device.
std::array<bool, 4> audio_channels_enabled(bool mono, bool allow_both);

// The device of the list's current entry; null when none is current.
QAudioDevice selected_audio_device(QComboBox const* combo);

// Empties the list and fills it with `devices`, selecting the entry of
// `current`, else the first entry, else none.
void load_audio_devices(QComboBox* combo, QList<QAudioDevice> const& devices,
                        QAudioDevice const& current);

// Puts the outcome of finding a stored device first in the list and selects it;
// nothing when it has no entry. A not-found entry of an earlier look-up gives
// way, so a device that stays missing is listed once.
void put_audio_match(QComboBox* combo, AudioDeviceMatch const& match);

// Enables the items of the channel list that suit the device at `index` of the
// device list; the channel list's selection stays.
void update_audio_channels(QComboBox const* device_combo, QComboBox const* channel_combo, int index,
                           bool allow_both);

// Refills a device list from the platform's devices as it opens. What the user
// picked and has not yet accepted stays picked (device and channel); with no
// pick, the recorded choice is selected. `channel_combo` may be null.
void reload_audio_chooser(QComboBox* device_combo, QComboBox* channel_combo,
                          QList<QAudioDevice> const& devices, QAudioDevice const& recorded,
                          AudioDevice::Channel recorded_channel, bool allow_both);
