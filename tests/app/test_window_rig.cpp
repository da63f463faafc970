// The main window and its rig, offscreen: the rig comes online as the window
// is built, a rig report moves the dial display and the CAT button, a dial
// typed into the dial-frequency menu tunes a real rig (Hamlib's dummy behind
// rigctld on loopback) whose report then shows, the menu lists the working
// frequencies, and rig failures reach the operator as one box at a time.

#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/Rigctld.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

class WindowRig : public ::testing::Test, public WindowFixture
{
protected:
    WindowRig() { pinClock(utcAt(12, 0, 10)); }

    // The window on a station whose configuration holds `configuration` besides.
    void open(std::vector<std::pair<QString, QVariant>> const& configuration = {})
    {
        for (auto const& [key, value] : configuration)
            seed("Configuration/" + key, value);
        build();
    }

    void report(Transceiver::TransceiverState const& state)
    {
        ASSERT_TRUE(drive().rigReports(state));
    }

    void fail(QString const& reason) { ASSERT_TRUE(drive().rigFails(reason)); }

    // The dial-frequency submenu of the Control menu, as it is about to show.
    QMenu* frequencyMenu()
    {
        auto* const control = window->findChild<QMenu*>("menuControl");
        emit control->aboutToShow();
        return window->findChild<QAction*>("actionSetFrequency")->menu();
    }

    int rigErrorBoxes() const
    {
        return int(std::count_if(user.shown().begin(), user.shown().end(), [](auto const& shown) {
            return shown.title == "Rig Control Error";
        }));
    }

    QLabel* dialLabel() const { return window->findChild<QLabel*>("currentFreq"); }
    QPushButton* catButton() const { return window->findChild<QPushButton*>("readFreq"); }
    QPushButton* sendButton() const { return window->findChild<QPushButton*>("startTxButton"); }
    QTextEdit* composeBox() const { return window->findChild<QTextEdit*>("extFreeTextMsgEdit"); }

    static bool keyed(Rigctld& rigctld) { return rigctld.ask("t") == QStringList{"1"}; }

    // The window on `rigctld`, push-to-talk by CAT, with `more` settings
    // besides, keying a CQ in the period from 12:00:15 on: true once rigctld
    // is keyed, false when the form lacks a control.
    bool keyCq(Rigctld& rigctld, std::vector<std::pair<QString, QVariant>> const& more = {})
    {
        std::vector<std::pair<QString, QVariant>> configuration{
            {"Rig", "Hamlib NET rigctl"},
            {"CATNetworkPort", rigctld.address()},
            {"PTTMethod", "PTT_method_CAT"}};
        configuration.insert(configuration.end(), more.begin(), more.end());
        open(configuration);
        waitUntil([&] { return catButton()->property("state").toString() == "ok"; });
        auto* const enable = window->findChild<QPushButton*>("monitorTxButton");
        if (!enable || !sendButton() || !composeBox())
            return false;
        enable->setChecked(true);
        composeBox()->setPlainText("CQ");
        sendButton()->setChecked(true);
        clock->set(utcAt(12, 0, 14, 850));
        waitUntil([&] { return keyed(rigctld); });
        return true;
    }

    // Every state the CAT button takes from now on, in order. A reopened rig
    // shows "warning" only until its first report, which can come before a
    // wait looks at the button again.
    QStringList const& catStates()
    {
        if (!catRecorder) {
            catRecorder = std::make_unique<PropertyRecorder>("state");
            catButton()->installEventFilter(catRecorder.get());
        }
        return catRecorder->values;
    }

    struct PropertyRecorder : QObject
    {
        explicit PropertyRecorder(QByteArray name) : name{std::move(name)} {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::DynamicPropertyChange &&
                static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == name)
                values.append(watched->property(name).toString());
            return false;
        }
        QByteArray const name;
        QStringList values;
    };

    std::unique_ptr<PropertyRecorder> catRecorder;
};

Transceiver::TransceiverState rigAt(Radio::Frequency rx, bool ptt = false,
                                    Transceiver::SplitState split = Transceiver::SplitState::off,
                                    Radio::Frequency tx = 0)
{
    Transceiver::TransceiverState state;
    state.online = true;
    state.frequency = rx;
    state.tx_frequency = tx;
    state.split = split;
    state.ptt = ptt;
    return state;
}

} // namespace

// A window built on a stored configuration, as at every start after the first,
// brings its rig up by itself: the CAT button turns green, the dial shows what
// the rig reports, and receiving starts.
TEST_F(WindowRig, TheRigComesOnlineWithTheWindowWithoutCat)
{
    open();
    waitUntil([&] { return catButton()->property("state").toString() == "ok"; });
    EXPECT_FALSE(catButton()->isEnabled());
    EXPECT_TRUE(window->findChild<QPushButton*>("monitorButton")->isChecked());
    // The Control menu's receiver entry shows the same switch.
    auto* const control = window->findChild<QMenu*>("menuControl");
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "aboutToShow"));
    EXPECT_TRUE(window->findChild<QAction*>("actionEnable_Monitor_RX")->isChecked());
    EXPECT_FALSE(window->findChild<QAction*>("actionEnable_Tuning_Tone_TUNE")->isChecked());
}

TEST_F(WindowRig, TheRigComesOnlineWithTheWindowThroughRigctld)
{
    Rigctld rigctld;
    ASSERT_TRUE(rigctld.listening());
    open({{"Rig", "Hamlib NET rigctl"}, {"CATNetworkPort", rigctld.address()}});
    waitUntil([&] { return catButton()->property("state").toString() == "ok"; });
    auto const rigDial = [&] {
        return Radio::pretty_frequency_MHz_string(
            Radio::Frequency{rigctld.ask("f").value(0).toULongLong()});
    };
    waitUntil([&] { return dialLabel()->text() == rigDial(); });
    EXPECT_NE(rigctld.ask("f").value(0), "0");
    EXPECT_TRUE(window->findChild<QPushButton*>("monitorButton")->isChecked());

    window->close();
    window.reset();
}

TEST_F(WindowRig, ARigReportMovesTheDialDisplayAndMarksTheCatButton)
{
    open();

    report(rigAt(7078000));
    EXPECT_EQ(dialLabel()->text(), Radio::pretty_frequency_MHz_string(Radio::Frequency{7078000}));
    EXPECT_EQ(catButton()->property("state").toString(), "ok");
    EXPECT_FALSE(catButton()->isEnabled());
    EXPECT_EQ(catButton()->text(), "CAT");

    // Keyed in split: the dial shown is the transmit dial.
    report(rigAt(7078000, true, Transceiver::SplitState::on, 7076500));
    EXPECT_EQ(dialLabel()->text(), Radio::pretty_frequency_MHz_string(Radio::Frequency{7076500}));
    EXPECT_EQ(catButton()->text(), "CAT/S");
}

TEST_F(WindowRig, ADialFromTheMenuTunesTheRigAndItsReportShows)
{
    Rigctld rigctld;
    ASSERT_TRUE(rigctld.listening());
    open({{"Rig", "Hamlib NET rigctl"}, {"CATNetworkPort", rigctld.address()}});
    auto* const monitor = window->findChild<QPushButton*>("monitorButton");
    if (!monitor->isChecked())
        monitor->click();

    auto* const custom = frequencyMenu()->actions().value(0);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->text(), QString{"Set a Custom Frequency..."});
    user.then([](QDialog& dialog) {
        dynamic_cast<QInputDialog&>(dialog).setTextValue(" 7.078 ");
        return int{QDialog::Accepted};
    });
    custom->trigger();
    waitUntil([&] { return rigctld.ask("f") == QStringList{"7078000"}; });
    auto const shown = Radio::pretty_frequency_MHz_string(Radio::Frequency{7078000});
    waitUntil([&] { return dialLabel()->text() == shown; });
    EXPECT_EQ(catButton()->property("state").toString(), QString{"ok"});

    // Text that is not a number leaves the dial where it was.
    user.then([](QDialog& dialog) {
        dynamic_cast<QInputDialog&>(dialog).setTextValue("seven");
        return int{QDialog::Accepted};
    });
    frequencyMenu()->actions().value(0)->trigger();
    EXPECT_EQ(rigctld.ask("f"), QStringList{"7078000"});
    EXPECT_EQ(dialLabel()->text(), shown);

    // The window lets go of the rig before rigctld goes.
    window->close();
    window.reset();
}

TEST_F(WindowRig, TheFrequencyMenuListsTheWorkingFrequenciesByFrequency)
{
    open();
    auto const actions = frequencyMenu()->actions();
    ASSERT_GT(actions.size(), 3);
    EXPECT_TRUE(actions[1]->isSeparator());
    static QRegularExpression const entry{R"(^(\w*):( *)(\d+\.\d{3}.\d{3}) MHz( - .+)?$)"};
    double previous = 0;
    for (int i = 2; i < actions.size(); ++i) {
        auto const match = entry.match(actions[i]->text());
        ASSERT_TRUE(match.hasMatch()) << actions[i]->text().toStdString();
        // The padding stands twice: ten spaces less twice the band name's length.
        EXPECT_EQ(match.captured(2).size(), 2 * std::max(0, 5 - int(match.captured(1).size())))
            << actions[i]->text().toStdString();
        double const mhz = match.captured(3).remove(QRegularExpression{R"([^\d.])"}).toDouble();
        EXPECT_GE(mhz, previous) << actions[i]->text().toStdString();
        previous = mhz;
    }
}

TEST_F(WindowRig, RigFailuresReachTheOperatorOnceAtATime)
{
    open();
    auto const& states = catStates();
    // The first failure only reopens the rig.
    fail("Rig went away");
    EXPECT_EQ(rigErrorBoxes(), 0);
    EXPECT_EQ(catButton()->property("state").toString(), "error");
    EXPECT_TRUE(catButton()->isEnabled());
    waitUntil([&] { return states.mid(states.lastIndexOf("error")).contains("warning"); });

    // The second asks; a failure while the box is up adds no second box.
    user.then([this](QDialog& dialog) {
        fail("And again");
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        EXPECT_EQ(box.detailedText(), "Rig went away twice");
        box.button(QMessageBox::Retry)->click();
        return box.result();
    });
    fail("Rig went away twice");
    ASSERT_EQ(rigErrorBoxes(), 1);
    // The box says what happened, asks what to do, and gives the reason in its
    // details.
    auto const& box = user.shown().back();
    EXPECT_EQ(box.text, "Rig Control Error");
    EXPECT_EQ(box.informative, "Do you want to reconfigure the radio interface?");
    EXPECT_EQ(box.detail, "Rig went away twice");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    // Retry reopens the rig.
    waitUntil([&] { return states.mid(states.lastIndexOf("error")).contains("warning"); });

    fail("Third");
    EXPECT_EQ(rigErrorBoxes(), 1);
    fail("Fourth");
    EXPECT_EQ(rigErrorBoxes(), 2);
}

// A rig that cannot be built at start is one failure and one box: the first
// failure reopens it silently, the reopen fails the same way, and the window
// asks the operator. The settings store adds no box of its own.
TEST_F(WindowRig, ARigThatCannotBeBuiltAtStartShowsOneBox)
{
    open({{"Rig", "No Such Rig"}});
    waitUntil([&] { return rigErrorBoxes() == 1; });
    QCoreApplication::processEvents();
    QStringList shown;
    for (auto const& box : user.shown())
        shown << box.title + ": " + box.text;
    EXPECT_EQ(shown, QStringList{"Rig Control Error: Rig Control Error"});
}

// A rig reopened after a failure comes back to the station as the operator left
// it: receiving stays off when they had switched it off. Only the rig's first
// coming online after the start applies the start-up choice.
TEST_F(WindowRig, ARigReopenedAfterAFailureLeavesReceivingAsTheOperatorSetIt)
{
    open();
    // The rig may be online before the recorder is in place.
    auto const& states = catStates();
    waitUntil([&] { return catButton()->property("state").toString() == "ok"; });
    auto* const monitor = window->findChild<QPushButton*>("monitorButton");
    ASSERT_TRUE(monitor->isChecked());
    monitor->click();
    ASSERT_FALSE(monitor->isChecked());

    // The first failure reopens the rig silently; its first report comes.
    fail("Rig went away");
    waitUntil([&] { return states.mid(states.lastIndexOf("error")).contains("ok"); });
    EXPECT_FALSE(monitor->isChecked());
}

// A rig that fails on the air (rigctld ends during a transmission) stops
// keying, and the message waits in the compose box, its send switch on. While
// the rig is down nothing keys, also once rigctld is back, until the operator
// reopens it with the CAT button; then the dial follows the rig again and the
// waiting message keys it.
TEST_F(WindowRig, AfterARigFailureNothingKeysUntilTheOperatorReopensTheRig)
{
    Rigctld rigctld;
    ASSERT_TRUE(rigctld.listening());
    ASSERT_EQ(rigctld.ask("F 7078000"), QStringList{"RPRT 0"});
    ASSERT_TRUE(keyCq(rigctld, {{"Polling", 1}}));
    auto* const send = sendButton();
    auto* const box = composeBox();
    // The window's tick of the time has run.
    auto const tickAt = [&](QDateTime const& time) {
        clock->set(time);
        auto* const utc = window->findChild<QLabel*>("labUTC");
        waitUntil([&] { return utc->text().contains(time.toString("HH:mm:ss")); });
    };

    // The silent reopen fails as well; the operator closes the box.
    rigctld.kill();
    waitUntil([&] { return rigErrorBoxes() == 1; });
    EXPECT_EQ(catButton()->property("state").toString(), "error");
    EXPECT_TRUE(send->isChecked());
    EXPECT_FALSE(send->text().startsWith("Sending"));
    EXPECT_TRUE(box->toPlainText().contains("CQ")) << box->toPlainText().toStdString();

    ASSERT_TRUE(rigctld.restart());
    for (int period = 1; period <= 2; ++period) {
        tickAt(utcAt(12, 0, 14, 900).addSecs(15 * period));
        EXPECT_FALSE(send->text().startsWith("Sending")) << "period " << period;
        EXPECT_FALSE(keyed(rigctld)) << "period " << period;
    }
    EXPECT_EQ(rigErrorBoxes(), 1);

    ASSERT_TRUE(catButton()->isEnabled());
    catButton()->click();
    auto const rigDial = Radio::pretty_frequency_MHz_string(
        Radio::Frequency{rigctld.ask("f").value(0).toULongLong()});
    waitUntil([&] { return dialLabel()->text() == rigDial; });
    EXPECT_TRUE(send->isChecked());
    clock->set(utcAt(12, 0, 59, 850));
    waitUntil([&] { return keyed(rigctld); });
    EXPECT_TRUE(send->text().startsWith("Sending"));

    window->close();
    window.reset();
}

// A rig that fails while the settings dialog is on screen is told in the
// dialog's box alone, and the station takes it as gone all the same: the
// transmission it was keying stops at once, the CAT button shows the failure,
// and nothing keys until the operator reopens the rig.
TEST_F(WindowRig, ARigFailureWhileTheSettingsDialogShowsStopsTheTransmission)
{
    Rigctld rigctld;
    ASSERT_TRUE(rigctld.listening());
    ASSERT_TRUE(keyCq(rigctld));
    auto* const send = sendButton();
    ASSERT_TRUE(send->text().startsWith("Sending"));

    auto const rigFailureBoxes = [&] {
        return std::count_if(user.shown().begin(), user.shown().end(),
                             [](auto const& shown) { return shown.text == "Rig failure"; });
    };
    bool sendingWithTheRigGone = true;
    QString catState;
    user.then([&](QDialog& dialog) {
        dialog.show();
        rigctld.kill();
        waitUntil([&] { return rigFailureBoxes() == 1; });
        sendingWithTheRigGone = send->text().startsWith("Sending");
        catState = catButton()->property("state").toString();
        dialog.reject();
        return dialog.result();
    });
    window->findChild<QAction*>("actionSettings")->trigger();
    EXPECT_FALSE(sendingWithTheRigGone);
    EXPECT_EQ(catState, "error");
    EXPECT_EQ(rigFailureBoxes(), 1);
    EXPECT_EQ(rigErrorBoxes(), 0);

    // The message waits for the rig, which the station does not key while it
    // takes it as gone, though rigctld is back.
    ASSERT_TRUE(rigctld.restart());
    clock->set(utcAt(12, 0, 29, 900));
    auto* const utc = window->findChild<QLabel*>("labUTC");
    waitUntil([&] { return utc->text().contains("12:00:29"); });
    EXPECT_FALSE(send->text().startsWith("Sending"));
    EXPECT_FALSE(keyed(rigctld));
    EXPECT_TRUE(send->isChecked());
    EXPECT_EQ(rigFailureBoxes(), 1);
    EXPECT_EQ(rigErrorBoxes(), 0);

    window->close();
    window.reset();
}
