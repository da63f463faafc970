/*
 * Decodes eight noisy frames from eight threads released together, then decodes each frame again
 * on the main thread and requires identical results. Results gathers the belief-propagation and
 * ordered-statistics outputs and the tone encoding of the text, and its defaulted equality
 * compares them all in one check.
 */
#include "core/osd.h"
#include "core/tone_encoder.h"

#include "channel_signal.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

using namespace veloxcore::decoder;

namespace {

struct Work
{
    std::string text;
    Reliabilities received;
};

struct Results
{
    Codeword bp_codeword{};
    int bp_result = 0;
    Codeword osd_codeword{};
    int osd_result = 0;
    float osd_distance = 0.0f;
    veloxcore::Tones tones{};

    // Defaulted equality compares every member exactly, the float distance included, so the
    // concurrent and serial runs must match bit for bit.
    bool operator==(const Results&) const = default;
};

Results run(const Work& work)
{
    Results out;
    MessageBits message;
    out.bp_result = belief_propagation(work.received, message, out.bp_codeword, 60,
                                       EarlyStop::Stalled, nullptr);
    out.osd_result = ordered_statistics_decode(work.received, message, out.osd_codeword, 2,
                                               &out.osd_distance, true, nullptr, nullptr);
    veloxcore::legacy_encode(1,
                             veloxcore::protocol::costas(veloxcore::protocol::CostasType::MODIFIED),
                             work.text.data(), out.tones);
    return out;
}

} // namespace

// Decoder threads start together and make their first calls at once: the ordered-statistics
// generator is built on first use, and every thread must see it complete.
TEST(ChannelThreads, FirstCallsFromManyThreadsAtOnce)
{
    constexpr int kThreads = 8;
    channel_signal::NoisyChannel channel(77, 0.9f);
    std::vector<Work> work;
    for (int n = 0; n < kThreads; ++n) {
        const std::string text = channel.random_text();
        work.push_back({text, channel.transmit(channel_signal::encode(
                                  channel_signal::frame_message(text, n % 8)))});
    }

    // Each thread writes only its own slot, so the vector needs no lock, and joining the threads
    // before reading makes their writes visible.
    std::vector<Results> concurrent(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n) {
        threads.emplace_back([&, n] {
            // Every thread blocks here until all eight have arrived, so the first decoder calls
            // overlap.
            start.arrive_and_wait();
            concurrent[n] = run(work[n]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // The serial rerun after the joins is the reference that each concurrent result must equal.
    for (int n = 0; n < kThreads; ++n)
        EXPECT_EQ(concurrent[n], run(work[n])) << "thread " << n;
}
