// The level meter and the attenuation slider, painted offscreen: what the bar,
// its colour and its peak mark show, and where the slider puts handle, fill
// and ticks.

#include "widgets/AttenuationSlider.h"
#include "widgets/SignalMeter.h"

#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// Hue::None stands for every colour not matched below, including the meter's background, so a None
// result means "no bar colour and no mark here".
enum class Hue { None, Red, Green, Yellow, White };

Hue hueOf(QColor const& c)
{
    // Red, green and yellow must equal the pure Qt colours exactly, while white takes any pixel
    // with all three channels above 250, so a mark drawn slightly off pure white still counts.
    if (c == Qt::red)
        return Hue::Red;
    if (c == Qt::green)
        return Hue::Green;
    if (c == Qt::yellow)
        return Hue::Yellow;
    if (c.red() > 250 && c.green() > 250 && c.blue() > 250)
        return Hue::White;
    return Hue::None;
}

struct Meter : ::testing::Test
{
    // Members are initialised in declaration order, so the meter exists before findChild looks up
    // its children "meter" and "reading"; either pointer is null if no child has that name, which
    // the first test checks for the bar.
    SignalMeter meter;
    QWidget* bar = meter.findChild<QWidget*>("meter");
    QLabel* reading = meter.findChild<QLabel*>("reading");

    Meter()
    {
        // A fixed size keeps the bar's content rect, and so every row from rowOf, the same in
        // every test.
        meter.resize(80, 260);
        meter.show();
    }

    // grab paints the bar afresh into a pixmap, so each call shows the state after the latest
    // setValue.
    QImage image() const { return bar->grab().toImage(); }

    // Row of the bar's area at a level.
    int rowOf(int level) const
    {
        auto const area = bar->contentsRect();
        // Maps level 0..100 linearly from just below the bottom row up to the top row: with a
        // content rect at top 10 and height 200 (bottom 209), level 25 gives floor(210 - 50) =
        // 160. Level 0 lands on row 210, outside the area, which is why the tests sample levels 1
        // and 99 rather than 0 and 100.
        return int(std::floor(area.bottom() + 1 - level / 100.0 * area.height()));
    }

    Hue barAt(int level) const
    {
        // Samples the bar's horizontal centre, away from the peak mark at the right edge.
        return hueOf(image().pixelColor(bar->contentsRect().center().x(), rowOf(level)));
    }

    // The peak mark's wide end lies at the bar's right edge.
    bool markAt(int level) const
    {
        return hueOf(image().pixelColor(bar->contentsRect().right(), rowOf(level))) == Hue::White;
    }
};

} // namespace

TEST_F(Meter, BarFollowsTheNewestLevelInTheColourOfTheBlock)
{
    ASSERT_NE(bar, nullptr);
    // The reading shows the raw 120 while the bar is clamped to full; with a second argument of 50
    // the bar is green.
    meter.setValue(120, 50);
    EXPECT_EQ(reading->text(), "120");
    EXPECT_EQ(barAt(99), Hue::Green); // full, clamped to 100

    // The bar now reaches level 50, so level 25 lies inside it and level 75 above it; a second
    // argument of 90 turns it red.
    meter.setValue(50, 90);
    EXPECT_EQ(barAt(25), Hue::Red); // the block's maximum reached 86
    EXPECT_EQ(barAt(75), Hue::None);

    // A negative value is shown as typed, and the bar is empty even at level 1.
    meter.setValue(-5, 90);
    EXPECT_EQ(reading->text(), "-5");
    EXPECT_EQ(barAt(1), Hue::None); // empty

    // A NaN value is shown as "0" in the reading.
    meter.setValue(std::nanf(""), 0); // a silent block's level
    EXPECT_EQ(reading->text(), "0");
}

TEST_F(Meter, WeakLevelsAreYellowWithoutAMarkWhileNothingWasHeard)
{
    // A second argument of 10 alone gives a yellow bar.
    meter.setValue(10, 10);
    EXPECT_EQ(barAt(5), Hue::Yellow);

    // A separate meter has no earlier peak, so after (0, 0) no pixel anywhere may be coloured or
    // white; ASSERT stops at the first such pixel and prints its coordinates.
    SignalMeter fresh;
    fresh.resize(80, 260);
    fresh.show();
    fresh.setValue(0, 0);
    auto const picture = fresh.findChild<QWidget*>("meter")->grab().toImage();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(hueOf(picture.pixelColor(x, y)), Hue::None) << x << "," << y;
    }
}

TEST_F(Meter, PeakMarkFallsBackAfterTenReadings)
{
    meter.setValue(80, 80);
    EXPECT_TRUE(markAt(80));
    // Nine weak readings after the peak keep the mark at 80.
    for (int i = 0; i < 9; ++i)
        meter.setValue(10, 10);
    EXPECT_TRUE(markAt(80));
    // Level 5 is still green although a second argument of 10 alone gives yellow, because the held
    // peak still sets the colour.
    EXPECT_EQ(barAt(5), Hue::Green); // the peak still counts
    // The tenth reading drops the mark from 80 to the current level 10.
    meter.setValue(10, 10);
    EXPECT_FALSE(markAt(80));
    EXPECT_TRUE(markAt(10));
}

TEST_F(Meter, RepaintsOnlyWhenWhatItShowsChanges)
{
    PaintCounter paints{bar};
    // processEvents delivers the queued update, so the count covers the repaint this change asked
    // for.
    meter.setValue(40, 40);
    QApplication::processEvents();
    int const afterFirst = paints.count;
    EXPECT_GT(afterFirst, 0);
    // The same pair again must not lead to any paint.
    meter.setValue(40, 40);
    QApplication::processEvents();
    EXPECT_EQ(paints.count, afterFirst);
    // Only the second argument changes, and that alone must cause a repaint.
    meter.setValue(40, 41);
    QApplication::processEvents();
    EXPECT_GT(paints.count, afterFirst);
}

namespace {

struct Slider : ::testing::Test
{
    AttenuationSlider slider{Qt::Vertical};

    // As the main window's form sets it up.
    Slider()
    {
        // A range of 0..450 with a tick interval of 50 puts ticks at 0, 50, ..., 450, ten per
        // side, which the tick test counts.
        slider.setRange(0, 450);
        slider.setValue(100);
        slider.setInvertedAppearance(true);
        slider.setInvertedControls(true);
        slider.setTickPosition(QSlider::TicksBothSides);
        slider.setTickInterval(50);
        slider.resize(60, 220);
        slider.show();
    }

    QImage image() { return slider.grab().toImage(); }

    // Dark runs down one column: the tick marks.
    int ticksInColumn(int x)
    {
        auto const picture = image();
        int runs = 0;
        bool inRun = false;
        // Counts changes from light to dark, so a tick several pixels tall counts once;
        // transparent pixels never count as dark, and lightness runs 0..255.
        for (int y = 0; y < picture.height(); ++y) {
            bool const dark =
                picture.pixelColor(x, y).alpha() > 0 && picture.pixelColor(x, y).lightness() < 60;
            runs += dark && !inRun;
            inRun = dark;
        }
        return runs;
    }
};

bool isBlueish(QColor const& c)
{
    return c.blue() > c.red() + 60;
}

bool isGreenish(QColor const& c)
{
    return c.green() > c.red() + 60 && c.green() > c.blue() + 30;
}

} // namespace

TEST_F(Slider, HandleAtTheTopWithTheFillBelowIt)
{
    slider.setValue(0);
    // With inverted appearance, yValue maps 0 to the top and 450 to height - 20, that is 200 at
    // this height of 220.
    EXPECT_EQ(slider.yValue(0), 0);
    EXPECT_EQ(slider.yValue(450), slider.height() - 20);
    auto const picture = image();
    int const centre = slider.width() / 2;
    // The handle sits at the top for value 0 and is sampled 12 px left of the centre; the groove
    // below it, down to near the bottom, is filled blue.
    EXPECT_TRUE(isGreenish(picture.pixelColor(centre - 12, 10))); // the handle
    for (int y : {25, 100, slider.height() - 14})
        EXPECT_TRUE(isBlueish(picture.pixelColor(centre, y))) << y;

    // At the far end the groove above the handle is unfilled.
    slider.setValue(450);
    auto const bottom = image();
    EXPECT_FALSE(isBlueish(bottom.pixelColor(centre, 100)));
    EXPECT_TRUE(isGreenish(bottom.pixelColor(centre - 12, slider.height() - 10)));

    slider.setInvertedAppearance(false);
    // Without inversion the mapping flips, and 0 lands at height - 20.
    EXPECT_EQ(slider.yValue(0), slider.height() - 20);
}

TEST_F(Slider, TicksEveryIntervalOnBothSides)
{
    // Columns 4 and width - 5 lie in the left and right tick rows; each shows ten ticks.
    EXPECT_EQ(ticksInColumn(4), 10);
    EXPECT_EQ(ticksInColumn(slider.width() - 5), 10);

    slider.setTickPosition(QSlider::TicksLeft);
    EXPECT_EQ(ticksInColumn(slider.width() - 5), 0);
}

TEST_F(Slider, TickIntervalOfZeroFallsBackToThePageStep)
{
    slider.setTickInterval(0);
    slider.setPageStep(90);
    // With no interval the page step sets the spacing: 450 / 90 gives ticks at 0, 90, ..., 450,
    // six in all, and a page step of 0 gives none.
    EXPECT_EQ(ticksInColumn(4), 6);
    slider.setPageStep(0);
    EXPECT_EQ(ticksInColumn(4), 0);
}

TEST(SliderText, AttenuationAsANegativeLevel)
{
    // The value is divided by 10 and negated, so 25 becomes "-2.5", and 0 is shown as "0" with no
    // minus sign.
    EXPECT_EQ(AttenuationSlider::levelText(100), "-10");
    EXPECT_EQ(AttenuationSlider::levelText(25), "-2.5");
    EXPECT_EQ(AttenuationSlider::levelText(0), "0");
    EXPECT_EQ(AttenuationSlider::levelText(450), "-45");
}
