/*
 * Tests RDP, a polyline thinner that moves the points it keeps to the front of the polygon in
 * place and returns the end of that kept range. thinned copies the range out and can report
 * whether that end is the polygon's own end, which means nothing was dropped. The parameterised
 * cases cover empty input, two points, straight and peaked lines, a peak at exactly the tolerance,
 * coinciding end points and a step. The last test runs one RDP object over two inputs in turn.
 */
#include "waterfall/RDP.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<QPointF> thinned(QPolygonF points, double epsilon, bool* nothingDropped = nullptr)
{
    RDP rdp;
    auto const end = rdp(points, epsilon);
    if (nothingDropped)
        *nothingDropped = end == points.end();
    return {points.begin(), end};
}

// what names the case in failure output; kept is the exact expected prefix, in order.
struct Case
{
    char const* what;
    QPolygonF points;
    double epsilon;
    std::vector<QPointF> kept;
};

class Simplification : public testing::TestWithParam<Case>
{
};

TEST_P(Simplification, KeepsThePointsFartherThanTheToleranceFromTheirSpan)
{
    auto const& c = GetParam();
    EXPECT_EQ(thinned(c.points, c.epsilon), c.kept) << c.what;
}

// A peak 5 from its span is kept at epsilon 2 but dropped at epsilon 5, so a point must lie
// farther than the tolerance to stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, Simplification,
    testing::Values(
        Case{"no points", {}, 1.0, {}},
        Case{"two points", QPolygonF{{QPointF{0, 0}, QPointF{5, 9}}}, 100.0, {{0, 0}, {5, 9}}},
        Case{"a straight line",
             QPolygonF{{QPointF{0, 0}, QPointF{1, 1}, QPointF{2, 2}, QPointF{3, 3}}},
             0.1,
             {{0, 0}, {3, 3}}},
        Case{"a peak farther than the tolerance",
             QPolygonF{{QPointF{0, 0}, QPointF{1, 5}, QPointF{2, 0}}},
             2.0,
             {{0, 0}, {1, 5}, {2, 0}}},
        Case{"a peak exactly at the tolerance",
             QPolygonF{{QPointF{0, 0}, QPointF{1, 5}, QPointF{2, 0}}},
             5.0,
             {{0, 0}, {2, 0}}},
        Case{"ends that coincide",
             QPolygonF{{QPointF{3, 3}, QPointF{9, 40}, QPointF{-7, 2}, QPointF{3, 3}}},
             1.0,
             {{3, 3}, {3, 3}}},
        Case{"a step, kept at both of its corners",
             QPolygonF{{QPointF{0, 0}, QPointF{1, 0}, QPointF{2, 0}, QPointF{3, 10}, QPointF{4, 10},
                        QPointF{5, 10}}},
             1.0,
             {{0, 0}, {2, 0}, {3, 10}, {5, 10}}}));

TEST(Simplification, ReturnsTheEndWhenNothingIsDropped)
{
    bool nothingDropped = false;
    thinned(QPolygonF{{QPointF{0, 0}, QPointF{1, 5}, QPointF{2, 0}}}, 2.0, &nothingDropped);
    EXPECT_TRUE(nothingDropped);
    thinned(QPolygonF{{QPointF{0, 0}, QPointF{1, 5}, QPointF{2, 0}}}, 5.0, &nothingDropped);
    EXPECT_FALSE(nothingDropped);
}

TEST(Simplification, ReusesItsBuffersAcrossCalls)
{
    RDP rdp;
    QPolygonF first{{QPointF{0, 0}, QPointF{1, 5}, QPointF{2, 0}, QPointF{3, 5}, QPointF{4, 0}}};
    // The first call keeps all five points, as each peak lies 5 from its span; the second, shorter
    // input must be thinned on its own, with nothing carried over from the first.
    first.erase(rdp(first, 1.0), first.end());
    QPolygonF second{{QPointF{0, 0}, QPointF{1, 0}, QPointF{2, 0}}};
    second.erase(rdp(second, 1.0), second.end());
    EXPECT_EQ(first.size(), 5);
    EXPECT_EQ(second, (QPolygonF{{QPointF{0, 0}, QPointF{2, 0}}}));
}

} // namespace
