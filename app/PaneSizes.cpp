/*
 * Computes splitter sizes for showing or hiding panes, keeping the remembered widths and height in
 * members between calls.
 */
#include "app/PaneSizes.h"

QList<int> PaneSizes::activityPaneShown(QList<int> sizes, int width, ActivityPane pane, bool show)
{
    // For example, a width of 1000 gives 250, 500 and 250; integer division drops any remainder.
    int const shares[] = {width / 4, width / 2, width / 4};
    for (int i = 0; i < 3; ++i) {
        if (widths_[i] == 0)
            widths_[i] = shares[i];
    }
    int const shown = int(pane);
    // The other pane is at the opposite end: Band (0) pairs with Call (2).
    int const other = 2 - shown;
    if (show) {
        sizes[shown] = widths_[shown];
        sizes[1] = widths_[1];
        if (sizes[other] != 0)
            sizes[other] = widths_[other];
    } else {
        for (int i = 0; i < 3; ++i) {
            if (sizes[i] != 0)
                widths_[i] = sizes[i];
        }
        sizes[shown] = 0;
    }
    return sizes;
}

QList<int> PaneSizes::waterfallShown(QList<int> sizes, int height, bool show)
{
    if (waterfallHeight_ == 0)
        waterfallHeight_ = height / 4;
    if (show) {
        sizes.last() = waterfallHeight_;
    } else {
        waterfallHeight_ = sizes.last();
        // The texts pane takes the waterfall's height, so the splitter's total stays the same.
        sizes[1] += sizes.last();
        sizes.last() = 0;
    }
    return sizes;
}
