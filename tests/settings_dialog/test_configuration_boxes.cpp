// The boxes that answer the settings store's reports: their texts, and their
// place over the settings dialog while it is on screen, else over the window.

#include "tests/settings_dialog/DialogFixture.h"

#include <QMessageBox>

#include <functional>

namespace {

class ConfigurationBoxesTest : public DialogFixture
{
};

TEST_F(ConfigurationBoxesTest, EachReportIsItsBoxOverTheDialogWhileItIsShown)
{
    open();
    struct Case
    {
        char const* report;
        std::function<void(ConfigurationPresenter&)> make;
        QMessageBox::Icon icon;
        QString text;
        QString informative;
        bool over_dialog; // while the dialog is on screen
    } const cases[] = {
        {"data directory",
         [](ConfigurationPresenter& p) {
             p.data_directory_failed("Failed to create data directory", "/no/such");
         },
         QMessageBox::Critical, "Failed to create data directory", "path: \"/no/such\"", false},
        {"group", [](ConfigurationPresenter& p) { p.group_refused("@X is not a valid group"); },
         QMessageBox::Critical, "@X is not a valid group", "", true},
        {"rig failed", [](ConfigurationPresenter& p) { p.rig_failed("no answer"); },
         QMessageBox::Critical, "Rig failure", "no answer", true},
        {"not saved", [](ConfigurationPresenter& p) { p.settings_not_saved("The file"); },
         QMessageBox::Warning, "The settings could not be saved",
         "The file. Changed settings apply until the program ends; they are saved as soon as "
         "the file can be written again.",
         true},
    };
    for (bool const shown : {false, true}) {
        dialog_->setVisible(shown);
        for (auto const& c : cases) {
            c.make(boxes_);
            auto const& box = user_.shown().back();
            EXPECT_EQ(box.icon, c.icon) << c.report;
            EXPECT_EQ(box.text, c.text) << c.report;
            EXPECT_EQ(box.informative, c.informative) << c.report;
            EXPECT_EQ(box.buttons, QMessageBox::Ok) << c.report;
            QWidget* const parent = shown && c.over_dialog ? dialog_.get() : &window_;
            EXPECT_EQ(box.parent, parent) << c.report << " shown " << shown;
        }
    }
    dialog_->hide();
}

// The store reports from inside the running dialog, and the box is the dialog's.
TEST_F(ConfigurationBoxesTest, TheStoresBoxesFollowTheDialog)
{
    open();
    config_->addGroup("@APRSIS");
    user_.then([this](QDialog& dialog) {
        dialog.show();
        config_->addGroup("@APRSIS");
        dialog.reject();
        return dialog.result();
    });
    dialog_->exec();
    ASSERT_EQ(user_.shown().size(), 3u);
    EXPECT_EQ(user_.shown()[0].text, "@APRSIS is a group that cannot be joined");
    EXPECT_EQ(user_.shown()[0].parent, &window_);
    EXPECT_EQ(user_.shown()[2].text, "@APRSIS is a group that cannot be joined");
    EXPECT_EQ(user_.shown()[2].parent, dialog_.get());
}

// The report of an unsaved file does not wait, and a newer one takes the place
// of the one still on screen.
TEST_F(ConfigurationBoxesTest, ANewerUnsavedReportReplacesTheOneOnScreen)
{
    open();
    boxes_.settings_not_saved("first");
    auto const on_screen = [this] {
        QList<QMessageBox*> boxes;
        for (auto* const box : window_.findChildren<QMessageBox*>())
            if (box->isVisible())
                boxes << box;
        return boxes;
    };
    ASSERT_EQ(on_screen().size(), 1) << "shown without waiting";
    QPointer<QMessageBox> const first = on_screen().front();
    boxes_.settings_not_saved("second");
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(on_screen().size(), 1);
    EXPECT_TRUE(on_screen().front()->informativeText().startsWith("second."));
}

} // namespace
