// The main window's receive road, offscreen and without a sound card: a
// synthesised transmission in the shared minute buffer reaches dataSink block
// by block, decode scheduling hands the period to the window's decoder thread,
// and the frame appears as a line in the received-text pane when the GUI tick
// next drains the received frames.

#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "codec/Varicode.h"
#include "modem/DecodeData.h"
#include "modem/VeloxDecoder.h"
#include "modem/VeloxSubmode.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/velox_signal.h"
#include "widgets/SignalMeter.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using skyloom::test::FrameSignal;
using skyloom::test::SignalBlock;

class WindowReceive : public ::testing::Test, public WindowFixture
{
protected:
    WindowReceive() { pinClock(utcAt(12, 0, 15)); }
};

TEST_F(WindowReceive, AFrameInTheMinuteBufferIsDecodedAndShownInTheReceivedText)
{
    constexpr auto submode = Varicode::Normal;
    constexpr double sigma = 300;

    // The station starts listening as the period of 12:00:00 begins.
    clock->set(utcAt(12, 0, 0));
    build();
    ASSERT_TRUE(drive().monitor(true));
    auto* const decoder = window->findChild<VELOX::Decoder*>();
    ASSERT_NE(decoder, nullptr);
    // Connected after the window: each event reaches the window first.
    QSignalSpy events{decoder, &VELOX::Decoder::decodeEvent};

    // K1ABC asks this station for its SNR at the window's offset, 1500 Hz, in
    // the period that began at 12:00:00. No sound card: nothing else writes
    // the buffer.
    auto const frames =
        Varicode::buildMessageFrames("K1ABC", "FN42", "Q1TST", "SNR?", false, false, submode);
    ASSERT_EQ(frames.size(), 1);
    SignalBlock block;
    FrameSignal frame;
    frame.text = frames.first().first.toStdString();
    frame.type = frames.first().second;
    frame.freq_hz = 1500;
    frame.start_s = skyloom::test::frame_start(frame.submode, 0, 0.2);
    frame.amplitude = skyloom::test::tone_amplitude(-5, sigma);
    block.add_frame(frame);
    block.add_noise(sigma, 11);
    auto const samples = block.samples();
    std::copy(samples.begin(), samples.end(), dec_data.samples);

    // The detector's blocks of the period reach the window's slot as the clock
    // goes on; each run the scheduler starts ends before the next block.
    int const period = VELOX::Submode::samplesPerPeriod(submode);
    for (qint64 k = 3096; k <= period; k += 3096) {
        clock->set(utcAt(12, 0, 0).addMSecs(k * 1000 / RX_SAMPLE_RATE));
        ASSERT_TRUE(drive().dataSink(k));
        waitUntil([] { return !dec_data.params.new_data; });
    }
    auto* const meter = window->findChild<SignalMeter*>("signal_meter_widget");
    ASSERT_NE(meter, nullptr);
    auto* const reading = meter->findChild<QLabel*>();
    ASSERT_NE(reading, nullptr);
    EXPECT_NEAR(reading->text().toDouble(), 20 * std::log10(sigma), 1.5);

    // Runs were started for the growing window of the period, the last with
    // the whole transmission, and all of them ended.
    auto const finished = std::count_if(events.begin(), events.end(), [](QList<QVariant> const& e) {
        return std::holds_alternative<VELOX::Event::DecodeFinished>(
            e.at(0).value<VELOX::Event::Variant>());
    });
    EXPECT_GE(finished, 2);
    EXPECT_EQ(dec_data.params.utc, 120000);
    EXPECT_TRUE(dec_data.params.submodes & Varicode::submodeBit(submode));
    EXPECT_EQ(dec_data.params.start[Varicode::submodeIndex(submode)], 0);
    EXPECT_GE(dec_data.params.count[Varicode::submodeIndex(submode)],
              VELOX::Submode::samplesForSymbols(submode));

    // The next second of the GUI tick shows it.
    clock->advance(1000);
    auto* const pane = window->findChild<QTextEdit*>("textEditRX");
    ASSERT_NE(pane, nullptr);
    waitUntil([&] { return pane->toPlainText().contains("K1ABC: Q1TST SNR?"); });
    EXPECT_TRUE(pane->toPlainText().contains("(1500) - K1ABC: Q1TST SNR?"))
        << pane->toPlainText().toStdString();
    // Shown by the received activity and again as a command to this station:
    // the whole command takes the place of the frame's line.
    EXPECT_EQ(pane->toPlainText().count("K1ABC: Q1TST SNR?"), 1)
        << pane->toPlainText().toStdString();

    // The same tick redraws the activity tables: the offset with its frame,
    // and the call table's rows.
    auto* const band = window->findChild<QTableWidget*>("tableWidgetRXAll");
    auto* const calls = window->findChild<QTableWidget*>("tableWidgetCalls");
    ASSERT_NE(band, nullptr);
    ASSERT_NE(calls, nullptr);
    ASSERT_EQ(band->rowCount(), 1);
    EXPECT_EQ(band->item(0, 0)->data(Qt::UserRole).toInt(), 1500);
    EXPECT_TRUE(band->item(0, 5)->text().startsWith("K1ABC: Q1TST SNR?"))
        << band->item(0, 5)->text().toStdString();
    ASSERT_GE(calls->rowCount(), 1);
    EXPECT_EQ(calls->item(0, 1)->text(), "@ALLCALL");
}

} // namespace
