// The status bar's pieces: the state colours, the submode names, the clock
// line with its drift, the period progress and the bold toggle buttons.

#include "widgets/StatusBarWidgets.h"
#include "widgets/update_dynamic_property.h"

#include "base/DriftingDateTime.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

// Each known state must give the full label sheet with only the two colours filled in; states 0
// and 2 share the same green.
TEST(StatusBar, StateColours)
{
    struct Case
    {
        int state;
        char const* background;
        char const* text;
    } const cases[] = {
        {0, "#22ff22", "#000000"},
        {1, "#ff2222", "#000000"},
        {2, "#22ff22", "#000000"},
        {3, "#000000", "#ffffff"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(status_label_style_sheet(c.state),
                  QString{"QLabel{background-color:%1; color:%2; border-radius:6px; "
                          "padding:2px 8px; border:1px solid rgba(0,0,0,0.15);}"}
                      .arg(c.background, c.text));
    }
    // Any state outside 0 to 3, negatives included, must yield an empty style sheet.
    for (int state : {4, -1, -100})
        EXPECT_TRUE(status_label_style_sheet(state).isEmpty()) << state;
}

TEST(StatusBar, SubmodeNames)
{
    // Submodes 3 and -1 have no name of their own and must fall back to the bare mode name,
    // covering both an unused value between known ones and a negative one.
    std::pair<int, char const*> const names[] = {
        {0, "VELOX Normal"}, {1, "VELOX Fast"}, {2, "VELOX 40 wpm"}, {4, "VELOX Slow"},
        {8, "VELOX 60 wpm"}, {3, "VELOX"},      {-1, "VELOX"},
    };
    for (auto const& [submode, name] : names)
        EXPECT_EQ(submode_label(submode), name) << submode;
}

TEST(StatusBar, ClockShowsTheDriftWhenThereIsOne)
{
    PinnedClock clock{utcAt(14, 22, 1, 123)};
    auto* const drift = DriftingDateTimeSingleton::getSingleton();
    auto const now = QDateTime{QDate{2026, 3, 5}, QTime{14, 22, 1}, Qt::UTC};
    // Before any drift is set, the text keeps a trailing blank where the drift would go.
    EXPECT_EQ(clock_text(now), "2026 Mar 05 14:22:01 ");
    drift->setDrift(120);
    // The drift is shown in milliseconds with an explicit sign: 120 reads (+120ms), and -35 reads
    // (-35ms).
    EXPECT_EQ(clock_text(now), "2026 Mar 05 14:22:01 (+120ms)");
    drift->setDrift(-35);
    EXPECT_EQ(clock_text(now), "2026 Mar 05 14:22:01 (-35ms)");
}

TEST(StatusBar, ToggleButtonsAreBoldWhileChecked)
{
    QPushButton button;
    button.setCheckable(true);
    // Both rules start at normal weight so the test can see that the reset rewrites each of them,
    // not only the :checked one.
    auto const style = QString{"QPushButton{font-weight:normal;} :checked{font-weight:normal;}"};
    button.setStyleSheet(style);
    button.setChecked(true);
    // While the button is checked, every font-weight:normal in its sheet becomes bold.
    resetPushButtonToggleText(&button);
    EXPECT_EQ(button.styleSheet(), "QPushButton{font-weight:bold;} :checked{font-weight:bold;}");
    button.setChecked(false);
    // Unchecking turns the weights back, giving exactly the original sheet.
    resetPushButtonToggleText(&button);
    EXPECT_EQ(button.styleSheet(), style);

    QPushButton plain;
    plain.setCheckable(true);
    plain.setChecked(true);
    plain.setStyleSheet("color: red;");
    resetPushButtonToggleText(&plain);
    // A sheet without any font-weight must be left as it is, even while checked.
    EXPECT_EQ(plain.styleSheet(), "color: red;");
}

TEST(StatusBar, WidgetsInTheirOrderAndLook)
{
    QStatusBar bar;
    // Submode 2 and auto reply on show up in the initial label texts checked below.
    StatusBarWidgets widgets{&bar, 2, true};
    EXPECT_EQ(widgets.statusLabel()->text(), "Receiving");
    EXPECT_EQ(widgets.statusLabel()->styleSheet(), status_label_style_sheet(0));
    EXPECT_EQ(widgets.submodeLabel()->text(), "VELOX 40 wpm");
    EXPECT_EQ(widgets.autoReplyLabel()->text(), "Auto Reply: On");
    EXPECT_TRUE(widgets.configurationLabel()->isHidden());
    EXPECT_EQ(widgets.statusLabel()->minimumSize(), QSize(150, 18));
    EXPECT_EQ(widgets.frequencyLabel()->minimumSize(), QSize(110, 18));
    EXPECT_EQ(widgets.progressBar()->format(), "%v/%m");
    EXPECT_TRUE(widgets.lastTxLabel()->styleSheet().startsWith(
        "QLabel{background-color: #6699ff; color: #000000;"));
    EXPECT_TRUE(widgets.progressBar()->styleSheet().contains(
        "min-height:10px; max-height:10px; border-radius:3px;}QProgressBar::chunk"));

    // Only direct children are searched, so the wpm label must be parented to the bar itself and
    // not nested in another widget.
    auto const children = bar.findChildren<QWidget*>(QString{}, Qt::FindDirectChildrenOnly);
    EXPECT_TRUE(children.contains(widgets.wpmLabel()));

    widgets.setState(1, "Tx: HELLO");
    EXPECT_EQ(widgets.statusLabel()->styleSheet(), status_label_style_sheet(1));
    widgets.setAutoReply(false);
    EXPECT_EQ(widgets.autoReplyLabel()->text(), "Auto Reply: Off");
    // 14,078,000 + 1,500 Hz is 14,079,500 Hz; the label must match what the Radio helper prints
    // for that frequency.
    widgets.setFrequency(14'078'000 + 1'500);
    EXPECT_EQ(widgets.frequencyLabel()->text(),
              "Freq: " + Radio::pretty_frequency_MHz_string(Radio::Frequency{14'079'500}));
}

TEST(StatusBar, ProgressThroughThePeriod)
{
    QStatusBar bar;
    StatusBarWidgets widgets{&bar, 0, false};
    // Seven seconds into a 15-second period.
    qint64 const now = utcAt(10, 0, 7).toMSecsSinceEpoch() + 400;
    widgets.setPeriodProgress(true, now, 15);
    EXPECT_EQ(widgets.progressBar()->value(), 7);
    EXPECT_EQ(widgets.progressBar()->maximum(), 15);
    EXPECT_EQ(widgets.progressBar()->text(), "7/15");
    // Turning progress off resets the value to zero, whatever the time.
    widgets.setPeriodProgress(false, now, 15);
    EXPECT_EQ(widgets.progressBar()->value(), 0);
}

TEST(DynamicProperty, StyleSheetFollowsTheProperty)
{
    QLabel label;
    // The selector matches only while the dynamic property state equals alert, so before it is set
    // the text must not be red.
    label.setStyleSheet("QLabel[state=\"alert\"] { color: #ff0000; }");
    label.ensurePolished();
    EXPECT_NE(label.palette().color(QPalette::WindowText), QColor{"#ff0000"});
    // The colour can change only if the style is applied again after the property changes; the
    // check shows that update_dynamic_property does both.
    update_dynamic_property(&label, "state", "alert");
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor{"#ff0000"});
}
