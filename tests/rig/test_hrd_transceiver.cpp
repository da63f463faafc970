// The Ham Radio Deluxe back end against a stand-in for its server on a
// loopback port: the wire protocol and its faults, the discovery of a radio's
// controls at start, and the rig operations as the commands they send.

#include "rig/TransceiverFactory.h"
#include "rig/hrd/HRDTransceiver.h"

#include "tests/rig/FakeHamRadioDeluxe.h"
#include "tests/rig/ScriptedRig.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using State = Transceiver::TransceiverState;
using Fault = FakeHamRadioDeluxe::Fault;

// Pauses the stand-in does not need; every exchange waits as long as it takes,
// so that a loaded machine cannot fail a test (CTest's timeout ends a hang).
RigProgramWaits const quick{-1, -1, 0, 0, 0, -1};
// For a server that does not answer: each wait for a reply gives up at once.
RigProgramWaits const impatient{-1, 50, 0, 0, 0};

State request(Radio::Frequency frequency, Radio::Frequency tx = 0, bool ptt = false,
              Transceiver::MODE mode = Transceiver::UNK)
{
    State state;
    state.online = true;
    state.frequency = frequency;
    // A tx of 0 asks for split off, and a frequency of 0 keeps the current receive frequency:
    // request(0, 14078000) still tunes receive to 14074000 below.
    state.tx_frequency = tx;
    state.ptt = ptt;
    state.mode = mode;
    return state;
}

class HRDTest : public ::testing::Test
{
protected:
    void SetUp() override { make_fake(); }

    // A two-VFO radio listening on VFO A, with a split button and one mode dropdown.
    void make_fake()
    {
        rig_.reset();
        fake_ = std::make_unique<FakeHamRadioDeluxe>();
        auto radio = fake_->lock();
        radio->buttons = QStringList{"VFO A", "VFO B", "Split", "TX"};
        // A pressed "VFO A" button is what the back end checks to learn the receive VFO ("get
        // button-select VFO~A" below).
        radio->down["VFO A"] = true;
        // Items are sent by name and by index in this list, so "CW" goes out as "CW 2" and "USB"
        // as "USB 1".
        radio->add_dropdown("Mode", {"LSB", "USB", "CW", "CW-R", "AM", "FM", "SPEC"}, "USB");
    }

    void TearDown() override
    {
        if (rig_)
            rig_->stop();
    }

    // Starts the back end on this thread; true when it is online.
    bool start(RigProgramWaits waits = quick, bool cat_ptt = true,
               TransceiverFactory::TXAudioSource source = TransceiverFactory::TX_audio_source_front,
               std::unique_ptr<TransceiverBase> ptt_rig = {})
    {
        if (!fake_->start())
            return false;
        // ptt_rig is moved in whole. It is null unless a test drives PTT through a separate rig.
        rig_ = std::make_unique<HRDTransceiver>(std::move(ptt_rig), fake_->address(), cat_ptt,
                                                source, 0, nullptr, waits);
        // The recorder is attached before start, so the start's own update or failure is captured.
        events_ = std::make_unique<RigEvents>(rig_.get());
        rig_->start(1);
        // A failed start publishes a failure and no online update, so the check looks at the last
        // update rather than at any update.
        return !events_->updates.isEmpty() && events_->updates.last().online;
    }

    // The commands a request sends, radio checks left out; "" when it fails.
    QStringList commands_for(State const& state, unsigned number)
    {
        auto const before = fake_->commands().size();
        // The number is the request's sequence number, which shows up in the published events as
        // "update #n".
        rig_->set(state, number);
        return fake_->commands().mid(before);
    }

    QStringList commands_for_poll()
    {
        auto const before = fake_->commands().size();
        // A direct call runs the back end's poll slot on this thread before returning, so the
        // poll's commands are already recorded when mid() reads them. The slot is found by name,
        // so it must stay invokable through the meta-object system.
        QMetaObject::invokeMethod(rig_.get(), "handle_timeout", Qt::DirectConnection);
        return fake_->commands().mid(before);
    }

    // Polls until the back end has published what it reads: a reading that
    // differs from the last command is held back for up to three polls.
    void poll_until_published()
    {
        for (int poll = 0; poll < 3; ++poll)
            commands_for_poll();
    }

    // Joins every failure event, so a test that expects no failure compares this with "".
    QString failure() const { return events_->events.filter("failure: ").join('\n'); }
    // Valid only after at least one update has been published, because QList::last needs a
    // non-empty list.
    State last() const { return events_->updates.last(); }

    std::unique_ptr<FakeHamRadioDeluxe> fake_;
    std::unique_ptr<HRDTransceiver> rig_;
    std::unique_ptr<RigEvents> events_;
};

QString interface_information()
{
    // Reads the file the back end writes at start. An empty string means the file could not be
    // opened.
    QFile file{QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
               "/HRD Interface Information.txt"};
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString{};
}

} // namespace

// The protocol.

TEST_F(HRDTest, AFramingServerIsSpokenToInFramedMessages)
{
    ASSERT_TRUE(start()) << failure().toStdString();
    auto const messages = fake_->messages();
    ASSERT_FALSE(messages.isEmpty());
    // Same 40-byte frame as in the HRDMessage tests, so the back end uses framing from its first
    // message.
    EXPECT_EQ(messages.first(), FakeHamRadioDeluxe::frame("get context"));
    EXPECT_EQ(messages.first().size(), 40);
    auto const transcript = fake_->transcript();
    // The transcript and the raw messages are parallel, one entry per command, so one index finds
    // both the text and the bytes.
    auto const get_frequency = transcript.indexOf("[1] get frequency");
    ASSERT_GE(get_frequency, 0) << "commands go to radio 1 once it is known";
    EXPECT_EQ(messages.at(get_frequency), FakeHamRadioDeluxe::frame("[1] get frequency"));
    EXPECT_EQ(messages.at(get_frequency).size(), 52);
    // The sixth command is the radio check made before the first addressed command. It goes out
    // without "[1] " because the radio number only comes from that same check.
    EXPECT_EQ(transcript.mid(0, 6), (QStringList{"get context", "get id", "get version",
                                                 "get radios", "get radio", "get radio"}))
        << "the first addressed command's radio check is not yet addressed";
    EXPECT_EQ(transcript.at(6), "[1] get vfo-count");
    EXPECT_EQ(transcript.at(7), "[1] get radio");
}

TEST_F(HRDTest, AnOlderServerIsSpokenToInTextLinesOnANewConnection)
{
    fake_->lock()->framed = false;
    ASSERT_TRUE(start()) << failure().toStdString();
    // The first connection tried framing and was dropped, and the second speaks in text lines.
    EXPECT_EQ(fake_->connections(), 2);
    auto const messages = fake_->messages();
    EXPECT_EQ(messages.first(), "get context\r");
    EXPECT_TRUE(messages.contains("[1] get frequency\r"));

    ASSERT_TRUE(commands_for(request(7074000), 2).contains("[1] set frequency-hz 7074000"));
    EXPECT_EQ(last().frequency, 7074000u);

    // A restart keeps the version found and does not ask again.
    rig_->stop();
    rig_->start(3);
    EXPECT_EQ(events_->events.last(), "update #3");
    // Each start opens a new connection, but the framing decision carries over, so "get context"
    // appears only once.
    EXPECT_EQ(fake_->connections(), 3);
    EXPECT_EQ(fake_->transcript().count("get context"), 1);
}

TEST_F(HRDTest, RepliesThatGoWrong)
{
    struct Case
    {
        char const* what;
        Fault fault;
        char const* reply;   // replaces the radio's when given
        char const* failure; // empty when the request succeeds
    };
    Case const cases[] = {
        {"split across two writes", Fault::split, nullptr, ""},
        {"first magic word wrong", Fault::bad_first_magic, nullptr, ""},
        {"second magic word wrong", Fault::bad_second_magic, nullptr, ""},
        {"both magic words wrong", Fault::bad_magic, nullptr,
         "Ham Radio Deluxe sent an invalid reply to our command \"set frequency-hz 7074000\""},
        {"lower-case ok", Fault::none, "ok",
         "Ham Radio Deluxe didn't respond to command \"set frequency-hz 7074000\" as expected"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        make_fake();
        ASSERT_TRUE(start()) << failure().toStdString();
        {
            auto radio = fake_->lock();
            // Faults and replies are keyed by the bare command, without the "[1] " prefix or
            // arguments.
            radio->faults["set frequency-hz"] = c.fault;
            if (c.reply)
                radio->replies["set frequency-hz"] = c.reply;
        }
        rig_->set(request(7074000), 2);
        bool const succeeds = QString{c.failure}.isEmpty();
        // Mirrors the HRDMessage cases: one wrong magic word still succeeds, both wrong is an
        // invalid reply, and the reply check is case-sensitive, so "ok" is refused.
        EXPECT_EQ(failure(), succeeds ? "" : QString{"failure: "} + c.failure);
        if (succeeds) {
            EXPECT_EQ(last().frequency, 7074000u);
        }
    }
}

// Framed or not, an unanswered "get context" is given three waits; then the
// server is tried in text lines, which it does not answer either.
TEST_F(HRDTest, AServerThatNeverFinishesAReplyIsGivenUp)
{
    // silent sends nothing and truncated sends part of a reply. Both must end in the same failure.
    for (auto const fault : {Fault::silent, Fault::truncated}) {
        make_fake();
        fake_->lock()->faults[""] = fault;
        // impatient makes each wait give up, so the start fails instead of hanging.
        EXPECT_FALSE(start(impatient));
        EXPECT_EQ(failure(),
                  "failure: Ham Radio Deluxe retries exhausted sending command \"get context\"");
        // Two connections: the framed attempt and then the attempt in text lines.
        EXPECT_EQ(fake_->connections(), 2);
    }
}

TEST_F(HRDTest, AServerThatHangsUpIsAFailure)
{
    ASSERT_TRUE(start()) << failure().toStdString();
    fake_->lock()->faults["set frequency-hz"] = Fault::hang_up;
    rig_->set(request(7074000), 2);
    // Only the start of the message is fixed, because the reason that follows comes from the
    // socket.
    EXPECT_TRUE(failure().startsWith(
        "failure: Ham Radio Deluxe failed to reply to command \"set frequency-hz 7074000\" "))
        << failure().toStdString();
}

// Without polls, a server that closes the connection (Ham Radio Deluxe ends)
// is found when it closes, not at the next command: one failure, with nothing
// asked of the server, which says so when the transmitter was keyed.
TEST_F(HRDTest, AServerThatClosesTheConnectionIsAFailureAtOnce)
{
    for (bool const keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "idle");
        make_fake();
        ASSERT_TRUE(start()) << failure().toStdString();
        if (keyed) {
            rig_->set(request(7074000, 0, true), 2);
            ASSERT_TRUE(last().ptt) << failure().toStdString();
        }
        // Taken before the hang-up, so the check below proves that nothing at all was sent
        // afterwards.
        auto const sent = fake_->transcript();

        fake_->hang_up();
        // The close arrives as a socket event, so the test spins the event loop until the failure
        // is published instead of calling into the back end.
        waitUntil([&] { return !failure().isEmpty(); });
        auto const expected =
            QString{"failure: Ham Radio Deluxe closed the connection"} +
            (keyed ? "\nPTT could not be released, the transmitter may still be keyed: " : "");
        EXPECT_TRUE(failure().startsWith(expected)) << failure().toStdString();
        // Exactly one failure: the close must not also be reported by a later step.
        EXPECT_EQ(events_->events.filter("failure: ").size(), 1);
        EXPECT_EQ(fake_->transcript(), sent);
        // No reconnection is attempted after the server closes.
        EXPECT_EQ(fake_->connections(), 1);
        rig_->stop();
    }
}

// The connections the back end closes itself are no failure: the first
// connection to an older server, dropped for one in text lines, a restart and
// a stop.
TEST_F(HRDTest, ClosingItsOwnConnectionIsNoFailure)
{
    // Delivers posted and pending events, so that any disconnect notice from a closed socket would
    // already have raised a failure before the checks.
    auto const handle_events = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    fake_->lock()->framed = false;
    ASSERT_TRUE(start()) << failure().toStdString();
    handle_events();
    rig_->stop();
    rig_->start(2);
    ASSERT_EQ(events_->events.last(), "update #2");
    handle_events();
    rig_->stop();
    handle_events();
    // Three connections: the dropped framed one, the text-line one, and the one opened by the
    // restart.
    EXPECT_EQ(fake_->connections(), 3);
    EXPECT_EQ(failure(), "");
}

TEST_F(HRDTest, ARadioThatVanishedIsNotSentTheCommand)
{
    ASSERT_TRUE(start()) << failure().toStdString();
    // The current radio no longer matches the one found at start, and the check before the set
    // detects this.
    fake_->lock()->current = "IC-9700";
    auto const before = fake_->transcript().size();
    rig_->set(request(7074000), 2);
    EXPECT_EQ(failure(), "failure: Ham Radio Deluxe: rig has disappeared or changed");
    auto const sent = fake_->transcript().mid(before);
    ASSERT_FALSE(sent.isEmpty());
    // The check comes first, and the set is abandoned after it fails.
    EXPECT_EQ(sent.first(), "[1] get radio");
    EXPECT_FALSE(sent.join('\n').contains("set frequency-hz"));
}

TEST_F(HRDTest, AServerWithoutAHostIsOnLocalhost)
{
    ASSERT_TRUE(fake_->start());
    // The address has a port and no host. The remaining arguments match those that start() passes.
    HRDTransceiver rig{{},   QString{":%1"}.arg(fake_->port()),
                       true, TransceiverFactory::TX_audio_source_front,
                       0,    nullptr,
                       quick};
    RigEvents events{&rig};
    rig.start(1);
    EXPECT_EQ(events.events.last(), "update #1");
    rig.stop();
}

// Discovery at start.

TEST_F(HRDTest, TheInterfaceInformationFileListsWhatTheServerOffers)
{
    {
        auto radio = fake_->lock();
        radio->radios = "1:IC-7300,2:FT-991";
        radio->sliders = QStringList{"AF gain"};
    }
    ASSERT_TRUE(start()) << failure().toStdString();
    // Spaces in names become "~", both in the file and in commands ("AF~gain", "VFO~A").
    EXPECT_EQ(interface_information(), "Id: Ham Radio Deluxe stand-in\n"
                                       "Version: 6.0\n"
                                       "Radios:\n"
                                       "\t1:IC-7300\n"
                                       "\t2:FT-991\n"
                                       "Current radio: IC-7300\n"
                                       "VFO count: 2\n"
                                       "Buttons: {VFO~A, VFO~B, Split, TX}\n"
                                       "Dropdowns:\n"
                                       "\tMode: {LSB, USB, CW, CW-R, AM, FM, SPEC}\n"
                                       "Sliders:\n"
                                       "\tAF~gain: {0, 100, 1}\n");
    // The slider range is asked for with the current radio's name, as found by discovery.
    EXPECT_TRUE(fake_->transcript().contains("[1] get slider-range IC-7300 AF~gain"));
}

TEST_F(HRDTest, NoCurrentRadioFailsTheStartWithTheFileWrittenSoFar)
{
    fake_->lock()->current = "";
    EXPECT_FALSE(start());
    EXPECT_EQ(failure(), "failure: Ham Radio Deluxe: no rig found");
    // The file stops at the line that failed, and nothing after the current radio is asked for.
    EXPECT_EQ(interface_information(), "Id: Ham Radio Deluxe stand-in\n"
                                       "Version: 6.0\n"
                                       "Radios:\n"
                                       "\t1:IC-7300\n"
                                       "Current radio: \n");
}

TEST_F(HRDTest, ModesMapOntoTheItemsOfTheModeDropdown)
{
    ASSERT_TRUE(start()) << failure().toStdString();
    struct Case
    {
        Transceiver::MODE mode;
        char const* selection;
    };
    // The highest item standing for a mode is chosen: "USB" serves DIG_U on a
    // radio without a data item.
    Case const cases[] = {{Transceiver::CW, "CW 2"},     {Transceiver::CW_R, "CW-R 3"},
                          {Transceiver::LSB, "LSB 0"},   {Transceiver::DIG_U, "USB 1"},
                          {Transceiver::DIG_L, "LSB 0"}, {Transceiver::AM, "AM 4"},
                          {Transceiver::DIG_FM, "FM 5"}, {Transceiver::USB, "USB 1"}};
    // Number 1 was used by start, so each set here takes the next sequence number and a different
    // frequency.
    unsigned number = 2;
    for (auto const& c : cases) {
        auto const sent = commands_for(request(7074000 + number, 0, false, c.mode), number);
        EXPECT_TRUE(sent.contains(QString{"[1] set dropdown Mode "} + c.selection)) << c.mode;
        ++number;
    }

    struct Reading
    {
        char const* shown;
        Transceiver::MODE mode;
    };
    for (auto const& r : {Reading{"CW-R", Transceiver::CW_R}, Reading{"CW", Transceiver::CW},
                          Reading{"USB", Transceiver::USB}, Reading{"FM", Transceiver::FM}}) {
        // Reading back maps the selected item to a mode: "CW-R" reads as CW_R, not CW.
        fake_->lock()->selected["Mode"] = r.shown;
        // A reading that differs from the last command is held back, so a single poll would not
        // publish it.
        poll_until_published();
        EXPECT_EQ(last().mode, r.mode) << r.shown;
    }

    // FSK has no item in the dropdown, so the request is refused before anything is tuned.
    EXPECT_FALSE(commands_for(request(7080000, 0, false, Transceiver::FSK), number)
                     .join(' ')
                     .contains("set frequency-hz"));
    EXPECT_EQ(failure(), "failure: Ham Radio Deluxe: rig doesn't support mode");
}

TEST_F(HRDTest, AModeItemThatNoModeListsFailsThePoll)
{
    ASSERT_TRUE(start()) << failure().toStdString();
    fake_->lock()->selected["Mode"] = "SPEC";
    // SPEC is an item in the dropdown but stands for no mode, and a single poll is enough to fail.
    commands_for_poll();
    EXPECT_EQ(failure(), "failure: Ham Radio Deluxe: sent an unrecognised mode");
}

TEST_F(HRDTest, TheTuningStepIsProbedAndTheDialPutBack)
{
    // Rounds to the nearest multiple of step. With a step of 10, 14074005 gives (14074005 + 5) /
    // 10 * 10 = 14074010.
    auto round_to = [](quint64 step) {
        return [step](quint64 f) { return (f + step / 2) / step * step; };
    };
    struct Case
    {
        char const* what;
        std::function<quint64(quint64)> tune;
        quint64 dial;
        int code;
    };
    Case const cases[] = {
        {"1 Hz steps", [](quint64 f) { return f; }, 14074000, 0},
        {"rounds to 10 Hz", round_to(10), 14074000, 1},
        {"rounds to 20 Hz", round_to(20), 14074000, 2},
        {"rounds to 100 Hz", round_to(100), 14074000, 2},
        {"truncates to 10 Hz", [](quint64 f) { return f / 10 * 10; }, 14074000, 0},
        {"dial off the 10 Hz grid", round_to(10), 14074005, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        make_fake();
        {
            auto radio = fake_->lock();
            radio->tune = c.tune;
            radio->vfo[0] = c.dial;
        }
        ASSERT_TRUE(start()) << failure().toStdString();
        // The resolution code is the first event the start publishes.
        EXPECT_EQ(events_->events.first(), QString{"resolution %1"}.arg(c.code));
        // Whatever the probe tuned, the dial ends where it began.
        EXPECT_EQ(fake_->lock()->vfo[0], c.dial);
        // A dial off the 10 Hz grid is left untouched: no tuning command is sent at all.
        if (c.dial % 10) {
            EXPECT_FALSE(fake_->transcript().join('\n').contains("set frequency-hz"));
        }
    }
}

TEST_F(HRDTest, FrequenciesAboveFourGigahertzAreReadWhole)
{
    {
        auto radio = fake_->lock();
        // Both values exceed 4294967295, so any 32-bit step while reading would corrupt them.
        radio->vfo[0] = 10368100000;
        radio->vfo[1] = 10368200000;
    }
    ASSERT_TRUE(start()) << failure().toStdString();
    poll_until_published();
    EXPECT_EQ(last().frequency, 10368100000u);
    EXPECT_EQ(last().tx_frequency, 10368200000u);
}

TEST_F(HRDTest, AReplyWithoutBothFrequenciesFailsInsteadOfRetuningTheOtherVfo)
{
    ASSERT_TRUE(start()) << failure().toStdString();
    // A reply with one frequency where two are expected.
    fake_->lock()->replies["get frequencies"] = "14074000";
    // Split tuning writes both VFOs from what it reads, so a short reply must stop it before "set
    // frequencies" could retune the other VFO.
    EXPECT_FALSE(
        commands_for(request(14074000, 14078000), 2).join(' ').contains("set frequencies"));
    EXPECT_EQ(
        failure(),
        "failure: Ham Radio Deluxe didn't respond to command \"get frequencies\" as expected");
}

// Rig operations.

TEST_F(HRDTest, SplitOnATwoVfoRadioKeepsTheReceiveVfo)
{
    ASSERT_TRUE(start()) << failure().toStdString();
    // The receive VFO is checked, both frequencies are read, the pair is written with A's receive
    // frequency kept, and Split is pressed last.
    EXPECT_EQ(
        commands_for(request(0, 14078000), 2),
        (QStringList{"[1] get button-select VFO~A", "[1] get frequencies",
                     "[1] set frequencies-hz 14074000 14078000", "[1] set button-select Split 1"}));
    EXPECT_EQ(last().split, Transceiver::SplitState::on);
    EXPECT_EQ(last().tx_frequency, 14078000u);

    // Turning split off sends no tuning, only the VFO check and the Split release.
    EXPECT_EQ(commands_for(request(0, 0), 3),
              (QStringList{"[1] get button-select VFO~A", "[1] set button-select Split 0"}));
    EXPECT_EQ(last().split, Transceiver::SplitState::off);
}

TEST_F(HRDTest, ARadioListeningOnVfoBIsTunedTheOtherWayRound)
{
    {
        auto radio = fake_->lock();
        // Without VFO buttons, the receive VFO is read from the Receiver dropdown, and "Mute / RX"
        // means listening on B.
        radio->buttons = QStringList{"Spl On", "Spl Off"};
        radio->add_dropdown("Receiver", {"RX / Off", "Mute / RX"}, "Mute / RX");
    }
    ASSERT_TRUE(start()) << failure().toStdString();
    // The pair is always A then B, so with B receiving the transmit frequency goes first. The
    // split button is pressed by its "~" name.
    EXPECT_EQ(commands_for(request(0, 14078000), 2),
              (QStringList{"[1] get dropdown-text {Receiver}", "[1] get frequencies",
                           "[1] set frequencies-hz 14078000 14076000",
                           "[1] set button-select Spl~On 1"}));

    // Reversed: the receive frequency goes to VFO B, A keeps its own.
    EXPECT_EQ(commands_for(request(7074000, 14078000), 3),
              (QStringList{"[1] get frequencies", "[1] set frequencies-hz 14078000 7074000"}));

    // With separate on and off buttons, split is turned off by pressing "Spl Off", not by
    // releasing "Spl On".
    EXPECT_EQ(commands_for(request(7074000, 0), 4),
              (QStringList{"[1] get dropdown-text {Receiver}", "[1] set button-select Spl~Off 1"}));
    EXPECT_EQ(last().split, Transceiver::SplitState::off);
}

TEST_F(HRDTest, ARadioWithOneVfoIsTunedDirectly)
{
    fake_->lock()->vfo_count = 1;
    ASSERT_TRUE(start()) << failure().toStdString();
    // With one VFO, an unsplit request is a single direct tuning command.
    EXPECT_EQ(commands_for(request(7074000), 2), QStringList{"[1] set frequency-hz 7074000"});

    // Split: VFO B is selected, tuned and left again.
    EXPECT_EQ(commands_for(request(7074000, 7075000), 3),
              (QStringList{"[1] get button-select VFO~A", "[1] set button-select VFO~B 1",
                           "[1] set frequency-hz 7075000", "[1] set button-select VFO~A 1",
                           "[1] set button-select Split 1"}));
    // Each VFO keeps its own frequency after the round trip through VFO B.
    EXPECT_EQ(fake_->lock()->vfo[0], 7074000u);
    EXPECT_EQ(fake_->lock()->vfo[1], 7075000u);
}

TEST_F(HRDTest, WhileTransmittingARadioWithOneVfoIsNotReadBack)
{
    fake_->lock()->vfo_count = 1;
    ASSERT_TRUE(start()) << failure().toStdString();
    commands_for(request(7074000, 0, true), 2);
    ASSERT_TRUE(last().ptt);
    // While keyed, the poll asks only for the split state and reads no frequency.
    EXPECT_EQ(commands_for_poll(), QStringList{"[1] get button-select Split"});
}

TEST_F(HRDTest, CatPttPressesTheButtonOfTheChosenAudioInput)
{
    struct Case
    {
        QStringList buttons;
        TransceiverFactory::TXAudioSource source;
        char const* pressed;
    };
    // Rear audio presses "TX Alt" or "TX Data" when the radio has one, and "TX" otherwise. Front
    // audio always presses "TX".
    auto const rear = TransceiverFactory::TX_audio_source_rear;
    auto const front = TransceiverFactory::TX_audio_source_front;
    Case const cases[] = {
        {{"TX", "TX Alt"}, rear, "TX~Alt"},
        {{"TX", "TX Data"}, rear, "TX~Data"},
        {{"TX", "TX Alt"}, front, "TX"},
        {{"TX"}, rear, "TX"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.pressed);
        make_fake();
        fake_->lock()->buttons = c.buttons;
        ASSERT_TRUE(start(quick, true, c.source)) << failure().toStdString();
        // Keying tunes first and then presses, while unkeying releases first and then tunes, so
        // the radio is never retuned while the button is held.
        EXPECT_EQ(commands_for(request(7074000, 0, true), 2),
                  (QStringList{"[1] set frequency-hz 7074000",
                               QString{"[1] set button-select %1 1"}.arg(c.pressed)}));
        EXPECT_EQ(commands_for(request(7074000, 0, false), 3),
                  (QStringList{QString{"[1] set button-select %1 0"}.arg(c.pressed),
                               "[1] set frequency-hz 7074000"}));
    }
}

// A server that falls silent while the transmitter may be keyed (at the PTT
// press itself, or later while transmitting) is a rig failure once the PTT
// wait is over, though each wait for a reply alone would never end: the
// release is written at once, and the failure says the transmitter may still
// be keyed.
TEST_F(HRDTest, AServerSilentWhileKeyedIsAFailureAndIsToldToRelease)
{
    struct Case
    {
        char const* when;
        bool after_press;
    };
    for (auto const& c : {Case{"at the press", false}, Case{"while transmitting", true}}) {
        SCOPED_TRACE(c.when);
        make_fake();
        if (!c.after_press)
            fake_->lock()->silent_from = "set button-select TX 1";
        auto waits = quick;
        // Only the wait while keyed is bounded. quick leaves every other wait for a reply
        // unlimited.
        waits.ptt_ms = 200;
        ASSERT_TRUE(start(waits)) << failure().toStdString();
        rig_->set(request(7074000, 0, true), 2);
        if (c.after_press) {
            ASSERT_TRUE(last().ptt) << failure().toStdString();
            // The press was answered, and the poll that follows is the first exchange to go
            // unanswered.
            fake_->lock()->silent = true;
            commands_for_poll();
        }
        EXPECT_TRUE(failure().contains("in time while the transmitter may be keyed"))
            << failure().toStdString();
        EXPECT_TRUE(failure().contains("PTT could not be released, the transmitter may still be "
                                       "keyed"))
            << failure().toStdString();
        // The release is written even though nothing answers, and it must appear after the press.
        fake_->wait_until([](HamRadioDeluxeRadio const&, QStringList const& transcript) {
            return transcript.lastIndexOf("[1] set button-select TX 0") >
                   transcript.indexOf("[1] set button-select TX 1");
        });
        rig_->stop();
        // The back end is destroyed here, so the next case's make_fake starts with nothing left
        // running.
        rig_.reset();
    }
}

TEST_F(HRDTest, WithoutCatPttThePttRigKeysAndNothingGoesToTheServer)
{
    auto ptt = std::make_unique<ScriptedRig>();
    // A raw pointer is kept, because ownership moves into the back end and the journal is read
    // afterwards.
    auto* const ptt_rig = ptt.get();
    ASSERT_TRUE(start(quick, false, TransceiverFactory::TX_audio_source_front, std::move(ptt)))
        << failure().toStdString();
    EXPECT_TRUE(ptt_rig->journal.contains("do_start"));
    // No TX button command reaches the server. Keying went to the PTT rig instead.
    EXPECT_FALSE(commands_for(request(7074000, 0, true), 2).join(' ').contains("TX"));
    EXPECT_TRUE(ptt_rig->journal.contains("do_ptt(true)"));
    EXPECT_TRUE(last().ptt);
    EXPECT_TRUE(ptt_rig->actual_state().ptt);

    // The PTT rig's release fails, and the back end's failure carries that rig's own text.
    ptt_rig->failures["do_ptt(false)"] = "PTT port gone";
    rig_->set(request(7074000, 0, false), 3);
    EXPECT_TRUE(failure().contains("PTT port gone")) << failure().toStdString();
}

TEST_F(HRDTest, ASplitDropdownThatReadsNoItemIsReadOnce)
{
    {
        auto radio = fake_->lock();
        radio->buttons = QStringList{};
        // "---" is not an item of the dropdown, so the split state reads as no item.
        radio->add_dropdown("Split", {"Off", "On"}, "---");
    }
    ASSERT_TRUE(start()) << failure().toStdString();
    auto const polls = commands_for_poll() + commands_for_poll();
    // After reading no item, the split dropdown is not asked again on later polls.
    EXPECT_EQ(polls.count("[1] get dropdown-text {Split}"), 1);

    // Split is still set through the dropdown, by item name and index.
    EXPECT_EQ(commands_for(request(14074000, 14078000), 2).last(), "[1] set dropdown Split On 1");
}

TEST_F(HRDTest, ThePollDumpIsSentOnlyWithTheBackEndsDebugOutput)
{
    ASSERT_TRUE(start()) << failure().toStdString();
    // A plain poll asks for exactly these three values.
    EXPECT_EQ(commands_for_poll(),
              (QStringList{"[1] get button-select Split", "[1] get frequencies",
                           "[1] get dropdown-text {Mode}"}));

    // Enabling this logging category adds the dump of every control to the poll.
    QLoggingCategory::setFilterRules("hrdtransceiver.velox.debug=true");
    auto const dumped = commands_for_poll();
    // Resetting the rules keeps the debug output from leaking into later tests.
    QLoggingCategory::setFilterRules({});
    EXPECT_EQ(dumped.mid(0, 5),
              (QStringList{"[1] get button-select VFO~A", "[1] get button-select VFO~B",
                           "[1] get button-select Split", "[1] get button-select TX",
                           "[1] get dropdown-text {Mode}"}));
    EXPECT_EQ(dumped.size(), 8);
}

TEST(HRDFactory, TheFactoryBuildsAPttRigBesideTheBackEndUnlessPttIsByCat)
{
    FakeHamRadioDeluxe fake;
    {
        auto radio = fake.lock();
        radio->buttons = QStringList{"TX"};
    }
    ASSERT_TRUE(fake.start());
    TransceiverFactory factory;
    auto const rigs = factory.supported_transceivers();
    ASSERT_TRUE(rigs.contains("Ham Radio Deluxe"));
    EXPECT_EQ(rigs["Ham Radio Deluxe"].model_number, 9901);
    EXPECT_TRUE(factory.has_CAT_PTT_mic_data("Ham Radio Deluxe"));
    EXPECT_EQ(factory.CAT_port_type("Ham Radio Deluxe"), TransceiverFactory::Capabilities::network);

    TransceiverFactory::ParameterPack params;
    params.rig_name = "Ham Radio Deluxe";
    params.network_port = fake.address();
    // With CAT PTT, the factory returns the HRDTransceiver itself, as the qobject_cast checks.
    params.ptt_type = TransceiverFactory::PTT_method_CAT;
    {
        auto const rig = factory.create(params, nullptr);
        ASSERT_NE(qobject_cast<HRDTransceiver*>(rig.get()), nullptr);
        RigEvents events{rig.get()};
        rig->start(1);
        EXPECT_EQ(events.events.last(), "update #1");
        rig->stop();
    }

    // A PTT port that cannot be opened fails the start before the server is asked.
    params.ptt_type = TransceiverFactory::PTT_method_DTR;
    // With DTR, a PTT rig is built beside the back end on a port that cannot be opened.
    params.ptt_port = "/nonexistent/skyloom-ptt";
    auto const rig = factory.create(params, nullptr);
    RigEvents events{rig.get()};
    auto const connections = fake.connections();
    rig->start(1);
    EXPECT_TRUE(events.events.last().startsWith("failure: Hamlib error: "))
        << events.events.last().toStdString();
    // No connection to the server is made: the start fails before the server is asked anything.
    EXPECT_EQ(fake.connections(), connections);
}
