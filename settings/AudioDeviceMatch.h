#pragma once

#include <QAudioDevice>
#include <QByteArray>
#include <QList>
#include <QString>

// Finds a stored audio device again among the devices the system lists now. A
// device is stored by its id and its description: the id names it exactly but
// may change (another USB port, a new sound server), the description survives
// that. These functions are pure: they see the devices only through the three
// properties below, so that they can be checked without a sound card.

struct AudioDeviceProperties
{
    QByteArray id;
    QString description;
    QAudioDevice::Mode mode{QAudioDevice::Null};

    static AudioDeviceProperties of(QAudioDevice const&);
};

// The index in `devices` of the stored device, or -1. With a stored id, the first
// device with exactly that id. Failing that, with a stored description, the best of
// the devices with exactly that description: one of `mode` before one of another
// mode, then one with an id before one without, the earliest among equals. With
// neither stored, no device.
int find_stored_audio_device(QList<AudioDeviceProperties> const& devices, QAudioDevice::Mode mode,
                             QString const& stored_id, QString const& stored_description);

// Whether a chosen device (mode Null: none) still has to be looked up for the
// stored id: when none is chosen, or when an id is stored and the chosen device
// has another one.
bool audio_device_needs_lookup(AudioDeviceProperties const& chosen, QString const& stored_id);

// The entry that stands for a stored device that is not present: its description
// followed by " (Not found)".
QString audio_device_not_found_label(QString const& stored_description);

// The outcome of looking up a stored device among the present ones. A device
// that is not found but has a stored description gets an entry of its own (its
// not-found label, with the null device), so that the user sees what is missing.
struct AudioDeviceMatch
{
    QAudioDevice device;    // null when nothing was found
    QString label;          // the entry that shows the result; empty when there is none
    bool id_changed{false}; // a device was found under another id than the stored one
};

AudioDeviceMatch match_audio_device(QList<QAudioDevice> const& devices, QAudioDevice::Mode mode,
                                    QString const& stored_id, QString const& stored_description);
