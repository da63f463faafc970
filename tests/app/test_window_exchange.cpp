// The program's main road end to end, offscreen, with its clock pinned, no
// sound card and the rig "None", whose push-to-talk answers as it is keyed: a
// peer station made of the lower layers (message codec, tone encoder, the test
// synthesiser and the decoder on a block of its own) talks to one real main
// window through the shared minute buffer. The peer's query is decoded and
// answered by the window's automatic reply, and the window's transmitted tones,
// synthesised, are decoded by the peer; a message to the station ends in its
// inbox, unread.

#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "decoder/legacy_decode.h"
#include "engine/Inbox.h"
#include "modem/DecodeData.h"
#include "modem/VeloxEncode.h"
#include "modem/VeloxSubmode.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/velox_signal.h"
#include "views/MessagePanel.h"
#include "widgets/SelfDestructMessageBox.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

using skyloom::test::FrameSignal;
using skyloom::test::SignalBlock;

constexpr auto submode = Varicode::Normal;
constexpr double sigma = 300;
QString const me = QStringLiteral("Q1TST");
QString const peer = QStringLiteral("K1ABC");

class WindowExchange : public ::testing::Test, public WindowFixture
{
protected:
    WindowExchange()
    {
        pinClock(utcAt(12, 0, 0));
        seed({{"Configuration/AutoreplyOnAtStartup", true},
              {"Configuration/AutoreplyConfirmation", false}});
    }

    static QString inboxFile() { return dataDir().filePath("inbox.db3"); }

    // The window starts listening, transmitter enabled, as the minute begins.
    void start()
    {
        clock->set(utcAt(12, 0, 0));
        build();
        ASSERT_TRUE(drive().monitor(true));
        window->findChild<QPushButton*>("monitorTxButton")->setChecked(true);
    }

    // The peer sends `text` to this station at 1500 Hz, one frame per period
    // from 12:00:00 on; the detector's blocks reach the window as the clock
    // goes on, through the periods the frames take.
    void peerSends(QString const& text)
    {
        auto const frames =
            Varicode::buildMessageFrames(peer, "EM73", me, text, false, false, submode);
        ASSERT_FALSE(frames.isEmpty());
        SignalBlock block;
        int const period = VELOX::Submode::samplesPerPeriod(submode);
        for (int i = 0; i < frames.size(); ++i) {
            FrameSignal frame;
            frame.text = frames.at(i).first.toStdString();
            frame.type = frames.at(i).second;
            frame.freq_hz = 1500;
            frame.start_s = skyloom::test::frame_start(frame.submode, i * period, 0.2);
            frame.amplitude = skyloom::test::tone_amplitude(-5, sigma);
            block.add_frame(frame);
        }
        block.add_noise(sigma, 11);
        auto const samples = block.samples();
        std::copy(samples.begin(), samples.end(), dec_data.samples);

        for (qint64 k = 3096; k <= period * frames.size(); k += 3096) {
            clock->set(utcAt(12, 0, 0).addMSecs(k * 1000 / RX_SAMPLE_RATE));
            ASSERT_TRUE(drive().dataSink(k));
            waitUntil([] { return !dec_data.params.new_data; });
        }
    }

    // What the peer decodes of the tones the window is sending: the frame
    // synthesised at the window's offset into a block of the peer's own.
    QStringList peerHears() const
    {
        FrameSignal frame;
        for (int i = 0; i < VELOX_SYMBOL_COUNT; ++i)
            frame.tones.push_back(VELOX::loadTone(itone, i));
        frame.freq_hz = 1500;
        frame.start_s = skyloom::test::frame_start(frame.submode, 0, 0);
        frame.amplitude = skyloom::test::tone_amplitude(0, sigma);
        SignalBlock block;
        block.add_frame(frame);
        block.add_noise(sigma, 23);

        veloxcore::DecodeState state;
        state.samples = block.samples();
        state.utc = 120100;
        state.audio_offset_hz = 1500;
        state.submodes = Varicode::submodeBit(submode);
        state.start[Varicode::submodeIndex(submode)] = 0;
        state.count[Varicode::submodeIndex(submode)] =
            veloxcore::profile(frame.submode).max_samples;
        QStringList heard;
        veloxcore::legacy_decode(state, [&heard](veloxcore::DecodeEvent const& event) {
            if (auto const* decoded = std::get_if<veloxcore::events::Decoded>(&event))
                heard << DecodedText{*decoded}.message();
        });
        return heard;
    }
};

TEST_F(WindowExchange, ASignalReportQueryIsAnsweredOnTheAir)
{
    start();
    peerSends("SNR?");

    // The reply goes out in a later period: the GUI tick runs through the
    // following minute, 100 ms at a time, until the station sends.
    auto* const send = window->findChild<QPushButton*>("startTxButton");
    for (int ms = 100; !send->text().startsWith("Sending"); ms += 100) {
        ASSERT_LT(ms, 60000) << "no reply was sent within a minute of the query";
        clock->set(utcAt(12, 0, 15).addMSecs(ms));
        ASSERT_TRUE(drive().stationTick());
        QCoreApplication::processEvents();
    }
    auto const heard = peerHears();
    ASSERT_EQ(heard.size(), 1) << heard.join('|').toStdString();
    EXPECT_TRUE(heard.first().startsWith(me + ": " + peer + " SNR "))
        << heard.first().toStdString();
}

// With the transmitter switched off the reply to a query waits, unsent; once it
// has waited too long to mean anything to the peer the window says it dropped
// it.
TEST_F(WindowExchange, AReplyHeldWhileTheTransmitterIsOffIsDroppedOnceStale)
{
    start();
    auto* const enable = window->findChild<QPushButton*>("monitorTxButton");
    enable->setChecked(false);
    peerSends("SNR?");
    auto* const pane = window->findChild<QTextEdit*>("textEditRX");
    auto* const send = window->findChild<QPushButton*>("startTxButton");
    auto const runTo = [&](QDateTime const& end) {
        for (auto t = driftedCurrentDateTimeUtc(); t < end; t = t.addMSecs(100)) {
            clock->set(t);
            ASSERT_TRUE(drive().stationTick());
            QCoreApplication::processEvents();
            ASSERT_FALSE(send->text().startsWith("Sending"));
        }
    };
    runTo(utcAt(12, 0, 20));
    ASSERT_FALSE(pane->toPlainText().contains("was dropped"));

    clock->set(utcAt(12, 15, 0));
    runTo(utcAt(12, 15, 20));
    auto const text = pane->toPlainText();
    EXPECT_TRUE(text.contains("An automatic reply waited 15 min to be sent, too long to be of use "
                              "to the station it answers, and was dropped: " +
                              peer + " SNR "))
        << text.toStdString();
}

TEST_F(WindowExchange, AMessageEndsUnreadInTheInbox)
{
    start();
    peerSends("MSG HELLO");
    // The next second of the GUI tick takes the message in.
    clock->advance(1000);
    Inbox inbox{inboxFile()};
    waitUntil([&] { return inbox.open() && inbox.countUnreadFrom(peer) == 1; });
    auto const [id, message] = inbox.firstUnreadFrom(peer);
    EXPECT_GT(id, 0);
    EXPECT_EQ(message.params().value("TEXT").toString(), "HELLO");

    // Its notice leaves the window usable.
    auto* const notice = window->findChild<SelfDestructMessageBox*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->windowTitle(), "New Message Received");
    EXPECT_EQ(notice->windowModality(), Qt::NonModal);

    // The message panel lists it, marked unread.
    auto* const panel = window->findChild<MessagePanel*>();
    ASSERT_NE(panel, nullptr);
    auto* const table = panel->findChild<QTableWidget*>("messageTableWidget");
    waitUntil([table] { return table->rowCount() == 1; });
    EXPECT_EQ(table->item(0, MessagePanel::Flag)->text(), "⚑");
    EXPECT_EQ(table->item(0, MessagePanel::Text)->text(), "HELLO");

    // The automatic acknowledgement leaves the transmit queue for the compose
    // box and goes out; the operator stops it to reply.
    auto* const box = window->findChild<QTextEdit*>("extFreeTextMsgEdit");
    waitUntil([box] { return box->toPlainText().contains(peer + " ACK"); });
    window->findChild<QPushButton*>("stopTxButton")->click();
    EXPECT_TRUE(box->toPlainText().isEmpty());

    // Its Reply addresses the sender in the compose box, ready for the text.
    table->selectRow(0);
    panel->findChild<QPushButton*>("replyPushButton")->click();
    EXPECT_EQ(box->toPlainText(), peer + " MSG [MESSAGE]");
    EXPECT_EQ(box->textCursor().selectedText(), "[MESSAGE]");
}

} // namespace
