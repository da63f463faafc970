/*
 * Checks legacy_decode's event order and its per-thread decoder objects. A run sends one
 * DecodeStarted, then a SyncStart for each selected submode with a non-empty window, from Ultra
 * down to Normal, then DecodeFinished, even when the handler throws. Most tests run on a fresh
 * thread because decoder_objects_in_thread counts objects kept on that thread from earlier calls.
 */
#include "decoder/legacy_decode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace veloxcore;

namespace {

// Runs the body on a fresh thread, so that it starts without decoder objects.
template <typename Body> void on_new_thread(Body body)
{
    std::thread(body).join();
}

// Window i starts at 1000*(i+1) and has count sizes[i]-i, so each SyncStart's position and size
// show which slot it came from; for example, slot 3 gives 4000 and 359997.
DecodeState silent_state(int submodes)
{
    DecodeState state;
    state.samples.assign(kBlockSamples, 0);
    state.submodes = submodes;
    state.sync_events = true;
    // Distinct window sizes tell the submodes apart in SyncStart.
    const int sizes[5] = {180000, 120000, 72000, 360000, 48000};
    for (int i = 0; i < 5; ++i) {
        state.start[i] = 1000 * (i + 1);
        state.count[i] = sizes[i] - i;
    }
    return state;
}

// The handler captures this, so the Recorder must outlive the decode call.
struct Recorder
{
    std::vector<DecodeEvent> events;
    DecodeEventHandler handler()
    {
        return [this](const DecodeEvent& e) { events.push_back(e); };
    }
};

TEST(LegacyDecode, NoSubmodesSendsStartAndFinishOnly)
{
    on_new_thread([] {
        Recorder r;
        EXPECT_EQ(legacy_decode(silent_state(0), r.handler()), 0u);
        ASSERT_EQ(r.events.size(), 2u);
        EXPECT_EQ(std::get<events::DecodeStarted>(r.events[0]).submodes, 0);
        EXPECT_EQ(std::get<events::DecodeFinished>(r.events[1]).decoded, 0u);
        EXPECT_EQ(decoder_objects_in_thread(), 0);
    });
}

TEST(LegacyDecode, RunsUltraSlowTurboFastNormalInThatOrder)
{
    on_new_thread([] {
        Recorder r;
        // Bit 64 is reported in DecodeStarted as part of 95, yet only the five submode bits
        // produce a SyncStart.
        EXPECT_EQ(legacy_decode(silent_state(31 | 64), r.handler()), 0u);
        ASSERT_EQ(r.events.size(), 7u);
        EXPECT_EQ(std::get<events::DecodeStarted>(r.events[0]).submodes, 95);
        // Slot 4 (Ultra) comes first, with 5000 and 48000-4, and slot 0 (Normal) comes last, with
        // 1000 and 180000.
        const std::pair<int, int> expected[] = {{5000, 48000 - 4},
                                                {4000, 360000 - 3},
                                                {3000, 72000 - 2},
                                                {2000, 120000 - 1},
                                                {1000, 180000}};
        for (int i = 0; i < 5; ++i) {
            const auto& s = std::get<events::SyncStart>(r.events[1 + i]);
            EXPECT_EQ(s.position, expected[i].first);
            EXPECT_EQ(s.size, expected[i].second);
        }
        EXPECT_TRUE(std::holds_alternative<events::DecodeFinished>(r.events[6]));
        EXPECT_EQ(decoder_objects_in_thread(), 5);
    });
}

TEST(LegacyDecode, EmptyWindowsContributeNothing)
{
    on_new_thread([] {
        DecodeState state = silent_state(1 | 2 | 16);
        // A zero count, a start of 720000 and a negative count each leave their submode without a
        // SyncStart.
        state.count[0] = 0;      // Normal
        state.start[1] = 720000; // Fast
        state.count[4] = -1;     // Ultra
        Recorder r;
        EXPECT_EQ(legacy_decode(state, r.handler()), 0u);
        EXPECT_EQ(r.events.size(), 2u); // no SyncStart
    });
}

TEST(LegacyDecode, ObjectsAreBuiltOnFirstUseAndKept)
{
    on_new_thread([] {
        // The second call adds only the Turbo object; the Ultra object from the first call is
        // reused.
        legacy_decode(silent_state(16), {});
        EXPECT_EQ(decoder_objects_in_thread(), 1);
        legacy_decode(silent_state(16 | 4), {}); // an empty handler is allowed
        EXPECT_EQ(decoder_objects_in_thread(), 2);
    });
}

TEST(LegacyDecode, RefusesAShortBlockBeforeSendingAnything)
{
    // This test does not run on a fresh thread; the length check throws before any event reaches
    // the handler.
    DecodeState state = silent_state(31);
    state.samples.resize(kBlockSamples - 1);
    Recorder r;
    EXPECT_THROW(legacy_decode(state, r.handler()), std::invalid_argument);
    EXPECT_TRUE(r.events.empty());
}

// A caller that waits for DecodeFinished must hear it even when the run fails.
TEST(LegacyDecode, FinishesBeforeAnExceptionPropagates)
{
    on_new_thread([] {
        std::vector<std::size_t> kinds;
        const DecodeEventHandler handler = [&](const DecodeEvent& e) {
            kinds.push_back(e.index());
            // Throwing at Ultra's SyncStart stops the run before Normal is reached.
            if (std::holds_alternative<events::SyncStart>(e))
                throw std::runtime_error("handler failed");
        };
        EXPECT_THROW(legacy_decode(silent_state(16 | 1), handler), std::runtime_error);
        // These are variant indices: 0 DecodeStarted, 1 SyncStart and 4 DecodeFinished.
        EXPECT_EQ(kinds, (std::vector<std::size_t>{0, 1, 4}));
    });
}

} // namespace

namespace {

TEST(LegacyDecode, ACallFromTheHandlerIsRefused)
{
    on_new_thread([] {
        const DecodeState state = silent_state(16);
        bool finished = false;
        const DecodeEventHandler handler = [&](const DecodeEvent& e) {
            if (std::holds_alternative<events::SyncStart>(e))
                legacy_decode(state, {});
            if (std::holds_alternative<events::DecodeFinished>(e))
                finished = true;
        };
        EXPECT_THROW(legacy_decode(state, handler), std::logic_error);
        EXPECT_TRUE(finished);
        // The refused nested call leaves no lasting block, so a later call on this thread returns
        // zero on silence.
        EXPECT_EQ(legacy_decode(state, {}), 0u); // the thread can decode again
    });
}

} // namespace
