// The Hamlib back end driving real rigs: Hamlib's in-process dummy rig (the rig
// "None"), and rigctld's dummy rig through the NET rigctl model from the
// program's own transceiver thread.

#include "rig/TransceiverFactory.h"
#include "rig/hamlib/HamlibTransceiver.h"

#include "tests/rig/ScriptedRig.h"
#include "tests/support/Rigctld.h"
#include "tests/support/WaitUntil.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using State = Transceiver::TransceiverState;
using Params = TransceiverFactory::ParameterPack;

State request(Radio::Frequency frequency, Transceiver::MODE mode = Transceiver::UNK)
{
    State state;
    state.online = true;
    state.frequency = frequency;
    state.mode = mode;
    return state;
}

} // namespace

TEST(HamlibDummyRig, FrequencyAndModeSurviveARestartInANewObject)
{
    TransceiverFactory factory;
    Params none;
    none.rig_name = "None";
    {
        auto const rig = factory.create(none, nullptr);
        RigEvents events{rig.get()};
        rig->start(1);
        rig->set(request(7074000, Transceiver::DIG_U), 2);
        rig->stop();
        ASSERT_EQ(events.events.last(), "finished");
        EXPECT_EQ(events.updates.at(1).frequency, 7074000u);
    }
    auto const rig = factory.create(none, nullptr);
    RigEvents events{rig.get()};
    rig->start(3);
    ASSERT_EQ(events.events, (QStringList{"resolution 0", "update #3"}));
    EXPECT_EQ(events.updates.last().frequency, 7074000u);
    EXPECT_EQ(events.updates.last().mode, Transceiver::DIG_U);
}

TEST(HamlibDummyRig, PttWithoutALineIsOnlyRecorded)
{
    HamlibTransceiver rig{TransceiverFactory::PTT_method_VOX, QString{}};
    RigEvents events{&rig};
    rig.start(1);
    auto keyed = request(0);
    keyed.ptt = true;
    rig.set(keyed, 2);
    ASSERT_EQ(events.events.last(), "update #2");
    EXPECT_TRUE(events.updates.last().ptt);
}

// A PTT-only object beside a rig program: its failures reach the back end that
// drives it, as exceptions.
TEST(HamlibDummyRig, APttPortThatCannotBeOpenedFailsTheDrivingBackEnd)
{
    HamlibTransceiver rig{TransceiverFactory::PTT_method_DTR, "/nonexistent/skyloom-ptt"};
    RigEvents events{&rig};
    try {
        rig.open();
        ADD_FAILURE() << "opening a missing PTT port must throw";
    } catch (TransceiverBase::error const& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(" while opening connection to rig"))
            << e.what();
    }
    EXPECT_FALSE(events.events.join(' ').contains("failure"));
}

namespace {

class HamlibRigctldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rigctld_.listening()) << "rigctld did not come up";
        params_.rig_name = "Hamlib NET rigctl";
        params_.network_port = rigctld_.address();
        params_.ptt_type = TransceiverFactory::PTT_method_CAT;
        params_.poll_interval = 1;
        thread_.start();
    }

    void TearDown() override
    {
        if (rig_) {
            // Deleted on its own thread, where its poll timer lives.
            auto* const rig = rig_.release();
            QMetaObject::invokeMethod(
                rig, [rig] { delete rig; }, Qt::BlockingQueuedConnection);
        }
        thread_.quit();
        thread_.wait();
    }

    // Opens the rig on the transceiver thread; true once its first report is in.
    bool open()
    {
        rig_ = factory_.create(params_, &thread_);
        events_ = std::make_unique<RigEvents>(rig_.get());
        QMetaObject::invokeMethod(rig_.get(), "start", Q_ARG(unsigned, 1));
        return answered(1);
    }

    // Sends a request through a queued call, as the settings store does.
    bool send(State const& state, unsigned number)
    {
        QMetaObject::invokeMethod(rig_.get(), "set", Q_ARG(Transceiver::TransceiverState, state),
                                  Q_ARG(unsigned, number));
        return answered(number);
    }

    bool answered(unsigned number)
    {
        auto const answer = QString{"update #%1"}.arg(number);
        waitUntil([&] {
            return events_->events.contains(answer) ||
                   events_->events.join('\n').contains("failure");
        });
        return events_->events.contains(answer);
    }

    // The answer to request `number`.
    State answer(unsigned number) const
    {
        auto const index = events_->events.indexOf(QString{"update #%1"}.arg(number));
        return events_->updates.at(events_->events.mid(0, index).filter("update #").size());
    }

    bool polling()
    {
        bool active = false;
        QMetaObject::invokeMethod(
            rig_.get(),
            [&] {
                auto const* const timer = rig_->findChild<QTimer*>();
                active = timer && timer->isActive();
            },
            Qt::BlockingQueuedConnection);
        return active;
    }

    Rigctld rigctld_;
    TransceiverFactory factory_;
    Params params_;
    QThread thread_;
    std::unique_ptr<Transceiver> rig_;
    std::unique_ptr<RigEvents> events_;
};

} // namespace

TEST_F(HamlibRigctldTest, FrequencyAndModeAreSetAndReadBack)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(answer(1).frequency, rigctld_.ask("f").value(0).toULongLong());

    ASSERT_TRUE(send(request(14074000, Transceiver::DIG_U), 2));
    EXPECT_EQ(rigctld_.ask("f"), QStringList{"14074000"});
    EXPECT_EQ(rigctld_.ask("m", 2).value(0), "PKTUSB");
    EXPECT_EQ(answer(2).frequency, 14074000u);
    EXPECT_EQ(answer(2).mode, Transceiver::DIG_U);

    ASSERT_TRUE(send(request(7078000, Transceiver::LSB), 3));
    EXPECT_EQ(rigctld_.ask("f"), QStringList{"7078000"});
    EXPECT_EQ(rigctld_.ask("m", 2).value(0), "LSB");
}

TEST_F(HamlibRigctldTest, SplitIsSetAndReadBack)
{
    ASSERT_TRUE(open());
    auto split = request(14074000, Transceiver::USB);
    split.tx_frequency = 14075500;
    split.split = Transceiver::SplitState::on;
    ASSERT_TRUE(send(split, 2));
    EXPECT_EQ(rigctld_.ask("s", 2), (QStringList{"1", "VFOB"}));
    EXPECT_EQ(rigctld_.ask("i"), QStringList{"14075500"});
    EXPECT_EQ(answer(2).split, Transceiver::SplitState::on);
    EXPECT_EQ(answer(2).tx_frequency, 14075500u);

    split.tx_frequency = 0;
    split.split = Transceiver::SplitState::off;
    ASSERT_TRUE(send(split, 3));
    EXPECT_EQ(rigctld_.ask("s", 2).value(0), "0");
    EXPECT_EQ(answer(3).split, Transceiver::SplitState::off);
    EXPECT_EQ(answer(3).tx_frequency, 0u);
}

TEST_F(HamlibRigctldTest, CatPttKeysTheMicrophoneInputAndIsReleased)
{
    ASSERT_TRUE(open());
    auto state = request(14074000);
    state.ptt = true;
    ASSERT_TRUE(send(state, 2));
    EXPECT_EQ(rigctld_.ask("t"), QStringList{"1"});
    EXPECT_TRUE(answer(2).ptt);

    state.ptt = false;
    ASSERT_TRUE(send(state, 3));
    EXPECT_EQ(rigctld_.ask("t"), QStringList{"0"});
    EXPECT_FALSE(answer(3).ptt);
}

TEST_F(HamlibRigctldTest, ADialChangeAtTheRigIsReportedByPolling)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(send(request(14074000), 2));
    rigctld_.ask("F 14080000", 1);
    waitUntil([&] { return events_->updates.last().frequency == 14080000u; });
    EXPECT_EQ(events_->events.last(), "update #2") << "reports carry the last request's number";
}

TEST_F(HamlibRigctldTest, ARigServerThatDiesIsAFailureAndPollingStops)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(polling());
    rigctld_.kill();
    waitUntil([&] { return events_->events.join('\n').contains("failure: "); });
    auto const failure = events_->events.filter("failure: ");
    ASSERT_EQ(failure.size(), 1);
    EXPECT_TRUE(failure[0].startsWith("failure: Hamlib error: ")) << failure[0].toStdString();
    EXPECT_FALSE(polling());
}
