#include "settings/MultiSettings.h"

#include "widgets/DialogPresenter.h"
#include "widgets/VELOXMessageBox.h"
#include "widgets/font_as_stylesheet.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <stdexcept>

Q_LOGGING_CATEGORY(multisettings_velox, "multisettings.velox", QtWarningMsg)

namespace {

QString const multi_settings_root_group{"MultiSettings"};
QString const multi_settings_current_name_key{"CurrentName"};
QString const multi_settings_place_holder_key{"MultiSettingsPlaceHolder"};
QString const legacy_current_name_key{"CurrentMultiSettingsConfiguration"};

using Keys = QMap<QString, QVariant>;

// Names are kept as menus show them, where "&&" stands for "&"; messages and
// the announced name show them plainly.
QString unescaped(QString name)
{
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
    return multi_settings_root_group + '/' + name;
}

// Asks for a new, unused configuration name; neither a slash nor a backslash
// can be typed, since either would make the name a path of groups.
class NameDialog final : public QDialog
{
    Q_OBJECT

public:
    NameDialog(QString const& current_name, QStringList const& current_names, QWidget* parent)
        : QDialog{parent}
    {
        setWindowTitle(tr("New Configuration Name"));
        old_name_label_.setText(current_name);
        name_line_edit_.setValidator(
            new QRegularExpressionValidator{QRegularExpression{R"([^/\\]+)"}, this});

        auto* const form = new QFormLayout;
        form->addRow(tr("Old name:"), &old_name_label_);
        form->addRow(tr("&New name:"), &name_line_edit_);
        auto* const buttons = new QDialogButtonBox{QDialogButtonBox::Ok | QDialogButtonBox::Cancel};
        auto* const ok = buttons->button(QDialogButtonBox::Ok);
        ok->setEnabled(false);
        auto* const layout = new QVBoxLayout{this};
        layout->addLayout(form);
        layout->addWidget(buttons);

        // A name that is blank after trimming would put the configuration's
        // keys straight into "MultiSettings" and lose it, so it is refused too.
        connect(&name_line_edit_, &QLineEdit::textChanged, this,
                [ok, current_names](QString const& text) {
                    auto const name = text.trimmed();
                    ok->setEnabled(!name.isEmpty() && !current_names.contains(name));
                });
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    QString new_name() const { return name_line_edit_.text().trimmed(); }

private:
    QLabel old_name_label_;
    QLineEdit name_line_edit_;
};

// Chooses the configuration to copy from.
class ExistingNameDialog final : public QDialog
{
    Q_OBJECT

public:
    ExistingNameDialog(QStringList const& names, QWidget* parent) : QDialog{parent}
    {
        setWindowTitle(tr("Configuration to Clone From"));
        name_combo_box_.addItems(names);
        auto* const form = new QFormLayout;
        form->addRow(tr("&Source Configuration Name:"), &name_combo_box_);
        auto* const buttons = new QDialogButtonBox{QDialogButtonBox::Ok | QDialogButtonBox::Cancel};
        auto* const layout = new QVBoxLayout{this};
        layout->addLayout(form);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    QString name() const { return name_combo_box_.currentText(); }

private:
    QComboBox name_combo_box_;
};

} // namespace

class MultiSettings::impl final : public QObject
{
    Q_OBJECT

public:
    impl(MultiSettings* parent, QString const& config_name);

    bool reposition();
    void create_menu_actions(QMainWindow* main_window, QMenu* menu);
    bool exit();

    QSettings settings_;
    QString current_;

    void select_configuration(QString const& target_name);

private:
    enum RepositionType { none, replace, save_and_replace };

    QMenu* create_sub_menu(QMenu* parent_menu, QString const& menu_title, QActionGroup* group);
    void fill_sub_menu(QMenu* configurations_menu, QMenu* sub_menu);
    Keys get_settings() const;
    void load_from(Keys const& keys, bool add_placeholder = true);
    Keys keys_in(QString const& group_path);
    Keys configuration_keys(QString const& name);
    QStringList stored_names();
    QString current_name_in_file();
    void restart(RepositionType type);
    void clone_configuration(QMenu* configurations_menu, QMenu* source_menu);
    void clone_into_configuration(QMenu* target_menu);
    void reset_configuration(QMenu* menu);
    void rename_configuration(QMenu* menu);
    void delete_configuration(QMenu* menu);
    bool confirmed(QString const& text, QString const& informative);

    MultiSettings* parent_;
    QMainWindow* main_window_{nullptr};
    bool name_change_emit_pending_{true};
    QFont default_font_;
    RepositionType reposition_type_{none};
    Keys new_settings_;
    bool exit_flag_{true};
    QActionGroup* configurations_group_;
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

void MultiSettings::create_menu_actions(QMainWindow* window, QMenu* menu)
{
    m_->create_menu_actions(window, menu);
}

bool MultiSettings::exit()
{
    return m_->exit();
}

QString MultiSettings::configuration_name() const
{
    return m_->current_;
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
    if (!QDir{}.mkpath(directory))
        throw std::runtime_error{
            QString{"Cannot find a usable configuration path \"%1\""}.arg(directory).toStdString()};
    return QDir{directory}.absoluteFilePath(QCoreApplication::applicationName() + ".ini");
}

} // namespace

MultiSettings::impl::impl(MultiSettings* parent, QString const& config_name)
    : settings_{settings_file_path(), QSettings::IniFormat}, parent_{parent},
      default_font_{QGuiApplication::font()}, configurations_group_{new QActionGroup{this}}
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
            new_settings_ = keys_in(stored_group(current_));
            {
                GroupScope scope{settings_, multi_settings_root_group};
                settings_.setValue(multi_settings_current_name_key, tr("Default"));
            }
            reposition_type_ = save_and_replace;
            reposition();
        } else {
            GroupScope scope{settings_, multi_settings_root_group};
            settings_.setValue(multi_settings_current_name_key, tr("Default"));
        }
    }

    QStringList stored;
    {
        GroupScope scope{settings_, multi_settings_root_group};
        stored = settings_.childGroups();
        current_ = settings_.value(multi_settings_current_name_key).toString();
        if (current_.isEmpty()) {
            current_ = tr("Default");
            settings_.setValue(multi_settings_current_name_key, current_);
        }
    }

    if (!config_name.isEmpty() && stored.contains(config_name) && config_name != current_) {
        new_settings_ = keys_in(stored_group(config_name));
        current_ = config_name;
        reposition_type_ = save_and_replace;
        reposition();
    }
    settings_.sync();
}

Keys MultiSettings::impl::get_settings() const
{
    Keys keys;
    for (auto const& key : settings_.allKeys()) {
        // Covers "MultiSettingsPlaceHolder" as well.
        if (!key.contains(multi_settings_root_group))
            keys[key] = settings_.value(key);
    }
    return keys;
}

void MultiSettings::impl::load_from(Keys const& keys, bool add_placeholder)
{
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
    return settings_.value(multi_settings_current_name_key, tr("Default")).toString();
}

void MultiSettings::impl::create_menu_actions(QMainWindow* main_window, QMenu* menu)
{
    main_window_ = main_window;
    auto const current_name = current_name_in_file();
    create_sub_menu(menu, current_name, configurations_group_)->menuAction()->setChecked(true);
    for (auto const& name : stored_names())
        create_sub_menu(menu, name, configurations_group_);

    if (name_change_emit_pending_) {
        Q_EMIT parent_->configurationNameChanged(unescaped(current_));
        name_change_emit_pending_ = false;
    }
}

QMenu* MultiSettings::impl::create_sub_menu(QMenu* parent_menu, QString const& menu_title,
                                            QActionGroup* group)
{
    auto* const sub_menu = new QMenu{menu_title, parent_menu};
    parent_menu->addMenu(sub_menu);
    if (group)
        group->addAction(sub_menu->menuAction());
    sub_menu->menuAction()->setCheckable(true);
    connect(sub_menu, &QMenu::aboutToShow, this,
            [this, parent_menu, sub_menu] { fill_sub_menu(parent_menu, sub_menu); });
    return sub_menu;
}

void MultiSettings::impl::fill_sub_menu(QMenu* configurations_menu, QMenu* sub_menu)
{
    // Rebuilt on every showing: the title (the name) and what is active change.
    sub_menu->clear();
    bool const is_current = sub_menu->title() == current_;
    if (!is_current) {
        auto* const select = new QAction{tr("&Switch To"), sub_menu};
        sub_menu->addAction(select);
        connect(select, &QAction::triggered, this,
                [this, sub_menu] { select_configuration(sub_menu->title()); });
        sub_menu->addSeparator();
    }

    auto* const clone = new QAction{tr("&Clone"), sub_menu};
    sub_menu->addAction(clone);
    connect(clone, &QAction::triggered, this, [this, configurations_menu, sub_menu] {
        clone_configuration(configurations_menu, sub_menu);
    });

    if (!stored_names().isEmpty()) {
        auto* const clone_into = new QAction{tr("Clone &Into ..."), sub_menu};
        sub_menu->addAction(clone_into);
        connect(clone_into, &QAction::triggered, this,
                [this, sub_menu] { clone_into_configuration(sub_menu); });
    }

    auto* const reset = new QAction{tr("R&eset"), sub_menu};
    sub_menu->addAction(reset);
    connect(reset, &QAction::triggered, this, [this, sub_menu] { reset_configuration(sub_menu); });

    auto* const rename = new QAction{tr("&Rename ..."), sub_menu};
    sub_menu->addAction(rename);
    connect(rename, &QAction::triggered, this,
            [this, sub_menu] { rename_configuration(sub_menu); });

    if (!is_current) {
        auto* const remove = new QAction{tr("&Delete"), sub_menu};
        sub_menu->addAction(remove);
        connect(remove, &QAction::triggered, this,
                [this, sub_menu] { delete_configuration(sub_menu); });
    }
}

void MultiSettings::impl::select_configuration(QString const& target_name)
{
    if (!main_window_ || target_name == current_)
        return;
    if (!stored_names().contains(target_name))
        return;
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
    main_window_->close();
    main_window_ = nullptr;
}

bool MultiSettings::impl::exit()
{
    name_change_emit_pending_ = true;
    return reposition();
}

bool MultiSettings::impl::reposition()
{
    GroupScope top_level{settings_, QString{}};
    if (reposition_type_ == save_and_replace) {
        auto const active_keys = get_settings();
        auto const previous_name = current_name_in_file();
        GroupScope scope{settings_, stored_group(previous_name)};
        load_from(active_keys);
    }

    if (reposition_type_ == replace || reposition_type_ == save_and_replace) {
        for (auto const& key : settings_.allKeys()) {
            if (!key.contains(multi_settings_root_group))
                settings_.remove(key);
        }
        for (auto entry = new_settings_.cbegin(); entry != new_settings_.cend(); ++entry)
            settings_.setValue(entry.key(), entry.value());
        settings_.sync();

        if (new_settings_.isEmpty()) {
            // A configuration back at its defaults also gets the default font back.
            QApplication::setFont(default_font_);
            qApp->setStyleSheet(qApp->styleSheet() + "* {" + font_as_stylesheet(default_font_) +
                                "}");
        }

        GroupScope scope{settings_, multi_settings_root_group};
        settings_.remove(current_);
        settings_.setValue(multi_settings_current_name_key, current_);
        settings_.sync();
    }

    new_settings_.clear();
    reposition_type_ = none;
    auto const result = exit_flag_;
    exit_flag_ = true;
    return result;
}

void MultiSettings::impl::clone_configuration(QMenu* configurations_menu, QMenu* source_menu)
{
    auto const source_name = source_menu->title();
    auto const source_keys = configuration_keys(source_name);

    auto const stored = stored_names();
    auto const base_name = source_name + " - Copy";
    auto new_name = base_name;
    for (int copy = 2; stored.contains(new_name) || new_name == current_; ++copy)
        new_name = base_name + '(' + QString::number(copy) + ')';

    {
        GroupScope scope{settings_, stored_group(new_name)};
        load_from(source_keys);
    }
    create_sub_menu(configurations_menu, new_name, configurations_group_);
}

bool MultiSettings::impl::confirmed(QString const& text, QString const& informative)
{
    return VELOXMessageBox::query_message(main_window_, text, informative, QString{},
                                          VELOXMessageBox::Yes | VELOXMessageBox::No,
                                          VELOXMessageBox::NoButton) == VELOXMessageBox::Yes;
}

void MultiSettings::impl::clone_into_configuration(QMenu* target_menu)
{
    if (!main_window_)
        return;
    auto const target_name = target_menu->title();
    auto candidates = stored_names();
    candidates << current_name_in_file();
    candidates.removeOne(target_name);

    QString source_name;
    if (candidates.isEmpty())
        return;
    if (candidates.size() == 1) {
        source_name = candidates.front();
    } else {
        ExistingNameDialog dialog{candidates, main_window_};
        if (DialogPresenter::current().run(dialog) != QDialog::Accepted)
            return;
        source_name = dialog.name();
    }

    if (!confirmed(tr("Clone Into Configuration"),
                   tr("Confirm overwrite of all values for configuration \"%1\" with values "
                      "from \"%2\"?")
                       .arg(unescaped(target_name), unescaped(source_name))))
        return;

    new_settings_ = configuration_keys(source_name);
    if (target_name == current_) {
        restart(replace);
        return;
    }
    GroupScope scope{settings_, stored_group(target_name)};
    settings_.remove(QString{});
    load_from(new_settings_);
    new_settings_.clear();
}

void MultiSettings::impl::reset_configuration(QMenu* menu)
{
    if (!main_window_)
        return;
    auto const name = menu->title();
    if (!confirmed(
            tr("Reset Configuration"),
            tr("Confirm reset to default values for configuration \"%1\"?").arg(unescaped(name))))
        return;

    if (name == current_) {
        new_settings_.clear();
        restart(replace);
        return;
    }
    GroupScope scope{settings_, stored_group(name)};
    settings_.remove(QString{});
    settings_.setValue(multi_settings_place_holder_key, QVariant{});
    settings_.sync();
}

void MultiSettings::impl::rename_configuration(QMenu* menu)
{
    if (!main_window_)
        return;
    auto const old_name = menu->title();
    auto names = stored_names();
    names << current_name_in_file();

    NameDialog dialog{old_name, names, main_window_};
    if (DialogPresenter::current().run(dialog) != QDialog::Accepted)
        return;
    auto const new_name = dialog.new_name();
    if (new_name.isEmpty() || names.contains(new_name)) {
        qCWarning(multisettings_velox) << "refused to rename" << old_name << "to" << new_name;
        return;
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
            GroupScope scope{settings_, stored_group(old_name)};
            keys = get_settings();
            settings_.remove(QString{});
        }
        GroupScope scope{settings_, stored_group(new_name)};
        load_from(keys);
    }
    menu->setTitle(new_name);
}

void MultiSettings::impl::delete_configuration(QMenu* menu)
{
    auto const name = menu->title();
    if (name == current_ || !main_window_)
        return;
    if (!confirmed(tr("Delete Configuration"),
                   tr("Confirm deletion of configuration \"%1\"?").arg(unescaped(name))))
        return;
    {
        GroupScope scope{settings_, stored_group(name)};
        settings_.remove(QString{});
        settings_.sync();
    }
    menu->deleteLater();
}

#include "MultiSettings.moc"
