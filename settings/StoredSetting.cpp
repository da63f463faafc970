/*
 * A setting adds itself to its group when it is constructed, so the group's read and write visit
 * every setting in the order it was declared. Each setting addresses its value through its
 * group-qualified path. Values that cannot be used are logged under a category that shows warnings
 * by default.
 */
#include "settings/StoredSetting.h"

#include "base/Flag.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QSettings>

// Messages below warning level are off unless the logging rules turn them on.
Q_LOGGING_CATEGORY(storedsetting_velox, "storedsetting.velox", QtWarningMsg)

void SettingsGroup::read(QSettings& settings)
{
    for (auto* const setting : settings_)
        setting->read(settings);
}

void SettingsGroup::write(QSettings& settings) const
{
    for (auto const* const setting : settings_)
        setting->write(settings);
}

StoredSetting::StoredSetting(SettingsGroup& group, QString key)
    : group_{group}, key_{std::move(key)}
{
    // The group keeps only this pointer and calls through it in read and write.
    group.settings_.append(this);
}

bool StoredSetting::is_stored_in(QSettings const& settings) const
{
    return settings.contains(path());
}

void StoredSetting::warn_unusable(QVariant const& stored, QVariant const& replacement,
                                  QString const& subkey) const
{
    auto const shown = replacement.metaType() == QMetaType::fromType<QStringList>()
                           ? replacement.toStringList().join(", ")
                           : replacement.toString();
    // A text too long to use is not repeated in the log.
    auto const length = stored.metaType() == QMetaType::fromType<QStringList>()
                            ? text_length(stored.toStringList())
                            : text_length(stored.toString());
    QString held;
    // For example, a stored text of 40000 characters is logged as "a text of 40000 characters".
    if (length > longest_setting_text)
        held = QString{"a text of %1 characters"}.arg(length);
    else
        QDebug{&held}.nospace() << stored;
    qCWarning(storedsetting_velox).nospace()
        << "settings key " << (subkey.isEmpty() ? path() : path() + '/' + subkey) << " holds "
        << qUtf8Printable(held) << ", which it cannot take; using " << shown << " instead";
}

bool StoredSetting::read_flag(QVariant const& stored, bool fallback, QString const& subkey) const
{
    // readFlag gives no value for text that is not a flag; the fallback is then used and logged.
    if (auto const flag = readFlag(stored.toString()))
        return *flag;
    warn_unusable(stored, fallback, subkey);
    return fallback;
}

QVariant StoredSetting::stored_value(QSettings const& settings, QVariant const& absent) const
{
    return settings.value(path(), absent);
}

void StoredSetting::store(QSettings& settings, QVariant const& value) const
{
    settings.setValue(path(), value);
}
