// The DXLab Suite Commander back end against a stand-in for Commander on a
// loopback port: start and the tuning-step probe, polling, frequency, split,
// mode and PTT commands, locales, and replies that go wrong.

#include "rig/EmulateSplitTransceiver.h"
#include "rig/TransceiverFactory.h"
#include "rig/dxlab/DXLabSuiteCommanderTransceiver.h"

#include "tests/rig/FakeCommander.h"
#include "tests/rig/ScriptedRig.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using State = Transceiver::TransceiverState;

// Every exchange waits as long as it takes, so that a loaded machine cannot
// fail a test (CTest's timeout ends a hang); no settling pauses.
RigProgramWaits const quick{-1, -1, 0, 0, 0, -1};
// For a Commander that does not answer: each wait for a reply gives up at once.
RigProgramWaits const impatient{-1, 50, 0, 0, 0};

// Set as the default locale for every case by SetUp.
QLocale const english{QLocale::English, QLocale::UnitedStates};

// A state to request. A transmit frequency of 0 asks for no split, and mode UNK asks for no mode,
// so no mode query goes out for it.
State request(Radio::Frequency frequency, Radio::Frequency tx = 0, bool ptt = false,
              Transceiver::MODE mode = Transceiver::UNK)
{
    State state;
    state.online = true;
    state.frequency = frequency;
    state.tx_frequency = tx;
    state.ptt = ptt;
    state.mode = mode;
    return state;
}

class CommanderTest : public ::testing::Test
{
protected:
    void SetUp() override { use_locale(english); }

    void TearDown() override
    {
        if (rig_)
            rig_->stop();
        rig_.reset();
        fake_.reset();
        QLocale::setDefault(saved_locale_);
    }

    // The user's locale, which the back end and the stand-in both take when
    // they are made; makes a new stand-in.
    void use_locale(QLocale const& locale)
    {
        rig_.reset();
        QLocale::setDefault(locale);
        fake_ = std::make_unique<FakeCommander>();
        fake_->lock()->locale = locale;
    }

    bool start(RigProgramWaits waits = quick, std::unique_ptr<TransceiverBase> ptt_rig = {})
    {
        if (!fake_->start())
            return false;
        bool const through_commander = !ptt_rig;
        rig_ = std::make_unique<DXLabSuiteCommanderTransceiver>(
            std::move(ptt_rig), fake_->address(), through_commander, 0, nullptr, waits);
        events_ = std::make_unique<RigEvents>(rig_.get());
        rig_->start(1);
        return failure().isEmpty();
    }

    // The commands that a request sends, once `count` of them have arrived:
    // Commander answers no command that sets something.
    QStringList sent_by(State const& state, unsigned number, qsizetype count)
    {
        // Only commands after `before` count. Commander answers no setting command, so those
        // commands may still be on their way when set() returns, and transcript_of waits for
        // `count` of them.
        auto const before = fake_->transcript().size();
        rig_->set(state, number);
        return fake_->transcript_of(before + count).mid(before);
    }

    QStringList names_for(State const& state, unsigned number, qsizetype count)
    {
        QStringList names;
        for (auto const& command : sent_by(state, number, count))
            names << FakeCommander::name_of(command);
        return names;
    }

    QStringList names_for_poll()
    {
        auto const before = fake_->names().size();
        QMetaObject::invokeMethod(rig_.get(), "handle_timeout", Qt::DirectConnection);
        return fake_->names().mid(before);
    }

    // A reading that differs from the last command is held back for up to three polls.
    void poll_until_published()
    {
        for (int poll = 0; poll < 3; ++poll)
            names_for_poll();
    }

    // All failures, joined by newlines. It is empty before start() has made any events.
    QString failure() const
    {
        return events_ ? events_->events.filter("failure: ").join('\n') : QString{};
    }
    // Expects at least one update to have been reported.
    State last() const { return events_->updates.last(); }

    QLocale saved_locale_;
    std::unique_ptr<FakeCommander> fake_;
    std::unique_ptr<DXLabSuiteCommanderTransceiver> rig_;
    std::unique_ptr<RigEvents> events_;
};

} // namespace

// Start sends seven commands: it reads the dial, probes with 14,074.055, reads the probe back, and
// puts the dial back at 14,074.000. The remaining three are one poll of frequency, split and mode.
// The resolution is reported before the first update.
TEST_F(CommanderTest, StartReadsTheDialProbesTheTuningStepPutsTheDialBackAndPolls)
{
    ASSERT_TRUE(start()) << failure().toStdString();
    auto const transcript = fake_->transcript();
    ASSERT_EQ(transcript.size(), 7);
    EXPECT_EQ(transcript[0], "<command:10>CmdGetFreq<parameters:0>");
    EXPECT_EQ(transcript[1], "<command:10>CmdSetFreq<parameters:23><xcvrfreq:10>14,074.055");
    EXPECT_EQ(transcript[2], "<command:10>CmdGetFreq<parameters:0>");
    EXPECT_EQ(transcript[3], "<command:10>CmdSetFreq<parameters:23><xcvrfreq:10>14,074.000");
    EXPECT_EQ(fake_->names().mid(4), (QStringList{"CmdGetFreq", "CmdSendSplit", "CmdSendMode"}));
    EXPECT_EQ(events_->events, (QStringList{"resolution 0", "update #1"}));
    EXPECT_EQ(last().frequency, 14074000u);
    EXPECT_EQ(last().mode, Transceiver::USB);
    EXPECT_EQ(last().split, Transceiver::SplitState::off);
}

// The probe is only made when the dial is a multiple of 10 Hz. From 14074000, the first probe is
// 14074055. A read-back of 14074050 gives −1, 14074100 gives 2, and 14074000 or 14074040 give −2.
// A read-back of 14074060 leads to a second probe at 14074051: reading 14074060 again gives 2, and
// 14074050 gives 1. The SetFreq count is then 2 (probe and restore) or 3 (two probes and restore).
// A dial of 14074005 is not probed at all and gives 0.
TEST_F(CommanderTest, TheTuningStepProbeGivesTheResolutionCode)
{
    struct Case
    {
        quint64 dial;
        quint64 first_read_back;  // of 14.074055 MHz
        quint64 second_read_back; // of 14.074051 MHz
        int code;
    };
    Case const cases[] = {
        {14074000, 14074050, 0, -1},
        {14074000, 14074100, 0, 2},
        {14074000, 14074000, 0, -2},
        {14074000, 14074040, 0, -2},
        {14074000, 14074060, 14074060, 2},
        {14074000, 14074060, 14074050, 1},
        {14074005, 0, 0, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.first_read_back);
        use_locale(english);
        {
            auto rig = fake_->lock();
            rig->frequency = c.dial;
            rig->tune = [c](quint64 f) {
                return f == 14074055 ? c.first_read_back : f == 14074051 ? c.second_read_back : f;
            };
        }
        ASSERT_TRUE(start()) << failure().toStdString();
        EXPECT_EQ(events_->events.first(), QString{"resolution %1"}.arg(c.code));
        EXPECT_EQ(fake_->lock()->frequency, c.dial);
        EXPECT_EQ(fake_->names().count("CmdSetFreq"), c.dial % 10 ? 0 : c.second_read_back ? 3 : 2);
    }
}

TEST_F(CommanderTest, AProbeReadBackThatIsNoFrequencyStillPutsTheDialBack)
{
    // The second CmdGetFreq is the probe's read-back. Answering it with an error tag still lets
    // start succeed with code 0 and the dial restored.
    fake_->lock()->reply = [](QString const& name, int asked) -> std::optional<QByteArray> {
        if (name == "CmdGetFreq" && asked == 2)
            return "<CmdErr:5>error";
        return std::nullopt;
    };
    ASSERT_TRUE(start()) << failure().toStdString();
    EXPECT_EQ(events_->events.first(), "resolution 0");
    EXPECT_EQ(fake_->lock()->frequency, 14074000u);

    // Here the first read-back of 14074060 leads to a second probe, so the third CmdGetFreq is
    // that probe's read-back. Its unreadable value fails the start. The restore gets no answer and
    // may arrive after start() returns, hence the wait below.
    use_locale(english);
    {
        auto rig = fake_->lock();
        rig->tune = [](quint64 f) { return f == 14074055 ? 14074060 : f; };
        rig->reply = [](QString const& name, int asked) -> std::optional<QByteArray> {
            if (name == "CmdGetFreq" && asked == 3)
                return "<CmdFreq:3>abc";
            return std::nullopt;
        };
    }
    EXPECT_FALSE(start());
    EXPECT_EQ(failure(), "failure: DX Lab Suite Commander sent an unrecognized frequency");
    // The dial is put back.
    fake_->wait_until(
        [](CommanderRig const& rig, QStringList const&) { return rig.frequency == 14074000; });
}

// German writes " 7.074,000", and the poll reads that same text back in the same locale.
TEST_F(CommanderTest, ACommaDecimalLocaleIsWrittenAndReadAlike)
{
    use_locale(QLocale{QLocale::German, QLocale::Germany});
    ASSERT_TRUE(start()) << failure().toStdString();
    EXPECT_EQ(sent_by(request(7074000), 2, 1),
              QStringList{"<command:10>CmdSetFreq<parameters:23><xcvrfreq:10> 7.074,000"});
    poll_until_published();
    EXPECT_EQ(failure(), "");
    EXPECT_EQ(last().frequency, 7074000u);
    EXPECT_EQ(fake_->lock()->frequency, 7074000u);
}

// The French group separator makes the frequency field longer in bytes than in characters.
// CmdQSXSplit still sets the transmit dial, which the poll then reads back in split.
TEST_F(CommanderTest, AGroupSeparatorOutsideAsciiIsFramedInBytes)
{
    use_locale(QLocale{QLocale::French, QLocale::France});
    ASSERT_TRUE(start()) << failure().toStdString();
    EXPECT_EQ(names_for(request(14078000, 14080000), 2, 2),
              (QStringList{"CmdSetFreq", "CmdQSXSplit"}));
    EXPECT_EQ(fake_->lock()->frequency, 14078000u);
    EXPECT_EQ(fake_->lock()->tx_frequency, 14080000u);
    poll_until_published();
    EXPECT_EQ(failure(), "");
    EXPECT_EQ(last().tx_frequency, 14080000u);
}

// With ptt_delay at 2, CmdSendTx is asked three times before the keying is confirmed, and it is
// asked three times again for the release.
TEST_F(CommanderTest, PttIsConfirmedByTheRig)
{
    fake_->lock()->ptt_delay = 2;
    ASSERT_TRUE(start()) << failure().toStdString();
    EXPECT_EQ(names_for(request(0, 0, true), 2, 4),
              (QStringList{"CmdTX", "CmdSendTx", "CmdSendTx", "CmdSendTx"}));
    EXPECT_TRUE(last().ptt);
    EXPECT_TRUE(fake_->lock()->transmitting);

    EXPECT_EQ(names_for(request(0, 0, false), 3, 4),
              (QStringList{"CmdRX", "CmdSendTx", "CmdSendTx", "CmdSendTx"}));
    EXPECT_FALSE(last().ptt);
    EXPECT_EQ(failure(), "");
}

// The rig is asked until the PTT wait is over; a keying it never followed is
// released at once.
TEST_F(CommanderTest, PttThatTheRigNeverConfirmsFails)
{
    fake_->lock()->ptt_follows = false;
    // Each answer comes within the PTT wait, however loaded the machine.
    auto waits = quick;
    waits.ptt_ms = 1000;
    ASSERT_TRUE(start(waits)) << failure().toStdString();
    // Three commands are enough to have CmdTX and at least one query. CmdRX may arrive after set()
    // returns, hence the wait at the end.
    auto const sent = names_for(request(0, 0, true), 2, 3);
    EXPECT_EQ(failure(), "failure: DX Lab Suite Commander rig did not respond to PTT: ON");
    EXPECT_FALSE(last().ptt) << "the rig was never seen transmitting";
    EXPECT_EQ(sent.first(), "CmdTX");
    EXPECT_GE(sent.count("CmdSendTx"), 1);
    fake_->wait_until([](CommanderRig const&, QStringList const& transcript) {
        return transcript.contains("<command:5>CmdRX<parameters:0>");
    });
}

// A release announced while the rig is still asked whether it follows a
// keying is carried out at once, not held back behind that wait, however long
// the wait may be (here it has no limit, and the rig never follows).
TEST_F(CommanderTest, AReleaseIsNotHeldBackBehindTheKeyingsConfirmation)
{
    // The back end runs on its own thread, so its set() can block in the keying wait while this
    // thread announces the release. Moving it back must run on the thread that owns it, hence the
    // blocking call. processEvents then delivers the reports that were queued from that thread.
    fake_->lock()->ptt_follows = false;
    ASSERT_TRUE(start()) << failure().toStdString();
    auto* const home = QThread::currentThread();
    QThread rig_thread;
    rig_thread.start();
    rig_->moveToThread(&rig_thread);
    auto const post = [this](State const& state, unsigned number) {
        QMetaObject::invokeMethod(
            rig_.get(), [rig = rig_.get(), state, number] { rig->set(state, number); },
            Qt::QueuedConnection);
    };

    post(request(0, 0, true), 2);
    // Three CmdSendTx queries show the keying wait is under way before the release is announced.
    fake_->wait_until([](CommanderRig const&, QStringList const& transcript) {
        return transcript.filter("CmdSendTx").size() >= 3;
    });
    rig_->announce_ptt(false);
    post(request(0, 0, false), 3);
    fake_->wait_until([](CommanderRig const&, QStringList const& transcript) {
        return transcript.contains("<command:5>CmdRX<parameters:0>");
    });

    QMetaObject::invokeMethod(
        rig_.get(), [rig = rig_.get(), home] { rig->moveToThread(home); },
        Qt::BlockingQueuedConnection);
    rig_thread.quit();
    rig_thread.wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(failure(), "");
    EXPECT_FALSE(last().ptt);
}

// A Commander that falls silent while the transmitter may be keyed (right
// after CmdTX, or later while transmitting) is a rig failure once the PTT wait
// is over, though each wait for a reply alone would never end: CmdRX goes out
// at once, and the failure says the transmitter may still be keyed.
TEST_F(CommanderTest, ACommanderSilentWhileKeyedIsAFailureAndIsToldToRelease)
{
    struct Case
    {
        char const* when;
        bool after_confirmation;
    };
    for (auto const& c : {Case{"right after CmdTX", false}, Case{"while transmitting", true}}) {
        SCOPED_TRACE(c.when);
        use_locale(english);
        fake_->lock()->silent_after_tx = !c.after_confirmation;
        auto waits = quick;
        waits.ptt_ms = 200;
        ASSERT_TRUE(start(waits)) << failure().toStdString();
        rig_->set(request(0, 0, true), 2);
        if (c.after_confirmation) {
            ASSERT_TRUE(last().ptt);
            fake_->lock()->silent = true;
            names_for_poll();
        }
        EXPECT_TRUE(failure().contains("in time while the transmitter may be keyed"))
            << failure().toStdString();
        EXPECT_TRUE(failure().contains("PTT could not be released, the transmitter may still be "
                                       "keyed"))
            << failure().toStdString();
        // The CmdRX must come after the CmdTX, not just anywhere in the list.
        fake_->wait_until([](CommanderRig const&, QStringList const& transcript) {
            auto const rx = transcript.lastIndexOf("<command:5>CmdRX<parameters:0>");
            return rx >= 0 && rx > transcript.indexOf("<command:5>CmdTX<parameters:0>");
        });
        // The back end and its events are dropped each round, so the next round's failure() sees
        // only its own reports.
        rig_->stop();
        rig_.reset();
        events_.reset();
    }
}

// Without polls, a Commander that closes the connection (it ends) is found
// when it closes, not at the next command: one failure, with nothing asked of
// Commander, which says so when the transmitter was keyed. The back end's own
// closes, a stop and a restart, are no failure.
TEST_F(CommanderTest, ACommanderThatClosesTheConnectionIsAFailureAtOnce)
{
    // The transcript is taken before the hang-up, so it can show that finding the closed
    // connection sent nothing to Commander.
    for (bool const keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "idle");
        use_locale(english);
        ASSERT_TRUE(start()) << failure().toStdString();
        if (keyed) {
            rig_->set(request(0, 0, true), 2);
            ASSERT_TRUE(last().ptt) << failure().toStdString();
        }
        auto const sent = fake_->transcript();

        fake_->hang_up();
        waitUntil([&] { return !failure().isEmpty(); });
        auto const expected =
            QString{"failure: DX Lab Suite Commander closed the connection"} +
            (keyed ? "\nPTT could not be released, the transmitter may still be keyed: " : "");
        EXPECT_TRUE(failure().startsWith(expected)) << failure().toStdString();
        EXPECT_EQ(events_->events.filter("failure: ").size(), 1);
        EXPECT_EQ(fake_->transcript(), sent);
        EXPECT_EQ(fake_->connections(), 1);

        // A restart reconnects and reports "update #3". The stop and start(4) that follow make a
        // third connection. Posted events are delivered before counting, so a late report from
        // these closes would also be counted.
        rig_->start(3);
        ASSERT_EQ(events_->events.last(), "update #3");
        rig_->stop();
        rig_->start(4);
        rig_->stop();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(events_->events.filter("failure: ").size(), 1);
        EXPECT_EQ(fake_->connections(), 3);
        rig_.reset();
        events_.reset();
    }
}

// The Scripted rig is started alongside the back end and is keyed in Commander's place, so CmdTX
// and CmdRX never go to Commander.
TEST_F(CommanderTest, WithoutPttThroughCommanderThePttRigKeys)
{
    auto ptt = std::make_unique<ScriptedRig>();
    auto* const ptt_rig = ptt.get();
    ASSERT_TRUE(start(quick, std::move(ptt))) << failure().toStdString();
    EXPECT_TRUE(ptt_rig->journal.contains("do_start"));
    rig_->set(request(0, 0, true), 2);
    EXPECT_TRUE(ptt_rig->journal.contains("do_ptt(true)"));
    EXPECT_TRUE(last().ptt);
    names_for_poll(); // answered only after everything sent before it
    auto const sent = fake_->names().join(' ');
    EXPECT_FALSE(sent.contains("CmdTX") || sent.contains("CmdRX")) << sent.toStdString();
}

TEST_F(CommanderTest, PollingReadsTheTransmitFrequencyOnlyInSplitAndKeepsBothWhileTransmitting)
{
    ASSERT_TRUE(start()) << failure().toStdString();
    // With split off, a poll does not ask for the transmit frequency.
    EXPECT_EQ(names_for_poll(), (QStringList{"CmdGetFreq", "CmdSendSplit", "CmdSendMode"}));

    // The parameters tag reads 63 bytes: 23 for the frequency field, 17 for "<SuppressDual:1>Y"
    // and 23 for "<SuppressModeChange:1>Y".
    EXPECT_EQ(sent_by(request(0, 14078000), 2, 1),
              QStringList{"<command:11>CmdQSXSplit<parameters:63><xcvrfreq:10>14,078.000"
                          "<SuppressDual:1>Y<SuppressModeChange:1>Y"});
    EXPECT_EQ(names_for_poll(),
              (QStringList{"CmdGetFreq", "CmdGetTXFreq", "CmdSendSplit", "CmdSendMode"}));

    rig_->set(request(0, 14078000, true), 3);
    ASSERT_TRUE(last().ptt);
    {
        auto rig = fake_->lock();
        rig->frequency = 14078000;
        rig->tx_frequency = 14090000;
    }
    poll_until_published();
    EXPECT_EQ(last().frequency, 14074000u);
    EXPECT_EQ(last().tx_frequency, 14078000u);

    // Turning split off ends with CmdSplit off, and the report follows.
    EXPECT_EQ(sent_by(request(0, 0), 4, 3).last(), "<command:8>CmdSplit<parameters:8><1:3>off");
    EXPECT_EQ(last().split, Transceiver::SplitState::off);
}

// The parameters tag reads 62 bytes: 23 + 14 for "<xcvrmode:2>FM" + 25 for
// "<preservesplitanddual:1>Y". When Commander shows "DATA-U" and DIG_U is requested, only the
// frequency is set. A request with UNK does not even ask for the mode.
TEST_F(CommanderTest, FrequencyRequestsSetTheModeOnlyWhenCommanderShowsAnother)
{
    fake_->lock()->mode = "FM";
    ASSERT_TRUE(start()) << failure().toStdString();
    EXPECT_EQ(sent_by(request(7074000, 0, false, Transceiver::DIG_FM), 2, 2).last(),
              "<command:14>CmdSetFreqMode<parameters:62><xcvrfreq:10> 7,074.000<xcvrmode:2>FM"
              "<preservesplitanddual:1>Y");
    // FM reads back as FM, never as DIG_FM.
    EXPECT_EQ(names_for(request(7075000, 0, false, Transceiver::DIG_FM), 3, 2),
              (QStringList{"CmdSendMode", "CmdSetFreqMode"}));

    fake_->lock()->mode = "DATA-U";
    EXPECT_EQ(names_for(request(7076000, 0, false, Transceiver::DIG_U), 4, 2),
              (QStringList{"CmdSendMode", "CmdSetFreq"}));
    EXPECT_EQ(names_for(request(7077000), 5, 1), QStringList{"CmdSetFreq"});
}

// Several spellings read back as one mode. A name that is not recognised, here the lower-case
// "usb", is a failure that quotes it.
TEST_F(CommanderTest, ModeNamesReadBack)
{
    ASSERT_TRUE(start()) << failure().toStdString();
    struct Case
    {
        char const* name;
        Transceiver::MODE mode;
    };
    for (auto const& c : {Case{"Data-U", Transceiver::DIG_U}, Case{"DIGU", Transceiver::DIG_U},
                          Case{"WBFM", Transceiver::FM}, Case{"RTTY", Transceiver::FSK}}) {
        fake_->lock()->mode = c.name;
        poll_until_published();
        EXPECT_EQ(last().mode, c.mode) << c.name;
    }
    fake_->lock()->mode = "usb";
    names_for_poll();
    EXPECT_EQ(failure(), "failure: DX Lab Suite Commander sent an unrecognised mode: \"usb\"");
}

// Each case replaces one poll reply. A reply under the wrong tag, including one that differs only
// in case, fails as an incorrect response with the reply quoted. A reply under the right tag with
// a bad value fails as unrecognised.
TEST_F(CommanderTest, PolledRepliesThatAreNotUnderstoodFail)
{
    struct Case
    {
        char const* command;
        QByteArray reply;
        char const* failure;
    };
    Case const cases[] = {
        {"CmdGetFreq", "<CmdErr:3>bad",
         "DX Lab Suite Commander didn't respond correctly polling frequency: <CmdErr:3>bad"},
        {"CmdGetFreq", "<CmdFreq:3>bad", "DX Lab Suite Commander sent an unrecognized frequency"},
        {"CmdSendSplit", "<CmdSplit:5>MAYBE",
         "DX Lab Suite Commander sent an unrecognised split state: MAYBE"},
        {"CmdSendSplit", "<cmdsplit:2>ON",
         "DX Lab Suite Commander didn't respond correctly polling split status: <cmdsplit:2>ON"},
        {"CmdSendMode", "<CmdFreq:2>xx",
         "DX Lab Suite Commander didn't respond correctly polling mode: <CmdFreq:2>xx"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.failure);
        use_locale(english);
        ASSERT_TRUE(start()) << failure().toStdString();
        fake_->lock()->reply = [c](QString const& name, int) -> std::optional<QByteArray> {
            if (name == c.command)
                return c.reply;
            return std::nullopt;
        };
        names_for_poll();
        EXPECT_EQ(failure(), QString{"failure: "} + c.failure);
    }
}

TEST_F(CommanderTest, AReplySplitAcrossWritesIsReadWhole)
{
    fake_->lock()->split_replies = true;
    ASSERT_TRUE(start()) << failure().toStdString();
    EXPECT_EQ(last().frequency, 14074000u);
    EXPECT_EQ(last().split, Transceiver::SplitState::off);
}

// Every command gets an empty answer, so start's first command, CmdGetFreq, is retried until it is
// given up, and the failure names the command.
TEST_F(CommanderTest, ACommanderThatNeverAnswersIsGivenUpAfterFourWaits)
{
    fake_->lock()->reply = [](QString const&, int) {
        return std::optional<QByteArray>{QByteArray{}};
    };
    EXPECT_FALSE(start(impatient));
    EXPECT_EQ(failure(), "failure: DX Lab Suite Commander retries exhausted sending command "
                         "\"<command:10>CmdGetFreq<parameters:0>\"");
}

// Commander is registered with a network port and CAT PTT only. Asking for emulated split wraps
// the Commander back end in EmulateSplitTransceiver.
TEST(CommanderFactory, CommanderIsRegisteredAndBuilt)
{
    TransceiverFactory factory;
    auto const rigs = factory.supported_transceivers();
    ASSERT_TRUE(rigs.contains("DX Lab Suite Commander"));
    auto const commander = rigs["DX Lab Suite Commander"];
    EXPECT_EQ(commander.model_number, 9900);
    EXPECT_EQ(commander.port_type, TransceiverFactory::Capabilities::network);
    EXPECT_TRUE(commander.has_CAT_PTT);
    EXPECT_FALSE(commander.has_CAT_PTT_mic_data);
    EXPECT_FALSE(commander.has_CAT_indirect_serial_PTT);
    EXPECT_FALSE(commander.asynchronous);

    TransceiverFactory::ParameterPack params;
    params.rig_name = "DX Lab Suite Commander";
    params.ptt_type = TransceiverFactory::PTT_method_CAT;
    params.split_mode = TransceiverFactory::split_mode_emulate;
    auto const rig = factory.create(params, nullptr);
    auto const* const split = qobject_cast<EmulateSplitTransceiver*>(rig.get());
    ASSERT_NE(split, nullptr);
    EXPECT_NE(qobject_cast<DXLabSuiteCommanderTransceiver const*>(split->wrapped()), nullptr);
}
