/*
 * Builds WideGraph panels over an INI settings file in a temporary directory and checks a range of
 * behaviours. These include defaults, saved and restored settings, clamping of stored values,
 * palette choice, control visibility and splitter sizes, and filter edges. They also cover the
 * plot's context menu, offset and key signals, the drift buttons, automatic drift, period labels
 * and the draw timer's delay. The presenter member records what the panel presents in shown() and
 * answers dialogs with the results scripted through then(). Tests that depend on time pin it with
 * PinnedClock, so drift and labels follow only the seconds they set.
 */
#include "waterfall/WideGraph.h"

#include "waterfall/CPlotter.h"

#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include "base/DriftingDateTime.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Panel : public testing::Test
{
protected:
    Panel() { WF::register_types(); }

    // Created on first use and kept until reopenSettings, so a test can store values before
    // building a panel.
    QSettings& settings()
    {
        if (!m_settings)
            m_settings =
                std::make_unique<QSettings>(m_dir.filePath("skyloom.ini"), QSettings::IniFormat);
        return *m_settings;
    }

    // A panel over the settings file as it stands.
    std::unique_ptr<WideGraph> panel() { return std::make_unique<WideGraph>(&settings()); }

    // The settings file's text once written out.
    QString fileText()
    {
        settings().sync();
        QFile file{m_dir.filePath("skyloom.ini")};
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString{};
    }

    // Dropping the QSettings makes the next settings() call read the file afresh, as after a
    // restart.
    void reopenSettings() { m_settings.reset(); }

    // A missing child is reported as a failure naming it, and null is returned.
    template <typename T> static T* child(WideGraph& panel, char const* name)
    {
        auto* const widget = panel.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Separators are skipped, so lists compare against visible entries only.
    static QStringList actionTexts(QMenu* menu)
    {
        QStringList texts;
        for (auto* const action : menu->actions())
            if (!action->isSeparator())
                texts.append(action->text());
        return texts;
    }

    ScriptedPresenter presenter;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
};

TEST_F(Panel, StartsFromTheDefaultsWithoutSettings)
{
    auto p = panel();
    auto* const plot = child<CPlotter>(*p, "widePlot");
    EXPECT_EQ(plot->binsPerPixel(), 2);
    EXPECT_EQ(child<QSpinBox>(*p, "bppSpinBox")->value(), 2);
    EXPECT_EQ(p->nStartFreq(), 500);
    EXPECT_EQ(child<QSpinBox>(*p, "waterfallAvgSpinBox")->value(), 1);
    EXPECT_EQ(child<QSpinBox>(*p, "fpsSpinBox")->value(), 4);
    EXPECT_EQ(plot->spectrum(), WF::Spectrum::Current);
    EXPECT_FALSE(child<QSpinBox>(*p, "smoSpinBox")->isEnabled());
    EXPECT_EQ(child<QComboBox>(*p, "paletteComboBox")->currentText(), "Default");
    EXPECT_TRUE(plot->flattenEnabled());
    EXPECT_TRUE(p->filterEnabled());
    EXPECT_EQ(p->filterCenter(), 1500);
    EXPECT_EQ(p->filterWidth(), 2000);
    EXPECT_EQ(child<QSpinBox>(*p, "filterOpacitySpinBox")->value(), 50);
    EXPECT_TRUE(p->controlsVisible());
    EXPECT_TRUE(child<QCheckBox>(*p, "autoDriftAutoStopCheckBox")->isChecked());
    EXPECT_EQ(child<QSpinBox>(*p, "autoDriftStopSpinBox")->value(), 1);
    EXPECT_EQ(child<QTabWidget>(*p, "tabWidget")->currentWidget()->objectName(), "controlTab");
    EXPECT_EQ(p->centerFreq(), 1500);
    EXPECT_TRUE(presenter.shown().empty());
}

TEST_F(Panel, KeepsItsSettingsAcrossARestart)
{
    {
        auto p = panel();
        child<QSpinBox>(*p, "bppSpinBox")->setValue(4);
        child<QSpinBox>(*p, "fStartSpinBox")->setValue(200);
        child<QSlider>(*p, "gainSlider")->setValue(-7);
        child<QSlider>(*p, "zero2dSlider")->setValue(12);
        child<QCheckBox>(*p, "cbFlatten")->setChecked(false);
        // Index 2 is Linear Avg, the kind later found stored by name.
        child<QComboBox>(*p, "spec2dComboBox")->setCurrentIndex(2);
        child<QSpinBox>(*p, "smoSpinBox")->setValue(5);
        child<QSpinBox>(*p, "sbPercent2dPlot")->setValue(30);
        child<QSpinBox>(*p, "fpsSpinBox")->setValue(12);
        child<QCheckBox>(*p, "decodeAttemptCheckBox")->setChecked(true);
        child<QSpinBox>(*p, "autoDriftStopSpinBox")->setValue(9);
        p->setFilterCenter(1000);
        p->setFilterWidth(300);
        p->setFilterEnabled(false);
        p->setFilterOpacityPercent(80);
        // Closing the panel writes its settings, which are read back below, first as raw text and
        // then through a fresh QSettings.
        p->close();
    }
    auto const text = fileText();
    EXPECT_TRUE(text.contains("Flatten=0")) << text.toStdString();
    EXPECT_TRUE(text.contains("LinearAvg")) << text.toStdString(); // the spectrum kind by name

    reopenSettings();
    auto p = panel();
    auto* const plot = child<CPlotter>(*p, "widePlot");
    EXPECT_EQ(plot->binsPerPixel(), 4);
    EXPECT_EQ(p->nStartFreq(), 200);
    EXPECT_EQ(plot->plotGain(), -7);
    EXPECT_EQ(plot->plot2dZero(), 12);
    EXPECT_FALSE(plot->flattenEnabled());
    EXPECT_EQ(plot->spectrum(), WF::Spectrum::LinearAvg);
    EXPECT_EQ(child<QComboBox>(*p, "spec2dComboBox")->currentText(), "Linear Avg");
    // The smoothing box is enabled for Linear Avg, whereas with the default Current kind it is
    // disabled.
    EXPECT_TRUE(child<QSpinBox>(*p, "smoSpinBox")->isEnabled());
    EXPECT_EQ(p->smoothYellow(), 5);
    EXPECT_EQ(plot->percent2D(), 30);
    EXPECT_EQ(child<QSpinBox>(*p, "fpsSpinBox")->value(), 12);
    EXPECT_TRUE(p->shouldDisplayDecodeAttempts());
    EXPECT_EQ(child<QSpinBox>(*p, "autoDriftStopSpinBox")->value(), 9);
    EXPECT_EQ(p->filterCenter(), 1000);
    EXPECT_EQ(p->filterWidth(), 300);
    EXPECT_FALSE(p->filterEnabled());
    // With the filter off, the centre sync button is disabled.
    EXPECT_FALSE(child<QPushButton>(*p, "filterCenterSyncButton")->isEnabled());
    EXPECT_EQ(child<QSpinBox>(*p, "filterOpacitySpinBox")->value(), 80);
}

TEST_F(Panel, ReadsTheSpectrumKindByNameAndFallsBackToCurrent)
{
    // Both names and numeric indexes are read; an unknown name or an index out of range gives
    // Current, and the combo box index follows the kind's numeric value.
    for (auto const& [stored, kind] :
         {std::pair{"Cumulative", WF::Spectrum::Cumulative},
          std::pair{"2", WF::Spectrum::LinearAvg}, std::pair{"Bogus", WF::Spectrum::Current},
          std::pair{"7", WF::Spectrum::Current}}) {
        settings().setValue("WideGraph/WaterfallSpectrum", stored);
        auto p = panel();
        EXPECT_EQ(child<CPlotter>(*p, "widePlot")->spectrum(), kind) << stored;
        EXPECT_EQ(child<QComboBox>(*p, "spec2dComboBox")->currentIndex(), static_cast<int>(kind));
    }
}

TEST_F(Panel, ClampsStoredValuesThroughItsControls)
{
    // Each stored value is pulled into its control's range: average 500 to 50, bins per pixel −3
    // to 1, percent 900 to 100, frames per second 0 to 1.
    settings().setValue("WideGraph/WaterfallAvg", 500);
    settings().setValue("WideGraph/BinsPerPixel", -3);
    settings().setValue("WideGraph/Percent2D", 900);
    settings().setValue("WideGraph/WaterfallFPS", 0);
    auto p = panel();
    EXPECT_EQ(child<QSpinBox>(*p, "waterfallAvgSpinBox")->value(), 50);
    EXPECT_EQ(child<CPlotter>(*p, "widePlot")->binsPerPixel(), 1);
    EXPECT_EQ(child<CPlotter>(*p, "widePlot")->percent2D(), 100);
    EXPECT_EQ(child<QSpinBox>(*p, "fpsSpinBox")->value(), 1);
}

TEST_F(Panel, ListsTheBuiltInPalettesAndTheUsersOwn)
{
    auto p = panel();
    auto* const list = child<QComboBox>(*p, "paletteComboBox");
    ASSERT_EQ(list->count(), 29);
    EXPECT_EQ(list->itemText(0), "Aurora");
    EXPECT_EQ(list->itemText(28), "User Defined");
}

TEST_F(Panel, WarnsOnceAboutAPaletteThatIsGoneAndKeepsItsName)
{
    settings().setValue("WideGraph/WaterfallPalette", "Vanished");
    {
        auto p = panel();
        ASSERT_EQ(presenter.shown().size(), 1u);
        EXPECT_EQ(presenter.shown()[0].text, "Read Palette");
        EXPECT_TRUE(presenter.shown()[0].informative.contains("Vanished.pal"));
        // The panel falls back to the first palette yet saves the stored name unchanged.
        EXPECT_EQ(child<QComboBox>(*p, "paletteComboBox")->currentIndex(), 0);
        p->saveSettings();
    }
    EXPECT_EQ(settings().value("WideGraph/WaterfallPalette").toString(), "Vanished");
}

TEST_F(Panel, ExpandsAnEmptyUserPaletteWithoutComplaint)
{
    settings().setValue("WideGraph/WaterfallPalette", "User Defined");
    auto p = panel();
    EXPECT_EQ(child<QComboBox>(*p, "paletteComboBox")->currentText(), "User Defined");
    EXPECT_TRUE(presenter.shown().empty());
}

TEST_F(Panel, SelectsTheUsersPaletteOnceDesigned)
{
    auto p = panel();
    // A rejected palette dialog leaves the selection alone; an accepted one selects User Defined,
    // which is then saved.
    presenter.then([](QDialog&) { return int{QDialog::Rejected}; });
    child<QPushButton>(*p, "adjust_palette_push_button")->click();
    EXPECT_EQ(child<QComboBox>(*p, "paletteComboBox")->currentText(), "Default");

    presenter.then([](QDialog&) { return int{QDialog::Accepted}; });
    child<QPushButton>(*p, "adjust_palette_push_button")->click();
    EXPECT_EQ(child<QComboBox>(*p, "paletteComboBox")->currentText(), "User Defined");
    p->saveSettings();
    EXPECT_EQ(settings().value("WideGraph/WaterfallPalette").toString(), "User Defined");
}

TEST_F(Panel, HidesAndShowsItsControlsKeepingTheSplit)
{
    auto p = panel();
    p->resize(1000, 300);
    p->show();
    // Sizes are set after show, so the splitter has its width; hiding and then showing the
    // controls brings back the same split.
    auto* const splitter = child<QSplitter>(*p, "splitter");
    splitter->setSizes({700, 294});
    auto const sizes = splitter->sizes();
    p->setControlsVisible(false);
    EXPECT_FALSE(p->controlsVisible());
    p->setControlsVisible(true);
    EXPECT_TRUE(p->controlsVisible());
    EXPECT_EQ(splitter->sizes(), sizes);

    // Hiding the time controls hides the whole control pane; setControlsVisible(true, false) opens
    // the time tab, while a plain show opens the control tab.
    p->setTimeControlsVisible(false);
    EXPECT_FALSE(p->controlsVisible());
    EXPECT_FALSE(p->timeControlsVisible());
    p->setControlsVisible(true, false);
    EXPECT_TRUE(p->timeControlsVisible());
    p->setControlsVisible(false);
    p->setControlsVisible(true);
    EXPECT_FALSE(p->timeControlsVisible()); // the control tab comes first
}

TEST_F(Panel, SplitsFourToOneWhenFirstShown)
{
    // With the controls hidden by the settings, showing them splits plot to controls about 4 to 1.
    settings().setValue("WideGraph/HideControls", true);
    auto p = panel();
    p->resize(1006, 300);
    p->show();
    EXPECT_FALSE(p->controlsVisible());
    p->setControlsVisible(true);
    auto const sizes = child<QSplitter>(*p, "splitter")->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_NEAR(static_cast<double>(sizes[0]) / sizes[1], 4.0, 0.1);
}

// centre and width are given; minimum and maximum are the expected edges.
struct EdgeCase
{
    int centre;
    int width;
    int minimum;
    int maximum;
};

TEST_F(Panel, DerivesTheFilterEdges)
{
    auto p = panel();
    // Centre 100, width 2000: 100 − 1000 is raised to 0 and 1100 is kept; 4900 ± 150 gives 4750,
    // and 5050 capped at 5000; width 2001 gives the same edges as 2000; −100 with 50 and 9000 with
    // 10 collapse onto 0 and 5000.
    for (auto const c : {EdgeCase{1500, 2000, 500, 2500}, EdgeCase{100, 2000, 0, 1100},
                         EdgeCase{4900, 300, 4750, 5000}, EdgeCase{1500, 2001, 500, 2500},
                         EdgeCase{-100, 50, 0, 0}, EdgeCase{9000, 10, 5000, 5000}}) {
        p->setFilterCenter(c.centre);
        p->setFilterWidth(c.width);
        EXPECT_EQ(p->filterMinimum(), c.minimum) << c.centre << ' ' << c.width;
        EXPECT_EQ(p->filterMaximum(), c.maximum) << c.centre << ' ' << c.width;
        EXPECT_EQ(p->filterCenter(), c.centre); // kept as given, shown clamped
    }
    // After the last case, centre 9000 shows as 4880 in both the box and the dial.
    EXPECT_EQ(child<QSpinBox>(*p, "filterCenterSpinBox")->value(), 4880);
    EXPECT_EQ(child<QDial>(*p, "filterCenterDial")->value(), 4880);
}

TEST_F(Panel, RaisesTheFilterToTheSubmodesBandwidth)
{
    auto p = panel();
    // A minimum bandwidth above the width raises the width, the width box and dial refuse less,
    // and the menu's width list offers only widths at or above 350.
    p->setFilterWidth(200);
    p->setFilterMinimumBandwidth(350);
    EXPECT_EQ(p->filterWidth(), 350);
    auto* const width = child<QSpinBox>(*p, "filterWidthSpinBox");
    width->setValue(200);
    EXPECT_EQ(width->value(), 350);
    EXPECT_EQ(child<QDial>(*p, "filterWidthDial")->minimum(), 350);
    auto* const menu = p->plotContextMenu({100, 50});
    auto* const widths = menu->actions().last()->menu();
    ASSERT_NE(widths, nullptr);
    EXPECT_EQ(actionTexts(widths),
              (QStringList{"500 Hz", "750 Hz", "1000 Hz", "1500 Hz", "2000 Hz"}));

    p->setFilterWidth(2000);
    // A lower minimum leaves a wider filter alone, and the list then starts at 75 Hz.
    p->setFilterMinimumBandwidth(70);
    EXPECT_EQ(p->filterWidth(), 2000);
    auto* const moreWidths = p->plotContextMenu({100, 50})->actions().last()->menu();
    EXPECT_EQ(actionTexts(moreWidths).first(), "75 Hz");
}

TEST_F(Panel, OffersOffsetAndFilterAtTheClickedFrequency)
{
    auto p = panel();
    QSignalSpy changes{p.get(), &WideGraph::changeFreq};
    // Bins per pixel 2 from 500 Hz: column 100 is 646 Hz, column -300 is 60 Hz.
    auto* menu = p->plotContextMenu({100, 50});
    EXPECT_EQ(actionTexts(menu),
              (QStringList{"Set &Offset to 646 Hz", "&Disable Filter",
                           "Set Filter &Center to 646 Hz", "Set Filter &Width to..."}));
    // The first entry sets the offset and emits changeFreq with 646.
    menu->actions().first()->trigger();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 646);

    p->setFilterEnabled(false);
    menu = p->plotContextMenu({-300, 50});
    // With the filter off the menu has three entries, without the one that disables it.
    EXPECT_EQ(actionTexts(menu).size(), 3);
    menu->actions().at(2)->trigger(); // centre at 60 Hz, shown as the box's least
    EXPECT_TRUE(p->filterEnabled());
    EXPECT_EQ(p->filterCenter(), 120);
    menu->actions().first()->trigger();
    EXPECT_EQ(p->freq(), 60);
}

TEST_F(Panel, AnnouncesOffsetChangesOfItsOwnOnly)
{
    auto p = panel();
    QSignalSpy xit{p.get(), &WideGraph::setXIT};
    QSignalSpy changes{p.get(), &WideGraph::changeFreq};
    // A setFreq from outside emits setXIT but not changeFreq; only the offset box's own change to
    // a new value emits changeFreq.
    p->setFreq(1200);
    EXPECT_EQ(xit.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(child<QSpinBox>(*p, "offsetSpinBox")->value(), 1200);

    child<QSpinBox>(*p, "offsetSpinBox")->setValue(1200);
    EXPECT_EQ(changes.count(), 0);
    child<QSpinBox>(*p, "offsetSpinBox")->setValue(1333);
    EXPECT_EQ(xit.count(), 2);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 1333);
    EXPECT_EQ(p->freq(), 1333);

    QSignalSpy qsy{p.get(), &WideGraph::qsy};
    child<QPushButton>(*p, "qsyPushButton")->click();
    ASSERT_EQ(qsy.count(), 1);
    // qsy carries the offset less the 1500 Hz centre: 1333 − 1500 = −167.
    EXPECT_EQ(qsy.at(0).at(0).toInt(), 1333 - 1500);

    // An offset beyond the box's 5000 Hz stands at the box's end, and is kept.
    p->setFreq(6000);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(p->freq(), 6000);
    EXPECT_EQ(child<QSpinBox>(*p, "offsetSpinBox")->value(), 5000);
}

TEST_F(Panel, EscapeResetsTheFilterBoxesAndIsConsumed)
{
    auto p = panel();
    p->setFilterCenter(900);
    p->setFilterWidth(400);
    // Escape in either filter box is consumed and restores the default centre 1500 and width 2000.
    for (auto const name : {"filterCenterSpinBox", "filterWidthSpinBox"}) {
        QKeyEvent escape{QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier};
        QCoreApplication::sendEvent(child<QSpinBox>(*p, name), &escape);
        EXPECT_TRUE(escape.isAccepted());
    }
    EXPECT_EQ(p->filterCenter(), 1500);
    EXPECT_EQ(p->filterWidth(), 2000);
}

TEST_F(Panel, PassesFunctionKeysOnAndOtherKeysToItsParent)
{
    auto p = panel();
    QSignalSpy keys{p.get(), &WideGraph::f11f12};
    // F11 and F12 are accepted and emitted as 11 and 12; other keys stay unaccepted, so the parent
    // sees them.
    for (auto const key : {Qt::Key_F11, Qt::Key_F12, Qt::Key_A}) {
        QKeyEvent press{QEvent::KeyPress, key, Qt::NoModifier};
        QCoreApplication::sendEvent(p.get(), &press);
        EXPECT_EQ(press.isAccepted(), key != Qt::Key_A);
    }
    ASSERT_EQ(keys.count(), 2);
    EXPECT_EQ(keys.at(0).at(0).toInt(), 11);
    EXPECT_EQ(keys.at(1).at(0).toInt(), 12);
}

// button names the push button; the clock stands at 12:07, second, .640 under a period of that
// many seconds; drift is the expected request in milliseconds.
struct DriftCase
{
    char const* button;
    int period;
    int second;
    qint64 drift;
};

TEST_F(Panel, SetsTheDriftToPutTheClickOnABoundary)
{
    PinnedClock clock{utcAt(12, 0, 0)};
    auto p = panel();
    QSignalSpy drifts{p.get(), &WideGraph::want_new_drift};
    // Whole seconds count, and .640 is ignored: with a 15 s period, second 37 lies 7 s in and the
    // sync button asks for 15 − 7 = 8 s; second 45 sits on a boundary and asks for a full 15 s;
    // the minute button moves second 29 back 29 s but second 30 forward 30 s.
    for (auto const c :
         {DriftCase{"driftSyncMinuteButton", 15, 0, 0},
          DriftCase{"driftSyncMinuteButton", 15, 29, -29000},
          DriftCase{"driftSyncMinuteButton", 15, 30, 30000},
          DriftCase{"driftSyncMinuteButton", 15, 59, 1000},
          DriftCase{"driftSyncButton", 15, 37, 8000}, DriftCase{"driftSyncButton", 15, 45, 15000},
          DriftCase{"driftSyncEndButton", 15, 44, -1000},
          DriftCase{"driftSyncEndButton", 15, 37, 6000}, DriftCase{"driftSyncButton", 30, 0, 30000},
          DriftCase{"driftSyncButton", 30, 30, 30000},
          DriftCase{"driftSyncResetButton", 15, 17, 0}}) {
        p->setPeriod(c.period);
        clock.set(utcAt(12, 7, c.second, 640));
        child<QPushButton>(*p, c.button)->click();
        ASSERT_EQ(drifts.count(), 1) << c.button;
        EXPECT_EQ(drifts.takeFirst().at(0).toLongLong(), c.drift)
            << c.button << " at second " << c.second << ", period " << c.period;
    }
}

TEST_F(Panel, ShowsTheDriftAndAsksOnlyForChanges)
{
    PinnedClock clock{utcAt(12, 0, 0)};
    auto p = panel();
    auto* const singleton = DriftingDateTimeSingleton::getSingleton();
    // Wired both ways, so the box sets the drift and each drift change updates the box.
    QObject::connect(p.get(), &WideGraph::want_new_drift, singleton,
                     &DriftingDateTimeSingleton::setDrift);
    QObject::connect(singleton, &DriftingDateTimeSingleton::driftChanged, p.get(),
                     &WideGraph::onDriftChanged);
    QSignalSpy asked{p.get(), &WideGraph::want_new_drift};
    auto* const box = child<QSpinBox>(*p, "driftSpinBox");

    box->setValue(700);
    EXPECT_EQ(singleton->drift(), 700);
    singleton->setDrift(-2500);
    EXPECT_EQ(box->value(), -2500);
    EXPECT_EQ(asked.count(), 1); // showing the new drift asks for nothing

    singleton->setDrift(45000); // beyond the box: the drift is brought to its limit
    EXPECT_EQ(box->value(), 30000);
    EXPECT_EQ(singleton->drift(), 30000);
}

TEST_F(Panel, StopsAutomaticDriftAfterItsDecodes)
{
    auto p = panel();
    auto* const button = child<QPushButton>(*p, "autoDriftButton");
    auto* const autoStop = child<QCheckBox>(*p, "autoDriftAutoStopCheckBox");
    EXPECT_FALSE(p->isAutoSyncEnabled());
    button->setChecked(true);
    EXPECT_EQ(button->text(), "Stop Automatic Time Drift");
    EXPECT_FALSE(child<QSpinBox>(*p, "autoDriftStopSpinBox")->isEnabled());
    // Only submodes 0 and 4 are auto-synced.
    EXPECT_TRUE(p->shouldAutoSyncSubmode(0));
    EXPECT_TRUE(p->shouldAutoSyncSubmode(4));
    for (int submode : {1, 2, 8})
        EXPECT_FALSE(p->shouldAutoSyncSubmode(submode)) << submode;

    // With the auto-stop count at 1, three decodes stop the drift and reset the button.
    p->notifyDriftedSignalsDecoded(3);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->text(), "Start Automatic Time Drift");
    EXPECT_FALSE(p->isAutoSyncEnabled());

    autoStop->setChecked(false);
    button->setChecked(true);
    p->notifyDriftedSignalsDecoded(5);
    EXPECT_TRUE(p->isAutoSyncEnabled());
    // Checking auto-stop again turns auto sync off at once, though the button stays checked.
    autoStop->setChecked(true);
    EXPECT_FALSE(p->isAutoSyncEnabled());
    EXPECT_TRUE(button->isChecked());

    button->setChecked(false);
    // The checked text is derived from the current one: Start it (now) becomes Stop it.
    button->setText("Start it (now)");
    button->setChecked(true);
    EXPECT_EQ(button->text(), "Stop it");
}

// fps, ratio, average and elapsed milliseconds go in; delay is the expected wait in milliseconds.
struct DelayCase
{
    int fps;
    qreal ratio;
    int average;
    qint64 elapsed;
    int delay;
};

// A draw tick in a new period puts the period's label (a green line) above
// the line it draws, whatever the submode's period; ticks within a period do not.
TEST_F(Panel, LabelsEachPeriodAsItsFirstLineIsDrawn)
{
    PinnedClock clock{utcAt(12, 0, 13)};
    struct Case
    {
        int period;
        int labels; // from 12:00:13 to 12:00:31
    } const cases[] = {{15, 2}, {10, 2}, {6, 3}, {30, 1}, {60, 0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.period);
        auto const graph = panel();
        graph->resize(800, 400);
        graph->show();
        auto* const plot = child<CPlotter>(*graph, "widePlot");
        // Performs the plot's pending layout at once, so the draw ticks draw into the new size.
        plot->resize();
        graph->setPeriod(c.period);
        graph->setBand("40m");
        for (int second = 13; second <= 31; ++second) {
            clock.set(utcAt(12, 0, second));
            ASSERT_TRUE(QMetaObject::invokeMethod(graph.get(), "draw_tick"));
        }
        auto const image = plot->grab().toImage();
        // Counts pure green pixels down a column near the right edge, one for each label's marker
        // row.
        int const x = image.width() - 5;
        int labels = 0;
        for (int y = CPlotter::scaleHeight; y < image.height(); ++y)
            labels += image.pixel(x, y) == qRgb(0, 255, 0);
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(DrawTimer, WaitsTheScrollingIntervalLessTheDrawingTime)
{
    // The delay is 1000 ms × average / (fps × ratio) less elapsed, never below 0: 100 fps at ratio
    // 2 gives 5, then 3 after 2 ms and 0 after 9; 0 fps counts as 1 and 500 as 100; 1 fps averaged
    // over 50 gives 50000; 3 fps truncates to 333.
    for (auto const c :
         {DelayCase{4, 1, 1, 0, 250}, DelayCase{100, 2, 1, 0, 5}, DelayCase{100, 2, 1, 2, 3},
          DelayCase{100, 2, 1, 9, 0}, DelayCase{0, 1, 1, 0, 1000}, DelayCase{500, 1, 1, 0, 10},
          DelayCase{1, 1, 50, 0, 50000}, DelayCase{3, 1, 1, 0, 333}})
        EXPECT_EQ(WideGraph::drawTickDelay(c.fps, c.ratio, c.average, c.elapsed), c.delay)
            << c.fps << " fps, ratio " << c.ratio << ", average " << c.average;
}

} // namespace
