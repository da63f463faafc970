#pragma once

#include "waterfall/Flatten.h"
#include "waterfall/RDP.h"
#include "waterfall/WF.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPolygonF>
#include <QRgb>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <boost/circular_buffer.hpp>

#include <array>
#include <climits>
#include <span>
#include <variant>

// The waterfall plotter: from top to bottom a 30-pixel frequency scale, a
// waterfall that moves down one device row for every line drawn, and, in an
// adjustable share of the height, a 2D spectrum; over them the receive
// filter's shades, the offset marker (as wide as the submode's bandwidth) and
// a hover marker under the pointer.
//
// Each part is a layer made when the widget is resized and composed in
// paintEvent. The waterfall is an image written one scanline per line; every
// line drawn is also kept in a history of one entry per device row of the
// tallest waterfall seen, so a resize, a new colour table or a new gain or
// zero replays it. GUI thread only.
class CPlotter : public QWidget
{
    Q_OBJECT

public:
    static constexpr int lineLength = 2048;
    static constexpr int scaleHeight = 30;
    static constexpr float binWidth = 0.732421875f; // Hz, 12000 / 16384
    static constexpr int strongestIndex = 254;      // palette indices 0 to 254

    using Line = std::array<float, lineLength>;
    // One history entry: nothing, a period label, or a line as it was drawn.
    using LineEntry = std::variant<std::monostate, QString, Line>;

    explicit CPlotter(QWidget* parent = nullptr);
    ~CPlotter() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Draws one waterfall line of dB values (flattened first when flattening
    // is on) and, when the flags call for it, the 2D spectrum.
    void drawData(Line line, WF::SinkFlags flags);
    // A period label: a green line now, its text once the line has moved down
    // by one font height.
    void drawLine(QString const& text);
    // Marks on the waterfall's top rows that no replot keeps.
    void drawDecodeLine(QColor const& colour, int f1, int f2);
    void drawHorizontalLine(QColor const& colour, int x, int width);
    bool shouldDrawSpectrum(WF::SinkFlags flags) const;

    // Re-renders the whole waterfall from the history.
    void replot();
    // Rebuilds every layer for the widget's size and replays the history; run
    // 100 ms after the last resize event.
    void resize();
    using QWidget::resize;

    // The period's spectra that the Cumulative (mean power) and LinearAvg
    // (smoothed, 0 to 50) kinds draw, one value per 0.732421875 Hz bin from
    // 0 Hz; the owner keeps them alive. Columns whose bins lie past the end of
    // a spectrum are not drawn.
    void setSpectrumAverages(std::span<float const> average, std::span<float const> smoothed);

    // Each setter does nothing when given the value it holds.
    void setBinsPerPixel(int binsPerPixel); // below 2 means 1
    void setColors(QList<QColor> const& colours);
    void setDialFreq(float mhz);
    void setFilter(int centre, int width);
    void setFilterEnabled(bool enabled);
    void setFilterOpacity(int alpha);
    void setFreq(int offset);
    void setPercent2D(int percent);
    void setPlotGain(int gain);
    void setPlotZero(int zero);
    void setStartFreq(int hz);
    void setSubMode(int submode); // a number that is no submode is refused
    void setWaterfallAvg(int average);

    void setSpectrum(WF::Spectrum spectrum) { m_spectrum = spectrum; }
    void setPlot2dGain(int gain);
    void setPlot2dZero(int zero);
    void setFlatten(bool on) { m_flatten(on); }

    int freq() const { return m_rxFreq; }
    int startFreq() const { return m_startFreq; }
    int binsPerPixel() const { return m_binsPerPixel; }
    int plotZero() const { return m_plotZero; }
    int plotGain() const { return m_plotGain; }
    int plot2dGain() const { return m_plot2dGain; }
    int plot2dZero() const { return m_plot2dZero; }
    int percent2D() const { return m_percent2D; }
    WF::Spectrum spectrum() const { return m_spectrum; }
    bool flattenEnabled() const { return m_flatten.isOn(); }

    // Column of an audio frequency, limited to 0 .. width; frequency of a column.
    int xFromFreq(float hz) const;
    float freqFromX(int x) const;
    // The dial lies in the 30 m band's WSPR range (10.13 to 10.15 MHz).
    bool in30MBand() const;
    // Where the 200 Hz WSPR segment begins at the current dial, in audio Hz.
    float wsprSegmentStart() const;

signals:
    void changeFreq(int hz);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Redraw the scale and 2D background, the filter shades, the markers.
    void drawMetrics();
    void drawFilter();
    void drawDials();

    void recomputeGainFactor();
    void recompute2dScaling();
    int paletteIndex(float value) const;
    QRgb colourOf(float value) const;
    double spectrumY(double value) const;
    void writeScanline(int row, Line const& line, int columns);
    void scrollWaterfall();
    void drawSpectrum(Line const& line, int columns);
    void addAverageSpectrumPoints(std::span<float const> spectrum, bool logarithmic);
    QPixmap makeLayer(int width, int height, QColor const& fill) const;

    float m_dialFreq = 0;
    int m_submode = 0;
    int m_filterCenter = 0;
    int m_filterWidth = 0;
    int m_filterOpacity = 127;
    int m_percent2D = 0;
    int m_binsPerPixel = 2;
    int m_waterfallAvg = 1;
    int m_hoverColumn = -1;
    int m_labelCountdown = INT_MAX;
    int m_startFreq = 0;
    int m_rxFreq = 0;
    int m_w = 0;
    int m_2dTop = 0;
    int m_h2 = 0;
    bool m_filterEnabled = false;
    float m_hzPerPixel = 2 * binWidth;
    RDP m_rdp;

    int m_plotGain = 0;
    int m_plotZero = 0;
    float m_gainFactor = 3.651484f;

    int m_plot2dGain = 0;
    int m_plot2dZero = 0;
    float m_2dFactor = 0;
    float m_2dOffset = 0;

    QList<QColor> m_colours;
    // The colour table as pixels, indices 0 to 254; empty while the table is
    // too short to cover them, and the waterfall is then drawn black.
    QList<QRgb> m_rgb;

    boost::circular_buffer<LineEntry> m_history;
    QPolygonF m_points;
    Flatten m_flatten{false};
    WF::Spectrum m_spectrum = WF::Spectrum::Current;
    std::span<float const> m_average;
    std::span<float const> m_smoothed;

    QTimer m_replotTimer;
    QTimer m_resizeTimer;

    QPixmap m_scaleLayer;
    QImage m_waterfallLayer;
    QPixmap m_2dBackground;
    QPixmap m_2dLayer;
    QPixmap m_leftShade;
    QPixmap m_rightShade;
    QPixmap m_offsetMarker;
    QPixmap m_hoverMarker;

    QString m_pendingLabel;
};
