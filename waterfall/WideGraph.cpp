/*
 * Builds the waterfall panel: it wires the plotter and the controls, and loads the "WideGraph"
 * settings group into them at construction. It writes that group back on close, lists the palettes
 * under the ":/Palettes" resource, loads the chosen one, and arms the draw timer. Most control
 * slots pass their value straight to the plotter, which holds the display state. saveSettings
 * reads most values back from the plotter and the rest from the controls and members.
 */
#include "waterfall/WideGraph.h"

#include "ui_WideGraph.h"

#include "waterfall/EscapeKeyPress.h"

#include "widgets/VELOXMessageBox.h"

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QSettings>

#include <exception>

Q_LOGGING_CATEGORY(widegraph_velox, "widegraph.velox", QtWarningMsg)

namespace {

// The splitter shares out its width in proportion to the sizes it is given.
constexpr int splitParts = 1000;

} // namespace

// The order matters: applySettings sets m_waterfallPalette, which fillPaletteList then selects in
// the list and applyPalette loads.
WideGraph::WideGraph(QSettings* settings, QWidget* parent)
    : QWidget{parent}, ui{std::make_unique<Ui::WideGraph>()}, m_settings{settings}
{
    ui->setupUi(this);
    setMaximumHeight(880);
    // Neither pane can be dragged shut.
    ui->splitter->setChildrenCollapsible(false);
    ui->splitter->setCollapsible(ui->splitter->indexOf(ui->controls_widget), false);
    // In a narrow control panel the tab captions shorten rather than scroll.
    ui->tabWidget->setUsesScrollButtons(false);
    ui->tabWidget->setElideMode(Qt::ElideRight);
    wireFilterControls();

    auto* const plot = ui->widePlot;
    plot->setCursor(Qt::CrossCursor);
    // 2048 equals SpectrumIntake::lineLength, the most pixels a waterfall line has.
    plot->setMaximumSize(2048, 800);
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot, &QWidget::customContextMenuRequested, this, &WideGraph::showPlotContextMenu);
    // A signal-to-signal connection: a frequency change from the plotter leaves this panel as its
    // own changeFreq.
    connect(plot, &CPlotter::changeFreq, this, &WideGraph::changeFreq);

    applySettings();
    fillPaletteList();
    // Until a palette loads the waterfall would have no colours at all: the
    // built-in default stands in, while the chosen name is kept for next time.
    if (!applyPalette()) {
        // If the default palette fails as well, the error is dropped and the plotter keeps
        // whatever colours it had.
        try {
            plot->setColors(
                WF::Palette{m_palettesDir.absoluteFilePath("Default.pal")}.interpolate());
        } catch (std::exception const&) {
        }
    }

    connect(&m_drawTimer, &QTimer::timeout, this, &WideGraph::draw_tick);
    m_drawTimer.setTimerType(Qt::PreciseTimer);
    // Single-shot, so this start gives one tick, 100 ms after construction; any later tick needs
    // the timer started again.
    m_drawTimer.setSingleShot(true);
    m_drawTimer.start(100);
}

WideGraph::~WideGraph() = default;

// Translated, so a stored name matches this entry only under the same language.
QString WideGraph::userDefinedPalette()
{
    return tr("User Defined");
}

void WideGraph::applySettings()
{
    auto& s = m_stored;
    s.read(*m_settings);
    // The group is read as the file holds it; the keys are applied through the
    // controls, which clamp what they cannot show.
    auto* const plot = ui->widePlot;

    if (!s.geometry().isEmpty())
        restoreGeometry(s.geometry());
    plot->setPlotZero(s.plotZero());
    plot->setPlotGain(s.plotGain());
    plot->setPlot2dGain(s.plot2dGain());
    plot->setPlot2dZero(s.plot2dZero());
    plot->setFlatten(s.flatten());
    plot->setBinsPerPixel(s.binsPerPixel());
    plot->setPercent2D(s.percent2D());
    // The controls take the plotter's values rather than the stored ones, so they show what the
    // plotter accepted. A changed value also reaches their slots, which pass the same value back.
    ui->zeroSlider->setValue(plot->plotZero());
    ui->gainSlider->setValue(plot->plotGain());
    ui->gain2dSlider->setValue(plot->plot2dGain());
    ui->zero2dSlider->setValue(plot->plot2dZero());
    ui->cbFlatten->setChecked(plot->flattenEnabled());
    ui->bppSpinBox->setValue(plot->binsPerPixel());
    ui->sbPercent2dPlot->setValue(plot->percent2D());

    // Set before the spin box, whose slot stores the value only when it changes.
    m_smoothYellow = s.smoothYellow();
    ui->smoSpinBox->setValue(m_smoothYellow);
    m_waterfallAvg = s.waterfallAvg();
    plot->setWaterfallAvg(m_waterfallAvg);
    ui->waterfallAvgSpinBox->setValue(m_waterfallAvg);

    // The combo box index is the enum's value, 0 to 2, matching the switch in
    // on_spec2dComboBox_currentIndexChanged.
    plot->setSpectrum(s.spectrum());
    ui->spec2dComboBox->setCurrentIndex(static_cast<int>(s.spectrum()));

    plot->setStartFreq(s.startFreq());
    ui->centerSpinBox->setValue(s.centerOffset());
    ui->fStartSpinBox->setValue(plot->startFreq());

    // Must be set before fillPaletteList runs, which marks this name as current.
    m_waterfallPalette = s.waterfallPalette();
    m_userPalette = WF::Palette{s.userPalette()};
    ui->controls_widget->setVisible(!s.hideControls());
    ui->fpsSpinBox->setValue(s.waterfallFPS());
    ui->decodeAttemptCheckBox->setChecked(s.displayDecodeAttempts());
    ui->autoDriftAutoStopCheckBox->setChecked(s.stopAutoSyncOnDecode());
    ui->autoDriftStopSpinBox->setValue(s.stopAutoSyncAfter());
    // Without a stored split the plot takes two thirds of the width, and the
    // controls keep room for their tabs in the smallest window.
    if (!s.splitState().isEmpty())
        ui->splitter->restoreState(s.splitState());
    else
        ui->splitter->setSizes({2 * splitParts, splitParts});

    setFilterCenter(s.filterCenter());
    setFilterWidth(s.filterWidth());
    {
        // Blocked so the slot does not apply the opacity; the plotter gets it once below on a
        // 0..255 scale, where 50 percent gives 127.5, truncated to 127.
        QSignalBlocker blocker{ui->filterOpacitySpinBox};
        ui->filterOpacitySpinBox->setValue(s.filterOpacityPercent());
    }
    plot->setFilterOpacity(static_cast<int>(s.filterOpacityPercent() / 100.0 * 255.0));
    setFilterEnabled(s.filterEnabled());
}

void WideGraph::saveSettings()
{
    auto& s = m_stored;
    auto const* const plot = ui->widePlot;
    // Mirrors applySettings; everything is gathered first and then written as one group.
    s.geometry.set(saveGeometry());
    s.plotZero.set(plot->plotZero());
    s.plotGain.set(plot->plotGain());
    s.plot2dGain.set(plot->plot2dGain());
    s.plot2dZero.set(plot->plot2dZero());
    s.flatten.set(plot->flattenEnabled());
    s.binsPerPixel.set(plot->binsPerPixel());
    s.percent2D.set(plot->percent2D());
    s.smoothYellow.set(ui->smoSpinBox->value());
    s.waterfallAvg.set(ui->waterfallAvgSpinBox->value());
    s.spectrum.set(plot->spectrum());
    s.startFreq.set(plot->startFreq());
    s.centerOffset.set(ui->centerSpinBox->value());
    s.waterfallPalette.set(m_waterfallPalette);
    // The user palette's colours are stored whichever palette is selected.
    s.userPalette.set(m_userPalette.colours());
    // isHidden reports the panel's own hide state even while the window itself is not shown,
    // unlike isVisible.
    s.hideControls.set(ui->controls_widget->isHidden());
    s.waterfallFPS.set(ui->fpsSpinBox->value());
    s.displayDecodeAttempts.set(ui->decodeAttemptCheckBox->isChecked());
    s.stopAutoSyncOnDecode.set(ui->autoDriftAutoStopCheckBox->isChecked());
    s.stopAutoSyncAfter.set(ui->autoDriftStopSpinBox->value());
    s.splitState.set(ui->splitter->saveState());
    s.filterCenter.set(m_filterCenter);
    s.filterWidth.set(m_filterWidth);
    s.filterOpacityPercent.set(ui->filterOpacitySpinBox->value());
    s.filterEnabled.set(m_filterEnabled);

    s.write(*m_settings);
}

void WideGraph::closeEvent(QCloseEvent* event)
{
    // Saved before the base handler, which accepts the close.
    saveSettings();
    QWidget::closeEvent(event);
}

void WideGraph::fillPaletteList()
{
    // Every entry of the resource directory, directories first and then by name, is listed by its
    // complete base name, so "Default.pal" shows as "Default".
    auto const entries = m_palettesDir.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::DirsFirst | QDir::Name);
    for (auto const& entry : entries) {
        ui->paletteComboBox->addItem(entry.completeBaseName());
        // A name found twice selects its last entry. A name found nowhere leaves the combo box on
        // its first entry, index 0, while m_waterfallPalette keeps the stored name.
        if (entry.completeBaseName() == m_waterfallPalette)
            ui->paletteComboBox->setCurrentIndex(ui->paletteComboBox->count() - 1);
    }
    // The user's own palette is the last entry.
    ui->paletteComboBox->addItem(userDefinedPalette());
    if (m_waterfallPalette == userDefinedPalette())
        ui->paletteComboBox->setCurrentIndex(ui->paletteComboBox->count() - 1);
}

bool WideGraph::applyPalette()
{
    try {
        // The user palette is copied; a named palette is read from its resource file, and a read
        // that throws is caught below.
        auto const palette =
            m_waterfallPalette == userDefinedPalette()
                ? m_userPalette
                : WF::Palette{m_palettesDir.absoluteFilePath(m_waterfallPalette + ".pal")};
        ui->widePlot->setColors(palette.interpolate());
        return true;
    } catch (std::exception const& error) {
        // The exception's text is taken as local 8-bit and shown in a warning box, and the plotter
        // keeps its colours.
        VELOXMessageBox::warning_message(this, tr("Read Palette"),
                                         QString::fromLocal8Bit(error.what()));
        return false;
    }
}

void WideGraph::readPalette()
{
    // The result is ignored because applyPalette has already reported a failure.
    applyPalette();
}

void WideGraph::on_waterfallAvgSpinBox_valueChanged(int n)
{
    m_waterfallAvg = n;
    ui->widePlot->setWaterfallAvg(n);
}

void WideGraph::on_bppSpinBox_valueChanged(int n)
{
    ui->widePlot->setBinsPerPixel(n);
}

void WideGraph::on_fStartSpinBox_valueChanged(int n)
{
    ui->widePlot->setStartFreq(n);
}

void WideGraph::on_spec2dComboBox_currentIndexChanged(int index)
{
    // Smoothing applies only to LinearAvg, so the box is disabled first and enabled again only for
    // index 2. An unknown index leaves the plotter's kind as it was.
    ui->smoSpinBox->setEnabled(false);
    switch (index) {
    case 0:
        ui->widePlot->setSpectrum(WF::Spectrum::Current);
        break;
    case 1:
        ui->widePlot->setSpectrum(WF::Spectrum::Cumulative);
        break;
    case 2:
        ui->widePlot->setSpectrum(WF::Spectrum::LinearAvg);
        ui->smoSpinBox->setEnabled(true);
        break;
    default:
        break;
    }
}

void WideGraph::on_cbFlatten_toggled(bool on)
{
    ui->widePlot->setFlatten(on);
}

void WideGraph::on_gainSlider_valueChanged(int n)
{
    ui->widePlot->setPlotGain(n);
}

void WideGraph::on_zeroSlider_valueChanged(int n)
{
    ui->widePlot->setPlotZero(n);
}

void WideGraph::on_gain2dSlider_valueChanged(int n)
{
    ui->widePlot->setPlot2dGain(n);
}

void WideGraph::on_zero2dSlider_valueChanged(int n)
{
    ui->widePlot->setPlot2dZero(n);
}

void WideGraph::on_smoSpinBox_valueChanged(int n)
{
    // Only stored here; the plotter is not told, and smoothYellow() hands the value to its
    // callers.
    m_smoothYellow = n;
}

void WideGraph::on_sbPercent2dPlot_valueChanged(int n)
{
    ui->widePlot->setPercent2D(n);
}

void WideGraph::on_filterOpacitySpinBox_valueChanged(int n)
{
    setFilterOpacityPercent(n);
}

void WideGraph::on_paletteComboBox_activated(int index)
{
    // activated fires only for the user's choice, not for setCurrentText.
    m_waterfallPalette = ui->paletteComboBox->itemText(index);
    readPalette();
}

void WideGraph::on_adjust_palette_push_button_clicked()
{
    try {
        // When design returns true, the user palette becomes the selection and is loaded.
        // setCurrentText emits no activated signal, hence the direct readPalette call.
        if (m_userPalette.design()) {
            m_waterfallPalette = userDefinedPalette();
            ui->paletteComboBox->setCurrentText(m_waterfallPalette);
            readPalette();
        }
    } catch (std::exception const& error) {
        VELOXMessageBox::warning_message(this, tr("Read Palette"),
                                         QString::fromLocal8Bit(error.what()));
    }
}

void WideGraph::setSubMode(int submode)
{
    ui->widePlot->setSubMode(submode);
}

void WideGraph::setDialFreq(float mhz)
{
    ui->widePlot->setDialFreq(mhz);
}

void WideGraph::drawDecodeLine(QColor const& colour, int f1, int f2)
{
    ui->widePlot->drawDecodeLine(colour, f1, f2);
}

void WideGraph::drawHorizontalLine(QColor const& colour, int x, int width)
{
    ui->widePlot->drawHorizontalLine(colour, x, width);
}

bool WideGraph::shouldDisplayDecodeAttempts() const
{
    return ui->decodeAttemptCheckBox->isChecked();
}

int WideGraph::freq() const
{
    return ui->widePlot->freq();
}

int WideGraph::nStartFreq() const
{
    return ui->widePlot->startFreq();
}

void WideGraph::setSpectrumAverages(std::span<float const> average, std::span<float const> smoothed)
{
    ui->widePlot->setSpectrumAverages(average, smoothed);
}

bool WideGraph::controlsVisible() const
{
    // isVisibleTo(this) asks whether the panel would show along with this widget, so the answer
    // holds while the whole window is hidden.
    return ui->controls_widget->isVisibleTo(this);
}

bool WideGraph::timeControlsVisible() const
{
    // True only while the panel shows and Timing is the current tab.
    return controlsVisible() && ui->tabWidget->currentWidget() == ui->timingTab;
}

void WideGraph::setControlsVisible(bool visible, bool controlTab)
{
    // Nothing changes when the panel already has the wanted state, so the remembered sizes are not
    // overwritten and controlTab is not applied.
    if (visible == controlsVisible())
        return;
    if (!visible) {
        // The split is remembered on hiding so the next show restores it.
        m_splitterSizes = ui->splitter->sizes();
        ui->controls_widget->setVisible(false);
        return;
    }
    if (m_splitterSizes.isEmpty()) {
        // With no split remembered, a width of 800 gives {800, 200}, which the splitter shares out
        // as four fifths to the plot and one fifth to the controls.
        auto const w = ui->splitter->width();
        m_splitterSizes = {w, w / 4};
    }
    // Shown first: a splitter gives a hidden widget no share of the sizes it is given.
    ui->controls_widget->setVisible(true);
    ui->splitter->setSizes(m_splitterSizes);
    if (controlTab)
        ui->tabWidget->setCurrentWidget(ui->controlTab);
}

void WideGraph::setTimeControlsVisible(bool visible)
{
    setControlsVisible(visible, false);
    // The Timing tab becomes current even when the panel is being hidden or was already in the
    // wanted state. Passing false for controlTab keeps setControlsVisible from picking Control
    // first.
    ui->tabWidget->setCurrentWidget(ui->timingTab);
}
