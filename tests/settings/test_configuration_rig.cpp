#include "settings/Configuration.h"

#include "rig/TransceiverFactory.h"
#include "settings/SettingsEditor.h"
#include "settings_dialog/ConfigurationBoxes.h"
#include "tests/rig/FakeCommander.h"
#include "tests/settings/RegisteredTypes.h"
#include "tests/settings/ReportRecorder.h"
#include "tests/support/Rigctld.h"
#include "tests/support/ScriptedPresenter.h"
#include "tests/support/WaitUntil.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A rig that reports back exactly the state it was asked for, from its own thread.
class EchoRig final : public Transceiver
{
public:
    void set(Transceiver::TransceiverState const& state, unsigned sequence_number) override
    {
        Q_EMIT update(state, sequence_number);
    }
    void start(unsigned) override {}
    void stop() override {}
};

// A settings dialog that is on screen.
class ShownEditor final : public SettingsEditor
{
public:
    ShownEditor() { page.show(); }
    int exec() override { return QDialog::Rejected; }
    void select_tab(int) override {}
    bool is_active() const override { return page.isVisible(); }

    QWidget page;
};

using Request = QPair<Transceiver::TransceiverState, unsigned>;

class ConfigurationRigTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { register_settings_types_once(); }

    Configuration& open(QMap<QString, QVariant> const& keys = {})
    {
        requests_.reset();
        configuration_.reset();
        {
            QSettings file{directory_.filePath("skyloom.ini"), QSettings::IniFormat};
            for (auto entry = keys.cbegin(); entry != keys.cend(); ++entry)
                file.setValue("Configuration/" + entry.key(), entry.value());
        }
        settings_ =
            std::make_unique<QSettings>(directory_.filePath("skyloom.ini"), QSettings::IniFormat);
        configuration_ = std::make_unique<Configuration>(QDir{directory_.path()}, settings_.get(),
                                                         presenter_, &parent_);
        requests_ = std::make_unique<QSignalSpy>(
            dialog(), SIGNAL(set_transceiver(Transceiver::TransceiverState, unsigned)));
        return *configuration_;
    }

    // The store behind the facade, the one child it gives the parent widget.
    QObject* dialog() { return parent_.findChild<QObject*>(QString{}, Qt::FindDirectChildrenOnly); }

    // Hands the store a report from the rig, as the rig's thread would.
    void report(Transceiver::TransceiverState const& state, unsigned sequence_number)
    {
        QMetaObject::invokeMethod(dialog(), "handle_transceiver_update",
                                  Q_ARG(Transceiver::TransceiverState, state),
                                  Q_ARG(unsigned, sequence_number));
    }

    // The keys that make the store drive rigctld's dummy rig through Hamlib.
    static QMap<QString, QVariant> rigctld_keys(Rigctld const& rigctld, int polling = 1)
    {
        return {{"Rig", "Hamlib NET rigctl"},
                {"CATNetworkPort", rigctld.address()},
                {"PTTMethod", QVariant::fromValue(TransceiverFactory::PTT_method_CAT)},
                {"Polling", polling}};
    }

    // Waits until the newest state report of `reports` (a spy on
    // transceiver_update) passes `check`.
    template <typename Check> static void wait_for_report(QSignalSpy const& reports, Check check)
    {
        waitUntil([&] {
            return !reports.isEmpty() &&
                   check(reports.last().front().value<Transceiver::TransceiverState>());
        });
    }

    Request request(qsizetype i) const
    {
        auto const& args = requests_->at(i);
        return {args.at(0).value<Transceiver::TransceiverState>(), args.at(1).toUInt()};
    }

    // Puts a rig on a thread of its own, wired to the store as the rig bridge does.
    void attach_rig()
    {
        rig_thread_.start();
        auto* const rig = new EchoRig;
        rig->moveToThread(&rig_thread_);
        QObject::connect(&rig_thread_, &QThread::finished, rig, &QObject::deleteLater);
        QObject::connect(dialog(), SIGNAL(set_transceiver(Transceiver::TransceiverState, unsigned)),
                         rig, SLOT(set(Transceiver::TransceiverState, unsigned)));
        QObject::connect(rig, SIGNAL(update(Transceiver::TransceiverState, unsigned)), dialog(),
                         SLOT(handle_transceiver_update(Transceiver::TransceiverState, unsigned)));
    }

    void TearDown() override
    {
        rig_thread_.quit();
        rig_thread_.wait();
        requests_.reset();
        configuration_.reset();
    }

    QTemporaryDir directory_;
    QWidget parent_;
    ConfigurationBoxes boxes_{&parent_};
    // What the stores that open() makes report to: the program's boxes unless a
    // test listens itself.
    ConfigurationPresenter* presenter_{&boxes_};
    QThread rig_thread_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<Configuration> configuration_;
    std::unique_ptr<QSignalSpy> requests_;
    ScriptedPresenter user_;
};

TEST_F(ConfigurationRigTest, FrequencyRequestCarriesDataModeAndNextNumber)
{
    auto& c = open({{"DataMode", QVariant::fromValue(Configuration::data_mode_data)}});
    c.transceiver_frequency(14078000);
    c.transceiver_frequency(7078000);
    ASSERT_EQ(requests_->size(), 2);
    auto const [state, number] = request(1);
    EXPECT_EQ(state.frequency, 7078000u);
    EXPECT_EQ(state.mode, Transceiver::DIG_U);
    EXPECT_TRUE(state.online);
    EXPECT_EQ(number, request(0).second + 1);
}

TEST_F(ConfigurationRigTest, ModeForDataAndExplicitMode)
{
    struct Case
    {
        Configuration::DataMode data_mode;
        Transceiver::MODE sent;
    } const cases[] = {{Configuration::data_mode_none, Transceiver::UNK},
                       {Configuration::data_mode_USB, Transceiver::USB},
                       {Configuration::data_mode_data, Transceiver::DIG_U}};
    for (auto const& c : cases) {
        open({{"DataMode", QVariant::fromValue(c.data_mode)}}).transceiver_ptt(true);
        EXPECT_EQ(request(0).first.mode, c.sent);
        EXPECT_TRUE(request(0).first.ptt);
    }
    configuration_->transceiver_mode(Transceiver::FM);
    EXPECT_EQ(request(1).first.mode, Transceiver::FM);
}

TEST_F(ConfigurationRigTest, CalibrationIsAppliedToRequestsAndRemovedFromReports)
{
    auto& c = open({{"CalibrationIntercept", 10.}, {"CalibrationSlopePPM", 1.}});
    attach_rig();
    QSignalSpy reports{&c, &Configuration::transceiver_update};
    c.transceiver_frequency(14078000);
    EXPECT_EQ(request(0).first.frequency, 14078024u);
    waitUntil([&] { return !reports.isEmpty(); });
    EXPECT_EQ(reports.front().front().value<Transceiver::TransceiverState>().frequency, 14078000u);

    // Switching calibration off retunes to the uncalibrated frequency.
    c.enable_calibration(false);
    EXPECT_EQ(request(1).first.frequency, 14078000u);
    c.enable_calibration(true);
    EXPECT_EQ(request(2).first.frequency, 14078024u);

    c.set_calibration({0., 0.});
    c.transceiver_frequency(14078000);
    EXPECT_EQ(request(3).first.frequency, 14078000u) << "new calibration, nothing resent";
    EXPECT_EQ(requests_->size(), 4);
}

TEST_F(ConfigurationRigTest, OnlyTheAnswerToTheNewestRequestIsForwarded)
{
    auto& c = open();
    attach_rig();
    QSignalSpy reports{&c, &Configuration::transceiver_update};
    c.transceiver_frequency(14078000);
    c.transceiver_frequency(14080000);
    // Both answers come back in order; by the time the second one is in, the
    // first has been taken for a report on an older request.
    waitUntil([&] { return !reports.isEmpty(); });
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.front().front().value<Transceiver::TransceiverState>().frequency, 14080000u);
}

TEST_F(ConfigurationRigTest, SplitRequestsNeedARigWithSplit)
{
    struct Case
    {
        char const* rig;
        TransceiverFactory::SplitMode split;
        bool sends;
    } const cases[] = {
        {"None", TransceiverFactory::split_mode_rig, false},
        {"Ham Radio Deluxe", TransceiverFactory::split_mode_none, false},
        {"Ham Radio Deluxe", TransceiverFactory::split_mode_rig, true},
        {"Ham Radio Deluxe", TransceiverFactory::split_mode_emulate, true},
    };
    for (auto const& c : cases) {
        auto& configuration = open({{"Rig", c.rig}, {"SplitMode", QVariant::fromValue(c.split)}});
        configuration.transceiver_frequency(14078000);
        configuration.transceiver_tx_frequency(14079000);
        configuration.transceiver_tx_frequency(0);
        configuration.sync_transceiver(true, true);
        configuration.sync_transceiver(true, false);
        configuration.transceiver_frequency(14078000);
        ASSERT_EQ(requests_->size(), c.sends ? 5 : 2) << c.rig << ' ' << c.split;
        // Unsent requests use up no number.
        EXPECT_EQ(request(requests_->size() - 1).second, request(0).second + requests_->size() - 1);
        if (!c.sends)
            continue;
        EXPECT_EQ(request(1).first.split, Transceiver::SplitState::on);
        EXPECT_EQ(request(1).first.tx_frequency, 14079000u);
        EXPECT_EQ(request(2).first.split, Transceiver::SplitState::off);
        EXPECT_EQ(request(2).first.tx_frequency, 0u);
        EXPECT_EQ(request(3).first.split, Transceiver::SplitState::off);
        EXPECT_EQ(request(4).first.split, Transceiver::SplitState::off) << "split is kept";
    }
}

TEST_F(ConfigurationRigTest, PttCommandGetsTheStateAsItsArgument)
{
    auto const script = directory_.filePath("ptt.sh");
    auto const log = directory_.filePath("ptt.log");
    {
        QFile file{script};
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString{"#!/bin/sh\necho \"$#:$*\" >> '%1'\n"}.arg(log).toUtf8());
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    auto read_log = [&log](int lines) {
        QByteArray text;
        waitUntil([&] {
            QFile file{log};
            if (file.open(QIODevice::ReadOnly))
                text = file.readAll();
            return text.count('\n') >= lines;
        });
        return text;
    };

    auto& c = open({{"PTTCommand", " " + script + " "}});
    c.transceiver_ptt(true);
    EXPECT_EQ(read_log(1), "1:on\n");
    c.transceiver_ptt(false);
    EXPECT_EQ(read_log(2), "1:on\n1:off\n");

    open({{"PTTCommand", script + " --ptt %1 --now"}}).transceiver_ptt(true);
    EXPECT_EQ(read_log(3), "1:on\n1:off\n3:--ptt on --now\n");
    EXPECT_EQ(requests_->size(), 1) << "the rig is keyed as well";

    // A command that cannot be started does not stop the keying.
    open({{"PTTCommand", directory_.filePath("no-such-program")}}).transceiver_ptt(true);
    EXPECT_EQ(requests_->size(), 1);
}

TEST_F(ConfigurationRigTest, RigFailureIsASignalOrABoxWhileTheDialogIsShown)
{
    auto& c = open();
    QSignalSpy failures{&c, &Configuration::transceiver_failure};
    QMetaObject::invokeMethod(dialog(), "handle_transceiver_failure", Q_ARG(QString, "no rig"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.front().front().toString(), "no rig");
    EXPECT_TRUE(user_.shown().empty());

    ShownEditor editor;
    c.set_editor(&editor);
    boxes_.set_dialog(&editor.page);
    QMetaObject::invokeMethod(dialog(), "handle_transceiver_failure", Q_ARG(QString, "again"));
    EXPECT_EQ(failures.size(), 1);
    ASSERT_EQ(user_.shown().size(), 1u);
    EXPECT_EQ(user_.shown().front().text, "Rig failure");
    EXPECT_EQ(user_.shown().front().informative, "again");
    EXPECT_EQ(user_.shown().front().parent, &editor.page);
    c.set_editor(nullptr);
}

TEST_F(ConfigurationRigTest, ReportsOnOlderRequestsDoNotTurnTheRigBack)
{
    auto& c = open();
    c.transceiver_frequency(14078000); // #1
    c.transceiver_frequency(7078000);  // #2, sent before the rig answered #1
    auto answer = request(0).first;
    report(answer, request(0).second);
    c.transceiver_ptt(true);
    EXPECT_EQ(request(2).first.frequency, 7078000u) << "keying must not retune to the old dial";

    // The rig's answer to the newest request, and what it reports while idle, count.
    answer = request(2).first;
    answer.frequency = 7078500; // moved at the radio
    report(answer, request(2).second);
    c.transceiver_ptt(false);
    EXPECT_EQ(request(3).first.frequency, 7078500u);
}

TEST_F(ConfigurationRigTest, CalibrationThatLeavesTheFrequencyRangeGivesNoFrequency)
{
    struct Case
    {
        double intercept;
        double slope_ppm;
        Radio::Frequency sent;
        Radio::Frequency reported; // for a rig report of 14,078,000 Hz
    } const cases[] = {
        {-2e7, 0., 0, 34078000},       // sent below 0 Hz
        {1e20, 0., 0, 0},              // beyond the largest frequency, reported below 0 Hz
        {0., -1e6, 0, 0},              // a slope that leaves nothing, and a division by 0
        {0.5, 0., 14078001, 14078000}, // halves away from zero
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.intercept);
        // Beyond what the settings file and the dialog hold.
        auto& configuration = open();
        configuration.set_calibration({c.intercept, c.slope_ppm});
        QSignalSpy reports{&configuration, &Configuration::transceiver_update};
        configuration.transceiver_frequency(14078000);
        EXPECT_EQ(request(0).first.frequency, c.sent);
        auto state = request(0).first;
        state.frequency = 14078000;
        report(state, request(0).second);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.front().front().value<Transceiver::TransceiverState>().frequency,
                  c.reported);
    }
}

// A rig that cannot be built is one failure, told once: to the window through
// the failure signal, with no box of the store's own beside it.
TEST_F(ConfigurationRigTest, ARigThatCannotBeBuiltIsOneFailureAndNoBoxOfItsOwn)
{
    auto& c = open({{"Rig", "Rig From A Newer Hamlib"}});
    QSignalSpy failures{&c, &Configuration::transceiver_failure};
    EXPECT_FALSE(c.transceiver_online());
    EXPECT_FALSE(c.is_transceiver_online());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.front().front().toString(), "Hamlib initialisation error");
    EXPECT_TRUE(user_.shown().empty());
}

// Without a box of its own, the store tells its presenter of a rig failure
// only while the settings dialog is on screen, once: a rig that cannot be
// built while the dialog shows is that one report.
TEST_F(ConfigurationRigTest, RigTroubleReachesThePresenter)
{
    ReportRecorder recorder;
    presenter_ = &recorder;
    auto& c = open({{"Rig", "Rig From A Newer Hamlib"}});
    QSignalSpy failures{&c, &Configuration::transceiver_failure};
    EXPECT_FALSE(c.transceiver_online());
    EXPECT_TRUE(recorder.reports.isEmpty());

    ShownEditor editor;
    c.set_editor(&editor);
    QMetaObject::invokeMethod(dialog(), "handle_transceiver_failure", Q_ARG(QString, "shown"));
    EXPECT_FALSE(c.transceiver_online());
    c.set_editor(nullptr);
    EXPECT_EQ(recorder.reports,
              (QStringList{"rig failed: shown", "rig failed: Hamlib initialisation error"}));
    EXPECT_EQ(failures.size(), 1) << "only the failure while the dialog was hidden";
    EXPECT_TRUE(user_.shown().empty());
}

TEST_F(ConfigurationRigTest, TheStoreOpensARealRigAndDrivesIt)
{
    Rigctld rigctld;
    ASSERT_TRUE(rigctld.listening());
    auto& c = open(rigctld_keys(rigctld));
    QSignalSpy starts{dialog(), SIGNAL(start_transceiver(unsigned))};
    QSignalSpy reports{&c, &Configuration::transceiver_update};
    ASSERT_TRUE(c.transceiver_online());
    EXPECT_TRUE(c.is_transceiver_online());
    waitUntil([&] { return !reports.isEmpty(); });
    EXPECT_TRUE(reports.last().front().value<Transceiver::TransceiverState>().online);
    EXPECT_EQ(c.transceiver_resolution(), 0);

    c.transceiver_frequency(14078000);
    wait_for_report(reports, [](auto const& state) { return state.frequency == 14078000u; });
    EXPECT_EQ(rigctld.ask("f"), QStringList{"14078000"});
    c.transceiver_ptt(true);
    wait_for_report(reports, [](auto const& state) { return state.ptt; });
    EXPECT_EQ(rigctld.ask("t"), QStringList{"1"});
    c.transceiver_ptt(false);
    wait_for_report(reports, [](auto const& state) { return !state.ptt; });
    EXPECT_EQ(rigctld.ask("t"), QStringList{"0"});

    EXPECT_TRUE(c.transceiver_online());
    EXPECT_EQ(starts.size(), 1) << "an open rig with unchanged settings is not restarted";
}

TEST_F(ConfigurationRigTest, ARigServerThatDiesTakesTheRigOffline)
{
    Rigctld rigctld;
    ASSERT_TRUE(rigctld.listening());
    auto& c = open(rigctld_keys(rigctld));
    QSignalSpy failures{&c, &Configuration::transceiver_failure};
    ASSERT_TRUE(c.transceiver_online());
    rigctld.kill();
    waitUntil([&] { return !failures.isEmpty(); });
    EXPECT_TRUE(failures.front().front().toString().startsWith("Hamlib error: "));
    EXPECT_FALSE(c.is_transceiver_online());
}

// The transmitter must not stay keyed while the program reports a clean close:
// whether the closed connection or the close finds the dead server first, the
// failure says so.
TEST_F(ConfigurationRigTest, APttThatCannotBeReleasedWhileClosingReachesTheOperator)
{
    Rigctld rigctld;
    ASSERT_TRUE(rigctld.listening());
    auto& c = open(rigctld_keys(rigctld, 0));
    QSignalSpy reports{&c, &Configuration::transceiver_update};
    QSignalSpy failures{&c, &Configuration::transceiver_failure};
    ASSERT_TRUE(c.transceiver_online());
    c.transceiver_ptt(true);
    wait_for_report(reports, [](auto const& state) { return state.ptt; });
    rigctld.kill();
    c.transceiver_offline();
    waitUntil([&] { return !failures.isEmpty(); });
    EXPECT_TRUE(failures.front().front().toString().contains(
        "PTT could not be released, the transmitter may still be keyed: Hamlib error: "))
        << failures.front().front().toString().toStdString();
}

// Also in the program's own order: the window takes the rig offline when it
// closes, and the store goes later.
TEST_F(ConfigurationRigTest, ClosingTheStoreReleasesTheTransmitter)
{
    for (bool const offline_first : {false, true}) {
        SCOPED_TRACE(offline_first ? "taken offline first" : "still online");
        Rigctld rigctld;
        ASSERT_TRUE(rigctld.listening());
        auto& c = open(rigctld_keys(rigctld));
        QSignalSpy reports{&c, &Configuration::transceiver_update};
        ASSERT_TRUE(c.transceiver_online());
        c.transceiver_ptt(true);
        wait_for_report(reports, [](auto const& state) { return state.ptt; });
        ASSERT_EQ(rigctld.ask("t"), QStringList{"1"});
        if (offline_first)
            c.transceiver_offline();
        requests_.reset();
        configuration_.reset();
        EXPECT_EQ(rigctld.ask("t"), QStringList{"0"});
    }
}

// A rig program that takes a connection and never answers holds the rig's
// thread in a wait of half a minute; closing the store must not hang behind it.
TEST_F(ConfigurationRigTest, ClosingTheStoreDoesNotWaitForARigThatIsHeldUp)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    auto& c = open({{"Rig", "DX Lab Suite Commander"},
                    {"CATNetworkPort", QString{"127.0.0.1:%1"}.arg(silent.serverPort())}});
    ASSERT_TRUE(c.transceiver_online());
    ASSERT_TRUE(silent.waitForNewConnection(-1));
    std::unique_ptr<QTcpSocket> const rig_program{silent.nextPendingConnection()};
    QPointer<QThread> const rig_thread = dialog()->findChild<QThread*>();
    ASSERT_FALSE(rig_thread.isNull());

    c.stored_settings().my_callsign.set("Q1HELD");
    requests_.reset();
    configuration_.reset();
    EXPECT_EQ(QSettings(directory_.filePath("skyloom.ini"), QSettings::IniFormat)
                  .value("Configuration/MyCall"),
              "Q1HELD");
    // Closed while the rig is still held up.
    ASSERT_FALSE(rig_thread.isNull());
    EXPECT_TRUE(rig_thread->isRunning());

    // The rig gives up once its program goes; its thread then ends and goes.
    rig_program->abort();
    waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return rig_thread.isNull();
    });
}

// A rig program that falls silent right after keying: the keying fails within
// the PTT wait and the release goes out at once, so closing the store finds the
// rig stopped within its own wait, and the release is never left to a thread
// that was given up.
TEST_F(ConfigurationRigTest, ClosingTheStoreWhileARigProgramIsSilentAfterKeyingReleasesInTime)
{
    FakeCommander commander;
    commander.lock()->silent_after_tx = true;
    ASSERT_TRUE(commander.start());
    auto& c = open({{"Rig", "DX Lab Suite Commander"},
                    {"CATNetworkPort", commander.address()},
                    {"PTTMethod", QVariant::fromValue(TransceiverFactory::PTT_method_CAT)}});
    QSignalSpy reports{&c, &Configuration::transceiver_update};
    ASSERT_TRUE(c.transceiver_online());
    waitUntil([&] { return !reports.isEmpty(); });
    QPointer<QThread> const rig_thread = dialog()->findChild<QThread*>();
    ASSERT_FALSE(rig_thread.isNull());

    c.transceiver_ptt(true);
    commander.wait_until([](CommanderRig const& rig, QStringList const&) { return rig.silent; });
    requests_.reset();
    configuration_.reset();
    EXPECT_TRUE(rig_thread.isNull()) << "the rig's thread was given up";
    commander.wait_until([](CommanderRig const&, QStringList const& transcript) {
        auto const rx = transcript.lastIndexOf("<command:5>CmdRX<parameters:0>");
        return rx >= 0 && rx > transcript.indexOf("<command:5>CmdTX<parameters:0>");
    });
}

// Hamlib's model table is shared by the whole process; a store that goes away
// (a restart with two of them alive) must leave it to the other.
TEST_F(ConfigurationRigTest, ARigRestartsAfterAnotherStoreHasGone)
{
    Rigctld rigctld;
    ASSERT_TRUE(rigctld.listening());
    auto& survivor = open(rigctld_keys(rigctld));
    QSignalSpy reports{&survivor, &Configuration::transceiver_update};
    ASSERT_TRUE(survivor.transceiver_online());
    {
        QTemporaryDir other_directory;
        QSettings other_file{other_directory.filePath("other.ini"), QSettings::IniFormat};
        QWidget other_parent;
        Configuration other{QDir{other_directory.path()}, &other_file, nullptr, &other_parent};
        EXPECT_FALSE(other.is_transceiver_online());
    }
    survivor.transceiver_offline();
    reports.clear();
    ASSERT_TRUE(survivor.transceiver_online());
    waitUntil([&] { return !reports.isEmpty(); });
    EXPECT_TRUE(reports.last().front().value<Transceiver::TransceiverState>().online);
}

} // namespace
