/*
 * Drives a CPlotter widget directly, without showing a window, and reads back its grabbed image to
 * check several behaviours: waterfall colours, scrolling, history replay after resizes, time
 * labels, the frequency scale, band and filter overlays, column and frequency conversion, mouse
 * and wheel input, and the 2D spectrum trace. The waterfall tests install indexColours, so a
 * pixel's red channel reads back the palette index a value was mapped to. layOut performs the
 * deferred layout before anything is drawn, so lines land in a plot of known size. Most expected
 * numbers follow from 0.732421875 Hz per bin, or 1.46484375 Hz per pixel at two bins per pixel.
 */
#include "waterfall/CPlotter.h"

#include "PaletteFiles.h"

#include <QImage>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int top = CPlotter::scaleHeight; // the waterfall's first row in the widget
constexpr float inf = std::numeric_limits<float>::infinity();

// A colour table whose red channel is the palette index.
QList<QColor> indexColours()
{
    QList<QColor> table;
    for (int i = 0; i < 256; ++i)
        table.append(QColor{i, 0, 0});
    return table;
}

// A line with every pixel at one value; tests overwrite single columns where they need more.
CPlotter::Line lineOf(float value)
{
    CPlotter::Line line;
    line.fill(value);
    return line;
}

// Each test gets a fresh plotter and calls layOut first.
class Plotter : public testing::Test
{
protected:
    // The offset marker stands past the right edge, clear of the pixels read.
    Plotter() { plot.setFreq(100000); }

    // Lays the plotter out at this size at once, as its resize timer would.
    void layOut(int width, int height)
    {
        plot.resize(width, height);
        plot.resize();
    }

    // RGB32 lets pixel() be compared with qRgb values and read with qRed directly.
    QImage image() { return plot.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Palette index of each waterfall row's first column, newest first.
    std::vector<int> rowIndices(int rows)
    {
        auto const picture = image();
        std::vector<int> indices;
        // Only column 0 is read, so rows compare as one index each.
        for (int k = 0; k < rows; ++k)
            indices.push_back(qRed(picture.pixel(0, top + k)));
        return indices;
    }

    CPlotter plot;
};

TEST_F(Plotter, MapsValuesToPaletteIndicesThroughGainAndZero)
{
    layOut(16, 100);
    plot.setColors(indexColours());
    // Gain 0, 2 bins per pixel, average 1: index trunc(3.651484 v), within 0 .. 254.
    std::vector<float> const values{0.f,           10.f, 50.f, 69.8f,   100.f,   -5.f,
                                    std::nanf(""), -inf, inf,  1.0e30f, -1.0e30f};
    // Worked values: 10 gives 36.5, truncated to 36; 50 gives 182.57, so 182; 69.8 gives 254.9,
    // capped at 254; negatives, NaN and −inf read 0, and +inf and 1e30 read 254.
    std::vector<int> const indices{0, 36, 182, 254, 254, 0, 0, 0, 254, 254, 0};
    std::vector<int> const raisedBy10{10, 46, 192, 254, 254, 0, 0, 0, 254, 254, 0};
    CPlotter::Line line = lineOf(0.f);
    for (std::size_t x = 0; x < values.size(); ++x)
        line[x] = values[x];

    plot.drawData(line, {});
    auto picture = image();
    for (std::size_t x = 0; x < values.size(); ++x)
        EXPECT_EQ(qRed(picture.pixel(static_cast<int>(x), top)), indices[x]) << values[x];

    // A plot zero of 10 raises each index by 10 before the range is applied: 10 becomes 46, −5
    // (−18 + 10) still reads 0, and 69.8 stays at 254.
    plot.setPlotZero(10);
    plot.drawData(line, {});
    picture = image();
    for (std::size_t x = 0; x < values.size(); ++x)
        EXPECT_EQ(qRed(picture.pixel(static_cast<int>(x), top)), raisedBy10[x]) << values[x];
}

TEST_F(Plotter, DrawsBlackUntilItHasAColourTable)
{
    layOut(16, 60);
    // With no colour table set yet, a drawn line stays black.
    plot.drawData(lineOf(40.f), {});
    EXPECT_EQ(image().pixel(3, top), qRgb(0, 0, 0));
    plot.setColors(PaletteFiles::colours(100)); // too short to cover the indices
    plot.drawData(lineOf(40.f), {});
    EXPECT_EQ(image().pixel(3, top), qRgb(0, 0, 0));
    plot.setColors(indexColours());
    // Both lines held 40, which maps to index 146; row top + 1 holds the first line, drawn before
    // any table, so setting a table repaints old lines from their stored values.
    EXPECT_EQ(qRed(image().pixel(3, top + 1)), 146); // the history is drawn again
}

TEST_F(Plotter, ScrollsEachLineDownOneRow)
{
    layOut(8, 80);
    plot.setColors(indexColours());
    // 10, 20 and 30 map to 36, 73 and 109; the newest is on top, and the fourth row, never drawn,
    // reads 0.
    for (float v : {10.f, 20.f, 30.f})
        plot.drawData(lineOf(v), {});
    EXPECT_EQ(rowIndices(4), (std::vector<int>{109, 73, 36, 0}));
}

TEST_F(Plotter, ReplaysItsHistoryWhenResized)
{
    layOut(8, 60);
    plot.setColors(indexColours());
    // Sixty lines cycling through 0 to 49 fill every waterfall row with differing indices.
    for (int i = 0; i < 60; ++i)
        plot.drawData(lineOf(static_cast<float>(i % 50)), {});
    auto const before = rowIndices(30);

    layOut(12, 100); // grown: the same rows, and black below the history
    EXPECT_EQ(rowIndices(30), before);
    EXPECT_EQ(qRed(image().pixel(0, 95)), 0);
    // Column 11 is new after the resize; it is filled from the stored lines rather than left
    // black.
    EXPECT_EQ(qRed(image().pixel(11, top + 2)), before[2]);

    layOut(12, 40); // shrunk, then lines fill the history up to its former size
    for (int i = 0; i < 10; ++i)
        plot.drawData(lineOf(49.f), {});
    layOut(12, 100);
    auto const after = rowIndices(40);
    // After 10 new lines the 30 old rows sit 10 rows lower: the lines the shrink to 40 pushed out
    // of view were kept and return when the plot grows.
    EXPECT_EQ(std::vector<int>(after.begin() + 10, after.end()),
              std::vector<int>(before.begin(), before.begin() + 30));
}

TEST_F(Plotter, ReplotsWithANewGainAfterTheTimerFires)
{
    layOut(8, 60);
    plot.setColors(indexColours());
    plot.drawData(lineOf(20.f), {});
    plot.setPlotGain(20); // 10^0.3 times the factor
    // 20 × 3.651484 = 73; a new gain leaves drawn rows alone until replot, which redraws them as
    // 20 × 3.651484 × 1.995 = 145.7, so 145.
    EXPECT_EQ(rowIndices(1)[0], 73);
    plot.replot();
    EXPECT_EQ(rowIndices(1)[0], 145);
}

TEST_F(Plotter, WritesALabelOnceItsLineHasMovedDownByAFontHeight)
{
    layOut(200, 120);
    plot.setColors(indexColours());
    // Counts pure white pixels in the first 60 columns, where the label's text starts; the green
    // marker and the black rows of value 0 never match.
    auto const whitePixels = [this] {
        auto const picture = image();
        int count = 0;
        for (int y = top; y < picture.height(); ++y)
            for (int x = 0; x < 60; ++x)
                count += picture.pixel(x, y) == qRgb(255, 255, 255);
        return count;
    };
    // The green marker row appears at once at the top of the waterfall.
    plot.drawLine("12:00:15    20m");
    EXPECT_EQ(image().pixel(100, top), qRgb(0, 255, 0));
    auto const fontHeight = QFontMetrics{plot.font()}.height();
    // After fontHeight − 1 more lines no text is written yet; one more line makes it appear, with
    // the marker then fontHeight rows down.
    for (int i = 1; i < fontHeight; ++i)
        plot.drawData(lineOf(0.f), {});
    EXPECT_EQ(whitePixels(), 0);
    plot.drawData(lineOf(0.f), {});
    EXPECT_GT(whitePixels(), 0);
    EXPECT_EQ(image().pixel(100, top + fontHeight), qRgb(0, 255, 0));

    auto const written = whitePixels();
    plot.replot(); // the label stands in the same place
    EXPECT_EQ(whitePixels(), written);
}

TEST_F(Plotter, PlacesTicksAndLabelsOnTheScale)
{
    // 1000 pixels of 1.46484375 Hz from 500 Hz: 200 Hz steps of 136.53 pixels.
    layOut(1000, 100);
    plot.setStartFreq(500);
    auto const picture = image();
    // (600 − 500) / 1.46484375 = 68.27, so the 600 Hz tick is at column 68; 800 Hz gives 204.8, so
    // 204; ticks truncate to a column.
    for (int x : {68, 204, 341, 477, 614})
        EXPECT_EQ(picture.pixel(x, 19), qRgb(0, 0, 0)) << x;
    // The columns beside each tick, and column 130 between two ticks, stay white on row 19.
    for (int x : {67, 69, 203, 205, 340, 342, 130})
        EXPECT_EQ(picture.pixel(x, 19), qRgb(255, 255, 255)) << x;
    // Counts black pixels in rows 2 to 17, where labels are written.
    auto const inkIn = [&picture](int left, int right) {
        int ink = 0;
        for (int y = 2; y < 18; ++y)
            for (int x = left; x < right; ++x)
                ink += picture.pixel(x, y) == qRgb(0, 0, 0);
        return ink;
    };
    EXPECT_EQ(inkIn(40, 100), 0); // the 600 Hz tick is too close to the edge for a label
    EXPECT_GT(inkIn(180, 230), 0);
}

TEST_F(Plotter, MarksTheWsprSegmentInThe30MetreBand)
{
    layOut(1200, 100);
    plot.setBinsPerPixel(1);
    plot.setStartFreq(3500);
    QRgb const orange = qRgb(230, 126, 34);

    // Dial 10.136 falls in the 30 m band by the plot's own check; 10.12, set below, does not.
    plot.setDialFreq(10.136f);
    EXPECT_TRUE(plot.in30MBand());
    EXPECT_NEAR(plot.wsprSegmentStart(), 4099.85, 0.005);
    // At one bin per pixel from 3500 Hz: (4099.85 − 3500) / 0.732421875 = 819.0 and (4299.85 −
    // 3500) / 0.732421875 = 1092.06, giving columns 819 and 1092.
    auto const x1 = plot.xFromFreq(plot.wsprSegmentStart());
    auto const x2 = plot.xFromFreq(plot.wsprSegmentStart() + 200.f);
    EXPECT_EQ(x1, 819);
    EXPECT_EQ(x2, 1092);
    auto picture = image();
    // The orange bar covers the pixels just inside x1 and x2 on rows 26 to 28 and stops before x2
    // + 3.
    EXPECT_EQ(picture.pixel(x1 + 1, 26), orange);
    EXPECT_EQ(picture.pixel(x2 - 2, 28), orange);
    EXPECT_NE(picture.pixel(x2 + 3, 26), orange);

    plot.setDialFreq(10.12f);
    EXPECT_FALSE(plot.in30MBand());
    picture = image();
    EXPECT_NE(picture.pixel(900, 26), orange);
}

TEST_F(Plotter, ShadesOutsideTheFilter)
{
    layOut(1000, 100);
    plot.setBinsPerPixel(1);
    plot.setFilter(1500, 2000);
    plot.setFilterOpacity(300); // drawn fully opaque
    plot.setFilterEnabled(true);
    // 500 Hz lies at column trunc(500 / 0.732421875 + 0.5) = 683; 2500 Hz beyond the view.
    auto const picture = image();
    // Column 300 lies below the 500 Hz lower filter edge, so the opaque shade covers the white
    // scale there.
    EXPECT_EQ(picture.pixel(300, 1), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(682, 1), qRgb(255, 255, 0)); // the shade's edge
    EXPECT_EQ(picture.pixel(683, 1), qRgb(255, 255, 255));
    // 2500 Hz is beyond the view, so no shade is drawn on the right and the scale stays white up
    // to the last columns.
    EXPECT_EQ(picture.pixel(999 - 1, 1), qRgb(255, 255, 255));

    plot.setFilterEnabled(false);
    EXPECT_EQ(image().pixel(300, 1), qRgb(255, 255, 255));
}

TEST_F(Plotter, ConvertsBetweenColumnsAndFrequencies)
{
    layOut(1000, 100);
    plot.setBinsPerPixel(0);
    EXPECT_EQ(plot.binsPerPixel(), 1);
    EXPECT_FLOAT_EQ(plot.freqFromX(1), 0.732421875f);
    plot.setStartFreq(500);
    EXPECT_EQ(plot.xFromFreq(500.f), 0);
    // Frequencies below the start give column 0 and those past the view give the width, 1000; NaN
    // gives 0.
    EXPECT_EQ(plot.xFromFreq(100.f), 0);
    EXPECT_EQ(plot.xFromFreq(1.0e30f), 1000);
    EXPECT_EQ(plot.xFromFreq(std::nanf("")), 0);
    // 100 / 0.732421875 = 136.53 rounds to 137 here, whereas scale ticks truncate.
    EXPECT_EQ(plot.xFromFreq(600.f), 137);
}

struct WheelCase
{
    int delta;
    Qt::KeyboardModifiers modifiers;
    int offset;
};

TEST_F(Plotter, StepsTheOffsetByWheel)
{
    layOut(400, 100);
    plot.setFreq(1503);
    QSignalSpy spy{&plot, &CPlotter::changeFreq};
    // Every case counts from 1503 and lands on a multiple of ten: up gives 1513, so 1510, and down
    // gives 1493, so 1490; Control steps by 1 Hz.
    for (auto const c :
         {WheelCase{120, Qt::NoModifier, 1510}, WheelCase{-120, Qt::NoModifier, 1490},
          WheelCase{120, Qt::ControlModifier, 1504}, WheelCase{-120, Qt::ControlModifier, 1502}}) {
        QWheelEvent wheel{QPointF{10, 50}, QPointF{10, 50}, QPoint{},          QPoint{0, c.delta},
                          Qt::NoButton,    c.modifiers,     Qt::NoScrollPhase, false};
        QCoreApplication::sendEvent(&plot, &wheel);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.takeFirst().at(0).toInt(), c.offset);
    }
    // A horizontal wheel turn emits nothing.
    QWheelEvent sideways{QPointF{10, 50}, QPointF{10, 50}, QPoint{},          QPoint{120, 0},
                         Qt::NoButton,    Qt::NoModifier,  Qt::NoScrollPhase, false};
    QCoreApplication::sendEvent(&plot, &sideways);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(Plotter, PicksTheFrequencyUnderThePointerOnALeftClick)
{
    layOut(400, 100);
    plot.setStartFreq(500);
    QSignalSpy spy{&plot, &CPlotter::changeFreq};
    QMouseEvent move{QEvent::MouseMove, QPointF{100, 50}, QPointF{100, 50},
                     Qt::NoButton,      Qt::NoButton,     Qt::NoModifier};
    QCoreApplication::sendEvent(&plot, &move);
    QMouseEvent right{QEvent::MouseButtonRelease,
                      QPointF{100, 50},
                      QPointF{100, 50},
                      Qt::RightButton,
                      Qt::NoButton,
                      Qt::NoModifier};
    // Releasing the right button picks no frequency.
    QCoreApplication::sendEvent(&plot, &right);
    EXPECT_EQ(spy.count(), 0);
    QMouseEvent left{QEvent::MouseButtonRelease,
                     QPointF{300, 50},
                     QPointF{300, 50},
                     Qt::LeftButton,
                     Qt::NoButton,
                     Qt::NoModifier};
    QCoreApplication::sendEvent(&plot, &left);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 646); // 500 + 100 x 1.46484375, from the last move
}

TEST_F(Plotter, DrawsTheSpectrumOnTheLinesItsKindFollows)
{
    layOut(400, 200);
    // With a 2D area of 0 percent nothing is drawn, whatever the flags.
    EXPECT_FALSE(plot.shouldDrawSpectrum(WF::Sink::NewSpectrum | WF::Sink::LineComplete));
    plot.setPercent2D(50);
    // The Current kind draws only on lines that complete; Cumulative draws on every new spectrum;
    // no flags draws nothing.
    EXPECT_FALSE(plot.shouldDrawSpectrum(WF::Sink::NewSpectrum));
    EXPECT_TRUE(plot.shouldDrawSpectrum(WF::Sink::NewSpectrum | WF::Sink::LineComplete));
    plot.setSpectrum(WF::Spectrum::Cumulative);
    EXPECT_TRUE(plot.shouldDrawSpectrum(WF::Sink::NewSpectrum));
    EXPECT_FALSE(plot.shouldDrawSpectrum({}));
}

TEST_F(Plotter, DrawsTheCurrentSpectrumAsAGreenTrace)
{
    layOut(400, 230); // 2D height 100 from row 130
    plot.setPercent2D(50);
    auto line = lineOf(0.f);
    for (std::size_t x = 200; x < 220; ++x)
        line[x] = 35.f; // half of the 70 units of the 2D height
    // Non-finite values in columns 5 and 6 go through the same drawing; the checks below still
    // find the trace at its expected rows.
    line[5] = -inf;
    line[6] = std::nanf("");
    plot.drawData(line, WF::Sink::NewSpectrum | WF::Sink::LineComplete);
    auto const picture = image();
    auto const greenIn = [&picture](int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            // Green well above the blue gradient and the grey grid, at any
            // share of the antialiased pen.
            if (auto const p = picture.pixel(x, y);
                qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40)
                return true;
        return false;
    };
    // Value 0 at nine tenths of the way down, 35 units 50 rows higher.
    EXPECT_TRUE(greenIn(100, 130 + 88, 130 + 91));
    EXPECT_TRUE(greenIn(210, 130 + 38, 130 + 41));
    // No green above row 210 in column 100, so the trace there holds value 0 alone.
    EXPECT_FALSE(greenIn(100, 130, 130 + 80));
}

TEST_F(Plotter, ReadsOnlyTheBinsThatTheAveragedSpectraHold)
{
    // Spectra of 6827 bins each; every start and bins-per-pixel pair below either reaches past
    // their end or starts before bin 0.
    std::vector<float> average(6827, 1.f);
    std::vector<float> smoothed(6827, 25.f);
    plot.setSpectrumAverages(average, smoothed);
    layOut(2048, 300);
    plot.setPercent2D(50);
    for (auto const spectrum : {WF::Spectrum::Cumulative, WF::Spectrum::LinearAvg}) {
        plot.setSpectrum(spectrum);
        for (auto const& [start, bins] :
             {std::pair{5000, 1000}, std::pair{500, 4}, std::pair{0, 1}, std::pair{-800, 3}}) {
            plot.setStartFreq(start);
            plot.setBinsPerPixel(bins);
            plot.drawData(lineOf(0.f), WF::Sink::NewSpectrum);
        }
    }
    // Reaching here without a read past either spectrum is the test; the
    // sanitizer build checks the reads.
    plot.setSpectrumAverages({}, {});
    // With empty averages there are no bins at all, and a new spectrum must still draw without a
    // read.
    plot.drawData(lineOf(0.f), WF::Sink::NewSpectrum);
}

} // namespace
