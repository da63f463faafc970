// The settings dialog's life: opening loads the stored values, Ok stores the
// widgets and announces the changes in a fixed order, Cancel puts back what
// the user changed, the rig included.

#include "tests/settings_dialog/DialogFixture.h"

#include "settings/StationList.h"
#include "tests/support/Rigctld.h"
#include "tests/support/WaitUntil.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>

#include <functional>

namespace {

// Adds to DialogFixture a way to run the dialog modally with scripted user actions, and a recorder
// of the configuration's change signals.
class DialogLifecycle : public DialogFixture
{
protected:
    // Opens the dialog, lets `user` work in it, then presses Ok or Cancel.
    int run(
        std::function<void()> const& user = [] {}, bool ok = true)
    {
        // The handler answers the dialog once exec() opens it. `user` is captured by reference,
        // which holds because exec() returns only after the handler has run.
        user_.then([&](QDialog& dialog) {
            dialog.show();
            user();
            if (ok)
                dialog.accept();
            else
                dialog.reject();
            // The handler's return value becomes what exec() returns.
            return dialog.result();
        });
        return dialog_->exec();
    }

    // Every announcement of the store, in order, with whether the dialog was
    // still active when it came.
    void listen()
    {
        auto const record = [this](char const* name) {
            // A "!" after a name marks a signal that came while the dialog was still active. The
            // expected lists carry none, so every announcement must come after the dialog has
            // closed.
            return [this, name] { heard_ << QString{name} + (config_->is_active() ? "!" : ""); };
        };
        auto* const c = config_.get();
        QObject::connect(c, &Configuration::gui_text_font_changed, record("gui_font"));
        QObject::connect(c, &Configuration::tx_text_font_changed, record("tx_font"));
        QObject::connect(c, &Configuration::rx_text_font_changed, record("rx_font"));
        QObject::connect(c, &Configuration::compose_text_font_changed, record("compose_font"));
        QObject::connect(c, &Configuration::table_font_changed, record("table_font"));
        QObject::connect(c, &Configuration::colors_changed, record("colors"));
        QObject::connect(c, &Configuration::auto_switch_bands_changed, record("auto_switch"));
        // Signals that carry a server name record it, so an announced empty name can be told apart
        // from a real one.
        QObject::connect(c, &Configuration::udp_server_name_changed,
                         [this](QString name) { heard_ << "udp_name:" + name; });
        QObject::connect(c, &Configuration::udp_server_port_changed, record("udp_port"));
        QObject::connect(c, &Configuration::tcp_server_changed,
                         [this](QString name) { heard_ << "tcp_name:" + name; });
        QObject::connect(c, &Configuration::tcp_server_port_changed, record("tcp_port"));
        QObject::connect(c, &Configuration::tcp_max_connections_changed, record("tcp_max"));
        QObject::connect(c, &Configuration::norvik_protocol_enabled_changed, record("norvik_on"));
        QObject::connect(c, &Configuration::norvik_server_changed,
                         [this](QString name) { heard_ << "norvik_name:" + name; });
        QObject::connect(c, &Configuration::norvik_server_port_changed, record("norvik_port"));
        QObject::connect(c, &Configuration::norvik_TTL_changed, record("norvik_ttl"));
        // Connected so that an announcement the tests do not expect, such as this one, would show
        // up in heard_.
        QObject::connect(c, &Configuration::norvik_interfaces_changed, record("interfaces"));
        QObject::connect(c, &Configuration::band_schedule_changed, record("schedule"));
    }

    QStringList heard_;
};

TEST_F(DialogLifecycle, OkAnnouncesTheChangesInTheirOrderOnceClosed)
{
    // The stored servers hold a UDP name to announce when UDP is switched on, and a TCP name that
    // stays unannounced while TCP is off.
    open({{"UDPServer", "127.0.0.1"}, {"TCPServer", "127.0.0.1"}});
    listen();
    EXPECT_EQ(run([this] {
                  find<QCheckBox>("udpEnable")->setChecked(true);
                  find<QSpinBox>("udp_server_port_spin_box")->setValue(65535);
                  find<QLineEdit>("tcp_server_line_edit")->setText("127.0.0.2");
                  find<QSpinBox>("tcp_server_port_spin_box")->setValue(2443);
                  find<QSpinBox>("tcp_max_connections_spin_box")->setValue(5);
                  find<QCheckBox>("norvik_enable_check_box")->setChecked(true);
                  find<QLineEdit>("norvik_server_line_edit")->setText("239.255.0.1");
                  find<QSpinBox>("norvik_server_port_spin_box")->setValue(2238);
                  find<QSpinBox>("norvik_TTL_spin_box")->setValue(2);
                  // The stations view's model is the schedule itself, so adding a row here is an
                  // edit the dialog stores on Ok.
                  auto* const schedule =
                      dynamic_cast<StationList*>(find<QTableView>("stations_table_view")->model());
                  StationList::Station noon;
                  noon.band = "20m";
                  noon.frequency = 14078000;
                  noon.switch_at = QDateTime{{2000, 1, 1}, {12, 0}, Qt::UTC};
                  noon.until = QDateTime{{2000, 1, 1}, {13, 0}, Qt::UTC};
                  schedule->add(noon);
              }),
              QDialog::Accepted);
    // Colours and auto-switch come first on every Ok, and the schedule comes last. TCP is
    // announced with an empty name because TCP stays disabled, even though its server text was
    // edited.
    EXPECT_EQ(heard_,
              (QStringList{"colors", "auto_switch", "udp_name:127.0.0.1", "udp_port",
                           "tcp_name:", "tcp_port", "tcp_max", "norvik_on",
                           "norvik_name:239.255.0.1", "norvik_port", "norvik_ttl", "schedule"}));
    EXPECT_EQ(config_->stored().udp_server_port(), 65535);
    EXPECT_EQ(config_->stations()->station_list().size(), 1);
}

TEST_F(DialogLifecycle, OkWithNothingChangedStillWritesAndAnnouncesColoursAndSwitching)
{
    open();
    listen();
    EXPECT_EQ(run(), QDialog::Accepted);
    // Only the two announcements that every Ok sends, with nothing from the servers.
    EXPECT_EQ(heard_, (QStringList{"colors", "auto_switch"}));
    // Even an unchanged Ok writes the window geometry and the default CQ message to the file.
    EXPECT_FALSE(file_value("WindowGeometry").toByteArray().isEmpty());
    EXPECT_EQ(file_value("CQMessage").toString(), "CQ CQ CQ <MYGRID4>");
    // The devices listed first are taken, which restarts each stream.
    EXPECT_TRUE(config_->restart_audio_input());
    EXPECT_TRUE(config_->restart_audio_output());
    EXPECT_TRUE(config_->restart_notification_audio_output());
}

TEST_F(DialogLifecycle, ApiSwitchesAnnounceTheServerOrNone)
{
    struct Case
    {
        char const* what;
        QMap<QString, QVariant> stored;
        std::function<void(DialogFixture&)> edit;
        QStringList heard;
    };
    Case const cases[] = {
        {"UDP switched off",
         {{"UDPEnabled", true}, {"UDPServer", "host"}},
         [](DialogFixture& t) { t.find<QCheckBox>("udpEnable")->setChecked(false); },
         {"udp_name:"}},
        {"UDP switched on",
         {{"UDPServer", "host"}},
         [](DialogFixture& t) { t.find<QCheckBox>("udpEnable")->setChecked(true); },
         {"udp_name:host"}},
        {"TCP switched off",
         {{"TCPEnabled", true}, {"TCPServer", "host"}},
         [](DialogFixture& t) { t.find<QCheckBox>("tcpEnable")->setChecked(false); },
         {"tcp_name:"}},
        {"NORVIK switched on alone",
         {},
         [](DialogFixture& t) { t.find<QCheckBox>("norvik_enable_check_box")->setChecked(true); },
         {"norvik_on"}},
        {"NORVIK server changed while off",
         {},
         [](DialogFixture& t) { t.find<QLineEdit>("norvik_server_line_edit")->setText("other"); },
         {"norvik_name:"}},
    };
    // Each case opens with its own stored keys and a cleared record. The two announcements every
    // Ok makes are removed, which leaves just what the switch caused.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.stored);
        heard_.clear();
        listen();
        run([&] { c.edit(*this); });
        heard_.removeAll("colors");
        heard_.removeAll("auto_switch");
        EXPECT_EQ(heard_, c.heard);
    }
}

TEST_F(DialogLifecycle, OkStoresEachFieldInItsStoredForm)
{
    open({{"MyCall", "q1abc"},
          {"CQMessage", "cqcqcq <MYGRID4>"},
          {"AutoBlacklist", QStringList{"K1ABC", "W1AW"}},
          {"PTTMethod", QVariant::fromValue(TransceiverFactory::PTT_method_DTR)},
          {"PTTport", ""}});
    EXPECT_EQ(find<QLineEdit>("cq_message_line_edit")->text(), "CQ CQ CQ <MYGRID4>");
    EXPECT_EQ(find<QLineEdit>("auto_blacklist_line_edit")->text(), "K1ABC, W1AW");
    auto* const ptt_port = find<QComboBox>("PTT_port_combo_box");
    EXPECT_EQ(ptt_port->currentText(), ptt_port->itemText(0));

    run([this] {
        find<QLineEdit>("callsign_line_edit")->setText(" q1abc/p ");
        find<QLineEdit>("groups_line_edit")->setText("@ares , @races");
        find<QLineEdit>("auto_whitelist_line_edit")->setText("");
        find<QLineEdit>("hb_blacklist_line_edit")->setText(" k1abc , w1aw ");
        find<QLineEdit>("reply_message_line_edit")->setText("rr tnx ");
        find<QSpinBox>("tx_watchdog_spin_box")->setValue(0);
        find<QDoubleSpinBox>("calibration_slope_ppm_spin_box")->setValue(1.5);
    });
    // Only the settings dialog itself may have been shown. If another dialog, such as a warning,
    // appeared, its text is printed.
    ASSERT_TRUE(user_.shown().size() == 1u) << user_.shown().back().text.toStdString();
    // Flushes the store so that file_value reads what Ok wrote.
    settings_->sync();
    // " q1abc/p " is trimmed and uppercased to "Q1ABC/P". The lists are split on commas, trimmed
    // and uppercased, and an empty field becomes an empty list.
    EXPECT_EQ(file_value("MyCall").toString(), "Q1ABC/P");
    EXPECT_EQ(file_value("MyGroups").toStringList(), (QStringList{"@ARES", "@RACES"}));
    EXPECT_EQ(file_value("AutoWhitelist").toStringList(), QStringList{});
    EXPECT_EQ(file_value("HBBlacklist").toStringList(), (QStringList{"K1ABC", "W1AW"}));
    // The reply is uppercased, but its trailing space is kept.
    EXPECT_EQ(file_value("Reply").toString(), "RR TNX ");
    EXPECT_EQ(file_value("CQMessage").toString(), "CQ CQ CQ <MYGRID4>");
    EXPECT_EQ(file_value("TxIdleWatchdog").toInt(), 0);
    EXPECT_EQ(file_value("CalibrationSlopePPM").toDouble(), 1.5);
    // An empty stored PTT port with DTR keying shows the list's first item, and that item is what
    // Ok stores.
    EXPECT_EQ(file_value("PTTport").toString(), ptt_port->itemText(0));
    // What the user never touched is stored as it was loaded.
    EXPECT_EQ(file_value("AutoBlacklist").toStringList(), (QStringList{"K1ABC", "W1AW"}));
}

TEST_F(DialogLifecycle, CancelShowsTheStoredValuesAgainAndStoresNothing)
{
    open({{"MyCall", "Q1ABC"}});
    auto* const callsign = find<QLineEdit>("callsign_line_edit");
    EXPECT_EQ(run([&] { callsign->setText("Q9XYZ"); }, false), QDialog::Rejected);
    EXPECT_EQ(callsign->text(), "Q1ABC");
    EXPECT_EQ(config_->stored().my_callsign(), "Q1ABC");
    EXPECT_EQ(file_value("MyCall").toString(), "Q1ABC");
    // Cancel leaves the audio streams alone.
    EXPECT_FALSE(config_->restart_audio_input());
}

// A colour or font picked in a dialog that is then cancelled is forgotten: its
// button names the stored font again, and the next Ok, which changes nothing,
// does not apply it.
TEST_F(DialogLifecycle, ColoursAndFontsOfACancelledDialogAreForgotten)
{
    open();
    auto const colour = config_->stored().color_CQ();
    auto const font = config_->stored().table_font();
    auto const caption = [this] { return find<QPushButton>("tableFontButton")->text(); };
    auto const named = [](QFont const& shown) {
        return QString{"Font (%1 %2)"}.arg(shown.family()).arg(shown.pointSize());
    };
    run(
        [&] {
            // This answers the colour dialog that the CQ-messages button opens; the font handler
            // below answers the next dialog, opened by the table font button.
            user_.then([](QDialog& chooser) {
                dynamic_cast<QColorDialog&>(chooser).setCurrentColor(QColor{"#123456"});
                chooser.accept();
                return chooser.result();
            });
            find<QPushButton>("cqMessagesButton")->click();
            user_.then([](QDialog& chooser) {
                auto picked = dynamic_cast<QFontDialog&>(chooser).currentFont();
                // Seven points more guarantees the picked font differs from the stored one.
                picked.setPointSize(picked.pointSize() + 7);
                dynamic_cast<QFontDialog&>(chooser).setCurrentFont(picked);
                chooser.accept();
                return chooser.result();
            });
            find<QPushButton>("tableFontButton")->click();
            // The caption changes as soon as the font is picked, before Ok or Cancel.
            EXPECT_NE(caption(), named(font));
        },
        false);
    // After Cancel the caption names the stored font again.
    EXPECT_EQ(caption(), named(font));
    listen();
    // This Ok changes nothing, so neither the cancelled colour nor the cancelled font may reach
    // the store.
    run();
    EXPECT_EQ(config_->stored().color_CQ(), colour);
    EXPECT_EQ(config_->stored().table_font(), font);
    EXPECT_EQ(heard_, (QStringList{"colors", "auto_switch"}));

    // Picked and confirmed, both are taken and the font is announced first.
    heard_.clear();
    run([this] {
        user_.then([](QDialog& chooser) {
            dynamic_cast<QColorDialog&>(chooser).setCurrentColor(QColor{"#123456"});
            chooser.accept();
            return chooser.result();
        });
        find<QPushButton>("cqMessagesButton")->click();
        user_.then([](QDialog& chooser) {
            auto picked = dynamic_cast<QFontDialog&>(chooser).currentFont();
            picked.setPointSize(picked.pointSize() + 7);
            dynamic_cast<QFontDialog&>(chooser).setCurrentFont(picked);
            chooser.accept();
            return chooser.result();
        });
        find<QPushButton>("tableFontButton")->click();
    });
    EXPECT_EQ(config_->stored().color_CQ(), QColor{"#123456"});
    EXPECT_EQ(config_->stored().table_font().pointSize(), font.pointSize() + 7);
    EXPECT_EQ(caption(), named(config_->stored().table_font()));
    // When both are picked and confirmed, the font is announced before the colours.
    EXPECT_EQ(heard_, (QStringList{"table_font", "colors", "auto_switch"}));
}

class DialogRig : public DialogLifecycle
{
protected:
    QMap<QString, QVariant> rigctld_keys() const
    {
        // A network rig at the fake rigctld's address, keyed over CAT and polled every second.
        return {{"Rig", "Hamlib NET rigctl"},
                {"CATNetworkPort", rigctld_.address()},
                {"PTTMethod", QVariant::fromValue(TransceiverFactory::PTT_method_CAT)},
                // The page shows the CAT port as the PTT port of CAT keying.
                {"PTTport", rigctld_.address()},
                {"Polling", 1}};
    }

    void click_test_cat_until(QString const& colour)
    {
        auto* const button = find<QPushButton>("test_CAT_push_button");
        button->click();
        // The button's style sheet names the colour that shows the test's result, so the wait ends
        // once the rig has answered.
        waitUntil([&] { return button->styleSheet().contains(colour); });
    }

    Rigctld rigctld_;
};

TEST_F(DialogRig, TestCatTurnsGreenAndCancelClosesARigThatWasNotOpen)
{
    ASSERT_TRUE(rigctld_.listening());
    open(rigctld_keys());
    // The rig is only queried here, not started, so it is offline before the dialog runs.
    ASSERT_FALSE(config_->is_transceiver_online());
    run(
        [this] {
            click_test_cat_until("green");
            EXPECT_TRUE(config_->is_transceiver_online());
        },
        false);
    // Cancel closes the rig that Test CAT opened, because none was running before.
    EXPECT_FALSE(config_->is_transceiver_online());
}

TEST_F(DialogRig, CancelReopensTheStoredRigAfterTestingAnEditedOne)
{
    ASSERT_TRUE(rigctld_.listening());
    open(rigctld_keys());
    // Here the stored rig is asserted online, so it runs before the dialog.
    ASSERT_TRUE(config_->transceiver_online());
    auto const openings = config_->rig_openings();
    run(
        [this] {
            find<QSpinBox>("CAT_poll_interval_spin_box")->setValue(7);
            click_test_cat_until("green");
        },
        false);
    // Two openings: one for the edited parameters under test and one to restore the stored rig on
    // Cancel.
    EXPECT_EQ(config_->rig_openings(), openings + 2) << "tested, then put back";
    EXPECT_TRUE(config_->is_transceiver_online());
    // The edited poll interval of 7 is dropped; the stored one stays 1.
    EXPECT_EQ(config_->stored_rig_parameters().poll_interval, 1);
}

TEST_F(DialogRig, TestPttKeysTheTestedRigAndShowsWhatTheRigReports)
{
    ASSERT_TRUE(rigctld_.listening());
    open(rigctld_keys());
    run(
        [this] {
            click_test_cat_until("green");
            auto* const ptt = find<QPushButton>("test_PTT_push_button");
            waitUntil([&] { return ptt->isEnabled(); });
            ptt->click();
            // The button is checked only once the rig reports PTT on, not when it is clicked.
            EXPECT_FALSE(ptt->isChecked()) << "not before the rig says so";
            waitUntil([&] { return ptt->isChecked(); });
            // rigctld's "t" command reads the PTT state, where "1" is keyed.
            EXPECT_EQ(rigctld_.ask("t"), QStringList{"1"});
            ptt->click();
            waitUntil([&] { return !ptt->isChecked(); });
            EXPECT_EQ(rigctld_.ask("t"), QStringList{"0"});
        },
        false);
}

// However the dialog closes, a PTT that Test PTT keyed is released, and the
// store's cached rig state no longer carries it: a later frequency request
// leaves the rig unkeyed.
TEST_F(DialogRig, ClosingTheDialogInAnyWayReleasesTheTestPtt)
{
    ASSERT_TRUE(rigctld_.listening());
    struct Case
    {
        char const* how;
        std::function<void(QDialog&)> close;
    };
    Case const cases[] = {
        {"Ok", [](QDialog& dialog) { dialog.accept(); }},
        {"Cancel", [](QDialog& dialog) { dialog.reject(); }},
        {"the window's close button", [](QDialog& dialog) { dialog.close(); }},
    };
    // Each case asks for a frequency 1000 Hz higher (14075000, 14076000, 14077000), so the wait
    // below cannot be met by a report left from an earlier case.
    Radio::Frequency dial = 14074000;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.how);
        open(rigctld_keys());
        ASSERT_TRUE(config_->transceiver_online());
        user_.then([&](QDialog& dialog) {
            dialog.show();
            click_test_cat_until("green");
            auto* const ptt = find<QPushButton>("test_PTT_push_button");
            waitUntil([&] { return ptt->isEnabled(); });
            ptt->click();
            waitUntil([&] { return ptt->isChecked(); });
            EXPECT_EQ(rigctld_.ask("t"), QStringList{"1"});
            c.close(dialog);
            return dialog.result();
        });
        dialog_->exec();
        // The release reaches the rig after the dialog has closed, so the test waits for it.
        waitUntil([&] { return rigctld_.ask("t") == QStringList{"0"}; });

        ASSERT_TRUE(config_->is_transceiver_online());
        QSignalSpy reports{config_.get(), &Configuration::transceiver_update};
        dial += 1000;
        config_->transceiver_frequency(dial);
        waitUntil([&] {
            return !reports.isEmpty() &&
                   reports.last().front().value<Transceiver::TransceiverState>().frequency == dial;
        });
        // The report that carries the new frequency must show PTT off, so the store no longer
        // holds the state keyed by the test.
        EXPECT_FALSE(reports.last().front().value<Transceiver::TransceiverState>().ptt);
        EXPECT_EQ(rigctld_.ask("t"), QStringList{"0"});
    }
}

// Changing the calibration on the open rig's page and pressing Ok keeps the
// running rig: a second transceiver is never built beside it on the same port.
TEST_F(DialogRig, ACalibrationChangeKeepsTheRunningRigAndAppliesToTheNextRequest)
{
    ASSERT_TRUE(rigctld_.listening());
    open(rigctld_keys());
    ASSERT_TRUE(config_->transceiver_online());
    auto const openings = config_->rig_openings();
    run([this] {
        find<QDoubleSpinBox>("calibration_intercept_spin_box")->setValue(10.);
        find<QDoubleSpinBox>("calibration_slope_ppm_spin_box")->setValue(1.);
    });
    // The count of openings is unchanged, so the running rig was kept and no second one was built.
    EXPECT_EQ(config_->rig_openings(), openings);
    ASSERT_TRUE(config_->is_transceiver_online());

    QSignalSpy reports{config_.get(), &Configuration::transceiver_update};
    config_->transceiver_frequency(14078000);
    waitUntil([&] {
        return !reports.isEmpty() &&
               reports.last().front().value<Transceiver::TransceiverState>().frequency == 14078000;
    });
    // A slope of 1 ppm adds 14078000 × 0.000001 = 14.078 Hz, and the 10 Hz intercept brings the
    // total to 24.078. The rig is therefore set to 14078024.
    EXPECT_EQ(rigctld_.ask("f"), QStringList{"14078024"}) << "14,078,000 x 1.000001 + 10";
}

TEST_F(DialogRig, TheNoneRigAnswersThroughTheRigThread)
{
    open();
    // With nothing stored, the rig is the dummy one, and it is online.
    ASSERT_TRUE(config_->is_dummy_rig());
    ASSERT_TRUE(config_->transceiver_online());
    QSignalSpy reports{config_.get(), &Configuration::transceiver_update};
    config_->transceiver_frequency(7078000);
    // The request is answered through transceiver_update, as for a real rig, and the test only
    // needs the frequency to arrive.
    waitUntil([&] {
        return !reports.isEmpty() &&
               reports.last().front().value<Transceiver::TransceiverState>().frequency == 7078000;
    });
}

} // namespace
