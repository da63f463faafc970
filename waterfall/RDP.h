#pragma once

#include <QBitArray>
#include <QList>
#include <QPair>
#include <QPolygonF>

// Thins a polyline by the Ramer-Douglas-Peucker method: the two end points are
// kept and, span by span, every point that lies farther than the tolerance
// from the straight line between the ends of its span. Iterative, over an
// explicit stack of spans; the stack and the keep flags keep their capacity
// between calls, so a call allocates only when a buffer has to grow. One
// instance per caller; not thread-safe.
class RDP
{
public:
    // Moves the surviving points, in order, to the front of `points` and
    // returns the position after the last one; the points from there to the
    // end are stale and left for the caller to erase. A point exactly at
    // `epsilon` from its line is dropped, and so are all inner points of a span
    // whose ends coincide.
    QPolygonF::iterator operator()(QPolygonF& points, double epsilon);

private:
    QList<QPair<qsizetype, qsizetype>> m_spans;
    QBitArray m_keep;
};
