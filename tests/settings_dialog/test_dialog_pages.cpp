// The page actions as the settings dialog wires them to its form.

#include "tests/settings_dialog/DialogFixture.h"

#include "tests/support/QtPrinters.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

namespace {

class DialogPages : public DialogFixture
{
protected:
    void pick_colour(QColor colour)
    {
        user_.then([colour](QDialog& dialog) {
            auto& chooser = dynamic_cast<QColorDialog&>(dialog);
            chooser.setCurrentColor(colour);
            chooser.accept();
            return chooser.result();
        });
    }
};

// The first accept is refused because MyCall is empty. Exactly one critical box is recorded, the
// dialog stays visible, and the grid edited to FN43 is not written back, so my_grid() still
// returns the opening FN42.
TEST_F(DialogPages, OkChecksThePagesFirstAndBringsAnAudioProblemToTheFront)
{
    // The callsign starts empty so that validation fails. The grid edit that follows is the
    // pending change a refused accept must not store.
    auto& dialog = open({{"MyCall", ""}, {"MyGrid", "FN42"}});
    dialog.show();
    find<QLineEdit>("grid_line_edit")->setText("FN43");
    dialog.accept();
    ASSERT_EQ(user_.shown().size(), 1u);
    EXPECT_EQ(user_.shown()[0].text, "The callsign format you provided is not supported");
    EXPECT_EQ(user_.shown()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(config_->my_grid(), "FN42");

    // No sound card here: the input device is the next problem.
    find<QLineEdit>("callsign_line_edit")->setText("k1abc");
    // Clearing the combo leaves no input device selected. Validation reports this next, now that
    // the callsign passes.
    find<QComboBox>("sound_input_combo_box")->clear();
    // Tab 0 is made current so that the move to audio_tab can only have come from accept bringing
    // the failing page forward.
    find<QTabWidget>("configuration_tabs")->setCurrentIndex(0);
    dialog.accept();
    // shown() keeps every message from both attempts, so the audio message is at index 1.
    ASSERT_EQ(user_.shown().size(), 2u);
    EXPECT_EQ(user_.shown()[1].text, "Invalid audio input device");
    EXPECT_EQ(find<QTabWidget>("configuration_tabs")->currentWidget(), find<QWidget>("audio_tab"));
    EXPECT_TRUE(dialog.isVisible());
}

// One colour pick through tableForegroundButton restyles seven preview labels. Each label's
// stylesheet must end with the picked colour as its text colour.
TEST_F(DialogPages, ColourButtonsRefreshTheirPreviews)
{
    open();
    pick_colour(QColor{"#123456"});
    find<QPushButton>("tableForegroundButton")->click();
    for (auto const* name :
         {"tableForegroundLabel", "tableBackgroundLabel", "tableSelectionBackgroundLabel",
          "primaryHighlightLabel", "secondaryHighlightLabel", "cqMessagesLabel", "labMyCall"})
        EXPECT_TRUE(find<QLabel>(name)->styleSheet().endsWith("color: #123456")) << name;

    auto* const pill = find<QLabel>("pillSenderLabel");
    // The pill stylesheet's first ';'-separated section is its background clause. Keeping it shows
    // that choosing the foreground rewrites only the colour part.
    auto const background = pill->styleSheet().section(';', 0, 0);
    pick_colour(QColor{"#abcdef"});
    find<QPushButton>("pillSenderFgButton")->click();
    EXPECT_EQ(pill->styleSheet(), background + "; color: #abcdef");
    // Index 1 is the second picker opened in this test, the one for the sender pill foreground.
    EXPECT_EQ(user_.shown()[1].title, "Sender Pill Font");
}

// The APRS checkbox is enabled only while PSK reporting is on. The server field needs both
// switches on: it stays disabled after spotting is turned back on until APRS is ticked again.
TEST_F(DialogPages, ReportingSwitchesEnableTheirFieldsAndTheRelayCountsAtOnce)
{
    auto& dialog = open({{"PSKReporter", true}, {"SpotToAPRS", true}, {"APRSISRelay", false}});
    auto* const spotting = find<QCheckBox>("psk_reporter_check_box");
    auto* const aprs = find<QCheckBox>("enable_aprs_spotting_check_box");
    auto* const server = find<QLineEdit>("aprs_server_line_edit");
    spotting->setChecked(false);
    EXPECT_FALSE(aprs->isEnabled());
    EXPECT_FALSE(server->isEnabled());
    aprs->setChecked(false);
    spotting->setChecked(true);
    EXPECT_TRUE(aprs->isEnabled());
    EXPECT_FALSE(server->isEnabled());
    aprs->setChecked(true);
    EXPECT_TRUE(server->isEnabled());

    // The relay switch takes effect on the click itself. One change signal carrying true is
    // emitted, and the stored setting stays true even though the dialog is then rejected.
    QSignalSpy relay{config_.get(), &Configuration::spot_to_aprs_relay_changed};
    dialog.show();
    find<QCheckBox>("enable_aprs_relay_check_box")->click();
    dialog.reject();
    ASSERT_EQ(relay.size(), 1);
    EXPECT_TRUE(relay[0][0].toBool());
    EXPECT_TRUE(config_->stored_settings().spot_to_aprs_relay());
}

// Unlike the relay switch, this switch is reverted by cancel. The click announces true, reject
// announces the stored false, and the spy sees both in that order.
TEST_F(DialogPages, CancelAfterClickingTheScheduleSwitchAnnouncesTheStoredOneAgain)
{
    auto& dialog = open();
    QSignalSpy announced{config_.get(), &Configuration::auto_switch_bands_changed};
    dialog.show();
    find<QCheckBox>("auto_switch_bands_check_box")->click();
    dialog.reject();
    ASSERT_EQ(announced.size(), 2);
    EXPECT_TRUE(announced[0][0].toBool());
    EXPECT_FALSE(announced[1][0].toBool());
    EXPECT_FALSE(config_->stored().auto_switch_bands());
}

// The typed text is added in upper case and becomes the current row. The list view's first action
// then removes it, bringing the count back to where it started.
TEST_F(DialogPages, TheSavedMessagesPageAddsAndDeletes)
{
    open();
    auto* const view = find<QListView>("macros_list_view");
    auto const before = view->model()->rowCount();
    find<QLineEdit>("add_macro_line_edit")->setText("cq dx");
    find<QPushButton>("add_macro_push_button")->click();
    ASSERT_EQ(view->model()->rowCount(), before + 1);
    EXPECT_EQ(view->currentIndex().data().toString(), "CQ DX");
    view->actions().first()->trigger();
    EXPECT_EQ(view->model()->rowCount(), before);
}

TEST_F(DialogPages, AnAlertThatIsOffPlaysOnlyForItsTestButton)
{
    auto& dialog = open();
    find<QCheckBox>("notifications_check_box")->setChecked(true);
    auto* const table = find<QTableWidget>("notifications_table_widget");
    // Column 2 of row 0, the cq row, holds the sound path as a QLabel. Setting it does not make
    // the alert play, as the empty path that follows shows.
    auto* const path = qobject_cast<QLabel*>(table->cellWidget(0, 2));
    ASSERT_NE(path, nullptr);
    path->setText("/sounds/cq.wav");
    EXPECT_EQ(dialog.test_notification_path("cq"), "");

    // What the main window does with a test request.
    QStringList played;
    QObject::connect(config_.get(), &Configuration::test_notify, &dialog,
                     [&](QString const& key) { played << dialog.test_notification_path(key); });
    // The second button in the column-3 cell is Test. Pressing it makes the configuration emit
    // test_notify, and while that signal is handled test_notification_path returns the path even
    // though the alert is off.
    emit table->cellWidget(0, 3)->findChildren<QPushButton*>()[1]->pressed();
    EXPECT_EQ(played, QStringList{"/sounds/cq.wav"});
}

TEST_F(DialogPages, OpeningADeviceListAnnouncesTheListingFirst)
{
    auto& dialog = open();
    dialog.show();
    // The spy is created after show(), so only the popup opening is counted: one
    // enumerating_audio_devices signal before the list is filled.
    QSignalSpy listing{config_.get(), &Configuration::enumerating_audio_devices};
    auto* const input = find<QComboBox>("sound_input_combo_box");
    input->showPopup();
    input->hidePopup();
    EXPECT_EQ(listing.size(), 1);
}

} // namespace
