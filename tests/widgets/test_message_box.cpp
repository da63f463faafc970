// The program's message boxes and small dialogs, answered by a script or
// driven through their count-down, never shown modally.

#include "widgets/CAboutDlg.h"
#include "widgets/DialogPresenter.h"
#include "widgets/HelpTextWindow.h"
#include "widgets/SelfDestructMessageBox.h"
#include "widgets/VELOXMessageBox.h"
#include "widgets/font_as_stylesheet.h"
#include "widgets/program_title.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(VELOXMessageBox, DefaultButtonIsTheGivenOneOrTheFirstAcceptingOne)
{
    using B = QMessageBox;
    struct Case
    {
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton requested;
        QMessageBox::StandardButton expected;
    } const cases[] = {
        {B::Yes | B::No, B::NoButton, B::NoButton}, // neither has the accept role
        {B::Ok | B::Cancel, B::NoButton, B::Ok},
        {B::Retry | B::Ok, B::NoButton, B::Ok}, // the lower value is added first
        {B::Yes | B::No, B::No, B::No},
        {B::Ok, B::Yes, B::NoButton}, // not among the buttons
    };
    // While user lives, each box raised is recorded in user.shown() with its fields; the loop
    // reads the record of each call through back().
    ScriptedPresenter user;
    for (auto const& c : cases) {
        VELOXMessageBox::warning_message(nullptr, "text", "informative", "", c.buttons,
                                         c.requested);
        auto const& shown = user.shown().back();
        EXPECT_EQ(shown.default_button, c.expected);
        EXPECT_EQ(shown.buttons, c.buttons);
        EXPECT_EQ(shown.icon, QMessageBox::Warning);
        // Message boxes take the application name as their title.
        EXPECT_EQ(shown.title, QCoreApplication::applicationName());
    }
}

TEST(VELOXMessageBox, AnswersWithThePressedButtonOrCancelWhenClosed)
{
    ScriptedPresenter user;
    // Scripts one answer; the query consumes it and returns No.
    user.press(QMessageBox::No);
    EXPECT_EQ(VELOXMessageBox::query_message(
                  nullptr, "q", "", "", QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton),
              QMessageBox::No);
    // With the script used up, the box counts as closed and returns Cancel, a button it was never
    // given.
    EXPECT_EQ(VELOXMessageBox::critical_message(nullptr, "c", "", "", QMessageBox::Ok,
                                                QMessageBox::NoButton),
              QMessageBox::Cancel);
    EXPECT_EQ(user.shown().back().icon, QMessageBox::Critical);
}

// Work another program asked for is carried out with nobody at the station
// waiting on it: a box that only tells something is left on the screen and the
// work goes on, once however often it is raised while it is up, what the
// warnings and errors said is kept for the requester, and a box that asks
// still waits for its answer.
TEST(VELOXMessageBox, WhileNobodyWaitsABoxThatOnlyTellsIsLeftOnTheScreen)
{
    ScriptedPresenter user;
    QWidget window;
    // Collects the text of each visible message box parented to window, so it shows which boxes
    // are left up on the screen.
    auto const boxesUp = [&] {
        QStringList texts;
        for (auto* box : window.findChildren<QMessageBox*>())
            if (box->isVisible())
                texts << box->text();
        return texts;
    };
    QStringList told;
    {
        // While this guard lives, boxes that only tell return Ok at once and stay up; its scope
        // ends before the checks, so told() is captured inside the scope.
        DialogPresenter::Unattended unattended;
        // The same warning raised twice returns Ok both times and is recorded twice, yet only one
        // box for it stays up.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(VELOXMessageBox::warning_message(&window, "Not sent", "A stuck key."),
                      QMessageBox::Ok);
        EXPECT_EQ(VELOXMessageBox::information_message(&window, "Noted"), QMessageBox::Ok);
        // A query still waits for an answer, and it takes the scripted No.
        user.press(QMessageBox::No);
        EXPECT_EQ(VELOXMessageBox::query_message(&window, "Sure?"), QMessageBox::No);
        told = unattended.told();
    }
    // Only warnings and errors are recorded, as "text: informative"; the information box is left
    // out.
    EXPECT_EQ(told, (QStringList{"Not sent: A stuck key.", "Not sent: A stuck key."}));
    EXPECT_EQ(boxesUp(), (QStringList{"Not sent", "Noted"}));
    EXPECT_TRUE(user.script_used_up());

    // Closed by the operator, the box comes again when raised again.
    for (auto* box : window.findChildren<QMessageBox*>())
        box->close();
    // Closed boxes are expected to be gone once the pending deferred deletions are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<QMessageBox*>().isEmpty());
    {
        DialogPresenter::Unattended unattended;
        // With no informative text the record is the text alone.
        VELOXMessageBox::critical_message(&window, "Not sent");
        EXPECT_EQ(unattended.told(), QStringList{"Not sent"});
    }
    EXPECT_EQ(boxesUp(), QStringList{"Not sent"});
}

// A dialog the operator answers makes them the one who waits: the boxes raised
// while it is up wait for them, whatever work opened it.
TEST(DialogPresenter, WhileTheOperatorAnswersADialogNobodyIsUnattended)
{
    DialogPresenter::Unattended unattended;
    QDialog dialog;
    // Starts out non-null, so the later null check shows that it was overwritten inside run.
    DialogPresenter::Unattended* during = &unattended;
    // A zero-delay timer fires inside the event loop of run, while the dialog is up.
    QTimer::singleShot(0, &dialog, [&] {
        during = DialogPresenter::unattended();
        dialog.accept();
    });
    EXPECT_EQ(DialogPresenter::current().run(dialog), QDialog::Accepted);
    // While the operator's dialog runs, no Unattended guard is current; the outer one is back once
    // run returns.
    EXPECT_EQ(during, nullptr);
    EXPECT_EQ(DialogPresenter::unattended(), &unattended);
}

namespace {

// Presses of a box's buttons, by the user or by its count-down.
struct Presses
{
    explicit Presses(QMessageBox& box)
    {
        // standardButton maps the clicked button back to its enum value; the lambda captures this,
        // so each test declares its Presses after the box and leaves it in place.
        QObject::connect(&box, &QMessageBox::buttonClicked,
                         [this, &box](QAbstractButton* b) { pressed << box.standardButton(b); });
    }
    QList<QMessageBox::StandardButton> pressed;
};

void tick(SelfDestructMessageBox& box)
{
    // Calls tick by name through the meta-object, which runs one step of the count-down without
    // waiting; invokeMethod returns false if no invokable tick exists, which fails the assert.
    ASSERT_TRUE(QMetaObject::invokeMethod(&box, "tick"));
}

bool timerRunning(SelfDestructMessageBox& box)
{
    // The timer is looked up as any QTimer child; with none there, the count-down counts as not
    // running.
    auto* const timer = box.findChild<QTimer*>();
    return timer && timer->isActive();
}

} // namespace

TEST(SelfDestructMessageBox, CountsDownOnTheDefaultButtonAndPressesIt)
{
    // 90 seconds, with No as the default, and false keeps the count out of the text and on the
    // default button.
    SelfDestructMessageBox box{90,
                               "title",
                               "Reply?",
                               QMessageBox::Question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No,
                               false};
    Presses presses{box};
    auto* const no = box.button(QMessageBox::No);
    // The timer starts only when the box is shown.
    EXPECT_FALSE(timerRunning(box));
    box.show();
    EXPECT_TRUE(timerRunning(box));
    // The label shows one less than the given seconds right after show; the mnemonic '&' is
    // removed before comparing.
    EXPECT_EQ(no->text().remove('&'), "No (89) ");
    tick(box);
    EXPECT_EQ(no->text().remove('&'), "No (88) ");
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "Yes");
    for (int i = 0; i < 87; ++i)
        tick(box);
    EXPECT_EQ(no->text().remove('&'), "No (1) ");
    EXPECT_TRUE(presses.pressed.isEmpty());
    // The 89th tick presses No, stops the timer and hides the box.
    tick(box); // 89 seconds after showing
    EXPECT_EQ(presses.pressed, QList{QMessageBox::No});
    EXPECT_FALSE(timerRunning(box));
    EXPECT_FALSE(box.isVisible());
}

TEST(SelfDestructMessageBox, CountsDownInItsText)
{
    auto const text = QString{"A scheduled frequency change has arrived. The rig frequency will "
                              "be changed to %1 MHz in %2 second(s)."}
                          .arg("14.078");
    // With true, the text's %2 receives the seconds left, and the button labels stay plain.
    SelfDestructMessageBox box{30,
                               "title",
                               text,
                               QMessageBox::Information,
                               QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Ok,
                               true};
    Presses presses{box};
    box.show();
    EXPECT_TRUE(box.text().endsWith("14.078 MHz in 29 second(s)."));
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&'), "OK");
    for (int i = 0; i < 28; ++i)
        tick(box);
    EXPECT_TRUE(box.text().endsWith("in 1 second(s)."));
    tick(box);
    EXPECT_EQ(presses.pressed, QList{QMessageBox::Ok});
}

TEST(SelfDestructMessageBox, WithoutADefaultButtonOnlyStops)
{
    // With no default button, the count-down ends without a press after two ticks and the box
    // stays up.
    SelfDestructMessageBox box{
        3,    "title", "Notice", QMessageBox::Information, QMessageBox::Ok, QMessageBox::NoButton,
        false};
    Presses presses{box};
    box.show();
    tick(box);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&'), "OK");
    tick(box);
    EXPECT_FALSE(timerRunning(box));
    EXPECT_TRUE(presses.pressed.isEmpty());
    EXPECT_TRUE(box.isVisible());
}

TEST(SelfDestructMessageBox, APressStopsTheCountDown)
{
    SelfDestructMessageBox box{30,
                               "title",
                               "Reply?",
                               QMessageBox::Question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No,
                               false};
    Presses presses{box};
    box.show();
    box.button(QMessageBox::Yes)->click();
    EXPECT_FALSE(timerRunning(box));
    EXPECT_EQ(presses.pressed, QList{QMessageBox::Yes});
}

TEST(SelfDestructMessageBox, OneSecondPressesAtOnce)
{
    // One second presses the default as soon as the event loop runs after show.
    SelfDestructMessageBox box{1,
                               "title",
                               "Reply?",
                               QMessageBox::Question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes,
                               false};
    Presses presses{box};
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(presses.pressed, QList{QMessageBox::Yes});
    EXPECT_FALSE(timerRunning(box));
    EXPECT_FALSE(box.isVisible());
}

TEST(SelfDestructMessageBox, LeavesTheWindowBehindItUsable)
{
    // A window with a button, and the notice over it for its whole count-down.
    QWidget window;
    auto* const button = new QPushButton{"Halt", &window};
    window.resize(200, 100);
    button->setGeometry(10, 10, 100, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Parented to window; WA_DeleteOnClose makes close delete it.
    auto* const box =
        new SelfDestructMessageBox{300,
                                   "New Message Received",
                                   "A new message was received at 12:00:15 UTC from K1ABC",
                                   QMessageBox::Information,
                                   QMessageBox::Ok,
                                   QMessageBox::Ok,
                                   false,
                                   &window};
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));

    // Non-modal with no active modal widget, so input to window is not blocked.
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A click on the window arrives as the operator's would: through the
    // window system, which a modal box would keep it from.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->geometry().center());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box->isVisible());
    box->close();
}

TEST(VELOXMessageBox, AboutBoxesAreTitledWithTheProgramTitle)
{
    ScriptedPresenter user;
    VELOXMessageBox::about_message(nullptr, "<b>about</b>");
    VELOXMessageBox::about_Qt_message(nullptr);
    ASSERT_EQ(user.shown().size(), 2u);
    EXPECT_EQ(user.shown()[0].title, program_title());
    EXPECT_EQ(user.shown()[0].text, "<b>about</b>");
    EXPECT_EQ(user.shown()[1].title, program_title());
    EXPECT_TRUE(user.shown()[1].text.contains(qVersion()));
    // Constructing the box directly also sets the program title.
    EXPECT_EQ(VELOXMessageBox{nullptr}.windowTitle(), program_title());
}

TEST(ProgramTitle, IsTheApplicationNameAndVersion)
{
    EXPECT_EQ(version(), "1.0.1");
    auto const name = QCoreApplication::applicationName();
    // The application version is process-wide, so it is saved and put back for other tests.
    auto const oldVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(version());
    // The title is the name, a space and the version.
    EXPECT_EQ(program_title(), name + " 1.0.1");
    EXPECT_EQ(program_version(), program_title());
    QCoreApplication::setApplicationVersion(oldVersion);
}

TEST(FontAsStyleSheet, NamesTheWeightInWords)
{
    QFont font{"Sans", 12};
    font.setBold(true);
    auto const sheet = font_as_stylesheet(font);
    // Each property is a line of its own that starts with a space.
    EXPECT_TRUE(sheet.startsWith(" font-family: "));
    EXPECT_TRUE(sheet.contains("\n font-size: 12pt;\n"));
    EXPECT_TRUE(sheet.endsWith(" font-weight: bold;\n"));
    font.setWeight(QFont::Weight(450));
    // A weight of 450 has no word, so its value is left empty.
    EXPECT_TRUE(font_as_stylesheet(font).endsWith(" font-weight: ;\n"));
}

TEST(AboutDialog, ShowsTheProgramTitleAndBuildDate)
{
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "About Skyloom");
    auto const* const label = dialog.findChild<QLabel*>("labelTxt");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().startsWith("<h3>" + program_title() + "</h3>"));
    EXPECT_TRUE(label->text().contains("Built on 11-28-2026"));
    // Links in the label open outside the dialog.
    EXPECT_TRUE(label->openExternalLinks());
    dialog.findChild<QPushButton*>("okButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The text wraps: the whole box, as it opens, fits a screen of 1280 x 800.
TEST(AboutDialog, FitsASmallScreen)
{
    CAboutDlg dialog;
    dialog.show();
    // processEvents lets the layout settle before sizes are measured; frameGeometry includes the
    // window frame.
    QCoreApplication::processEvents();
    auto const* const label = dialog.findChild<QLabel*>("labelTxt");
    EXPECT_TRUE(label->wordWrap());
    EXPECT_LE(dialog.frameGeometry().width(), 1280);
    EXPECT_LE(dialog.frameGeometry().height(), 800);
    // All of the text shows: the label is as tall as its wrapped text needs.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}

TEST(HelpTextWindow, ShowsTheFileOrWarns)
{
    // The temporary directory and its files are removed when dir goes out of scope.
    QTemporaryDir dir;
    QFile file{dir.filePath("help.txt")};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Keyboard shortcuts\n");
    file.close();

    ScriptedPresenter user;
    // A readable file raises no box.
    HelpTextWindow shown{"Shortcuts", file.fileName(), QFont{}};
    EXPECT_EQ(shown.text(), "Keyboard shortcuts\n");
    EXPECT_EQ(shown.windowTitle(), QCoreApplication::applicationName() + " - Shortcuts");
    EXPECT_TRUE(user.shown().empty());

    auto const missing = dir.filePath("missing.txt");
    // A missing file leaves the text empty and raises one warning box with only Ok, naming the
    // path in quotes.
    HelpTextWindow empty{"Shortcuts", missing, QFont{}};
    EXPECT_TRUE(empty.text().isEmpty());
    ASSERT_EQ(user.shown().size(), 1u);
    EXPECT_EQ(user.shown()[0].text, "Help file error");
    EXPECT_EQ(user.shown()[0].informative, "Cannot open \"" + missing + "\" for reading");
    EXPECT_EQ(user.shown()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(user.shown()[0].buttons, QMessageBox::Ok);
}
