/*
 * Tests the three static helpers of GuiTick. `plan` decides for each UTC second whether a period
 * starts, whether activity is due and whether the queues are worked. `transmitLabel` builds the
 * "Tx: " label. `msToNextTick` gives the delay to the next 100 ms boundary.
 */
#include "engine/GuiTick.h"

#include <gtest/gtest.h>

namespace {

TEST(GuiTick, DrainsActivityAtThePeriodBoundaryAndWhenFramesWait)
{
    struct Case
    {
        qint64 second;
        bool transmitting;
        bool framesWaiting;
        // The three flags expected in the pass that plan returns for this row.
        bool periodStart, activityDue, processQueues;
    } const cases[] = {
        // Periods of 15 s: second 15 starts one.
        {15, false, false, true, true, true},
        {16, false, false, false, true, true},
        {17, false, false, false, false, true},
        {17, false, true, false, true, true},
        // While sending only the first second of a period works the queues.
        {30, true, false, true, true, true},
        {31, true, false, false, true, false},
        {32, true, true, false, true, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.second);
        // Every row uses 15 s periods, so 15 and 30 start a period, 16 and 31 are the second that
        // follows, and 17 and 32 are later.
        auto const pass = GuiTick::plan(c.second, 15, c.transmitting, c.framesWaiting);
        EXPECT_EQ(pass.periodStart, c.periodStart);
        EXPECT_EQ(pass.activityDue, c.activityDue);
        EXPECT_EQ(pass.processQueues, c.processQueues);
    }
}

TEST(GuiTick, LabelsTheTransmissionInFortyCharacters)
{
    EXPECT_EQ(GuiTick::transmitLabel("Q1AAA: W9XYZ SNR -07", false), "Tx: Q1AAA: W9XYZ SNR -07");
    EXPECT_EQ(GuiTick::transmitLabel("Q1AAA: W9XYZ SNR -07", true), "Tx: TUNE");
    QString const longText = "Q1AAA: W9XYZ HELLO THERE HOW ARE YOU TODAY OM";
    // "Tx: " takes four characters, so only the first 36 characters of the text fit in forty.
    EXPECT_EQ(GuiTick::transmitLabel(longText, false), "Tx: " + longText.left(36));
    // Cut to 36 characters the X falls away, and the expected label shows that the trailing spaces
    // left behind are trimmed too.
    EXPECT_EQ(GuiTick::transmitLabel("CQ CQ                                      X", false),
              "Tx: CQ CQ");
}

TEST(GuiTick, RearmsOnTheNextHundredMilliseconds)
{
    // 970 ms past a 100 ms boundary leaves 30 ms. Exactly on a boundary gives a full 100, never 0,
    // and 99 ms past gives 1.
    EXPECT_EQ(GuiTick::msToNextTick(1'700'000'000'970), 30);
    EXPECT_EQ(GuiTick::msToNextTick(1'700'000'001'000), 100);
    EXPECT_EQ(GuiTick::msToNextTick(1'700'000'001'099), 1);
}

} // namespace
