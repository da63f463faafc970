// Transmit audio straight into the receive side, without a sound card: the
// modulator's samples go through the detector into the shared block at the
// position of a pinned clock, and the decoder thread finds the frame again.

#include "core/data_frames.h"
#include "modem/DecodeData.h"
#include "modem/Detector.h"
#include "modem/Modulator.h"
#include "modem/VeloxDecoder.h"
#include "modem/VeloxEncode.h"
#include "modem/VeloxSubmode.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/WaitUntil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One parameterised run: the submode sent and decoded, and the audio frequency in hertz the
// modulator places its tones at and the decoder is told to look near.
struct LoopbackCase
{
    Varicode::SubmodeType submode;
    double frequency;
};

class Loopback : public ::testing::TestWithParam<LoopbackCase>
{
};

TEST_P(Loopback, DecodesWhatTheModulatorSent)
{
    const LoopbackCase c = GetParam();
    // The loop below feeds the period's length plus 400 ms of audio; started 200 ms before the
    // boundary, that covers the whole frame with room after it.
    const int periodMs = VELOX::Submode::period(c.submode) * 1000;
    // Start 200 ms ahead of the boundary at 12:00:30, a boundary of every submode.
    PinnedClock clock(utcAt(12, 0, 29, 800));

    int consumed = 0;
    // consumed receives how much of the text was packed; only the packed frame's length is checked
    // here.
    const std::string frame =
        veloxcore::protocol::varicode::pack_data_message("HELLO WORLD", &consumed);
    ASSERT_EQ(frame.size(), 12u);
    // Submodes whose costas value is 0 use one sync pattern three times, the others three
    // different patterns; the frame only decodes if it carries the pattern of its submode.
    const auto& blocks =
        VELOX::Submode::costas(c.submode) == 0
            ? VELOX::CostasBlocks{{{4, 2, 5, 6, 1, 3, 0},
                                   {4, 2, 5, 6, 1, 3, 0},
                                   {4, 2, 5, 6, 1, 3, 0}}}
            : VELOX::CostasBlocks{
                  {{0, 6, 2, 3, 5, 4, 1}, {1, 5, 0, 2, 3, 6, 4}, {2, 5, 0, 6, 4, 1, 3}}};
    // Writes the frame's tones into the shared itone array, which the modulator reads as it sends;
    // the frame type 3 comes back as decoded[0].type.
    VELOX::encode(3, blocks, frame.c_str(), itone);

    // Built with the receive rate and buffer length, so the detector decimates the modulator's
    // output into dec_data exactly as it would live capture.
    Detector detector(RX_SAMPLE_RATE, RX_BUFFER_SECONDS);
    ASSERT_TRUE(detector.initialize(QIODevice::WriteOnly, AudioDevice::Mono));
    Modulator modulator;
    // Push-to-talk keyed a transmit delay before.
    modulator.start(c.frequency, c.submode, 0.5, clock.now - 500, nullptr, AudioDevice::Mono);

    // 100 ms of audio per step, the clock moving with it.
    std::vector<std::int16_t> chunk(4800);
    // Each step moves 4800 mono samples, 100 ms at 48 kHz, from modulator to detector, then
    // advances the clock, so both see the same simulated time and the detector's write position
    // follows the minute.
    for (int ms = 0; ms < periodMs + 400; ms += 100) {
        const qint64 bytes = qint64(chunk.size() * sizeof(std::int16_t));
        ASSERT_EQ(modulator.read(reinterpret_cast<char*>(chunk.data()), bytes), bytes);
        ASSERT_EQ(detector.write(reinterpret_cast<const char*>(chunk.data()), bytes), bytes);
        clock.advance(100);
    }

    // The period starts at 12:00:30, so its audio sits 30 s of receive samples into the minute
    // buffer.
    const int periodStart = 30 * RX_SAMPLE_RATE;
    {
        // The parameters live in the same shared block the detector writes into, so they are
        // filled under the detector's mutex.
        QMutexLocker lock(&detector.mutex());
        DecodeParameters& p = dec_data.params;
        // Reset to defaults first, so no field left from an earlier run reaches the decoder.
        p = DecodeParameters{};
        p.utc = 120030;
        p.audio_offset_hz = int(c.frequency);
        p.new_data = true;
        p.high_hz = 5000;
        p.write_index = dec_data.params.write_index;
        // start and count are per submode; together with the submodes bit they make the decoder
        // search only this submode's period.
        p.start[Varicode::submodeIndex(c.submode)] = periodStart;
        p.count[Varicode::submodeIndex(c.submode)] = VELOX::Submode::samplesPerPeriod(c.submode);
        p.submodes = Varicode::submodeBit(c.submode);
    }

    VELOX::Decoder decoder;
    QSignalSpy events(&decoder, &VELOX::Decoder::decodeEvent);
    // The decoder runs on its own thread; decode() only asks it to start, and is called under the
    // mutex as decode scheduling does.
    decoder.start(QThread::NormalPriority);
    {
        QMutexLocker lock(&detector.mutex());
        decoder.decode();
    }
    // A run ends with a DecodeFinished event; the spy collects events emitted from the decoder
    // thread until then.
    const auto finished = [&] {
        return !events.isEmpty() && std::holds_alternative<VELOX::Event::DecodeFinished>(
                                        events.last().at(0).value<VELOX::Event::Variant>());
    };
    waitUntil(finished);
    decoder.quit();

    std::vector<VELOX::Event::Decoded> decoded;
    for (const auto& args : events) {
        const auto event = args.at(0).value<VELOX::Event::Variant>();
        if (const auto* d = std::get_if<VELOX::Event::Decoded>(&event))
            decoded.push_back(*d);
    }
    // Exactly one decode: the frame found once, with its data, type and submode intact, at the
    // sent frequency and with a time offset near zero because the audio was aligned with the
    // period.
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].data, frame);
    EXPECT_EQ(decoded[0].type, 3);
    EXPECT_EQ(decoded[0].submode, c.submode);
    EXPECT_NEAR(decoded[0].freq, c.frequency, 1.0);
    EXPECT_NEAR(decoded[0].dt, 0.0, 0.1);
}

// Names each instantiation by the submode's number.
INSTANTIATE_TEST_SUITE_P(Submodes, Loopback,
                         ::testing::Values(LoopbackCase{Varicode::Normal, 1500.0},
                                           LoopbackCase{Varicode::Fast, 1212.5}),
                         [](const auto& info) { return std::to_string(info.param.submode); });

} // namespace
