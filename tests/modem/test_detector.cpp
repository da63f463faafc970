#include "modem/DecodeData.h"
#include "modem/Detector.h"
#include "tests/support/PinnedClock.h"

#include <QMutexLocker>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace {

// Frames of 16-bit samples, one or two per frame, as the sound card delivers them.
QByteArray frames(const std::vector<std::int16_t>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()),
                      qsizetype(samples.size() * sizeof(std::int16_t)));
}

QByteArray constantMono(std::int16_t value, qint64 count)
{
    return frames(std::vector<std::int16_t>(std::size_t(count), value));
}

class DetectorTest : public ::testing::Test
{
protected:
    void openWith(AudioDevice::Channel channel)
    {
        ASSERT_TRUE(detector.initialize(QIODevice::WriteOnly, channel));
    }

    int writeIndex() const { return dec_data.params.write_index; }

    PinnedClock clock{utcAt(12, 0, 0)};
    Detector detector{12000, 60};
    static constexpr qint64 block = 4 * Detector::maxBlockSize;
};

TEST_F(DetectorTest, StartsAtTheClockPositionWithAnEmptyBuffer)
{
    EXPECT_EQ(writeIndex(), 0);
    EXPECT_EQ(dec_data.samples[0], 0);
    EXPECT_EQ(dec_data.samples[RX_SAMPLE_COUNT - 1], 0);
    EXPECT_EQ(detector.blockSize(), 3584u);
}

TEST_F(DetectorTest, DecimatesAToneWithItsFrequencyAndLevel)
{
    openWith(AudioDevice::Mono);
    constexpr double amplitude = 10000;
    std::vector<std::int16_t> tone(8 * block);
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = std::int16_t(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * 1000 * n / 48000.0)));
    EXPECT_EQ(detector.write(frames(tone)), qint64(tone.size() * 2));
    ASSERT_EQ(writeIndex(), 8 * 3584);

    // Goertzel-style correlation over whole cycles after the filter has settled.
    const auto level = [](double frequency) {
        double re = 0, im = 0;
        const int from = 1200, count = 24000;
        for (int n = from; n < from + count; ++n) {
            re += dec_data.samples[n] * std::cos(2 * std::numbers::pi * frequency * n / 12000);
            im += dec_data.samples[n] * std::sin(2 * std::numbers::pi * frequency * n / 12000);
        }
        return 2 * std::hypot(re, im) / count;
    };
    EXPECT_GT(level(1000), 0.9 * amplitude);
    EXPECT_LT(level(1000), 1.2 * amplitude);
    EXPECT_LT(level(1500), 0.01 * amplitude);
}

TEST_F(DetectorTest, TakesTheRadioChannelOutOfEachFrame)
{
    struct Case
    {
        AudioDevice::Channel channel;
        int expected; // DC gain of the filter is about 1.056
    };
    for (const Case& c : {Case{AudioDevice::Left, 1056}, Case{AudioDevice::Right, -2112},
                          Case{AudioDevice::Both, 1056}}) {
        SCOPED_TRACE(c.channel);
        detector.close();
        detector.clear();
        openWith(c.channel);
        std::vector<std::int16_t> stereo;
        for (qint64 i = 0; i < 2 * block; ++i)
            stereo.insert(stereo.end(), {1000, -2000});
        detector.write(frames(stereo));
        EXPECT_NEAR(dec_data.samples[2 * 3584 - 1], c.expected, 1);
    }
}

TEST_F(DetectorTest, LessThanOneFrameStoresNothing)
{
    openWith(AudioDevice::Left);
    QSignalSpy spy(&detector, &Detector::framesWritten);
    EXPECT_EQ(detector.write(QByteArray(2, '\x7f')), 2);
    for (qint64 i = 0; i < block - 1; ++i)
        detector.write(frames({5000, 5000}));
    EXPECT_EQ(spy.count(), 0);
    detector.write(frames({5000, 5000}));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(DetectorTest, FullScaleInputSaturatesInsteadOfWrapping)
{
    openWith(AudioDevice::Mono);
    detector.write(constantMono(32767, 2 * block));
    EXPECT_EQ(dec_data.samples[2 * 3584 - 1], 32767);
    detector.write(constantMono(-32768, 2 * block));
    EXPECT_EQ(dec_data.samples[4 * 3584 - 1], -32768);
}

TEST_F(DetectorTest, FillsTheWholeMinuteThenDropsUntilTheNextMinute)
{
    std::fill(std::begin(dec_data.samples), std::end(dec_data.samples), 1); // last minute
    openWith(AudioDevice::Mono);
    QSignalSpy spy(&detector, &Detector::framesWritten);
    detector.write(constantMono(1000, 200 * block));
    ASSERT_EQ(spy.count(), 200);
    EXPECT_EQ(spy.last().at(0).toLongLong(), 716800);

    // The last, partial block of the minute is stored too: no sample keeps the
    // previous minute's audio.
    detector.write(constantMono(1000, block));
    EXPECT_EQ(spy.last().at(0).toLongLong(), RX_SAMPLE_COUNT);
    EXPECT_NEAR(dec_data.samples[716800], 1056, 1);
    EXPECT_NEAR(dec_data.samples[RX_SAMPLE_COUNT - 1], 1056, 1);

    // Beyond the minute's buffer audio is dropped but still reported as consumed.
    EXPECT_EQ(detector.write(constantMono(1000, block)), 2 * block);
    EXPECT_EQ(writeIndex(), RX_SAMPLE_COUNT);

    // Across the minute boundary the partial block is discarded and writing
    // starts at index 0.
    clock.set(utcAt(12, 0, 59, 900));
    detector.write(constantMono(-500, block / 2));
    clock.set(utcAt(12, 1, 0, 100));
    detector.write(constantMono(-500, block));
    EXPECT_EQ(writeIndex(), 3584);
    EXPECT_EQ(spy.last().at(0).toLongLong(), 3584);
}

// Capture that runs ahead of the clock reaches the end of the buffer before the
// minute does; a delivery across that end, with part of a block collected, stores
// what fits and drops the rest.
TEST_F(DetectorTest, ADeliveryAcrossTheEndOfTheBufferStoresWhatFits)
{
    openWith(AudioDevice::Mono);
    QSignalSpy spy(&detector, &Detector::framesWritten);
    detector.write(constantMono(1000, 200 * block + block / 2));
    ASSERT_EQ(spy.count(), 200);
    EXPECT_EQ(detector.write(constantMono(-1000, block)), 2 * block);
    EXPECT_EQ(spy.count(), 201);
    EXPECT_EQ(writeIndex(), RX_SAMPLE_COUNT);
    EXPECT_NEAR(dec_data.samples[RX_SAMPLE_COUNT - 1], -1056, 1);
}

// The window's drift handler moves the write position from the GUI thread
// whenever a decode brings a new drift, and decodes end near the end of the
// minute. A reset while a write announces its blocks must neither keep the
// write from ending nor deadlock, whether a slot on the writing thread or
// another thread makes it.
class DetectorResetTest : public DetectorTest
{
protected:
    DetectorResetTest()
    {
        openWith(AudioDevice::Mono);
        announcement = QObject::connect(
            &detector, &Detector::framesWritten, &detector,
            [this](qint64 k) {
                announced.push_back(k);
                if (announced.size() == 1)
                    duringFirstAnnouncement();
                else if (announced.size() > 3 && !runaway) {
                    // More announcements than blocks: the write does not end.
                    // Move the position back so that it can, and fail.
                    runaway = true;
                    clock.set(utcAt(12, 0, 0));
                    detector.resetBufferPosition();
                }
            },
            Qt::DirectConnection);
    }

    virtual void duringFirstAnnouncement() = 0;

    // After the write of three blocks, a reset to 59.9 s into the minute.
    void expectTheWriteEndedAndCaptureGoesOn()
    {
        EXPECT_FALSE(runaway);
        EXPECT_EQ(announced, (std::vector<qint64>{3584, 2 * 3584, 3 * 3584}));
        EXPECT_EQ(writeIndex(), 718800);

        // Capture goes on from there to the end of the buffer, and from 0 in
        // the next minute.
        QObject::disconnect(announcement);
        QSignalSpy spy(&detector, &Detector::framesWritten);
        detector.write(constantMono(1000, block));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.last().at(0).toLongLong(), RX_SAMPLE_COUNT);
        clock.set(utcAt(12, 1, 0, 100));
        detector.write(constantMono(1000, block));
        EXPECT_EQ(spy.last().at(0).toLongLong(), 3584);
    }

    QMetaObject::Connection announcement;
    std::vector<qint64> announced;
    bool runaway = false;
};

class ResetFromTheAnnouncingThread : public DetectorResetTest
{
    // As a directly connected drift handler would, and taking the lock as
    // decode scheduling does: neither may deadlock.
    void duringFirstAnnouncement() override
    {
        clock.set(utcAt(12, 0, 59, 900));
        detector.resetBufferPosition();
        QMutexLocker lock(&detector.mutex());
    }
};

TEST_F(ResetFromTheAnnouncingThread, EndsTheWrite)
{
    detector.write(constantMono(1000, 3 * block));
    expectTheWriteEndedAndCaptureGoesOn();
}

// One thread tells another that something has happened (standard-library
// primitives, which ThreadSanitizer follows).
class Handoff
{
public:
    void give()
    {
        {
            std::lock_guard lock{mutex_};
            given_ = true;
        }
        ready_.notify_all();
    }
    // False when nothing is given within the limit.
    bool take(std::chrono::seconds limit)
    {
        std::unique_lock lock{mutex_};
        return ready_.wait_for(lock, limit, [this] { return given_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    bool given_ = false;
};

class ResetFromAnotherThread : public DetectorResetTest
{
protected:
    // The writing thread holds the announcement until the other thread has
    // reset the position. The wait is bounded only so that a reset that cannot
    // take the lock fails the test instead of hanging it.
    void duringFirstAnnouncement() override
    {
        announcing.give();
        resetBlocked = !resetDone.take(std::chrono::seconds{60});
    }

    Handoff announcing, resetDone;
    bool resetBlocked = false;
};

TEST_F(ResetFromAnotherThread, EndsTheWriteWithoutDeadlock)
{
    std::thread writer([this] { detector.write(constantMono(1000, 3 * block)); });
    const bool writing = announcing.take(std::chrono::seconds{60});
    if (writing) {
        clock.set(utcAt(12, 0, 59, 900));
        detector.resetBufferPosition();
    }
    resetDone.give();
    writer.join();
    ASSERT_TRUE(writing);
    EXPECT_FALSE(resetBlocked);
    expectTheWriteEndedAndCaptureGoesOn();
}

TEST_F(DetectorTest, RefusesBlockSizesThatWouldHangOrOverflow)
{
    detector.setBlockSize(0);
    detector.setBlockSize(3585);
    EXPECT_EQ(detector.blockSize(), 3584u);

    detector.setBlockSize(3096);
    EXPECT_EQ(detector.blockSize(), 3096u);
    openWith(AudioDevice::Mono);
    QSignalSpy spy(&detector, &Detector::framesWritten);
    detector.write(constantMono(1, 3 * 4 * 3096));
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.last().at(0).toLongLong(), 3 * 3096);
}

TEST_F(DetectorTest, PeriodSetsTheSecondInPeriodAndRefusesWhatWouldDivideByZero)
{
    clock.set(utcAt(12, 0, 20));
    EXPECT_EQ(detector.secondInPeriod(), 20);
    detector.setPeriod(15);
    EXPECT_EQ(detector.secondInPeriod(), 5);
    detector.setPeriod(0);
    detector.setPeriod(61);
    EXPECT_EQ(detector.secondInPeriod(), 5);
}

TEST_F(DetectorTest, MovingTheWriteIndexRotatesTheBuffer)
{
    struct Case
    {
        int fromMs, toMs;
        int fromIndex, toIndex;
    };
    // Moving back, and moving from 0 to the end of the buffer, rotate it left.
    for (const Case& c :
         {Case{84, 83, 1008, 996}, Case{0, 59999, 0, 719988}, Case{500, 500, 6000, 6000}}) {
        clock.set(utcAt(12, 0, 0).addMSecs(c.fromMs));
        detector.resetBufferPosition();
        ASSERT_EQ(writeIndex(), c.fromIndex);
        for (int i = 0; i < RX_SAMPLE_COUNT; ++i)
            dec_data.samples[i] = std::int16_t(i % 30000);
        clock.set(utcAt(12, 0, 0).addMSecs(c.toMs));
        detector.resetBufferPosition();
        ASSERT_EQ(writeIndex(), c.toIndex);
        const int delta = c.toIndex - c.fromIndex;
        for (int p : {0, 1, 5000, RX_SAMPLE_COUNT - 1}) {
            const int moved = ((p + delta) % RX_SAMPLE_COUNT + RX_SAMPLE_COUNT) % RX_SAMPLE_COUNT;
            EXPECT_EQ(dec_data.samples[moved], std::int16_t(p % 30000)) << p;
        }
    }
}

TEST_F(DetectorTest, DriftMovesTheStartPosition)
{
    clock.set(utcAt(12, 0, 10));
    DriftingDateTimeSingleton::getSingleton()->setDriftInner(-2500);
    detector.resetBufferPosition();
    EXPECT_EQ(writeIndex(), 7500 * 12);
    EXPECT_EQ(detector.secondInPeriod(), 7);
}

} // namespace
