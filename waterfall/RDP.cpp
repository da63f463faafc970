/*
 * Thins a polyline in place by Ramer-Douglas-Peucker. It marks the kept points in a bit array
 * while it works off a stack of index spans, then moves the kept points to the front.
 */
#include "waterfall/RDP.h"

#include <cmath>

QPolygonF::iterator RDP::operator()(QPolygonF& points, double epsilon)
{
    auto const n = points.size();
    // Two points or fewer are all ends, so there is nothing to thin, and end() says every point
    // survives.
    if (n <= 2)
        return points.end();

    m_keep.fill(false, n);
    m_keep.setBit(0);
    m_keep.setBit(n - 1);
    m_spans.clear();
    m_spans.append({0, n - 1});

    while (!m_spans.isEmpty()) {
        auto const [first, last] = m_spans.takeLast();
        // Ends one or zero apart hold no inner point.
        if (last - first < 2)
            continue;
        QPointF const a = points.at(first);
        QPointF const b = points.at(last);
        double const dx = b.x() - a.x();
        double const dy = b.y() - a.y();
        double const length = std::hypot(dx, dy);

        // With coincident ends every distance is 0 / 0, which no tolerance
        // exceeds: the span's inner points all go.
        double best = epsilon;
        qsizetype index = 0;
        for (auto i = first + 1; i < last; ++i) {
            QPointF const p = points.at(i);
            double const distance = std::abs((p.x() - a.x()) * dy - (p.y() - a.y()) * dx) / length;
            if (distance > best) {
                best = distance;
                index = i;
            }
        }
        // index stays 0 when no point beats epsilon, since inner points start at first + 1, which
        // is at least 1. Otherwise the farthest point is kept and both halves are searched.
        if (index != 0) {
            m_keep.setBit(index);
            m_spans.append({first, index});
            m_spans.append({index, last});
        }
    }

    auto out = points.begin();
    for (qsizetype i = 0; i < n; ++i)
        if (m_keep.testBit(i))
            *out++ = points.at(i);
    return out;
}
