/*
 * Keeps several named configurations in one INI settings file. The active configuration's keys sit
 * at the top level, and every other configuration is a sub-group of "MultiSettings", next to the
 * key that records the active name. Most operations change the file at once. Changing, replacing
 * or resetting the active configuration only records new_settings_ and a reposition type, then
 * asks for the main window to close; exit() then runs reposition(), which saves the outgoing keys
 * and moves the incoming ones to the top level. GroupScope lets each step work in its own group
 * while the caller's open groups come back afterwards.
 */
#include "settings/MultiSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

// Messages below warning level stay off unless the logging rules enable them.
Q_LOGGING_CATEGORY(multisettings_velox, "multisettings.velox", QtWarningMsg)

namespace {

QString const multi_settings_root_group{"MultiSettings"};
QString const multi_settings_current_name_key{"CurrentName"};
QString const multi_settings_place_holder_key{"MultiSettingsPlaceHolder"};
QString const legacy_current_name_key{"CurrentMultiSettingsConfiguration"};

using Keys = QMap<QString, QVariant>;

// Names are kept as menus show them, where "&&" stands for "&"; the announced
// name shows them plainly.
QString unescaped(QString name)
{
    // For example, "R&&D" becomes "R&D".
    return name.replace("&&", "&");
}

// Works in a group of the file for as long as it lives, with the groups that
// the caller left open on the shared settings object closed meanwhile and
// reopened afterwards. An empty path means the top level.
class GroupScope
{
public:
    GroupScope(QSettings& settings, QString const& path) : settings_{settings}, path_{path}
    {
        // Each level is remembered as the path it leaves open, outermost first.
        while (!settings_.group().isEmpty()) {
            // If the caller had "A/B" open, group() gives "A/B" and then "A" after one endGroup,
            // so the list ends as ["A", "A/B"].
            caller_levels_.prepend(settings_.group());
            settings_.endGroup();
        }
        if (!path_.isEmpty())
            settings_.beginGroup(path_);
    }
    ~GroupScope()
    {
        if (!path_.isEmpty())
            settings_.endGroup();
        QString outer;
        for (auto const& level : caller_levels_) {
            // Each remembered path is reopened relative to the one before it: "A" opens as "A",
            // then "A/B" opens as "B", which restores the caller's "A/B".
            settings_.beginGroup(outer.isEmpty() ? level : level.mid(outer.size() + 1));
            outer = level;
        }
    }
    GroupScope(GroupScope const&) = delete;
    GroupScope& operator=(GroupScope const&) = delete;

private:
    QSettings& settings_;
    QString path_;
    QStringList caller_levels_;
};

QString stored_group(QString const& name)
{
    // For example, "Work" gives "MultiSettings/Work", the group where a stored configuration
    // lives.
    return multi_settings_root_group + '/' + name;
}

} // namespace

class MultiSettings::impl final
{
public:
    impl(MultiSettings* parent, QString const& config_name);

    bool reposition();
    bool exit();

    // This is the one settings object that every reader shares through settings(); GroupScope
    // moves its current group about.
    QSettings settings_;
    // During a pending change this already holds the incoming name, while the file still records
    // the outgoing one.
    QString current_;
    bool window_open_{false};
    bool name_change_emit_pending_{true};
    std::function<void(QFont const&)> restore_default_font_;

    void select_configuration(QString const& target_name);
    QString clone_configuration(QString const& source_name);
    void clone_into_configuration(QString const& target_name, QString const& source_name);
    void reset_configuration(QString const& name);
    bool rename_configuration(QString const& old_name, QString const& new_name);
    bool delete_configuration(QString const& name);
    QStringList stored_names();
    QString current_name_in_file();

private:
    enum RepositionType { none, replace, save_and_replace };

    Keys get_settings() const;
    void load_from(Keys const& keys, bool add_placeholder = true);
    Keys keys_in(QString const& group_path);
    Keys configuration_keys(QString const& name);
    void restart(RepositionType type);

    MultiSettings* parent_;
    QFont default_font_;
    RepositionType reposition_type_{none};
    // Keys waiting to become the top level at the next reposition().
    Keys new_settings_;
    bool exit_flag_{true};
};

MultiSettings::MultiSettings(QString const& config_name)
    : m_{std::make_unique<impl>(this, config_name)}
{
}

MultiSettings::~MultiSettings() = default;

QSettings* MultiSettings::settings()
{
    return &m_->settings_;
}

void MultiSettings::window_opened()
{
    m_->window_open_ = true;
    // Only the first call after construction, or after each exit(), emits the name.
    if (m_->name_change_emit_pending_) {
        Q_EMIT configurationNameChanged(unescaped(m_->current_));
        m_->name_change_emit_pending_ = false;
    }
}

void MultiSettings::set_default_font_restorer(std::function<void(QFont const&)> restore)
{
    m_->restore_default_font_ = std::move(restore);
}

bool MultiSettings::exit()
{
    return m_->exit();
}

QString MultiSettings::configuration_name() const
{
    return m_->current_;
}

QString MultiSettings::active_name() const
{
    return m_->current_name_in_file();
}

QStringList MultiSettings::stored_names() const
{
    return m_->stored_names();
}

QString MultiSettings::clone_configuration(QString const& name)
{
    return m_->clone_configuration(name);
}

void MultiSettings::clone_into_configuration(QString const& target, QString const& source)
{
    m_->clone_into_configuration(target, source);
}

void MultiSettings::reset_configuration(QString const& name)
{
    m_->reset_configuration(name);
}

bool MultiSettings::rename_configuration(QString const& old_name, QString const& new_name)
{
    return m_->rename_configuration(old_name, new_name);
}

bool MultiSettings::delete_configuration(QString const& name)
{
    return m_->delete_configuration(name);
}

QVariant MultiSettings::common_value(QString const& key, QVariant const& default_value) const
{
    GroupScope scope{m_->settings_, multi_settings_root_group};
    return m_->settings_.value(key, default_value);
}

void MultiSettings::set_common_value(QString const& key, QVariant const& value)
{
    GroupScope scope{m_->settings_, multi_settings_root_group};
    m_->settings_.setValue(key, value);
}

void MultiSettings::remove_common_value(QString const& key)
{
    // QSettings::remove with an empty key would clear the whole "MultiSettings" group, and every
    // stored configuration with it.
    if (key.isEmpty())
        return;
    GroupScope scope{m_->settings_, multi_settings_root_group};
    m_->settings_.remove(key);
}

void MultiSettings::select_configuration(QString const& name)
{
    m_->select_configuration(name);
}

namespace {

QString settings_file_path()
{
    auto const directory = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    // mkpath also succeeds when the directory already exists; a failure here stops construction
    // and puts the directory in the message.
    if (!QDir{}.mkpath(directory))
        throw std::runtime_error{
            QString{"Cannot find a usable configuration path \"%1\""}.arg(directory).toStdString()};
    return QDir{directory}.absoluteFilePath(QCoreApplication::applicationName() + ".ini");
}

} // namespace

MultiSettings::impl::impl(MultiSettings* parent, QString const& config_name)
    : settings_{settings_file_path(), QSettings::IniFormat}, parent_{parent},
      default_font_{QGuiApplication::font()}
{
    if (!settings_.isWritable())
        throw std::runtime_error{
            QString{"Cannot access \"%1\" for writing"}.arg(settings_.fileName()).toStdString()};

    // An earlier layout named the active configuration in a top-level key and
    // kept the configuration to be stored as "Default" at the top level.
    if (settings_.contains(legacy_current_name_key)) {
        current_ = settings_.value(legacy_current_name_key).toString();
        settings_.remove(legacy_current_name_key);
        if (!current_.isEmpty()) {
            // The legacy top-level keys get saved under "Default", the name written just below,
            // and the named configuration's stored keys take their place.
            new_settings_ = keys_in(stored_group(current_));
            {
                GroupScope scope{settings_, multi_settings_root_group};
                settings_.setValue(multi_settings_current_name_key, MultiSettings::tr("Default"));
            }
            reposition_type_ = save_and_replace;
            reposition();
        } else {
            GroupScope scope{settings_, multi_settings_root_group};
            settings_.setValue(multi_settings_current_name_key, MultiSettings::tr("Default"));
        }
    }

    QStringList stored;
    {
        GroupScope scope{settings_, multi_settings_root_group};
        stored = settings_.childGroups();
        // A missing or empty record falls back to "Default", which is written back so later reads
        // agree.
        current_ = settings_.value(multi_settings_current_name_key).toString();
        if (current_.isEmpty()) {
            current_ = MultiSettings::tr("Default");
            settings_.setValue(multi_settings_current_name_key, current_);
        }
    }

    // A start-up name only counts when it names a stored configuration other than the active one;
    // any other name keeps the recorded active configuration.
    if (!config_name.isEmpty() && stored.contains(config_name) && config_name != current_) {
        new_settings_ = keys_in(stored_group(config_name));
        current_ = config_name;
        reposition_type_ = save_and_replace;
        reposition();
    }
    // Flushes the migration and any switch to disk before the program reads its settings.
    settings_.sync();
}

Keys MultiSettings::impl::get_settings() const
{
    Keys keys;
    // Inside a GroupScope, allKeys() is relative to the open group. Skipping every key that
    // contains "MultiSettings" leaves out the stored configurations and the active-name record
    // when this runs at the top level.
    for (auto const& key : settings_.allKeys()) {
        // Covers "MultiSettingsPlaceHolder" as well.
        if (!key.contains(multi_settings_root_group))
            keys[key] = settings_.value(key);
    }
    return keys;
}

void MultiSettings::impl::load_from(Keys const& keys, bool add_placeholder)
{
    // Writes into the group the caller's GroupScope has open; keys already there that are absent
    // from `keys` stay as they are.
    for (auto entry = keys.cbegin(); entry != keys.cend(); ++entry)
        settings_.setValue(entry.key(), entry.value());
    // Keeps a configuration without keys in existence as a group.
    if (keys.isEmpty() && add_placeholder)
        settings_.setValue(multi_settings_place_holder_key, QVariant{});
    settings_.sync();
}

Keys MultiSettings::impl::keys_in(QString const& group_path)
{
    GroupScope scope{settings_, group_path};
    return get_settings();
}

// The active configuration's keys are those at the top level.
Keys MultiSettings::impl::configuration_keys(QString const& name)
{
    // For example, while "Work" is active its keys come from the top level, and any other name
    // reads "MultiSettings/<name>".
    return keys_in(name == current_ ? QString{} : stored_group(name));
}

QStringList MultiSettings::impl::stored_names()
{
    GroupScope scope{settings_, multi_settings_root_group};
    return settings_.childGroups();
}

QString MultiSettings::impl::current_name_in_file()
{
    GroupScope scope{settings_, multi_settings_root_group};
    return settings_.value(multi_settings_current_name_key, MultiSettings::tr("Default"))
        .toString();
}

void MultiSettings::impl::select_configuration(QString const& target_name)
{
    // Refused while no window is open, when the target is already active, and for names that are
    // not stored.
    if (!window_open_ || target_name == current_)
        return;
    if (!stored_names().contains(target_name))
        return;
    // The incoming keys are read now, before current_ changes; the outgoing keys are saved only in
    // reposition(), after the window has written its last settings.
    new_settings_ = keys_in(stored_group(target_name));
    current_ = target_name;
    Q_EMIT parent_->configurationNameChanged(unescaped(current_));
    restart(save_and_replace);
}

void MultiSettings::impl::restart(RepositionType type)
{
    // The change itself waits until the main window is gone and exit() runs,
    // so that the window's own final settings land in the right place.
    reposition_type_ = type;
    exit_flag_ = false;
    window_open_ = false;
    Q_EMIT parent_->window_close_requested();
}

bool MultiSettings::impl::exit()
{
    name_change_emit_pending_ = true;
    return reposition();
}

bool MultiSettings::impl::reposition()
{
    // Starts from the top level whatever group a caller left open; the nested scopes below,
    // including the one inside current_name_in_file(), close and restore it in turn.
    GroupScope top_level{settings_, QString{}};
    if (reposition_type_ == save_and_replace) {
        auto const active_keys = get_settings();
        // The file still names the outgoing configuration at this point, because only the code
        // below rewrites the record; the outgoing keys go to that name's stored group.
        auto const previous_name = current_name_in_file();
        GroupScope scope{settings_, stored_group(previous_name)};
        load_from(active_keys);
    }

    if (reposition_type_ == replace || reposition_type_ == save_and_replace) {
        // Clears the outgoing top-level keys and leaves the "MultiSettings" group intact.
        for (auto const& key : settings_.allKeys()) {
            if (!key.contains(multi_settings_root_group))
                settings_.remove(key);
        }
        for (auto entry = new_settings_.cbegin(); entry != new_settings_.cend(); ++entry)
            settings_.setValue(entry.key(), entry.value());
        settings_.sync();

        // A configuration back at its defaults also gets the default font back.
        if (new_settings_.isEmpty() && restore_default_font_)
            restore_default_font_(default_font_);

        GroupScope scope{settings_, multi_settings_root_group};
        // The incoming configuration now lives at the top level, so its stored copy is dropped.
        settings_.remove(current_);
        settings_.setValue(multi_settings_current_name_key, current_);
        settings_.sync();
    }

    new_settings_.clear();
    reposition_type_ = none;
    // For example, after select_configuration() exit_flag_ is false, so exit() returns false and a
    // new window is built; with nothing pending it returns true and the program ends.
    auto const result = exit_flag_;
    exit_flag_ = true;
    return result;
}

QString MultiSettings::impl::clone_configuration(QString const& source_name)
{
    auto const source_keys = configuration_keys(source_name);

    auto const stored = stored_names();
    auto const base_name = source_name + " - Copy";
    auto new_name = base_name;
    // The active name is checked as well, since it has no stored group. Cloning "Work" when "Work
    // - Copy" exists gives "Work - Copy(2)".
    for (int copy = 2; stored.contains(new_name) || new_name == current_; ++copy)
        new_name = base_name + '(' + QString::number(copy) + ')';

    GroupScope scope{settings_, stored_group(new_name)};
    // A source without keys still leaves the copy existing as a group, through the placeholder.
    load_from(source_keys);
    return new_name;
}

void MultiSettings::impl::clone_into_configuration(QString const& target_name,
                                                   QString const& source_name)
{
    if (!window_open_)
        return;
    new_settings_ = configuration_keys(source_name);
    // The active configuration is not written here: new_settings_ waits for the window to close
    // and is swapped in by reposition().
    if (target_name == current_) {
        restart(replace);
        return;
    }
    GroupScope scope{settings_, stored_group(target_name)};
    // An empty key removes every key of the open group, so the target is cleared before the copied
    // keys land.
    settings_.remove(QString{});
    load_from(new_settings_);
    new_settings_.clear();
}

void MultiSettings::impl::reset_configuration(QString const& name)
{
    if (!window_open_)
        return;
    if (name == current_) {
        // Empty new_settings_ make reposition() clear the top level and restore the default font.
        new_settings_.clear();
        restart(replace);
        return;
    }
    GroupScope scope{settings_, stored_group(name)};
    settings_.remove(QString{});
    settings_.setValue(multi_settings_place_holder_key, QVariant{});
    settings_.sync();
}

bool MultiSettings::impl::rename_configuration(QString const& old_name, QString const& typed_name)
{
    if (!window_open_)
        return false;
    // For example, "  Portable " becomes "Portable". The active name joins the taken names because
    // it has no stored group.
    auto const new_name = typed_name.trimmed();
    auto names = stored_names();
    names << current_name_in_file();
    if (new_name.isEmpty() || names.contains(new_name)) {
        qCWarning(multisettings_velox) << "refused to rename" << old_name << "to" << new_name;
        return false;
    }

    if (old_name == current_) {
        {
            GroupScope scope{settings_, multi_settings_root_group};
            settings_.setValue(multi_settings_current_name_key, new_name);
            settings_.sync();
        }
        current_ = new_name;
        Q_EMIT parent_->configurationNameChanged(unescaped(current_));
    } else {
        Keys keys;
        {
            // Keys are moved by reading the old group, removing it and writing the new one; an
            // empty configuration gets its placeholder back in load_from().
            GroupScope scope{settings_, stored_group(old_name)};
            keys = get_settings();
            settings_.remove(QString{});
        }
        GroupScope scope{settings_, stored_group(new_name)};
        load_from(keys);
    }
    return true;
}

bool MultiSettings::impl::delete_configuration(QString const& name)
{
    // A name that is not stored still returns true, and the file is left unchanged.
    if (name == current_ || !window_open_)
        return false;
    GroupScope scope{settings_, stored_group(name)};
    settings_.remove(QString{});
    settings_.sync();
    return true;
}
