#pragma once

// Settings declared once each: the group of the settings file they live in,
// their key, their type and their default, together with the value in use.
// Reading and writing a group go through these declarations, and so do the
// accessors that hand the values to the program and the widgets that edit them.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QList>
#include <QMetaEnum>
#include <QString>
#include <QVariant>

#include <functional>
#include <type_traits>
#include <utility>

class QSettings;
class StoredSetting;

// How a widget of the settings dialog shows a setting's value.
enum class Shown {
    as_is,            // the widget's own value: a text, a switch, a number
    capitals,         // a text in capitals
    trimmed_capitals, // a text in capitals, stored without surrounding blanks
    words,            // a list as comma-separated words, stored trimmed and in capitals
    groups,           // the same, keeping only the group names ("@...")
};

// The widget of the settings dialog that edits a setting: its object name in
// the form, whose user property (a text, a check state, a number) holds the value.
struct WidgetBinding
{
    char const* widget;
    Shown shown{Shown::as_is};
};

// A group of the settings file and the settings declared in it, in the order of
// their declaration.
class SettingsGroup
{
public:
    explicit SettingsGroup(QString name) : name_{std::move(name)} {}
    SettingsGroup(SettingsGroup const&) = delete;
    SettingsGroup& operator=(SettingsGroup const&) = delete;

    QString const& name() const { return name_; }

    // Both take the settings object at the level that holds the group.
    void read(QSettings& settings);
    void write(QSettings& settings) const;

    // A setting that a widget edits, with its value as the widget's property
    // holds it; taking an edited value back says whether the setting changed.
    struct Binding
    {
        WidgetBinding widget;
        std::function<QVariant()> value;
        std::function<bool(QVariant const&)> take;
    };
    // The settings bound to widgets, in the order of their declaration.
    QList<Binding> const& bindings() const { return bindings_; }

private:
    friend class StoredSetting;
    template <typename T> friend class Setting;
    QString name_;
    QList<StoredSetting*> settings_;
    QList<Binding> bindings_;
};

// One key of a group; it registers itself with the group it is declared in.
class StoredSetting
{
public:
    StoredSetting(SettingsGroup& group, QString key);
    virtual ~StoredSetting() = default;
    StoredSetting(StoredSetting const&) = delete;
    StoredSetting& operator=(StoredSetting const&) = delete;

    QString const& key() const { return key_; }
    // The key with its group, as the settings object at the group's level names it.
    QString path() const { return path_of(key_); }
    bool is_stored_in(QSettings const& settings) const;

    virtual void read(QSettings& settings) = 0;
    virtual void write(QSettings& settings) const = 0;

    // Logs that the stored value is none the setting can hold, and what is used instead.
    void warn_unusable(QVariant const& stored, QString const& replacement) const;

    // Counts the changes of the value in use that were set, so that a change
    // can be told from an earlier count without keeping the value.
    unsigned revision() const { return revision_; }

protected:
    void count_change() { ++revision_; }
    // Settings kept under more than one key name the others by their paths.
    QString path_of(QString const& key) const { return group_.name() + '/' + key; }
    // The stored value, or `absent` when the key is not in the file.
    QVariant stored_value(QSettings const& settings, QVariant const& absent) const;
    void store(QSettings& settings, QVariant const& value) const;

private:
    SettingsGroup const& group_;
    QString key_;
    unsigned revision_{0};
};

// How a value of type T sits in the settings file: the variant written, and the
// value read back from what is stored (`fallback` where that is no T).
//
// Plain values (truth values, numbers, texts, text lists, bytes) are converted as
// the settings library converts them, so a text that is no number reads as 0.
// Registered value types (the model lists) are taken only as what was written.
template <typename T> struct SettingForm
{
    static constexpr bool converted = std::is_arithmetic_v<T> || std::is_same_v<T, QString> ||
                                      std::is_same_v<T, QStringList> ||
                                      std::is_same_v<T, QByteArray>;

    static QVariant write(T const& value) { return QVariant::fromValue(value); }
    static T read(QVariant const& stored, T const& fallback, StoredSetting const&)
    {
        if constexpr (converted)
            return stored.value<T>();
        else
            return stored.metaType() == QMetaType::fromType<T>() ? stored.value<T>() : fallback;
    }
};

// Network ports: written as int, read as an unsigned number narrowed to 16 bits.
template <> struct SettingForm<quint16>
{
    static QVariant write(quint16 port) { return int{port}; }
    static quint16 read(QVariant const& stored, quint16, StoredSetting const&)
    {
        return static_cast<quint16>(stored.toUInt());
    }
};

// Colours are written as colour values but read through their text, so that a
// name such as "#66ff66" typed into the file works too; bad text gives an
// invalid colour.
template <> struct SettingForm<QColor>
{
    static QVariant write(QColor const& colour) { return colour; }
    static QColor read(QVariant const& stored, QColor const&, StoredSetting const&)
    {
        return QColor{stored.toString()};
    }
};

// Fonts are kept as their text description; a text that does not parse gives the default.
template <> struct SettingForm<QFont>
{
    static QVariant write(QFont const& font) { return font.toString(); }
    static QFont read(QVariant const& stored, QFont const& fallback, StoredSetting const&)
    {
        QFont font;
        return font.fromString(stored.toString()) ? font : fallback;
    }
};

// Directories are kept as their absolute path.
template <> struct SettingForm<QDir>
{
    static QVariant write(QDir const& directory) { return directory.absolutePath(); }
    static QDir read(QVariant const& stored, QDir const&, StoredSetting const&)
    {
        QDir directory;
        directory.setPath(stored.toString());
        return directory;
    }
};

// Enumerations are written as values of their registered type, which streams
// them by key name. A stored value of another type (a number or a key name
// typed into the file) is converted. What names no enumerator, a number out of
// range included, gives the default with a logged warning: a value the
// enumeration lacks would otherwise be used for the whole run and written back
// with an empty key name.
template <typename E>
requires std::is_enum_v<E>
struct SettingForm<E>
{
    static_assert(
        requires { E{std::underlying_type_t<E>{}}; },
        "an enumeration read from the settings file needs a fixed underlying type, "
        "so that any stored number is a value of its type");

    static QVariant write(E value) { return QVariant::fromValue(value); }
    static E read(QVariant const& stored, E fallback, StoredSetting const& setting)
    {
        auto const meta = QMetaEnum::fromType<E>();
        QVariant value = stored;
        if (value.metaType() == QMetaType::fromType<E>() ||
            value.convert(QMetaType::fromType<E>())) {
            auto const enumerator = static_cast<int>(value.value<E>());
            // The conversion cuts a number to the enumeration's 32 bits.
            bool is_number = false;
            auto const number = stored.toLongLong(&is_number);
            if (meta.valueToKey(enumerator) && (!is_number || number == enumerator))
                return static_cast<E>(enumerator);
        }
        setting.warn_unusable(stored,
                              QString::fromLatin1(meta.valueToKey(static_cast<int>(fallback))));
        return fallback;
    }
};

// Whether writing the group writes a setting. A read-only key is only read: it is
// a legacy key kept for converting it, or another part writes it itself.
enum class SettingAccess { ReadWrite, ReadOnly };

// A setting of type T with its default and the value in use.
template <typename T> class Setting final : public StoredSetting
{
public:
    Setting(SettingsGroup& group, QString key, T default_value = T{},
            SettingAccess access = SettingAccess::ReadWrite)
        : StoredSetting{group, std::move(key)}, default_{default_value},
          value_{std::move(default_value)}, access_{access}
    {
    }

    // A setting edited in the settings dialog by the widget `widget` names.
    Setting(SettingsGroup& group, QString key, T default_value, WidgetBinding widget)
        : Setting{group, std::move(key), std::move(default_value)}
    {
        group.bindings_.append({widget, [this] { return QVariant::fromValue(value_); },
                                [this](QVariant const& edited) { return set(edited.value<T>()); }});
    }

    T const& operator()() const { return value_; }
    T const& default_value() const { return default_; }

    // Takes a new value; true when it differs from the one in use.
    bool set(T value)
    {
        if (value == value_)
            return false;
        value_ = std::move(value);
        count_change();
        return true;
    }

    void read(QSettings& settings) override
    {
        value_ = SettingForm<T>::read(stored_value(settings, SettingForm<T>::write(default_)),
                                      default_, *this);
    }

    void write(QSettings& settings) const override
    {
        if (access_ == SettingAccess::ReadWrite)
            store(settings, SettingForm<T>::write(value_));
    }

private:
    T const default_;
    T value_;
    SettingAccess const access_;
};

// A key that is written with the value of another setting, for readers of the
// file that still look for it under this older name; it is never read.
template <typename T> class MirroredSetting final : public StoredSetting
{
public:
    MirroredSetting(SettingsGroup& group, QString key, Setting<T> const& source)
        : StoredSetting{group, std::move(key)}, source_{source}
    {
    }

    void read(QSettings&) override {}
    void write(QSettings& settings) const override
    {
        store(settings, SettingForm<T>::write(source_()));
    }

private:
    Setting<T> const& source_;
};
