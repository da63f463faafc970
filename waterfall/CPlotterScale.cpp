// The plotter's frequency scale, band marks, 2D grid, filter shades, markers
// and pointer handling.

#include "waterfall/CPlotter.h"

#include "modem/VeloxSubmode.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// An audio frequency range in Hz and the colour of the double bar drawn under it along the bottom
// of the scale.
struct BandBar
{
    float low;
    float high;
    QColor colour;
};

// The ranges a VELOX signal best sits in, widest first, so the narrower ones
// are drawn over it.
BandBar const bandBars[]{
    {0.f, 4000.f, QColor{149, 165, 166}},
    {500.f, 3000.f, QColor{241, 196, 15}},
    {1000.f, 2500.f, QColor{46, 204, 113}},
};
// Colour of the WSPR segment's bar and of its bold "WSPR" label.
QColor const wsprColour{230, 126, 34};

// Three pixels wide with square caps, so each of a bar's two lines is a solid strip.
QPen barPen(QColor const& colour)
{
    return QPen{colour, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin};
}

} // namespace

int CPlotter::xFromFreq(float hz) const
{
    // The 0.5 rounds to the nearest column: with m_startFreq 0 and 1.46484375 Hz per pixel (two
    // bins), 1500 Hz gives 1024.5, so column 1024.
    float const x = (hz - static_cast<float>(m_startFreq)) / m_hzPerPixel + 0.5f;
    // Limited while still a float: a frequency far outside the view would not
    // fit an integer.
    if (!(x > 0.f))
        return 0;
    if (x >= static_cast<float>(m_w))
        return m_w;
    return static_cast<int>(x);
}

float CPlotter::freqFromX(int x) const
{
    // No rounding here, so a column maps to the frequency at its left edge; the release handler
    // and the tooltip truncate this to whole hertz.
    return static_cast<float>(m_startFreq) + static_cast<float>(x) * m_hzPerPixel;
}

bool CPlotter::in30MBand() const
{
    return 10.13f <= m_dialFreq && m_dialFreq <= 10.15f;
}

float CPlotter::wsprSegmentStart() const
{
    // Audio offset of 10.1401 MHz from the dial: a dial of 10.1387 MHz puts the segment at about
    // 1400 Hz.
    return (10.1401f - m_dialFreq) * 1000000.f;
}

void CPlotter::drawMetrics()
{
    // The layers exist only after resize() has built them.
    if (m_scaleLayer.isNull())
        return;
    m_scaleLayer.fill(Qt::white);
    QPainter painter{&m_scaleLayer};
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, m_w - 1, 29);

    // Width of the view in Hz picks the label step: 1000 columns at 1.46484375 Hz per pixel span
    // 1464.8 Hz, which is over 1000, so labels fall every 200 Hz.
    float const span = static_cast<float>(m_w) * m_hzPerPixel;
    int const step = span > 2500.f   ? 500
                     : span > 1000.f ? 200
                     : span > 500.f  ? 100
                     : span > 250.f  ? 50
                     : span > 100.f  ? 20
                                     : 10;
    float const perDivision = static_cast<float>(step) / m_hzPerPixel;
    // Rounds the division count up and adds one so the partial divisions at both edges are
    // covered: 1464.8 / 200 = 7.32 gives 9, and the loop draws 8 major ticks.
    auto const divisions = static_cast<int>(span / static_cast<float>(step) + 1.9999f);
    // A 200 Hz step splits into four 50 Hz minor ticks; every other step splits into five.
    int const subdivisions = step == 200 ? 4 : 5;
    int const a = m_startFreq + step - 1;
    // Start rounded up to a multiple of the step: a start of 150 with step 200 gives 200, and a
    // start of 200 stays 200.
    int const firstLabel = a - a % step;
    // Fraction of a division between the left edge and the first label: (200 - 150) / 200 = 0.25,
    // so the first major tick sits a quarter division in.
    float const offset = static_cast<float>(firstLabel - m_startFreq) / static_cast<float>(step);

    for (int k = 0; k + 1 < divisions; ++k) {
        float const x = (static_cast<float>(k) + offset) * perDivision;
        auto const major = static_cast<int>(x);
        painter.drawLine(major, 18, major, 30);
        for (int j = 1; j < subdivisions; ++j) {
            auto const minor = static_cast<int>(
                static_cast<float>(j) * perDivision / static_cast<float>(subdivisions) + x);
            painter.drawLine(minor, 22, minor, 30);
        }
        // Each label is centred over its tick in a box one division wide; ticks at or left of
        // column 70 get no label.
        if (major > 70)
            painter.drawText(QRect{major - static_cast<int>(0.5f * perDivision), 0,
                                   static_cast<int>(perDivision), 20},
                             Qt::AlignCenter, QString::number(k * step + firstLabel));
    }

    for (auto const& bar : bandBars) {
        painter.setPen(barPen(bar.colour));
        auto const x1 = xFromFreq(bar.low);
        auto const x2 = xFromFreq(bar.high);
        // Both ends are already limited to 0 .. m_w, so a bar that is partly in view is cut at the
        // widget edge.
        if (x2 > 0 && x1 <= m_w) {
            painter.drawLine(x1 + 1, 26, x2 - 2, 26);
            painter.drawLine(x1 + 1, 28, x2 - 2, 28);
        }
    }

    if (in30MBand()) {
        QFont font;
        font.setWeight(QFont::Bold);
        font.setPointSize(10);
        painter.setFont(font);
        painter.setPen(barPen(wsprColour));
        float const start = wsprSegmentStart();
        auto const x1 = xFromFreq(start);
        auto const x2 = xFromFreq(start + 200.f);
        // The segment is 200 Hz wide from wsprSegmentStart(), using the same two-line bar as the
        // band ranges.
        if (x2 > 0) {
            painter.drawLine(x1 + 1, 26, x2 - 2, 26);
            painter.drawLine(x1 + 1, 28, x2 - 2, 28);
        }
        painter.drawText(QRect{QPoint{x1, 0}, QPoint{x2 - 1, 24}},
                         Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("WSPR"));
    }

    if (m_2dBackground.isNull())
        return;
    QPainter grid{&m_2dBackground};
    // The 2D area gets a dark blue to black gradient; its vertical grid reuses the scale's step
    // and perDivision.
    QLinearGradient gradient{0, 0, 0, static_cast<qreal>(m_h2)};
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::black);
    grid.setBrush(gradient);
    grid.drawRect(0, 0, m_w - 1, m_h2 - 1);
    grid.setPen(QPen{Qt::darkGray, 1, Qt::DotLine});
    float const ratio = static_cast<float>(m_startFreq) / static_cast<float>(step);
    float const fraction = ratio - std::trunc(ratio);
    // Shifts the grid to line up with the scale's ticks: for a start of 150, step 200 and 136.5
    // pixels per division, the fraction is 0.75 and the shift is 102, so the first line falls at
    // 34, where the scale's first major tick is.
    auto const shift = static_cast<int>(fraction * perDivision + 0.5f);
    for (int k = 1; k < divisions; ++k) {
        auto const x = static_cast<int>(static_cast<float>(k) * perDivision) - shift;
        if (x >= 0 && x <= m_w)
            grid.drawLine(x, 0, x, m_h2);
    }
    // Seven equal bands, separated by six dotted horizontal lines.
    float const rowStep = static_cast<float>(m_h2) / 7.f;
    for (int j = 1; j < 7; ++j) {
        auto const y = static_cast<int>(static_cast<float>(j) * rowStep);
        grid.drawLine(0, y, m_w, y);
    }
}

void CPlotter::drawFilter()
{
    if (!m_filterEnabled || m_filterWidth <= 0 || width() < 1 || height() < 1)
        return;
    // Black, with the opacity setting limited to a valid alpha value.
    QColor const shade{0, 0, 0, std::clamp(m_filterOpacity, 0, 255)};
    // Passband edges in Hz: a centre of 1500 and a width of 500 give 1250 to 1750.
    float const low = static_cast<float>(m_filterCenter) - 0.5f * static_cast<float>(m_filterWidth);
    float const high =
        static_cast<float>(m_filterCenter) + 0.5f * static_cast<float>(m_filterWidth);
    auto const xLow = xFromFreq(low);
    auto const xHigh = xFromFreq(high);
    auto const h = height();

    // Each shade carries a yellow line along the edge that faces the passband;
    // the left one's is its own last column, so that it lies inside it.
    auto const makeShade = [&](int shadeWidth, int edge) {
        auto layer = makeLayer(shadeWidth, h, shade);
        if (!layer.isNull()) {
            QPainter painter{&layer};
            painter.setPen(Qt::yellow);
            painter.drawLine(edge, 1, edge, h);
        }
        return layer;
    };
    // The left shade runs from column 0 to the low edge, and the right shade from the high edge to
    // the right side; painting is skipped whenever makeLayer gives a null pixmap.
    m_leftShade = makeShade(xLow, xLow - 1);
    m_rightShade = makeShade(m_w - xHigh, 0);
}

void CPlotter::drawDials()
{
    auto const h = height();
    // The markers need at least one row below the 30-pixel scale.
    if (h < 31)
        return;
    // Bandwidth converted to whole columns: a 50 Hz bandwidth at 1.46484375 Hz per pixel would
    // give 34.
    auto const markerWidth = static_cast<int>(
        static_cast<float>(VELOX::Submode::bandwidth(m_submode)) / m_hzPerPixel + 0.5f);
    auto const makeMarker = [&](QColor const& outline, QBrush const& fill) {
        auto marker = makeLayer(markerWidth, h - scaleHeight, Qt::transparent);
        if (!marker.isNull()) {
            QPainter painter{&marker};
            painter.setBrush(fill);
            painter.setPen(QPen{outline, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin});
            // Inset by one pixel so the 2-pixel outline stays inside the layer; h - 32 is the
            // marker's height (h - 30) minus 2.
            painter.drawRect(1, 1, markerWidth - 2, h - 32);
        }
        return marker;
    };
    m_offsetMarker = makeMarker(Qt::red, QBrush{QColor{255, 255, 255, 75}, Qt::Dense4Pattern});
    m_hoverMarker = makeMarker(Qt::white, QBrush{Qt::transparent});
}

void CPlotter::setSubMode(int submode)
{
    if (submode == m_submode)
        return;
    try {
        // Called only as a test: a number for which bandwidth() throws leaves the submode and the
        // markers unchanged.
        VELOX::Submode::bandwidth(submode);
    } catch (VELOX::Submode::error const&) {
        return; // the marker's width needs a submode's bandwidth
    }
    m_submode = submode;
    drawDials();
    update();
}

void CPlotter::mouseMoveEvent(QMouseEvent* event)
{
    // The column is limited to 0 .. m_w; update() repaints the hover marker, and ignore() passes
    // the move on to the parent.
    m_hoverColumn = std::clamp(static_cast<int>(event->position().x()), 0, m_w);
    update();
    event->ignore();
    QToolTip::showText(event->globalPosition().toPoint(),
                       QString::number(static_cast<int>(freqFromX(m_hoverColumn))), this, QRect{});
}

void CPlotter::leaveEvent(QEvent* event)
{
    // -1 means no column is hovered, so the next release uses its own position.
    m_hoverColumn = -1;
    event->ignore();
}

void CPlotter::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The column under the pointer as last seen by a move; a release with no
    // move seen before it takes its own position.
    auto const column = m_hoverColumn >= 0
                            ? m_hoverColumn
                            : std::clamp(static_cast<int>(event->position().x()), 0, m_w);
    // Whole hertz, truncated from the column's frequency.
    emit changeFreq(static_cast<int>(freqFromX(column)));
}

void CPlotter::wheelEvent(QWheelEvent* event)
{
    auto const delta = event->angleDelta().y();
    // Only the direction counts: each wheel event moves by one step, however large its delta.
    int const steps = (delta > 0) - (delta < 0);
    if (steps == 0) {
        event->ignore();
        return;
    }
    // With Ctrl the frequency moves by 1 Hz; without it, it snaps to the 10 Hz grid, so 1503 goes
    // to 1510 on the way up and to 1490 on the way down.
    if (event->modifiers() & Qt::ControlModifier)
        emit changeFreq(m_rxFreq + steps);
    else
        emit changeFreq(m_rxFreq - m_rxFreq % 10 + 10 * steps);
}
