/*
 * Checks the transmit modulator by pulling its 48 kHz 16-bit samples straight through read, with a
 * pinned clock deciding where in the period each start falls and when push-to-talk was keyed.
 * Which tone a stretch carries is found by correlating it with the eight tone frequencies and
 * taking the strongest, and phase continuity by the largest step between neighbouring samples.
 * SetUp fills the shared itone array that the modulator sends, and startOnTime puts the clock at
 * the first symbol's time so a test begins in the Active state. A fake audio backend checks how
 * the modulator drives a SoundOutput.
 */
#include "FakeAudio.h"
#include "modem/Modulator.h"
#include "modem/SoundOutput.h"
#include "modem/VeloxEncode.h"
#include "modem/VeloxSubmode.h"
#include "tests/support/PinnedClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// Reads frames × samplesPerFrame samples, two bytes each; a short read fails the calling test, and
// the unread rest of the vector stays zero.
std::vector<std::int16_t> pull(Modulator& modulator, qint64 frames, int samplesPerFrame = 1)
{
    std::vector<std::int16_t> out(std::size_t(frames * samplesPerFrame));
    const qint64 bytes =
        modulator.read(reinterpret_cast<char*>(out.data()), qint64(out.size() * 2));
    EXPECT_EQ(bytes, qint64(out.size() * 2));
    return out;
}

// Squared magnitude of the correlation of count samples with a complex exponential at frequency,
// for a 48 kHz sample rate; only compared between candidate frequencies, so there is no scaling.
double power(const std::int16_t* x, int count, double frequency)
{
    double re = 0, im = 0;
    for (int n = 0; n < count; ++n) {
        re += x[n] * std::cos(twoPi * frequency * n / 48000);
        im += x[n] * std::sin(twoPi * frequency * n / 48000);
    }
    return re * re + im * im;
}

// The largest step between neighbouring samples: a phase jump or a sudden
// amplitude change shows as a step far above what a smooth sine can make.
int largestStep(const std::vector<std::int16_t>& x, std::size_t from, std::size_t to)
{
    int step = 0;
    // Starts at from + 1 so each pair compared lies inside [from, to).
    for (std::size_t n = from + 1; n < to; ++n)
        step = std::max(step, std::abs(x[n] - x[n - 1]));
    return step;
}

class ModulatorTest : public ::testing::Test
{
protected:
    // Tones (5i + 3) mod 8 run 3, 0, 5, 2, …; since 5 is not a multiple of 8, neighbouring symbols
    // always differ, so every boundary changes the tone.
    void SetUp() override
    {
        for (int i = 0; i < VELOX_SYMBOL_COUNT; ++i)
            itone[i] = (i * 5 + 3) % 8;
    }

    // Starts a transmission exactly at the first symbol of a period. Here and
    // below push-to-talk was keyed a transmit delay before the start.
    void startOnTime(int submode, AudioDevice::Channel channel = AudioDevice::Mono,
                     double frequency = 1500)
    {
        clock.set(utcAt(12, 0, 0).addMSecs(VELOX::Submode::startDelayMS(submode)));
        // Push-to-talk 200 ms before with a 0.2 s transmit delay: the delay is already over, so
        // the first symbol sounds at once.
        modulator.start(frequency, submode, 0.2, clock.now - 200, nullptr, channel);
        ASSERT_EQ(modulator.state(), Modulator::Active);
    }

    PinnedClock clock{utcAt(12, 0, 0)};
    Modulator modulator;
};

TEST_F(ModulatorTest, AlignsTheFirstSymbolWithThePeriod)
{
    struct Case
    {
        QDateTime now;
        qint64 silentFrames;
    };
    // Normal: 15 s periods, 500 ms start delay, 48 frames per millisecond.
    for (const Case& c : {Case{utcAt(12, 0, 14, 850), 31200}, Case{utcAt(12, 0, 15, 300), 9600},
                          Case{utcAt(12, 0, 0, 0), 24000}}) {
        SCOPED_TRACE(c.now.toString().toStdString());
        clock.set(c.now);
        modulator.start(1000, Varicode::Normal, 0.2, clock.now - 200, nullptr, AudioDevice::Mono);
        EXPECT_EQ(modulator.state(), Modulator::Synchronizing);
        const auto silence = pull(modulator, c.silentFrames);
        EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](auto s) { return s == 0; }));
        EXPECT_EQ(modulator.state(), Modulator::Active);
        const auto tone = pull(modulator, 100);
        // A step above 100 between samples shows a tone has begun right after the silence.
        EXPECT_GT(largestStep(tone, 0, tone.size()), 100);
        modulator.stop();
    }
}

TEST_F(ModulatorTest, StartingLateCutsAwayTheSymbolsAlreadyOver)
{
    clock.set(utcAt(12, 0, 2, 500));
    modulator.start(1000, Varicode::Normal, 0.2, clock.now - 200, nullptr, AudioDevice::Mono);
    EXPECT_EQ(modulator.state(), Modulator::Active);
    // 96,000 samples into the frame: the second half of symbol 12.
    const auto rest = pull(modulator, 3840);
    std::vector<double> powers;
    // Correlates only the 3,840 frames left of symbol 12; its tone must be the strongest of the
    // eight.
    for (int tone = 0; tone < 8; ++tone)
        powers.push_back(power(rest.data(), 3840, 1000 + tone * 6.25));
    EXPECT_EQ(std::max_element(powers.begin(), powers.end()) - powers.begin(), itone[12]);
}

// The first tone sounds no earlier than the transmit delay after push-to-talk.
// A start that leaves less than that before the first symbol's time sends
// silence until the delay is over, then the frame where it stands by then: its
// first symbols are cut and it ends where it would have, not later. The tune
// carrier waits for the delay too.
TEST_F(ModulatorTest, KeepsTheTransmitDelayAfterPushToTalk)
{
    struct Case
    {
        QDateTime start;
        qint64 keyedMsBefore; // push-to-talk on, before the start
        qint64 silentFrames;
        int symbol;          // the symbol the tones begin in
        qint64 symbolFrames; // what is left of it
    };
    // Normal: 48 frames per ms, symbols of 7,680 frames, the first at 0.5 s.
    const qint64 symbolLength = 7680;
    // A whole frame is 79 symbols, 606,720 frames.
    const qint64 frameLength = 79 * symbolLength;
    for (const Case& c : {
             // Worked: at 0.300 with no keying ahead, the delay ends at 0.500, the first symbol's
             // time. At 0.400 it ends at 0.600, 9,600 frames later and 100 ms (4,800 frames) into
             // symbol 0. Keyed at 2.450, it ends at 2.650, 2.15 s into the frame: 103,200 frames,
             // symbol 13 with 3,360 of it gone.
             Case{utcAt(12, 0, 0, 300), 0, 9600, 0, symbolLength},
             Case{utcAt(12, 0, 0, 400), 0, 9600, 0, symbolLength - 4800},
             Case{utcAt(12, 0, 0, 450), 50, 7200, 0, symbolLength - 4800},
             Case{utcAt(12, 0, 0, 500), 200, 0, 0, symbolLength},
             Case{utcAt(12, 0, 2, 500), 50, 7200, 13, symbolLength - 3360},
         }) {
        SCOPED_TRACE(c.start.toString(Qt::ISODateWithMs).toStdString());
        clock.set(c.start);
        modulator.start(1000, Varicode::Normal, 0.2, clock.now - c.keyedMsBefore, nullptr,
                        AudioDevice::Mono);
        const auto out = pull(modulator, frameLength + 48000);
        const auto loud = [](std::int16_t s) { return s != 0; };
        const qint64 first = std::find_if(out.begin(), out.end(), loud) - out.begin();
        EXPECT_EQ(first, c.silentFrames);
        std::vector<double> powers;
        for (int tone = 0; tone < 8; ++tone)
            powers.push_back(power(out.data() + first, int(c.symbolFrames), 1000 + tone * 6.25));
        EXPECT_EQ(std::max_element(powers.begin(), powers.end()) - powers.begin(), itone[c.symbol]);
        // The fade takes the last samples to silence a few frames before the end.
        const qint64 cut = (c.symbol + 1) * symbolLength - c.symbolFrames;
        // Index one past the last non-zero sample.
        const qint64 last = out.rend() - std::find_if(out.rbegin(), out.rend(), loud);
        // The shortened frame must end where the whole one would have, within 48 frames (1 ms) to
        // allow for the fade.
        EXPECT_NEAR(double(last), double(first + frameLength - cut), 48);
        modulator.stop();
    }

    // The tune carrier keyed right at the start waits the 200 ms delay: 9,600 silent frames, then
    // a non-zero 9,601st.
    clock.set(utcAt(12, 0, 7, 123));
    modulator.tune(true);
    modulator.start(1200, Varicode::Normal, 0.2, clock.now, nullptr, AudioDevice::Mono);
    EXPECT_EQ(modulator.state(), Modulator::Synchronizing);
    const auto carrier = pull(modulator, 9601);
    EXPECT_TRUE(std::all_of(carrier.begin(), carrier.end() - 1, [](auto s) { return s == 0; }));
    EXPECT_NE(carrier.back(), 0);
    modulator.tune(false);
}

TEST_F(ModulatorTest, EverySymbolSendsItsToneWithoutPhaseJumps)
{
    for (int submode : {Varicode::Normal, Varicode::Ultra}) {
        SCOPED_TRACE(submode);
        startOnTime(submode);
        // Output samples per symbol, four per unit of samplesForOneSymbol: 7,680 in Normal, 1,536
        // in Ultra.
        const int symbolLength = 4 * VELOX::Submode::samplesForOneSymbol(submode);
        const double spacing = VELOX::Submode::toneSpacing(submode);
        const auto frame = pull(modulator, qint64(79) * symbolLength);
        for (int symbol = 0; symbol < 79; ++symbol) {
            std::vector<double> powers;
            for (int tone = 0; tone < 8; ++tone)
                powers.push_back(power(frame.data() + symbol * symbolLength, symbolLength,
                                       1500 + tone * spacing));
            EXPECT_EQ(std::max_element(powers.begin(), powers.end()) - powers.begin(),
                      itone[symbol])
                << "symbol " << symbol;
        }
        // A sine of amplitude 32767 at f hertz moves at most 32767 · 2πf / 48000 per sample,
        // largest at the top tone, 1500 + 7 · spacing; the 2 allows for rounding, and any phase
        // jump would step further.
        const double maxStep = 32767 * twoPi * (1500 + 7 * spacing) / 48000;
        EXPECT_LE(largestStep(frame, 0, frame.size()), maxStep + 2);
        modulator.stop();
    }
}

TEST_F(ModulatorTest, FadesOutSmoothlyToZeroThenSendsSilence)
{
    startOnTime(Varicode::Ultra);
    const int symbolLength = 4 * 384;
    const auto frame = pull(modulator, qint64(79) * symbolLength);
    // The fade covers the last 6.8 % of the last symbol, about 104 samples in Ultra.
    const std::size_t fadeStart = frame.size() - std::size_t(0.068 * symbolLength);
    // Full level until the fade, then nothing left at the end: no key click.
    EXPECT_GT(*std::max_element(frame.begin() + std::ptrdiff_t(fadeStart) - 200,
                                frame.begin() + std::ptrdiff_t(fadeStart)),
              32000);
    EXPECT_LE(std::abs(frame.back()), 30);
    const double maxStep = 32767 * twoPi * (1500 + 7 * 31.25) / 48000;
    EXPECT_LE(largestStep(frame, fadeStart - 1, frame.size()), maxStep + 2);

    // After the frame only silence follows, and the state stays Active rather than returning to
    // Idle by itself.
    for (int pullCount = 0; pullCount < 3; ++pullCount) {
        const auto after = pull(modulator, 4000);
        EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](auto s) { return s == 0; }));
    }
    EXPECT_EQ(modulator.state(), Modulator::Active);
}

TEST_F(ModulatorTest, SpreadsTheSampleOverTheChannelLayout)
{
    struct Case
    {
        AudioDevice::Channel channel;
        bool left, right;
    };
    for (const Case& c :
         {Case{AudioDevice::Left, true, false}, Case{AudioDevice::Right, false, true},
          Case{AudioDevice::Both, true, true}}) {
        SCOPED_TRACE(c.channel);
        startOnTime(Varicode::Fast, c.channel);
        // Two samples per frame: left, then right.
        const auto frames = pull(modulator, 1000, 2);
        bool leftSeen = false, rightSeen = false;
        for (std::size_t i = 0; i < frames.size(); i += 2) {
            leftSeen |= frames[i] != 0;
            rightSeen |= frames[i + 1] != 0;
            // With Both, each frame carries the same sample on both sides.
            if (c.left && c.right) {
                ASSERT_EQ(frames[i], frames[i + 1]);
            }
        }
        EXPECT_EQ(leftSeen, c.left);
        EXPECT_EQ(rightSeen, c.right);
        modulator.stop();
    }
}

TEST_F(ModulatorTest, NewAudioFrequencyTakesEffectWithoutAPhaseJump)
{
    startOnTime(Varicode::Normal);
    auto first = pull(modulator, 2000);
    // Changed 2,000 frames into symbol 0, which lasts 7,680, so the pull that follows still
    // belongs to that symbol.
    modulator.setAudioFrequency(2000);
    const auto second = pull(modulator, 5000);
    const double to = 2000 + itone[0] * 6.25, from = 1500 + itone[0] * 6.25;
    // The next 4,800 samples must carry symbol 0's tone at the new base frequency, far stronger
    // than at the old one.
    EXPECT_GT(power(second.data(), 4800, to), 100 * power(second.data(), 4800, from));
    first.insert(first.end(), second.begin(), second.end());
    // Across the change no step may exceed what a sine at the new, higher tone allows, so the
    // phase carries over.
    EXPECT_LE(largestStep(first, 0, first.size()), 32767 * twoPi * to / 48000 + 2);
}

TEST_F(ModulatorTest, TuneSendsASteadyCarrierAtOnce)
{
    // Tone 0 puts the carrier exactly at the audio frequency.
    itone[0] = 0;
    clock.set(utcAt(12, 0, 7, 123));
    modulator.tune(true);
    modulator.start(1200, Varicode::Normal, 0.2, clock.now - 200, nullptr, AudioDevice::Mono);
    EXPECT_EQ(modulator.state(), Modulator::Active);
    const auto carrier = pull(modulator, 48000);
    // A steady carrier: 1,200 Hz at least 1,000 times stronger than 10 Hz beside it over a full
    // second.
    EXPECT_GT(power(carrier.data(), 48000, 1200), 1000 * power(carrier.data(), 48000, 1210));
    EXPECT_GT(*std::max_element(carrier.end() - 100, carrier.end()), 32000);
    modulator.tune(false);
    // Turning tune off ends the transmission: Idle and the device closed.
    EXPECT_EQ(modulator.state(), Modulator::Idle);
    EXPECT_FALSE(modulator.isOpen());
}

// The tune carrier lasts 9,999 decoder symbol lengths counted in 48 kHz output
// samples: 80 s in Ultra, 400 s in Normal.
TEST_F(ModulatorTest, TuneCarrierEndsAfterItsLength)
{
    itone[0] = 0;
    for (int submode : {int(Varicode::Ultra), int(Varicode::Normal)}) {
        SCOPED_TRACE(submode);
        // Worked: Ultra 9,999 × 384 = 3,839,616 samples, 80 s at 48 kHz.
        const qint64 end = qint64{9999} * VELOX::Submode::samplesForOneSymbol(submode);
        const qint64 tail = 4800;
        modulator.tune(true);
        modulator.start(1200, submode, 0.2, clock.now - 200, nullptr, AudioDevice::Mono);
        // Pulls in chunks of at most 480,000 up to 4,800 samples before the end; the last 4,800
        // must still be loud, and the next 4,800 silent.
        for (qint64 done = 0; done < end - tail;) {
            const qint64 chunk = std::min<qint64>(480000, end - tail - done);
            pull(modulator, chunk);
            done += chunk;
        }
        const auto last = pull(modulator, tail);
        EXPECT_GT(*std::max_element(last.end() - 100, last.end()), 32000);
        const auto after = pull(modulator, tail);
        EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](auto s) { return s == 0; }));
        modulator.tune(false);
    }
}

TEST_F(ModulatorTest, DrivesTheSoundOutput)
{
    FakeAudioBackend backend;
    SoundOutput output;
    output.setFormat(QAudioDevice(), 1);
    clock.set(utcAt(12, 0, 0, 200));
    // With an output the modulator hands itself to the backend as the stream's device, one stream
    // per start.
    modulator.start(1000, Varicode::Fast, 0.2, clock.now - 200, &output, AudioDevice::Mono);
    ASSERT_EQ(backend.streams.size(), 1u);
    EXPECT_EQ(modulator.state(), Modulator::Active);
    modulator.start(1000, Varicode::Fast, 0.2, clock.now - 200, &output, AudioDevice::Mono);
    ASSERT_EQ(backend.streams.size(), 2u);
    EXPECT_EQ(backend.streams[0]->stops, 1); // restarting while Active stops first
    EXPECT_EQ(backend.last()->device_, &modulator);

    // stop(true) resets the stream instead of stopping it and closes the modulator, so read
    // returns −1.
    modulator.stop(true);
    EXPECT_EQ(backend.last()->resets, 1);
    EXPECT_EQ(backend.last()->stops, 0);
    EXPECT_EQ(modulator.state(), Modulator::Idle);
    char buffer[8];
    EXPECT_EQ(modulator.read(buffer, sizeof buffer), -1); // closed
}

} // namespace
