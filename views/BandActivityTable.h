#pragma once

#include "engine/ActivityDetail.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class ApplicationContext;
class QTableWidget;
class TableOptions;
struct ReceivedActivity;

// One row of the band-activity table: the shown frames of one offset run
// together, with the values of the newest shown frame.
struct BandActivityRow
{
    QString text;       // empty: the offset gets no row
    QString newestPart; // the newest shown frame as it stands in the text
    ActivityDetail newest;
};

// Which of an offset's frames (oldest first) are shown and how they join.
// Frames older than `agingMinutes` whole minutes are hidden unless the offset
// is selected (0: none are). Without `showHeartbeats`, heartbeat frames are
// hidden with a frame ending in ": " just before them, and so is a frame
// containing " MSG ID " that nothing shown precedes. Low-confidence frames
// stand in brackets; a last frame ends with `eot` and a blank.
BandActivityRow composeBandRow(QList<ActivityDetail> frames, bool selected, int agingMinutes,
                               QDateTime const& now, bool showHeartbeats, QString const& eot);

// The submode's name ("NORMAL"... "VELOX 60") as the speed cells show it: the
// first letter, or the name with " wpm" for the two VELOX speeds; the name is
// the tooltip. A number that names no submode shows nothing.
struct SpeedText
{
    QString text;
    QString tooltip;
    QString name;
};
SpeedText speedText(int submode);

// The band-activity table of the main window (tableWidgetRXAll): one row per
// offset with recent frames, rebuilt from nothing by display(), the selected
// offset and the scroll position carried over (the selection without a word
// unless its row is gone). The offset cell's user data is the row's offset.
// GUI thread.
class BandActivityTable
{
public:
    // The header texts are the form's, taken now: the minimal labels are made
    // from them on every display.
    BandActivityTable(QTableWidget& table, ReceivedActivity const& activity,
                      TableOptions const& options, ApplicationContext const& context);

    // Whether directed traffic for the own station was heard at an offset,
    // and whether it was to everyone (default: never).
    void setDirectedOffsetQuery(std::function<bool(int offset, bool* isAllCall)> query);

    // Whether heartbeats and their acknowledgements are shown (default: no).
    void setShowHeartbeats(bool shown) { showHeartbeats_ = shown; }

    void display();

    // The offset of the first selected row, or -1.
    int selectedOffset() const;
    // The row that shows `offset`, or -1.
    int rowOfOffset(int offset) const;

private:
    void appendRow(int offset, BandActivityRow const& row, bool selected);

    QTableWidget& table_;
    ReceivedActivity const& activity_;
    TableOptions const& options_;
    ApplicationContext const& context_;
    std::function<bool(int, bool*)> directedOffset_;
    bool showHeartbeats_ = false;
    QMap<int, QString> headerLabels_;
};
