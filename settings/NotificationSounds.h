#pragma once

#include "settings/StoredSetting.h"

#include <QMap>

// The alert sounds of the program's events, kept in a sub-group with one child
// group per event key ("cq", "hb", ...) that holds "enabled" (the event's sound
// is on) and "path" (its sound file). Whatever child groups the file has are
// read and written back, also those of events the program does not offer.
class NotificationSounds final : public StoredSetting
{
public:
    struct Sound
    {
        bool enabled{false};
        QString path;

        friend bool operator==(Sound const&, Sound const&) = default;
    };
    using Sounds = QMap<QString, Sound>;

    NotificationSounds(SettingsGroup& group, QString key) : StoredSetting{group, std::move(key)} {}

    Sounds const& operator()() const { return sounds_; }
    // Takes new sounds; true when they differ.
    bool set(Sounds sounds);

    void read(QSettings& settings) override;
    void write(QSettings& settings) const override;

private:
    Sounds sounds_;
};
