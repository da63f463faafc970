#include "settings/Configuration.h"

#include "rig/TransceiverFactory.h"
#include "tests/settings/RegisteredTypes.h"
#include "tests/support/ScriptedPresenter.h"
#include "tests/support/WaitUntil.h"

#include <QDialog>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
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
        configuration_ =
            std::make_unique<Configuration>(QDir{directory_.path()}, settings_.get(), &parent_);
        requests_ = std::make_unique<QSignalSpy>(
            dialog(), SIGNAL(set_transceiver(Transceiver::TransceiverState, unsigned)));
        return *configuration_;
    }

    QDialog* dialog() { return parent_.findChild<QDialog*>(); }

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

    dialog()->show();
    QMetaObject::invokeMethod(dialog(), "handle_transceiver_failure", Q_ARG(QString, "again"));
    EXPECT_EQ(failures.size(), 1);
    ASSERT_EQ(user_.shown().size(), 1u);
    EXPECT_EQ(user_.shown().front().text, "Rig failure");
    EXPECT_EQ(user_.shown().front().informative, "again");
    dialog()->hide();
}

} // namespace
