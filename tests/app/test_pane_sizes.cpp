// What the window's panes remember while hidden, as the splitter sizes the
// window applies.

#include "app/PaneSizes.h"

#include <gtest/gtest.h>

namespace {

using Pane = PaneSizes::ActivityPane;

TEST(PaneSizes, AnActivityPaneComesBackAtTheWidthItHadWhenHidden)
{
    PaneSizes panes;
    EXPECT_EQ(panes.activityPaneShown({300, 500, 200}, 1000, Pane::Band, false),
              (QList<int>{0, 500, 200}));
    // The splitter gave its room to the text meanwhile.
    EXPECT_EQ(panes.activityPaneShown({0, 800, 200}, 1000, Pane::Band, true),
              (QList<int>{300, 500, 200}));

    // The call pane likewise, and a hidden band pane stays hidden.
    EXPECT_EQ(panes.activityPaneShown({0, 800, 200}, 1000, Pane::Call, false),
              (QList<int>{0, 800, 0}));
    EXPECT_EQ(panes.activityPaneShown({0, 1000, 0}, 1000, Pane::Call, true),
              (QList<int>{0, 800, 200}));
}

TEST(PaneSizes, WidthsNotYetKnownStartAsAQuarterAHalfAndAQuarter)
{
    PaneSizes panes;
    // Both activity panes hidden when the window came up: nothing to remember.
    EXPECT_EQ(panes.activityPaneShown({0, 1200, 0}, 1200, Pane::Band, true),
              (QList<int>{300, 600, 0}));
    EXPECT_EQ(panes.activityPaneShown({300, 900, 0}, 1200, Pane::Call, true),
              (QList<int>{300, 600, 300}));
}

TEST(PaneSizes, AHiddenWaterfallGivesItsHeightToTheTextsAndTakesItBack)
{
    PaneSizes panes;
    EXPECT_EQ(panes.waterfallShown({40, 400, 160}, 600, false), (QList<int>{40, 560, 0}));
    EXPECT_EQ(panes.waterfallShown({40, 560, 0}, 600, true), (QList<int>{40, 560, 160}));

    // Shown before it was ever hidden: a quarter of the height.
    PaneSizes fresh;
    EXPECT_EQ(fresh.waterfallShown({40, 560, 0}, 600, true), (QList<int>{40, 560, 150}));
}

} // namespace
