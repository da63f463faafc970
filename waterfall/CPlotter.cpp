/*
 * Draws a widget with three layers stacked top to bottom: a frequency scale, a scrolling waterfall
 * image and a 2D spectrum pane. The pane's height is a percentage of the room under the scale.
 * Each power line from drawData is coloured through a palette and written into row 0 after the
 * image scrolls down one device row; it is also kept at the front of m_history. replot repaints
 * every row from that history after a gain, zero or palette change. Resizes and gain or zero
 * changes are deferred through single-shot timers, so a burst of events gives one rebuild. Most
 * setters return early on an unchanged value and redraw only the layers they affect.
 */
#include "waterfall/CPlotter.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Both single-shot timers use this delay. Restarting a timer on each event postpones the work
// until events have stopped for this long.
constexpr int timerDelayMs = 100;
// Where the 2D polyline is cut off above and below: far outside any layer, well
// inside what the painter's fixed-point arithmetic holds.
constexpr double spectrumYLimit = 10000;

// Rounds to the nearest device pixel: 101 logical pixels at ratio 1.5 give 151.5, which rounds to
// 152.
int deviceLength(int logical, qreal ratio)
{
    return static_cast<int>(std::lround(logical * ratio));
}

} // namespace

CPlotter::CPlotter(QWidget* parent) : QWidget{parent}
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    for (auto* const timer : {&m_replotTimer, &m_resizeTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(timerDelayMs);
    }
    connect(&m_replotTimer, &QTimer::timeout, this, &CPlotter::replot);
    connect(&m_resizeTimer, &QTimer::timeout, this, qOverload<>(&CPlotter::resize));
}

CPlotter::~CPlotter() = default;

QSize CPlotter::minimumSizeHint() const
{
    return {50, 50};
}

QSize CPlotter::sizeHint() const
{
    return {180, 180};
}

void CPlotter::resizeEvent(QResizeEvent*)
{
    // Each resize restarts the timer, so the layers are rebuilt once, after the size stops
    // changing.
    m_resizeTimer.start();
}

QPixmap CPlotter::makeLayer(int width, int height, QColor const& fill) const
{
    // An empty size gives a null pixmap, which the isNull checks treat as having no layer.
    if (width <= 0 || height <= 0)
        return {};
    auto const ratio = devicePixelRatioF();
    QPixmap layer{deviceLength(width, ratio), deviceLength(height, ratio)};
    layer.setDevicePixelRatio(ratio);
    layer.fill(fill);
    return layer;
}

void CPlotter::resize()
{
    auto const h = height();
    if (width() < 0 || h < 0)
        return;
    m_w = width();
    // A share beyond the room under the scale would give the waterfall a
    // negative height.
    m_h2 = std::clamp(static_cast<int>((h - scaleHeight) * m_percent2D / 100.0), 0,
                      std::max(h - scaleHeight, 0));
    // Worked case: with height 300, scaleHeight 30 and 30 percent, m_h2 is 270 × 0.3 = 81 rows,
    // and the 2D pane starts at y 219.
    m_2dTop = h - m_h2;

    m_scaleLayer = makeLayer(m_w, scaleHeight, Qt::white);
    m_2dBackground = makeLayer(m_w, m_h2, Qt::black);
    auto const ratio = devicePixelRatioF();
    // The waterfall image is sized in device pixels at the widget's ratio, so its height() counts
    // device rows; m_history keeps one entry per device row.
    if (m_w > 0 && h - m_h2 > 0) {
        m_waterfallLayer =
            QImage{deviceLength(m_w, ratio), deviceLength(h - m_h2, ratio), QImage::Format_RGB32};
        m_waterfallLayer.setDevicePixelRatio(ratio);
        m_waterfallLayer.fill(Qt::black);
    } else {
        m_waterfallLayer = QImage{};
    }

    // Grows the capacity to the tallest waterfall seen, never shrinks it; new
    // rows at the bottom are empty, rows beyond a smaller height are dropped.
    m_history.resize(static_cast<std::size_t>(m_waterfallLayer.height()));

    // Scaling, dials, filter shades and metrics are redrawn for the new size. The 2D pane is then
    // reset to its empty background, and the waterfall is repainted from history.
    recompute2dScaling();
    drawDials();
    drawFilter();
    drawMetrics();
    m_2dLayer = m_2dBackground;
    replot();
}

void CPlotter::recomputeGainFactor()
{
    // The product is formed in long long so it cannot overflow int. Worked case: gain 0, 2 bins
    // per pixel and averaging 30 give 10 × √(60/15) = 20. Each 100 of gain multiplies the factor
    // by 10^1.5, about 31.6.
    auto const product = static_cast<long long>(m_binsPerPixel) * m_waterfallAvg;
    m_gainFactor = std::pow(10.f, 0.015f * static_cast<float>(m_plotGain)) * 10.f *
                   std::sqrt(static_cast<float>(product) / 15.f);
}

void CPlotter::recompute2dScaling()
{
    // At gain 0 one unit spans m_h2/70 pixels, and each 50 of gain multiplies that by ten. The
    // offset puts value zero at 90% of the pane's height, raised by m_plot2dZero times m_h2/70.
    m_2dFactor = static_cast<float>(std::pow(10.0, 0.02 * m_plot2dGain) * m_h2 / 70.0);
    m_2dOffset = static_cast<float>(0.9 * m_h2 - m_plot2dZero * m_h2 / 70.0);
}

int CPlotter::paletteIndex(float value) const
{
    // Worked case: with gain factor 20 and zero 10, a value of 3 gives 60 + 10 = 70. Results below
    // 0 or above 254 take the palette's ends.
    float const scaled = value * m_gainFactor;
    if (std::isnan(scaled))
        return 0;
    // Limited before it becomes an integer: -inf (a bin of no power) and other
    // values beyond any index would not fit one.
    auto const whole = static_cast<long long>(std::clamp(scaled, -1.0e6f, 1.0e6f));
    return static_cast<int>(std::clamp(whole + m_plotZero, 0LL, 254LL));
}

QRgb CPlotter::colourOf(float value) const
{
    // With too few colours given, m_rgb stays empty and every cell is black.
    return m_rgb.isEmpty() ? qRgb(0, 0, 0) : m_rgb[paletteIndex(value)];
}

double CPlotter::spectrumY(double value) const
{
    // y grows downward, so larger values plot higher. A NaN lands on the pane's bottom edge, y =
    // m_h2.
    double const y = m_2dOffset - m_2dFactor * value;
    if (std::isnan(y))
        return m_h2;
    return std::clamp(y, -spectrumYLimit, spectrumYLimit);
}

void CPlotter::scrollWaterfall()
{
    auto const rows = m_waterfallLayer.height();
    // A one-row image has nothing to move. memmove is used because source and destination overlap.
    // Row 0 keeps its old pixels until it is written.
    if (rows < 2)
        return;
    auto const stride = static_cast<std::size_t>(m_waterfallLayer.bytesPerLine());
    auto* const bits = m_waterfallLayer.bits();
    std::memmove(bits + stride, bits, stride * static_cast<std::size_t>(rows - 1));
}

void CPlotter::writeScanline(int row, Line const& line, int columns)
{
    auto* const pixels = reinterpret_cast<QRgb*>(m_waterfallLayer.scanLine(row));
    auto const deviceWidth = m_waterfallLayer.width();
    auto const ratio = m_waterfallLayer.devicePixelRatio();
    // At ratio 1, device and logical columns coincide. Otherwise each logical column fills the
    // device columns from its rounded start to its rounded end. At ratio 1.5, column 0 fills
    // device columns 0 and 1, and column 1 fills only column 2.
    if (ratio == 1.0) {
        for (int x = 0; x < std::min(columns, deviceWidth); ++x)
            pixels[x] = colourOf(line[static_cast<std::size_t>(x)]);
        return;
    }
    for (int x = 0; x < columns; ++x) {
        auto const colour = colourOf(line[static_cast<std::size_t>(x)]);
        auto const end = std::min(deviceLength(x + 1, ratio), deviceWidth);
        for (int d = deviceLength(x, ratio); d < end; ++d)
            pixels[d] = colour;
    }
}

void CPlotter::replot()
{
    // The layer is null until the first resize, so there is nothing to paint before then.
    if (m_waterfallLayer.isNull())
        return;
    m_waterfallLayer.fill(Qt::black);
    auto const columns = std::min(m_w, lineLength);
    // History entry k is device row k, newest first; entries beyond the image height are not
    // drawn.
    auto const rows = std::min<std::size_t>(m_history.size(),
                                            static_cast<std::size_t>(m_waterfallLayer.height()));
    bool labels = false;
    for (std::size_t k = 0; k < rows; ++k) {
        if (auto const* const line = std::get_if<Line>(&m_history[k]))
            writeScanline(static_cast<int>(k), *line, columns);
        else if (std::holds_alternative<QString>(m_history[k]))
            labels = true;
    }

    if (labels) {
        // Labels after the lines: a label's text stands on the newer rows above
        // its own, which the older rows below never overwrite.
        QPainter painter{&m_waterfallLayer};
        auto const ratio = m_waterfallLayer.devicePixelRatio();
        painter.scale(1, 1 / ratio); // one unit of y is one device row
        auto const descent = painter.fontMetrics().descent();
        for (std::size_t k = 0; k < rows; ++k) {
            auto const* const text = std::get_if<QString>(&m_history[k]);
            if (!text)
                continue;
            auto const row = static_cast<int>(k);
            painter.setPen(Qt::white);
            painter.save();
            // The text goes back to logical units so the font keeps its size. Its baseline is the
            // row's logical position less the descent, which puts the text just above its green
            // line.
            painter.scale(1, ratio);
            painter.drawText(5, static_cast<int>(row / ratio - descent), *text);
            painter.restore();
            painter.setPen(Qt::green);
            // The line is drawn in device-row units, so it falls exactly on the label's own row.
            painter.drawLine(0, row, m_w, row);
        }
    }
    update();
}

void CPlotter::drawData(Line line, WF::SinkFlags flags)
{
    auto const columns = std::min(m_w, lineLength);
    // m_flatten runs over the first `columns` values before the line is coloured, plotted or
    // stored.
    m_flatten(line.data(), static_cast<std::size_t>(columns));

    if (!m_waterfallLayer.isNull()) {
        scrollWaterfall();
        writeScanline(0, line, columns);
        // A pending label from drawLine is written only once enough new lines have scrolled below
        // its green line for the text to fit. The countdown starts at the font height in device
        // rows and drops by one per line. INT_MAX means no label is pending.
        if (m_labelCountdown != INT_MAX && --m_labelCountdown <= 0) {
            m_labelCountdown = INT_MAX;
            QPainter painter{&m_waterfallLayer};
            painter.setPen(Qt::white);
            painter.drawText(5, painter.fontMetrics().ascent(), m_pendingLabel);
        }
    }

    if (shouldDrawSpectrum(flags))
        drawSpectrum(line, columns);

    // The line is stored after drawing, as the newest history entry; history holds both lines and
    // label strings.
    m_history.push_front(line);
    update();
}

void CPlotter::drawSpectrum(Line const& line, int columns)
{
    // Each plot starts from the empty background, so only the latest spectrum shows.
    m_2dLayer = m_2dBackground;
    QPainter painter{&m_2dLayer};
    m_points.resize(0);
    m_points.reserve(m_w);

    switch (m_spectrum) {
    case WF::Spectrum::Current: {
        painter.setPen(Qt::green);
        // The floor of the line, from its finite values: a column of no power
        // (-inf) would otherwise make every point undefined.
        float base = 0;
        bool found = false;
        for (int x = 0; x < columns; ++x) {
            auto const v = line[static_cast<std::size_t>(x)];
            if (std::isfinite(v) && (!found || v < base)) {
                base = v;
                found = true;
            }
        }
        // Worked case: finite values -3, 2 and 5 give base -3 and points at 0, 5 and 8 before
        // scaling. A -inf column gives +inf, which spectrumY clamps to the limit below the pane.
        for (int x = 0; x < columns; ++x)
            m_points.append(
                {static_cast<qreal>(x),
                 spectrumY(static_cast<double>(line[static_cast<std::size_t>(x)] - base))});
        break;
    }
    case WF::Spectrum::Cumulative:
        painter.setPen(Qt::cyan);
        addAverageSpectrumPoints(m_average, true);
        break;
    case WF::Spectrum::LinearAvg:
        painter.setPen(Qt::yellow);
        addAverageSpectrumPoints(m_smoothed, false);
        break;
    }

    // m_rdp returns the position after which points are dropped, with tolerance 2.0; the rest are
    // erased.
    m_points.erase(m_rdp(m_points, 2.0), m_points.end());
    painter.setRenderHint(QPainter::Antialiasing);
    // The polyline is drawn in pieces of up to seven points that share their end points: 0–6, then
    // 6–12, and so on. The last piece may be shorter.
    for (qsizetype first = 0; first < m_points.size(); first += 6)
        painter.drawPolyline(m_points.constData() + first,
                             static_cast<int>(std::min<qsizetype>(7, m_points.size() - first)));
}

void CPlotter::addAverageSpectrumPoints(std::span<float const> spectrum, bool logarithmic)
{
    // Worked case: were binWidth 2.5 Hz, a start of 500 Hz gives 200.5, truncated to bin 200.
    // Pixel x then averages m_binsPerPixel bins from firstBin + x × bins.
    auto const firstBin = static_cast<long long>(static_cast<float>(m_startFreq) / binWidth + 0.5f);
    auto const bins = static_cast<long long>(m_binsPerPixel);
    auto const size = static_cast<long long>(spectrum.size());
    for (int x = 0; x < m_w; ++x) {
        auto const first = firstBin + x * bins;
        // Pixels before bin 0 are skipped, and the loop stops at the first pixel whose bins run
        // past the spectrum. The curve can therefore be shorter than the width.
        if (first < 0)
            continue;
        if (first + bins > size)
            break; // beyond the spectrum: above 5000 Hz, nothing to show
        double sum = 0;
        for (auto i = first; i < first + bins; ++i)
            sum += spectrum[static_cast<std::size_t>(i)];
        auto const mean = static_cast<float>(sum / static_cast<double>(bins));
        // Cumulative data is shown in decibels plus 30. A zero mean gives -inf, which spectrumY
        // clamps.
        double const value = logarithmic ? 10.0 * std::log10(mean) + 30.0 : mean;
        m_points.append({static_cast<qreal>(x), spectrumY(value)});
    }
}

bool CPlotter::shouldDrawSpectrum(WF::SinkFlags flags) const
{
    // A null background means there is no 2D pane to draw. The current spectrum is drawn once per
    // completed line; the averaged ones are drawn only when a new spectrum arrives.
    if (m_2dBackground.isNull())
        return false;
    if (m_spectrum == WF::Spectrum::Current)
        return flags.testFlag(WF::Sink::LineComplete);
    return flags.testFlag(WF::Sink::NewSpectrum);
}

void CPlotter::drawLine(QString const& text)
{
    if (!m_waterfallLayer.isNull()) {
        scrollWaterfall();
        QPainter painter{&m_waterfallLayer};
        auto const ratio = m_waterfallLayer.devicePixelRatio();
        m_labelCountdown = static_cast<int>(ratio * painter.fontMetrics().height());
        // In device-row units, the green line sits in the row just scrolled free.
        painter.scale(1, 1 / ratio);
        painter.setPen(Qt::green);
        painter.drawLine(0, 0, m_w, 0);
    }
    m_pendingLabel = text;
    // The label is kept in history so replot can redraw its line and text.
    m_history.push_front(text);
    update();
}

void CPlotter::drawDecodeLine(QColor const& colour, int f1, int f2)
{
    if (m_waterfallLayer.isNull())
        return;
    // Frequencies in either order give the same bracket: a bar at y 4 between two ticks 10 pixels
    // tall, in the top rows.
    auto const [a, b] =
        std::minmax(xFromFreq(static_cast<float>(f1)), xFromFreq(static_cast<float>(f2)));
    QPainter painter{&m_waterfallLayer};
    painter.setPen(colour);
    painter.drawLine(a, 4, b, 4);
    painter.drawLine(a, 0, a, 9);
    painter.drawLine(b, 0, b, 9);
}

void CPlotter::drawHorizontalLine(QColor const& colour, int x, int width)
{
    if (m_waterfallLayer.isNull())
        return;
    // A positive width ends at x + width, capped at m_w + 1 and computed in long long so it cannot
    // overflow. A zero or negative width runs to the right edge.
    auto const end =
        width > 0 ? std::min<long long>(static_cast<long long>(x) + width, m_w + 1LL) : m_w;
    QPainter painter{&m_waterfallLayer};
    painter.setPen(colour);
    painter.drawLine(x, 0, static_cast<int>(end), 0);
}

void CPlotter::paintEvent(QPaintEvent*)
{
    QPainter painter{this};
    // Painting order sets the overlap: the waterfall starts under the scale and the 2D layer
    // covers its lower part. The offset marker, the hover marker and the filter shades are drawn
    // on top.
    painter.drawPixmap(0, 0, m_scaleLayer);
    painter.drawImage(0, scaleHeight, m_waterfallLayer);
    painter.drawPixmap(0, m_2dTop, m_2dLayer);
    painter.drawPixmap(xFromFreq(static_cast<float>(m_rxFreq)), scaleHeight, m_offsetMarker);
    if (m_hoverColumn >= 0)
        painter.drawPixmap(m_hoverColumn, scaleHeight, m_hoverMarker);
    if (m_filterEnabled && m_filterWidth > 0) {
        painter.drawPixmap(0, 0, m_leftShade);
        painter.drawPixmap(static_cast<int>(m_w - m_rightShade.deviceIndependentSize().width()), 0,
                           m_rightShade);
    }
}

void CPlotter::setSpectrumAverages(std::span<float const> average, std::span<float const> smoothed)
{
    // Only views are kept; the buffers behind them must stay valid while drawSpectrum reads them.
    m_average = average;
    m_smoothed = smoothed;
}

void CPlotter::setBinsPerPixel(int binsPerPixel)
{
    if (binsPerPixel == m_binsPerPixel)
        return;
    // The equality check uses the raw argument; values below 1 are stored as 1.
    m_binsPerPixel = std::max(binsPerPixel, 1);
    m_hzPerPixel = static_cast<float>(m_binsPerPixel) * binWidth;
    recomputeGainFactor();
    drawMetrics();
    drawFilter();
    drawDials();
    update();
}

void CPlotter::setColors(QList<QColor> const& colours)
{
    if (colours == m_colours)
        return;
    m_colours = colours;
    m_rgb.clear();
    // The palette is built only when more than strongestIndex colours are given, and it takes the
    // first strongestIndex + 1 of them.
    if (m_colours.size() > strongestIndex) {
        m_rgb.reserve(strongestIndex + 1);
        for (int i = 0; i <= strongestIndex; ++i)
            m_rgb.append(m_colours[i].rgb());
    }
    replot();
}

void CPlotter::setDialFreq(float mhz)
{
    if (mhz == m_dialFreq)
        return;
    m_dialFreq = mhz;
    drawMetrics();
    update();
}

void CPlotter::setFilter(int centre, int width)
{
    if (centre == m_filterCenter && width == m_filterWidth)
        return;
    m_filterCenter = centre;
    m_filterWidth = width;
    drawFilter();
    update();
}

void CPlotter::setFilterEnabled(bool enabled)
{
    if (enabled == m_filterEnabled)
        return;
    m_filterEnabled = enabled;
    drawFilter();
    update();
}

void CPlotter::setFilterOpacity(int alpha)
{
    if (alpha == m_filterOpacity)
        return;
    m_filterOpacity = alpha;
    drawFilter();
    update();
}

void CPlotter::setFreq(int offset)
{
    if (offset == m_rxFreq)
        return;
    m_rxFreq = offset;
    drawMetrics();
    update();
}

void CPlotter::setPercent2D(int percent)
{
    if (percent == m_percent2D)
        return;
    m_percent2D = percent;
    // A new share changes the layer heights, so the layers are rebuilt at once rather than through
    // the resize timer.
    resize();
    update();
}

void CPlotter::setPlotGain(int gain)
{
    if (gain == m_plotGain)
        return;
    m_plotGain = gain;
    recomputeGainFactor();
    // The factor changes now; the repaint of history waits for the timer.
    m_replotTimer.start();
}

void CPlotter::setPlotZero(int zero)
{
    if (zero == m_plotZero)
        return;
    m_plotZero = zero;
    m_replotTimer.start();
}

void CPlotter::setStartFreq(int hz)
{
    if (hz == m_startFreq)
        return;
    m_startFreq = hz;
    drawMetrics();
    drawFilter();
    update();
}

void CPlotter::setWaterfallAvg(int average)
{
    if (average == m_waterfallAvg)
        return;
    m_waterfallAvg = average;
    // Only the factor changes here; rows already drawn keep their colours until a replot.
    recomputeGainFactor();
}

void CPlotter::setPlot2dGain(int gain)
{
    // These two setters have no equality check and take effect from the next spectrum drawn.
    m_plot2dGain = gain;
    recompute2dScaling();
}

void CPlotter::setPlot2dZero(int zero)
{
    m_plot2dZero = zero;
    recompute2dScaling();
}
