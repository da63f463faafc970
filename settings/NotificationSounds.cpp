/*
 * Holds one sound setting per notification event, an enabled flag and a file path, and reads and
 * writes them as one sub-group per event below the group named by path().
 */
#include "settings/NotificationSounds.h"

#include <QSettings>

namespace {

QString const enabled_key{"enabled"};
QString const path_key{"path"};

} // namespace

bool NotificationSounds::set(Sounds sounds)
{
    // Returns false and leaves the map untouched when nothing differs, so the caller can tell
    // whether anything changed.
    if (sounds == sounds_)
        return false;
    sounds_ = std::move(sounds);
    return true;
}

void NotificationSounds::read(QSettings& settings)
{
    // The map is rebuilt from the file alone, so an event without a sub-group is absent
    // afterwards.
    sounds_.clear();
    settings.beginGroup(path());
    for (auto const& event : settings.childGroups()) {
        settings.beginGroup(event);
        auto const stored_path = settings.value(path_key, QString{});
        auto path = stored_path.toString();
        // An over-long stored path is reported and dropped, which leaves the event with an empty
        // path.
        if (text_length(path) > longest_setting_text) {
            warn_unusable(stored_path, QString{}, event + '/' + path_key);
            path.clear();
        }
        sounds_[event] = {
            read_flag(settings.value(enabled_key, false), false, event + '/' + enabled_key), path};
        settings.endGroup();
    }
    settings.endGroup();
}

void NotificationSounds::write(QSettings& settings) const
{
    settings.beginGroup(path());
    for (auto sound = sounds_.cbegin(); sound != sounds_.cend(); ++sound) {
        settings.beginGroup(sound.key());
        settings.setValue(enabled_key, sound->enabled);
        settings.setValue(path_key, sound->path);
        settings.endGroup();
    }
    settings.endGroup();
}
