/*
 * Builds the configurations menu from the shared MultiSettings. It adds one checkable submenu per
 * configuration, with the active one first and checked, inside an action group. Each submenu is
 * emptied and refilled every time it is about to show, so its actions reflect the current name and
 * which configuration is in use. The actions call MultiSettings directly, after a Yes/No
 * confirmation for destructive ones and after name dialogs run through the DialogPresenter. Only a
 * successful rename or delete changes the menu afterwards, and clone adds a submenu for the name
 * MultiSettings returns.
 */
#include "settings_dialog/ConfigurationsMenu.h"

#include "settings/MultiSettings.h"
#include "widgets/DialogPresenter.h"
#include "widgets/VELOXMessageBox.h"
#include "widgets/font_as_stylesheet.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Names are kept as menus show them, where "&&" stands for "&"; messages show
// them plainly.
QString unescaped(QString name)
{
    // Example: "Rx && Tx" becomes "Rx & Tx".
    return name.replace("&&", "&");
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
        // The pattern admits only text made of characters other than '/' and '\'.
        name_line_edit_.setValidator(
            new QRegularExpressionValidator{QRegularExpression{R"([^/\\]+)"}, this});

        auto* const form = new QFormLayout;
        form->addRow(tr("Old name:"), &old_name_label_);
        form->addRow(tr("&New name:"), &name_line_edit_);
        auto* const buttons = new QDialogButtonBox{QDialogButtonBox::Ok | QDialogButtonBox::Cancel};
        auto* const ok = buttons->button(QDialogButtonBox::Ok);
        // Stays disabled until the text passes the check below.
        ok->setEnabled(false);
        auto* const layout = new QVBoxLayout{this};
        layout->addLayout(form);
        layout->addWidget(buttons);

        // A name that is blank after trimming would put the configuration's
        // keys straight into "MultiSettings" and lose it, so it is refused too.
        connect(&name_line_edit_, &QLineEdit::textChanged, this,
                [ok, current_names](QString const& text) {
                    // Trimmed before comparing, so " Home " clashes with an existing "Home". The
                    // comparison is case-sensitive.
                    auto const name = text.trimmed();
                    ok->setEnabled(!name.isEmpty() && !current_names.contains(name));
                });
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    // Trims as the check did, so the accepted name is the one that was checked.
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

    // The first name is current until the user picks another.
    QString name() const { return name_combo_box_.currentText(); }

private:
    QComboBox name_combo_box_;
};

void restore_default_font(QFont const& font)
{
    QApplication::setFont(font);
    // Appended after the existing sheet, which is kept; each call adds another rule.
    qApp->setStyleSheet(qApp->styleSheet() + "* {" + font_as_stylesheet(font) + "}");
}

} // namespace

// Parented to the menu, so the object lives as long as the menu does.
ConfigurationsMenu::ConfigurationsMenu(MultiSettings& settings, QMainWindow* window, QMenu* menu)
    : QObject{menu}, settings_{settings}, window_{window}, menu_{menu}, group_{
                                                                            new QActionGroup{this}}
{
    connect(&settings_, &MultiSettings::window_close_requested, window_, &QWidget::close);
    settings_.set_default_font_restorer(restore_default_font);
    // The active configuration's submenu comes first and is the only one checked at start.
    add_sub_menu(settings_.active_name())->menuAction()->setChecked(true);
    for (auto const& name : settings_.stored_names())
        add_sub_menu(name);
    // Called once the menu is complete.
    settings_.window_opened();
}

QMenu* ConfigurationsMenu::add_sub_menu(QString const& name)
{
    auto* const sub_menu = new QMenu{name, menu_};
    menu_->addMenu(sub_menu);
    // A QActionGroup is exclusive by default, so checking one submenu's action unchecks the rest.
    group_->addAction(sub_menu->menuAction());
    sub_menu->menuAction()->setCheckable(true);
    // The submenu's contents are built only when it is about to show.
    connect(sub_menu, &QMenu::aboutToShow, this, [this, sub_menu] { fill_sub_menu(sub_menu); });
    return sub_menu;
}

void ConfigurationsMenu::fill_sub_menu(QMenu* sub_menu)
{
    // Rebuilt on every showing: the title (the name) and what is active change.
    sub_menu->clear();
    // Titles hold names as stored, with "&&", which is what configuration_name() is compared
    // against.
    bool const is_current = sub_menu->title() == settings_.configuration_name();
    if (!is_current) {
        auto* const select = new QAction{tr("&Switch To"), sub_menu};
        sub_menu->addAction(select);
        connect(select, &QAction::triggered, this,
                [this, sub_menu] { settings_.select_configuration(sub_menu->title()); });
        sub_menu->addSeparator();
    }

    auto* const clone = new QAction{tr("&Clone"), sub_menu};
    sub_menu->addAction(clone);
    connect(clone, &QAction::triggered, this,
            [this, sub_menu] { add_sub_menu(settings_.clone_configuration(sub_menu->title())); });

    // With no stored names only the active configuration exists, so there is nothing to clone
    // from.
    if (!settings_.stored_names().isEmpty()) {
        auto* const clone_into = new QAction{tr("Clone &Into ..."), sub_menu};
        sub_menu->addAction(clone_into);
        connect(clone_into, &QAction::triggered, this,
                [this, sub_menu] { this->clone_into(sub_menu->title()); });
    }

    auto* const reset = new QAction{tr("R&eset"), sub_menu};
    sub_menu->addAction(reset);
    connect(reset, &QAction::triggered, this, [this, sub_menu] { this->reset(sub_menu->title()); });

    auto* const rename = new QAction{tr("&Rename ..."), sub_menu};
    sub_menu->addAction(rename);
    connect(rename, &QAction::triggered, this, [this, sub_menu] { this->rename(sub_menu); });

    // The configuration in use cannot be deleted; remove checks this again.
    if (!is_current) {
        auto* const remove = new QAction{tr("&Delete"), sub_menu};
        sub_menu->addAction(remove);
        connect(remove, &QAction::triggered, this, [this, sub_menu] { this->remove(sub_menu); });
    }
}

bool ConfigurationsMenu::confirmed(QString const& text, QString const& informative)
{
    // Only Yes confirms; No or a closed box counts as refusal.
    return VELOXMessageBox::query_message(window_, text, informative, QString{},
                                          VELOXMessageBox::Yes | VELOXMessageBox::No,
                                          VELOXMessageBox::NoButton) == VELOXMessageBox::Yes;
}

void ConfigurationsMenu::clone_into(QString const& target_name)
{
    // Every configuration except the target. Example: stored {A, B}, active C, target A gives {B,
    // C} and a choice dialog; stored {A}, active C, target A gives {C}, used without asking.
    auto candidates = settings_.stored_names();
    candidates << settings_.active_name();
    candidates.removeOne(target_name);

    QString source_name;
    if (candidates.isEmpty())
        return;
    if (candidates.size() == 1) {
        source_name = candidates.front();
    } else {
        ExistingNameDialog dialog{candidates, window_};
        if (DialogPresenter::current().run(dialog) != QDialog::Accepted)
            return;
        source_name = dialog.name();
    }

    // The confirmation shows names unescaped, but the settings calls get them as stored.
    if (confirmed(tr("Clone Into Configuration"),
                  tr("Confirm overwrite of all values for configuration \"%1\" with values "
                     "from \"%2\"?")
                      .arg(unescaped(target_name), unescaped(source_name))))
        settings_.clone_into_configuration(target_name, source_name);
}

void ConfigurationsMenu::reset(QString const& name)
{
    if (confirmed(
            tr("Reset Configuration"),
            tr("Confirm reset to default values for configuration \"%1\"?").arg(unescaped(name))))
        settings_.reset_configuration(name);
}

void ConfigurationsMenu::rename(QMenu* sub_menu)
{
    auto const old_name = sub_menu->title();
    auto names = settings_.stored_names();
    // Includes the old name, so keeping the same name is refused.
    names << settings_.active_name();

    NameDialog dialog{old_name, names, window_};
    if (DialogPresenter::current().run(dialog) != QDialog::Accepted)
        return;
    // The title changes only when MultiSettings reports success.
    if (settings_.rename_configuration(old_name, dialog.new_name()))
        sub_menu->setTitle(dialog.new_name());
}

void ConfigurationsMenu::remove(QMenu* sub_menu)
{
    auto const name = sub_menu->title();
    if (name == settings_.configuration_name())
        return;
    // Deletion is deferred because the triggering action belongs to this submenu. A refused or
    // failed delete leaves the submenu in place.
    if (confirmed(tr("Delete Configuration"),
                  tr("Confirm deletion of configuration \"%1\"?").arg(unescaped(name))) &&
        settings_.delete_configuration(name))
        sub_menu->deleteLater();
}

#include "ConfigurationsMenu.moc"
