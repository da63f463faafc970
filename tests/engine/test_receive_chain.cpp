// The receive side end to end, without a window or a sound card: a synthesised
// transmission in the shared minute buffer is measured block by block, decoded
// on the decoder thread, taken in and shown as a line of received text.

#include "codec/Varicode.h"
#include "engine/DecodeIntake.h"
#include "engine/ReceivedActivity.h"
#include "engine/ReceivedAudio.h"
#include "engine/RxActivityDisplay.h"
#include "modem/DecodeData.h"
#include "modem/TxLoop.h"
#include "modem/VeloxDecoder.h"
#include "modem/VeloxSubmode.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/velox_signal.h"

#include <QMutex>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using skyloom::test::FrameSignal;
using skyloom::test::SignalBlock;

TEST(ReceiveChain, ADirectedFrameInTheMinuteBufferBecomesALineOfReceivedText)
{
    PinnedClock clock{utcAt(12, 0, 15)};
    StationConfiguration configuration;
    constexpr auto submode = Varicode::Normal;
    constexpr double sigma = 300;

    // K1ABC asks this station (W9XYZ) for its SNR at 1500 Hz, in the period
    // that begins with the minute.
    auto const frames =
        Varicode::buildMessageFrames("K1ABC", "FN42", "W9XYZ", "SNR?", false, false, submode);
    ASSERT_EQ(frames.size(), 1);
    SignalBlock block;
    FrameSignal frame;
    frame.text = frames.first().first.toStdString();
    frame.type = frames.first().second;
    frame.submode = veloxcore::Submode::Normal;
    frame.freq_hz = 1500;
    frame.start_s = skyloom::test::frame_start(frame.submode, 0, 0.2);
    frame.amplitude = skyloom::test::tone_amplitude(-5, sigma);
    block.add_frame(frame);
    block.add_noise(sigma, 11);
    auto const samples = block.samples();
    std::copy(samples.begin(), samples.end(), dec_data.samples);

    // The detector's blocks of the period, as dataSink receives them.
    QMutex blockMutex;
    ReceivedAudio audio{dec_data, blockMutex};
    int const period = VELOX::Submode::samplesPerPeriod(submode);
    int due = 0;
    for (qint64 k = 3096; k <= period; k += 3096) {
        dec_data.params.write_index = int(k);
        due += audio.dataSink(k, submode, VELOX::Submode::period(submode), 1);
    }
    EXPECT_EQ(due, period / 3096);
    // Noise of 300 LSB reads about 49.5 dB; the frame adds a little.
    EXPECT_NEAR(audio.rxLevelDb(), 20 * std::log10(sigma), 1.);
    EXPECT_GT(audio.rxPeakDb(), audio.rxLevelDb());

    // Decode scheduling hands the period's window to the decoder thread.
    auto& params = dec_data.params;
    params = DecodeParameters{};
    params.utc = 120000;
    params.audio_offset_hz = 1500;
    params.start[Varicode::submodeIndex(submode)] = 0;
    params.count[Varicode::submodeIndex(submode)] = period;
    params.submodes = Varicode::submodeBit(submode);

    ReceivedActivity activity;
    DecodeIntake intake{activity, configuration.context()};
    intake.setDecoderRun(DriftingDateTimeSingleton::currentDateTimeUtc(), 14078000);
    QStringList allTxt;
    QObject::connect(&intake, &DecodeIntake::allTxtLine,
                     [&](QString const& line) { allTxt << line; });
    bool finished = false;
    QObject::connect(&intake, &DecodeIntake::decodeFinished, [&] { finished = true; });

    VELOX::Decoder decoder;
    QObject::connect(&decoder, &VELOX::Decoder::decodeEvent, &intake,
                     &DecodeIntake::processDecodeEvent);
    decoder.start(QThread::NormalPriority);
    decoder.decode();
    waitUntil([&] { return finished; });
    decoder.quit();

    ASSERT_EQ(allTxt.size(), 1);
    EXPECT_TRUE(allTxt.first().startsWith("2026-12-12 12:00:00")) << allTxt.first().toStdString();
    EXPECT_TRUE(allTxt.first().endsWith("K1ABC: W9XYZ SNR? ")) << allTxt.first().toStdString();
    ASSERT_EQ(activity.rxCommandQueue.size(), 1);
    EXPECT_EQ(activity.rxCommandQueue.first().from, "K1ABC");
    EXPECT_EQ(activity.rxCommandQueue.first().cmd, " SNR?");

    TxLoop cqLoop{"CQ calls"};
    RxActivityDisplay display{activity, configuration.context(), cqLoop};
    QStringList lines;
    QObject::connect(&display, &RxActivityDisplay::textDisplayed,
                     [&](QString const& text, int offset, QDateTime const& utc, bool, bool, bool) {
                         EXPECT_NEAR(offset, 1500, 2);
                         EXPECT_EQ(utc, utcAt(12, 0, 15));
                         lines << text;
                     });
    display.processRxActivity(1500);
    EXPECT_EQ(lines,
              QStringList{QString("K1ABC: W9XYZ SNR? %1 ").arg(configuration->stored().eot())});
}

} // namespace
