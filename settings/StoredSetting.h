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

#include <cmath>
#include <functional>
#include <limits>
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
    // A number's binding carries the lowest and highest value the widget
    // offers; they are null for other settings.
    struct Binding
    {
        WidgetBinding widget;
        std::function<QVariant()> value;
        std::function<bool(QVariant const&)> take;
        QVariant lowest{};
        QVariant highest{};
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

    // Logs that the stored value is none the setting can hold, and what is used
    // instead; `subkey` names a key below the setting's own.
    void warn_unusable(QVariant const& stored, QVariant const& replacement,
                       QString const& subkey = {}) const;
    // The stored value as a flag (readFlag); `fallback`, with a warning, when it
    // is none.
    bool read_flag(QVariant const& stored, bool fallback, QString const& subkey = {}) const;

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

// Numbers other than truth values. The setting reads them itself, as it knows
// the range they must lie in.
template <typename T>
concept StoredNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// The lowest and the highest value a number setting takes: those its widget in
// the settings dialog offers.
template <typename T> struct Range
{
    T lowest;
    T highest;
};

// No text that a setting holds comes near this many characters in real use:
// it is the most that a line edit of the settings dialog takes (QLineEdit's
// maximum length), and the longest texts (word lists, messages, the PTT
// command) are typed there, while paths, host and device names are far
// shorter. A longer stored text, or a text list longer in all, is damage.
inline constexpr qsizetype longest_setting_text = 32767;

// The characters of a text, or of all the texts of a list.
inline qsizetype text_length(QString const& text)
{
    return text.size();
}
inline qsizetype text_length(QStringList const& texts)
{
    qsizetype length = 0;
    for (auto const& text : texts)
        length += text.size();
    return length;
}

// How a value of type T sits in the settings file: the variant written, and the
// value read back from what is stored (`fallback` where that is no T).
//
// Texts, text lists and bytes are converted as the settings library converts
// them; what does not convert (a list of several texts for one text, a
// rectangle, a value that did not load), and a text or text list longer than
// longest_setting_text, gives the default with a logged warning. Registered
// value types (the model lists) are taken only as what was written.
template <typename T> struct SettingForm
{
    static constexpr bool converted = std::is_same_v<T, QString> ||
                                      std::is_same_v<T, QStringList> ||
                                      std::is_same_v<T, QByteArray>;

    static QVariant write(T const& value) { return QVariant::fromValue(value); }
    static T read(QVariant const& stored, T const& fallback, StoredSetting const& setting)
    {
        static_assert(!StoredNumber<T>, "a number setting reads its value itself");
        if constexpr (converted) {
            // The settings library writes an empty list as no value.
            if constexpr (std::is_same_v<T, QStringList>)
                if (!stored.isValid())
                    return {};
            QVariant value = stored;
            if (value.convert(QMetaType::fromType<T>())) {
                if constexpr (std::is_same_v<T, QByteArray>)
                    return value.value<T>();
                else if (text_length(value.value<T>()) <= longest_setting_text)
                    return value.value<T>();
            }
            setting.warn_unusable(stored, write(fallback));
            return fallback;
        } else {
            return stored.metaType() == QMetaType::fromType<T>() ? stored.value<T>() : fallback;
        }
    }
};

// Switches are read as strictly as the API reads flags.
template <> struct SettingForm<bool>
{
    static QVariant write(bool on) { return on; }
    static bool read(QVariant const& stored, bool fallback, StoredSetting const& setting)
    {
        return setting.read_flag(stored, fallback);
    }
};

// Network ports are written as int.
template <> struct SettingForm<quint16>
{
    static QVariant write(quint16 port) { return int{port}; }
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

// What a switch reads as when its stored value is no flag, where that is not
// its default.
struct WhenUnreadable
{
    bool value;
};

// Whether writing the group writes a setting. A read-only key is only read: it is
// a legacy key kept for converting it, or another part writes it itself.
enum class SettingAccess { ReadWrite, ReadOnly };

// A setting of type T with its default and the value in use.
//
// A text may have to follow a rule of the setting (a callsign the station can
// use); one that does not gives the default with a logged warning.
//
// A number is read from a number or its text. A text that is no number, and
// for whole-number types one that is no whole number, gives the default; a
// number outside the setting's range gives the nearest end of the range. Both
// are logged as warnings, and the value in use is what is written back.
template <typename T> class Setting final : public StoredSetting
{
    struct NoRange
    {
    };
    using Limits = std::conditional_t<StoredNumber<T>, Range<T>, NoRange>;
    struct NoFallback
    {
    };
    using Fallback = std::conditional_t<std::is_same_v<T, bool>, bool, NoFallback>;

public:
    Setting(SettingsGroup& group, QString key, T default_value = T{},
            SettingAccess access = SettingAccess::ReadWrite)
        : StoredSetting{group, std::move(key)}, default_{default_value},
          value_{std::move(default_value)}, access_{access}, range_{whole_range()}
    {
        if constexpr (std::is_same_v<T, bool>)
            unreadable_ = default_;
    }

    // A setting edited in the settings dialog by the widget `widget` names.
    Setting(SettingsGroup& group, QString key, T default_value, WidgetBinding widget)
        : Setting{group, std::move(key), std::move(default_value)}
    {
        group.bindings_.append({widget, [this] { return QVariant::fromValue(value_); },
                                [this](QVariant const& edited) { return set(edited.value<T>()); }});
    }

    // A text edited by the widget `widget` names whose stored value must also
    // follow `rule`: one that does not is read as the default, with a warning.
    // The default is taken whatever the rule (an empty callsign before the
    // operator gave one).
    Setting(SettingsGroup& group, QString key, T default_value, WidgetBinding widget,
            bool (*rule)(QString const&)) requires std::is_same_v<T, QString>
        : Setting{group, std::move(key), std::move(default_value), widget}
    {
        rule_ = rule;
    }

    // A switch edited by the widget `widget` names that is `unreadable` when
    // its stored value is no flag, rather than its default: a switch that
    // shares what the station hears or does with others (spotting, the update
    // check) is off then, so that a damaged file never turns on what its
    // operator may have turned off.
    Setting(SettingsGroup& group, QString key, bool default_value, WidgetBinding widget,
            WhenUnreadable unreadable) requires std::is_same_v<T, bool>
        : Setting{group, std::move(key), default_value, widget}
    {
        unreadable_ = unreadable.value;
    }

    // A number whose widget `widget` names offers `range`.
    Setting(SettingsGroup& group, QString key, T default_value, WidgetBinding widget,
            Range<T> range) requires StoredNumber<T>
        : Setting{group, std::move(key), std::move(default_value), widget}
    {
        range_ = range;
        group.bindings_.back().lowest = SettingForm<T>::write(range.lowest);
        group.bindings_.back().highest = SettingForm<T>::write(range.highest);
    }

    // A number that the settings dialog edits by a widget of its own, which
    // offers `range`.
    Setting(SettingsGroup& group, QString key, T default_value,
            Range<T> range) requires StoredNumber<T>
        : Setting{group, std::move(key), std::move(default_value)}
    {
        range_ = range;
    }

    T const& operator()() const { return value_; }
    T const& default_value() const { return default_; }
    Range<T> const& range() const requires StoredNumber<T> { return range_; }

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
        auto const stored = stored_value(settings, SettingForm<T>::write(default_));
        if constexpr (StoredNumber<T>)
            value_ = read_number(stored);
        else if constexpr (std::is_same_v<T, bool>)
            value_ = SettingForm<T>::read(stored, unreadable_, *this);
        else
            value_ = SettingForm<T>::read(stored, default_, *this);
        if constexpr (std::is_same_v<T, QString>) {
            if (rule_ && value_ != default_ && !rule_(value_)) {
                warn_unusable(stored, default_);
                value_ = default_;
            }
        }
    }

    void write(QSettings& settings) const override
    {
        if (access_ == SettingAccess::ReadWrite)
            store(settings, SettingForm<T>::write(value_));
    }

private:
    static Limits whole_range()
    {
        if constexpr (StoredNumber<T>)
            return {std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()};
        else
            return {};
    }

    T read_number(QVariant const& stored) const
    {
        bool is_number = false;
        double const number = stored.toDouble(&is_number);
        if (!is_number || std::isnan(number) ||
            (std::is_integral_v<T> && std::trunc(number) != number)) {
            warn_unusable(stored, SettingForm<T>::write(default_));
            return default_;
        }
        // The default is taken whatever the range: a setting may start with a
        // value the dialog does not offer (no rig polling, for one).
        if (number == static_cast<double>(default_))
            return default_;
        if (number < static_cast<double>(range_.lowest) ||
            number > static_cast<double>(range_.highest)) {
            T const nearest =
                number < static_cast<double>(range_.lowest) ? range_.lowest : range_.highest;
            warn_unusable(stored, SettingForm<T>::write(nearest));
            return nearest;
        }
        return static_cast<T>(number);
    }

    T const default_;
    T value_;
    SettingAccess const access_;
    [[no_unique_address]] Limits range_;
    bool (*rule_)(QString const&){nullptr};
    [[no_unique_address]] Fallback unreadable_{};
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
