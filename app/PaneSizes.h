#pragma once

#include <QByteArray>
#include <QList>

#include <array>
#include <utility>

// What the main window's panes remember while they are hidden: the widths of
// the band-activity, text and call-activity panes of the text splitter and the
// height of the waterfall, the main splitter's last pane; and the window
// geometry kept for the layout without the controls. A width or height not yet
// known starts as its share of the splitter: a quarter, a half and a quarter of
// the width, a quarter of the height. Plain values: the window applies the
// sizes to its splitters.
class PaneSizes
{
public:
    // The activity panes at the ends of the text splitter.
    enum class ActivityPane { Band = 0, Call = 2 };

    // The text splitter's sizes once `pane` is shown or hidden, from its three
    // `sizes` now (0: a pane hidden) and its `width`. Shown, it and the text
    // get their remembered widths, and so does the other activity pane when it
    // is open; hidden, the open panes' widths are remembered first.
    QList<int> activityPaneShown(QList<int> sizes, int width, ActivityPane pane, bool show);
    // The main splitter's sizes once the waterfall is shown or hidden, from its
    // `sizes` now (the waterfall last, the texts second) and its `height`.
    // Hidden, its height is remembered and goes to the texts.
    QList<int> waterfallShown(QList<int> sizes, int height, bool show);

    QByteArray geometryNoControls() const { return geometryNoControls_; }
    void setGeometryNoControls(QByteArray geometry) { geometryNoControls_ = std::move(geometry); }

private:
    std::array<int, 3> widths_{};
    int waterfallHeight_ = 0;
    QByteArray geometryNoControls_;
};
