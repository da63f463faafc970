/*
 * Exercises MultiSettings, which keeps the active configuration's keys at the top level of one INI
 * file, each other configuration under MultiSettings/<name>, and the active name in
 * MultiSettings/CurrentName. Each test writes that file directly, builds MultiSettings and a
 * Window holding a ConfigurationsMenu, and chooses menu entries while a ScriptedPresenter answers
 * the dialogs. It then reads the file back through a separate QSettings. exit() returns true when
 * the program should end and false when a new window is wanted. A change of the active
 * configuration is requested while the window is open and carried out later, so keys the window
 * writes on its way out still land in the old configuration.
 */
#include "settings/MultiSettings.h"

#include "settings_dialog/ConfigurationsMenu.h"
#include "tests/support/ScriptedPresenter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using Keys = QMap<QString, QVariant>;

// This is the file MultiSettings reads, named after the application under the per-user config
// location; SetUp and TearDown delete it so that each test starts without a file.
QString settings_path()
{
    return QDir{QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)}.absoluteFilePath(
        QCoreApplication::applicationName() + ".ini");
}

// A second view of the same file, as another program run would see it.
Keys keys_of(QString const& group = QString{})
{
    QSettings file{settings_path(), QSettings::IniFormat};
    // With a group, keys come back relative to it, so keys_of("MultiSettings/A") compares directly
    // with station_a.
    if (!group.isEmpty())
        file.beginGroup(group);
    Keys keys;
    for (auto const& key : file.allKeys())
        keys[key] = file.value(key);
    return keys;
}

// Drops everything under MultiSettings/, CurrentName included, leaving just the active
// configuration's keys to compare with station_a or station_b.
Keys top_level_keys()
{
    Keys keys;
    auto const all = keys_of();
    for (auto entry = all.cbegin(); entry != all.cend(); ++entry)
        if (!entry.key().startsWith("MultiSettings/"))
            keys[entry.key()] = entry.value();
    return keys;
}

// childGroups lists only names that have a group of keys, so the active configuration, kept at the
// top level, does not appear here.
QStringList stored_names()
{
    QSettings file{settings_path(), QSettings::IniFormat};
    file.beginGroup("MultiSettings");
    return file.childGroups();
}

QString current_name_in_file()
{
    QSettings file{settings_path(), QSettings::IniFormat};
    return file.value("MultiSettings/CurrentName").toString();
}

// Adds keys without clearing the file, so several calls build up one file, as
// write_a_active_b_stored does.
void write_file(Keys const& keys)
{
    QSettings file{settings_path(), QSettings::IniFormat};
    for (auto entry = keys.cbegin(); entry != keys.cend(); ++entry)
        file.setValue(entry.key(), entry.value());
}

// Both share Configuration/MyCall with different values and each has one key of its own, so a copy
// taken from the wrong source shows.
Keys const station_a{{"Configuration/MyCall", "K1ABC"}, {"WideGraph/geometry", "a"}};
Keys const station_b{{"Configuration/MyCall", "G4XYZ"}, {"Configuration/MyGrid", "IO91"}};

// Moves keys under a group, e.g. prefix "MultiSettings/B/" turns Configuration/MyCall into
// MultiSettings/B/Configuration/MyCall, the stored layout.
Keys prefixed(QString const& prefix, Keys const& keys)
{
    Keys result;
    for (auto entry = keys.cbegin(); entry != keys.cend(); ++entry)
        result[prefix + entry.key()] = entry.value();
    return result;
}

// One main window's life with its configurations menu, as the window builds it.
struct Window
{
    // The ConfigurationsMenu is not kept here; it is reached only through the sub-menus it adds to
    // menu. Building it is what the tests treat as a window opening: configurationNameChanged
    // fires at that moment.
    explicit Window(MultiSettings& settings)
    {
        new ConfigurationsMenu{settings, &main_window, &menu};
    }

    // Matches titles exactly, so names with ampersands are looked up in their stored form, such as
    // "Home&&Away".
    QMenu* sub_menu(QString const& title)
    {
        for (auto* const action : menu.actions())
            if (action->menu() && action->menu()->title() == title)
                return action->menu();
        return nullptr;
    }

    QStringList titles()
    {
        QStringList result;
        for (auto* const action : menu.actions())
            if (action->menu())
                result << action->menu()->title();
        return result;
    }

    // Emits aboutToShow first, as happens before a menu is shown, so entries built at that moment
    // are present; separators are skipped so only action texts are compared.
    QStringList entries(QString const& title)
    {
        auto* const menu = sub_menu(title);
        Q_EMIT menu->aboutToShow();
        QStringList result;
        for (auto* const action : menu->actions())
            if (!action->isSeparator())
                result << action->text();
        return result;
    }

    // Matches the entry text with its mnemonic ampersand. ASSERT_NE and FAIL end only this helper,
    // so the calling test goes on after a failure.
    void choose(QString const& title, QString const& entry)
    {
        auto* const menu = sub_menu(title);
        ASSERT_NE(menu, nullptr) << title.toStdString();
        Q_EMIT menu->aboutToShow();
        for (auto* const action : menu->actions())
            if (action->text() == entry)
                return action->trigger();
        FAIL() << "no entry " << entry.toStdString() << " in " << title.toStdString();
    }

    QMainWindow main_window;
    QMenu menu;
};

class MultiSettingsTest : public ::testing::Test
{
protected:
    // Also clears the application style sheet, which a switch to an empty configuration sets, so
    // one test cannot leak it into the next.
    void SetUp() override
    {
        QFile::remove(settings_path());
        qApp->setStyleSheet(QString{});
    }
    void TearDown() override { QFile::remove(settings_path()); }

    // A file with A active and B stored.
    void write_a_active_b_stored()
    {
        write_file(station_a);
        write_file(prefixed("MultiSettings/B/", station_b));
        // A's keys sit at the top level as the active set; B's live only under its group.
        write_file({{"MultiSettings/CurrentName", "A"}});
    }

    // Queued answers are used as boxes and dialogs appear: press answers message boxes, then
    // answers other dialogs.
    ScriptedPresenter user;
};

TEST_F(MultiSettingsTest, FreshFileHasOnlyTheDefaultConfiguration)
{
    MultiSettings settings;
    EXPECT_EQ(settings.configuration_name(), "Default");
    EXPECT_EQ(current_name_in_file(), "Default");

    QSignalSpy announced{&settings, &MultiSettings::configurationNameChanged};
    Window window{settings};
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.front().front().toString(), "Default");
    EXPECT_EQ(window.titles(), QStringList{"Default"});
    EXPECT_TRUE(window.sub_menu("Default")->menuAction()->isChecked());
    // The active configuration offers neither Switch To nor Delete, and with no other
    // configuration there is nothing to Clone Into.
    EXPECT_EQ(window.entries("Default"), (QStringList{"&Clone", "R&eset", "&Rename ..."}));

    // A copy of a configuration without keys still exists, as a placeholder.
    window.choose("Default", "&Clone");
    EXPECT_EQ(keys_of("MultiSettings/Default - Copy").keys(),
              QStringList{"MultiSettingsPlaceHolder"});
    EXPECT_TRUE(settings.exit()) << "a window closed for no configuration change ends the program";
}

TEST_F(MultiSettingsTest, SwitchStoresTheActiveKeysAndActivatesTheOther)
{
    write_a_active_b_stored();
    MultiSettings settings;
    QSignalSpy announced{&settings, &MultiSettings::configurationNameChanged};
    {
        Window window{settings};
        EXPECT_EQ(window.titles(), (QStringList{"A", "B"}));
        EXPECT_EQ(window.entries("A"),
                  (QStringList{"&Clone", "Clone &Into ...", "R&eset", "&Rename ..."}));
        EXPECT_EQ(window.entries("B"), (QStringList{"&Switch To", "&Clone", "Clone &Into ...",
                                                    "R&eset", "&Rename ...", "&Delete"}));
        window.choose("B", "&Switch To");
        // The window writes its last settings as it is destroyed.
        settings.settings()->setValue("UI_Constructor/geometry", "final");
    }
    EXPECT_FALSE(settings.exit()) << "the switch asks for a new window";

    // B's keys now fill the top level, A is stored with the geometry written after the switch was
    // chosen, and B's group is gone from the stored names.
    EXPECT_EQ(top_level_keys(), station_b);
    auto expected_a = station_a;
    expected_a["UI_Constructor/geometry"] = "final";
    EXPECT_EQ(keys_of("MultiSettings/A"), expected_a);
    EXPECT_EQ(stored_names(), QStringList{"A"});
    EXPECT_EQ(current_name_in_file(), "B");
    EXPECT_EQ(settings.configuration_name(), "B");

    // A new window is what announces the new name and checks B in the menu.
    Window next{settings};
    EXPECT_EQ(announced.last().front().toString(), "B");
    EXPECT_TRUE(next.sub_menu("B")->menuAction()->isChecked());
    EXPECT_TRUE(settings.exit());
}

TEST_F(MultiSettingsTest, SwitchRequestsThatChangeNothing)
{
    write_a_active_b_stored();
    MultiSettings settings;
    settings.select_configuration("B"); // no window yet: ignored
    {
        Window window{settings};
        // Selecting the already active A or an unknown name requests nothing, so exit() ends the
        // program and the file keeps A active.
        settings.select_configuration("A");
        settings.select_configuration("Nowhere");
    }
    EXPECT_TRUE(settings.exit());
    EXPECT_EQ(settings.configuration_name(), "A");
    EXPECT_EQ(top_level_keys(), station_a);
}

TEST_F(MultiSettingsTest, SwitchToAnEmptyConfigurationStartsFromDefaultsAndTheDefaultFont)
{
    write_file(station_a);
    // The placeholder key alone is what gives Empty a group with no real keys.
    write_file({{"MultiSettings/CurrentName", "A"},
                {"MultiSettings/Empty/MultiSettingsPlaceHolder", QVariant{}}});
    auto const default_font = QApplication::font();
    MultiSettings settings;
    {
        Window window{settings};
        // A font changed during the session must not survive a switch to a configuration that has
        // no keys of its own.
        QFont large{default_font};
        large.setPointSize(default_font.pointSize() + 9);
        QApplication::setFont(large);
        window.choose("Empty", "&Switch To");
    }
    EXPECT_FALSE(settings.exit());
    EXPECT_TRUE(top_level_keys().isEmpty());
    // The application font goes back to the one captured before MultiSettings was built, and a
    // style sheet naming a font family is applied.
    EXPECT_EQ(QApplication::font(), default_font);
    EXPECT_TRUE(qApp->styleSheet().startsWith("* { font-family: "));
    EXPECT_EQ(keys_of("MultiSettings/A"), station_a);
}

TEST_F(MultiSettingsTest, CloneNamesCopiesWithoutActivatingThem)
{
    write_file(station_a);
    MultiSettings settings;
    Window window{settings};
    window.choose("Default", "&Clone");
    window.choose("Default", "&Clone");
    // The second copy of the same name gets "(2)" with no space before it, and neither copy
    // becomes active.
    EXPECT_EQ(window.titles(), (QStringList{"Default", "Default - Copy", "Default - Copy(2)"}));
    EXPECT_EQ(keys_of("MultiSettings/Default - Copy"), station_a);
    EXPECT_EQ(keys_of("MultiSettings/Default - Copy(2)"), station_a);
    EXPECT_EQ(settings.configuration_name(), "Default");
    EXPECT_EQ(top_level_keys(), station_a);
}

TEST_F(MultiSettingsTest, CloneIntoFromTheOnlyOtherConfigurationAsksOnlyForConfirmation)
{
    write_a_active_b_stored();
    MultiSettings settings;
    Window window{settings};
    // With B as the only other configuration there is no source to choose, so the confirmation is
    // the only dialog; this first attempt answers No.
    user.press(QMessageBox::No);
    window.choose("B", "Clone &Into ...");
    EXPECT_EQ(keys_of("MultiSettings/B"), station_b) << "No leaves the target alone";

    user.press(QMessageBox::Yes);
    window.choose("B", "Clone &Into ...");
    // Two attempts, one question each: no other dialog was shown.
    ASSERT_EQ(user.shown().size(), 2u);
    auto const& asked = user.shown().back();
    EXPECT_EQ(asked.icon, QMessageBox::Question);
    EXPECT_EQ(asked.text, "Clone Into Configuration");
    EXPECT_EQ(asked.informative,
              "Confirm overwrite of all values for configuration \"B\" with values from \"A\"?");
    EXPECT_EQ(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(asked.parent, &window.main_window);
    EXPECT_EQ(keys_of("MultiSettings/B"), station_a);
    EXPECT_TRUE(settings.exit()) << "cloning into a stored configuration keeps the window";
}

TEST_F(MultiSettingsTest, CloneIntoTheActiveConfigurationChoosesASourceAndRebuildsTheWindow)
{
    write_a_active_b_stored();
    // A third configuration makes the source a real choice, so a combo-box dialog comes before the
    // confirmation.
    write_file({{"MultiSettings/C/Configuration/MyCall", "C"}});
    MultiSettings settings;
    {
        Window window{settings};
        QStringList offered;
        // Answers the source dialog: it records the offered names, which leave out the target A,
        // and picks B.
        user.then([&offered](QDialog& dialog) {
            auto* const names = dialog.findChild<QComboBox*>();
            for (int i = 0; i < names->count(); ++i)
                offered << names->itemText(i);
            names->setCurrentText("B");
            return int{QDialog::Accepted};
        });
        user.press(QMessageBox::Yes);
        window.choose("A", "Clone &Into ...");
        EXPECT_EQ(offered, (QStringList{"B", "C"}));
        EXPECT_EQ(user.shown().front().title, "Configuration to Clone From");
    }
    // Cloning into the active configuration replaces the top-level keys and so needs a new window,
    // while the name stays A and B is untouched.
    EXPECT_FALSE(settings.exit());
    EXPECT_EQ(top_level_keys(), station_b);
    EXPECT_EQ(keys_of("MultiSettings/B"), station_b);
    EXPECT_EQ(settings.configuration_name(), "A");
}

TEST_F(MultiSettingsTest, ResetClearsTheActiveOrLeavesAPlaceholderInAStoredOne)
{
    write_a_active_b_stored();
    MultiSettings settings;
    {
        Window window{settings};
        user.press(QMessageBox::Yes);
        // Resetting a stored configuration empties it but keeps its group through the placeholder
        // key, so it is still listed.
        window.choose("B", "R&eset");
        EXPECT_EQ(user.shown().back().informative,
                  "Confirm reset to default values for configuration \"B\"?");
        EXPECT_EQ(stored_names(), QStringList{"B"});
        EXPECT_EQ(keys_of("MultiSettings/B").keys(), QStringList{"MultiSettingsPlaceHolder"});

        user.press(QMessageBox::Yes);
        // Resetting the active configuration clears the top level after the window goes and asks
        // for a new window.
        window.choose("A", "R&eset");
    }
    EXPECT_FALSE(settings.exit());
    EXPECT_TRUE(top_level_keys().isEmpty());
    EXPECT_EQ(stored_names(), QStringList{"B"}) << "the old keys are kept nowhere";
    EXPECT_EQ(keys_of("MultiSettings/B").keys(), QStringList{"MultiSettingsPlaceHolder"});
}

// Types into the rename dialog as a user would and reports whether OK could be pressed.
ScriptedPresenter::Answer type_new_name(QString const& typed, QString* shown_text = nullptr,
                                        bool* ok_enabled = nullptr)
{
    // keyClicks sends real key events, so the line edit's input restrictions apply. The text is
    // read back before OK is tried, and a disabled OK is reported as Rejected, as if the user had
    // cancelled.
    return [=](QDialog& dialog) {
        auto* const edit = dialog.findChild<QLineEdit*>();
        QTest::keyClicks(edit, typed);
        auto* const ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        if (shown_text)
            *shown_text = edit->text();
        if (ok_enabled)
            *ok_enabled = ok->isEnabled();
        if (!ok->isEnabled())
            return int{QDialog::Rejected};
        ok->click();
        return dialog.result();
    };
}

TEST_F(MultiSettingsTest, RenameDialogRefusesExistingBlankAndPathNames)
{
    write_a_active_b_stored();
    MultiSettings settings;
    Window window{settings};

    struct Case
    {
        QString typed;
        QString text_shown;
        bool ok_enabled;
    } const cases[] = {
        {"A", "A", false},       // the old name itself
        {" B ", " B ", false},   // an existing name once trimmed
        {"", "", false},         // nothing typed
        {"   ", "   ", false},   // blank: would lose the configuration
        {"a/b\\c", "abc", true}, // separators cannot be typed
    };
    for (auto const& c : cases) {
        QString shown;
        // Starts true, so if the dialog never sets it, the cases that expect a disabled OK fail.
        bool ok = true;
        user.then(type_new_name(c.typed, &shown, &ok));
        window.choose("B", "&Rename ...");
        EXPECT_EQ(shown, c.text_shown) << c.typed.toStdString();
        EXPECT_EQ(ok, c.ok_enabled) << c.typed.toStdString();
    }
    EXPECT_EQ(user.shown().front().title, "New Configuration Name");
    // Only the last case could be accepted, and its filtered text "abc" became B's new name.
    EXPECT_EQ(stored_names(), QStringList{"abc"});
}

TEST_F(MultiSettingsTest, RenamingTheActiveOrAStoredConfiguration)
{
    write_a_active_b_stored();
    MultiSettings settings;
    QSignalSpy announced{&settings, &MultiSettings::configurationNameChanged};
    Window window{settings};

    // Surrounding spaces are trimmed: the active configuration becomes Portable in memory, in
    // CurrentName and in the announcement, with its keys left at the top level.
    user.then(type_new_name("  Portable  "));
    window.choose("A", "&Rename ...");
    EXPECT_EQ(settings.configuration_name(), "Portable");
    EXPECT_EQ(current_name_in_file(), "Portable");
    EXPECT_EQ(announced.last().front().toString(), "Portable");
    EXPECT_EQ(top_level_keys(), station_a);

    // Renaming a stored configuration moves its group, and the menu shows the new title without a
    // new window.
    user.then(type_new_name("Home"));
    window.choose("B", "&Rename ...");
    EXPECT_EQ(stored_names(), QStringList{"Home"});
    EXPECT_EQ(keys_of("MultiSettings/Home"), station_b);
    EXPECT_EQ(window.titles(), (QStringList{"Portable", "Home"}));
}

TEST_F(MultiSettingsTest, DeleteOnlyStoredConfigurationsAfterConfirmation)
{
    write_a_active_b_stored();
    MultiSettings settings;
    Window window{settings};
    // The active configuration offers no Delete.
    EXPECT_FALSE(window.entries("A").contains("&Delete"));

    user.press(QMessageBox::No);
    window.choose("B", "&Delete");
    EXPECT_EQ(stored_names(), QStringList{"B"});

    user.press(QMessageBox::Yes);
    window.choose("B", "&Delete");
    EXPECT_EQ(user.shown().back().text, "Delete Configuration");
    EXPECT_EQ(user.shown().back().informative, "Confirm deletion of configuration \"B\"?");
    EXPECT_TRUE(stored_names().isEmpty());
    // The deleted configuration's title leaves the menu only once deferred deletions are
    // processed, so they are run here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.titles(), QStringList{"A"});
}

TEST_F(MultiSettingsTest, AmpersandsInNamesAreShownSingle)
{
    write_file(station_a);
    // The file keeps names with doubled ampersands; announcements and confirmation texts show a
    // single one, while configuration_name returns the stored form.
    write_file({{"MultiSettings/CurrentName", "Field&&Day"},
                {"MultiSettings/Home&&Away/Configuration/MyCall", "X"}});
    MultiSettings settings;
    QSignalSpy announced{&settings, &MultiSettings::configurationNameChanged};
    Window window{settings};
    EXPECT_EQ(announced.last().front().toString(), "Field&Day");
    user.press(QMessageBox::No);
    window.choose("Home&&Away", "&Delete");
    EXPECT_EQ(user.shown().back().informative, "Confirm deletion of configuration \"Home&Away\"?");
    EXPECT_EQ(settings.configuration_name(), "Field&&Day");
}

// The operations behind the menu, as any caller without widgets reaches them:
// all but clone wait for an open window, and a change of the active
// configuration asks for the window to close.
TEST_F(MultiSettingsTest, OperationsWithoutTheMenu)
{
    write_a_active_b_stored();
    MultiSettings settings;
    QSignalSpy close_requests{&settings, &MultiSettings::window_close_requested};
    QSignalSpy announced{&settings, &MultiSettings::configurationNameChanged};
    QList<QFont> restored;
    // Collects the fonts MultiSettings asks to restore, so the test sees when a restore happens
    // without touching the application font.
    settings.set_default_font_restorer([&restored](QFont const& font) { restored << font; });

    // Before window_opened these calls change nothing, and rename and delete report false, yet
    // clone already works.
    settings.reset_configuration("B");
    settings.clone_into_configuration("B", "A");
    EXPECT_FALSE(settings.rename_configuration("B", "C"));
    EXPECT_FALSE(settings.delete_configuration("B"));
    settings.select_configuration("B");
    EXPECT_EQ(keys_of("MultiSettings/B"), station_b) << "no window: nothing changed";
    EXPECT_EQ(settings.clone_configuration("B"), "B - Copy");
    EXPECT_EQ(keys_of("MultiSettings/B - Copy"), station_b);
    EXPECT_TRUE(close_requests.isEmpty());
    EXPECT_TRUE(announced.isEmpty());

    // window_opened announces the name once, as building a Window does.
    settings.window_opened();
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(settings.active_name(), "A");
    EXPECT_EQ(settings.stored_names(), (QStringList{"B", "B - Copy"}));
    // Refused in turn: empty, blank, the active name once trimmed, and an existing stored name.
    for (auto const* refused : {"", "   ", " A ", "B"})
        EXPECT_FALSE(settings.rename_configuration("B - Copy", refused)) << refused;
    EXPECT_TRUE(settings.rename_configuration("B - Copy", " Home "));
    EXPECT_FALSE(settings.delete_configuration("A")) << "the active one stays";
    EXPECT_TRUE(settings.delete_configuration("Home"));
    EXPECT_EQ(settings.stored_names(), QStringList{"B"});
    settings.clone_into_configuration("B", "A");
    EXPECT_EQ(keys_of("MultiSettings/B"), station_a);
    EXPECT_TRUE(close_requests.isEmpty());

    // Resetting the active configuration asks the window to close, and later changes are refused
    // until exit().
    settings.reset_configuration("A");
    EXPECT_EQ(close_requests.size(), 1);
    EXPECT_FALSE(settings.rename_configuration("B", "C")) << "the window is closing";
    EXPECT_TRUE(restored.isEmpty()) << "the font waits for the window to go";
    // exit() carries out the reset: the restorer receives the application font and the top level
    // is emptied.
    EXPECT_FALSE(settings.exit());
    ASSERT_EQ(restored.size(), 1);
    EXPECT_EQ(restored.front(), QApplication::font());
    EXPECT_TRUE(top_level_keys().isEmpty());

    // A new window must open before the next change is accepted; since B has keys, no font is
    // restored this time.
    settings.window_opened();
    settings.select_configuration("B");
    EXPECT_EQ(close_requests.size(), 2);
    EXPECT_FALSE(settings.exit());
    EXPECT_EQ(restored.size(), 1) << "B has keys: the font stays";
    // B held station_a after the clone-into above, so those keys are now active again.
    EXPECT_EQ(top_level_keys(), station_a);
}

TEST_F(MultiSettingsTest, CommandLineConfigurationIsActivatedBeforeTheFirstWindow)
{
    struct Case
    {
        QString config_name;
        QString active;
    } const cases[] = {{"B", "B"}, {"A", "A"}, {"Nowhere", "A"}, {"", "A"}};
    for (auto const& c : cases) {
        // Each case starts again from the same file.
        QFile::remove(settings_path());
        write_a_active_b_stored();
        MultiSettings settings{c.config_name};
        EXPECT_EQ(settings.configuration_name(), c.active) << c.config_name.toStdString();
        EXPECT_EQ(current_name_in_file(), c.active);
        EXPECT_EQ(top_level_keys(), c.active == "B" ? station_b : station_a);
    }
    EXPECT_EQ(keys_of("MultiSettings/A"), Keys{}) << "the last case left A active";
}

TEST_F(MultiSettingsTest, LegacyLayoutIsConverted)
{
    write_file(station_a);
    write_file(prefixed("MultiSettings/B/", station_b));
    // The old key naming the current configuration, with no MultiSettings/CurrentName, marks the
    // legacy layout: the top-level keys are stored as Default, B is activated, and the old key is
    // removed.
    write_file({{"CurrentMultiSettingsConfiguration", "B"}});
    MultiSettings settings;
    EXPECT_EQ(settings.configuration_name(), "B");
    EXPECT_EQ(top_level_keys(), station_b);
    EXPECT_EQ(keys_of("MultiSettings/Default"), station_a);
    EXPECT_EQ(stored_names(), QStringList{"Default"});
    EXPECT_FALSE(keys_of().contains("CurrentMultiSettingsConfiguration"));
}

TEST_F(MultiSettingsTest, CommonValuesLeaveTheCallersGroupOpen)
{
    MultiSettings settings;
    auto* const file = settings.settings();
    file->beginGroup("Configuration");
    file->beginGroup("Notifications");
    // Common values are read and written outside any configuration, yet the group the caller
    // opened is restored, so later relative keys still land in Configuration/Notifications.
    settings.set_common_value("Shared", 42);
    EXPECT_EQ(settings.common_value("Shared").toInt(), 42);
    EXPECT_EQ(file->group(), "Configuration/Notifications");
    file->setValue("cq", true);
    file->endGroup();
    file->endGroup();
    // An empty key removes nothing, as the following read shows.
    settings.remove_common_value(QString{});
    EXPECT_EQ(settings.common_value("Shared", 7).toInt(), 42);
    settings.remove_common_value("Shared");
    EXPECT_EQ(settings.common_value("Shared", 7).toInt(), 7);
    EXPECT_TRUE(file->value("Configuration/Notifications/cq").toBool());
}

TEST_F(MultiSettingsTest, UnusableConfigurationDirectoryIsFatal)
{
    auto const directory = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    // A plain file where the config directory belongs makes that directory unusable, and
    // construction throws with the path in its message.
    QDir{directory}.removeRecursively();
    QDir{}.mkpath(QFileInfo{directory}.absolutePath());
    {
        QFile blocker{directory};
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    try {
        MultiSettings settings;
        ADD_FAILURE() << "no error";
    } catch (std::runtime_error const& error) {
        EXPECT_EQ(QString{error.what()},
                  QString{"Cannot find a usable configuration path \"%1\""}.arg(directory));
    }
    QFile::remove(directory);
}

TEST_F(MultiSettingsTest, UnwritableFileIsFatal)
{
    // A directory in the file's place cannot be opened for writing, not even by root.
    QFile::remove(settings_path());
    ASSERT_TRUE(QDir{}.mkpath(settings_path()));
    try {
        MultiSettings settings;
        ADD_FAILURE() << "no error";
    } catch (std::runtime_error const& error) {
        EXPECT_EQ(QString{error.what()},
                  QString{"Cannot access \"%1\" for writing"}.arg(settings_path()));
    }
    // removeRecursively is needed because a directory now stands at the file's path.
    QDir{settings_path()}.removeRecursively();
}

} // namespace
