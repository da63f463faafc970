#include "engine/TxDelay.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A stored delay that the transmit loops would refuse must never reach them:
// they would throw out of the window's constructor at every start.
TEST(TxDelay, StaysWithinWhatTheLoopsAccept)
{
    struct Case
    {
        double seconds;
        qint64 ms;
    };
    for (auto const& c : {Case{0.2, 200}, Case{0., 0}, Case{1., 1000}, Case{0.0004, 0},
                          Case{0.9996, 1000}, Case{1.5, 1000}, Case{3600., 1000}, Case{-0.1, 0},
                          Case{std::numeric_limits<double>::infinity(), 1000},
                          Case{-std::numeric_limits<double>::infinity(), 0},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0}})
        EXPECT_EQ(loopTxDelayMs(c.seconds), c.ms) << c.seconds;
}

} // namespace
