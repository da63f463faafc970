// The Hamlib back end driving real rigs: Hamlib's in-process dummy rig (the rig
// "None"), and rigctld's dummy rig through the NET rigctl model from the
// program's own transceiver thread.

#include "rig/TransceiverFactory.h"
#include "rig/hamlib/HamlibTransceiver.h"

#include "tests/rig/ScriptedRig.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/Rigctld.h"
#include "tests/support/WaitUntil.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <hamlib/rig.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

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

// Hamlib's messages reach the program's log through its logging category:
// errors as critical lines, warnings as warnings, except the line reader's
// "port_read is busy?", which tells the operator nothing and is a debug line.
TEST(HamlibMessages, TheBusyPortLineIsADebugLineAndOtherWarningsStayWarnings)
{
    TransceiverFactory const factory; // installs the forwarding
    {
        LoggedMessages log{"hamlibtransceiver.velox"};
        rig_debug(RIG_DEBUG_WARN, "%s: port_read is busy? direct=%d\n", "read_string_generic", 1);
        rig_debug(RIG_DEBUG_WARN, "%s: rig might be off\n", "rig_open");
        rig_debug(RIG_DEBUG_ERR, "%s: port_read is busy? direct=%d\n", "read_string_generic", 0);
        EXPECT_EQ(log.warnings, QStringList{"Hamlib: rig_open: rig might be off"});
        EXPECT_EQ(log.all,
                  (QStringList{"Hamlib: rig_open: rig might be off",
                               "Hamlib: read_string_generic: port_read is busy? direct=0"}));
    }
    LoggedMessages log{"hamlibtransceiver.velox", true};
    rig_debug(RIG_DEBUG_WARN, "%s: port_read is busy? direct=%d\n", "read_string_generic", 1);
    EXPECT_EQ(log.all, QStringList{"Hamlib: read_string_generic: port_read is busy? direct=1"});
    EXPECT_TRUE(log.warnings.isEmpty());
}

// The handle is used on the thread the rig lives on only: an operation from
// another thread is logged as a fault.
TEST(HamlibDummyRig, AnOperationOffTheRigsThreadIsLogged)
{
    TransceiverFactory factory;
    Params none;
    none.rig_name = "None";
    QThread elsewhere; // not running: nothing happens there meanwhile
    auto rig = factory.create(none, &elsewhere);
    LoggedMessages log{"hamlibtransceiver.velox"};
    rig->start(1);
    rig->stop();
    ASSERT_FALSE(log.all.isEmpty());
    EXPECT_TRUE(log.all.first().startsWith("Hamlib handle used on thread"))
        << log.all.first().toStdString();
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

// Without polls, a rig server that ends is found when its connection closes,
// not at the next command: the failure comes with nothing asked of the rig,
// and says that the transmitter it had keyed may still be keyed.
TEST_F(HamlibRigctldTest, WithoutPollsAClosedConnectionIsAFailureAtOnce)
{
    params_.poll_interval = 0;
    ASSERT_TRUE(open());
    ASSERT_FALSE(polling());
    auto keyed = request(14074000);
    keyed.ptt = true;
    ASSERT_TRUE(send(keyed, 2));
    ASSERT_EQ(rigctld_.ask("t"), QStringList{"1"});

    rigctld_.kill();
    waitUntil([&] { return events_->events.join('\n').contains("failure: "); });
    auto const failure = events_->events.filter("failure: ");
    ASSERT_EQ(failure.size(), 1);
    EXPECT_TRUE(failure[0].startsWith("failure: Hamlib error: the rig closed the connection " +
                                      rigctld_.address()))
        << failure[0].toStdString();
    EXPECT_TRUE(failure[0].contains("the transmitter may still be keyed"))
        << failure[0].toStdString();
}

// Closing the rig is no error: the notice Hamlib's network back end gives at
// its error level when it has closed is a debug line, at every end of the
// program and every change of rig.
TEST_F(HamlibRigctldTest, ClosingTheRigLogsNoError)
{
    ASSERT_TRUE(open());
    LoggedMessages log{"hamlibtransceiver.velox", true};
    QMetaObject::invokeMethod(
        rig_.get(), [this] { rig_->stop(); }, Qt::BlockingQueuedConnection);
    EXPECT_TRUE(log.criticals.isEmpty()) << log.criticals.join('\n').toStdString();
    EXPECT_TRUE(log.all.contains("Hamlib: netrigctl_close: done"))
        << log.all.join('\n').toStdString();
}

namespace {

// Counts the lines in which Hamlib's line reader takes the port for busy, as
// Hamlib writes them, whatever the program does with them.
std::atomic<int> busyPortLines{0};

int countBusyPortLines(enum rig_debug_level_e, rig_ptr_t, char const* format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (std::strstr(text, "port_read is busy?"))
        ++busyPortLines;
    return 0;
}

} // namespace

// Keyed on and off again and again while polls run, the handle is used on the
// rig's thread only, and Hamlib never takes the port for busy, also when the
// thread's errno holds an EAGAIN from something that ran before on it (as the
// event loop of the program's rig thread leaves it): Hamlib would read again
// up to ten times, 5 ms apart, before each keying went through.
TEST_F(HamlibRigctldTest, KeyingWhilePollsRunStaysOnTheRigsThreadAndFindsNoBusyPort)
{
    LoggedMessages log{"hamlibtransceiver.velox"};
    ASSERT_TRUE(open());
    std::atomic<int> polls{0};
    QMetaObject::invokeMethod(
        rig_.get(),
        [&] { QObject::connect(rig_->findChild<QTimer*>(), &QTimer::timeout, [&] { ++polls; }); },
        Qt::BlockingQueuedConnection);
    busyPortLines = 0;
    auto* const forwarding = rig_set_debug_callback(countBusyPortLines, nullptr);
    auto state = request(14074000);
    unsigned number = 1;
    while (polls < 2) {
        state.ptt = !state.ptt;
        ++number;
        QMetaObject::invokeMethod(rig_.get(), [rig = rig_.get(), state, number] {
            errno = EAGAIN;
            rig->set(state, number);
        });
        ASSERT_TRUE(answered(number));
        ASSERT_EQ(answer(number).ptt, state.ptt);
    }
    rig_set_debug_callback(forwarding, nullptr);
    EXPECT_EQ(busyPortLines, 0) << "in " << number - 1 << " keyings";
    EXPECT_EQ(log.all.filter("Hamlib handle used").size(), 0) << log.all.join('\n').toStdString();
}
