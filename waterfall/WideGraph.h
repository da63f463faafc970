#pragma once

#include "waterfall/Palette.h"
#include "waterfall/SpectrumIntake.h"
#include "waterfall/WideGraphSettings.h"

#include <QColor>
#include <QDir>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <span>

class QMenu;
class QSettings;
namespace Ui {
class WideGraph;
}

// The waterfall panel of the main window: the plotter beside a control panel
// with three tabs, "Control" (receive offset, QSY, receive filter), "Display"
// (frequency range, palette, scrolling and averaging, gains) and "Timing"
// (clock drift).
//
// It keeps the display settings in the group "WideGraph" (read at
// construction, written on close), lists and loads the palettes, sums the
// received spectra into waterfall lines that its draw timer hands to the
// plotter, and shares the receive offset, the receive filter and the clock
// drift with the main window through the operations and signals below. GUI
// thread, but for dataSink.
class WideGraph : public QWidget
{
    Q_OBJECT

public:
    // One power spectrum of the received audio, bins from 0 Hz.
    using Spectrum = SpectrumIntake::Spectrum;

    explicit WideGraph(QSettings* settings, QWidget* parent = nullptr);
    ~WideGraph() override;

    // Spectrum intake (any thread): one spectrum of linear power per bin of
    // width df from 0 Hz.
    void dataSink(Spectrum const& spectrum, float df);
    void setBand(QString const& band);
    // The period's mean and smoothed spectra that the 2D spectrum's Cumulative
    // and LinearAvg kinds draw; the caller keeps them alive.
    void setSpectrumAverages(std::span<float const> average, std::span<float const> smoothed);

    // Receive offset and filter.
    int freq() const;
    int centerFreq() const;
    void setFilterCenter(int centre);
    void setFilterWidth(int width);
    void setFilterEnabled(bool on);
    void setFilterOpacityPercent(int percent);
    int filterCenter() const { return m_filterCenter; }
    int filterWidth() const { return m_filterWidth; }
    bool filterEnabled() const { return m_filterEnabled; }
    // The filter's edges in Hz, within 0 .. 5000.
    int filterMinimum() const;
    int filterMaximum() const;

    // Automatic drift: on, and not stopped by its count of decodes.
    bool isAutoSyncEnabled() const;
    // Whether a decode of this submode feeds the automatic drift (Normal and Slow).
    bool shouldAutoSyncSubmode(int submode) const;

    void drawDecodeLine(QColor const& colour, int f1, int f2);
    void drawHorizontalLine(QColor const& colour, int x, int width);
    bool shouldDisplayDecodeAttempts() const;
    int smoothYellow() const { return m_smoothYellow; }
    int nStartFreq() const;

    // Loads the selected palette into the plotter; a palette that cannot be
    // read is reported and the plotter keeps its colours.
    void readPalette();
    void saveSettings();

    // The plot's context menu for a request at `point`, filled but not shown.
    QMenu* plotContextMenu(QPoint const& point);

    // The palette list's entry that selects the user's own palette.
    static QString userDefinedPalette();

    // Milliseconds until the next draw tick: the scrolling rate's interval,
    // less the time the tick took.
    static int drawTickDelay(int fps, qreal pixelRatio, int average, qint64 elapsedMs);

signals:
    void changeFreq(int offset);
    void f11f12(int key);
    void setXIT(int offset);
    void qsy(int hz);
    void want_new_drift(qint64 drift_ms);

public slots:
    // Shows the receive offset and announces it with setXIT, not changeFreq.
    void setFreq(int offset);
    // The submode number, for the width of the offset marker.
    void setSubMode(int submode);
    // The period in seconds (positive; others are refused), for the labels.
    void setPeriod(int seconds);
    // The least filter width the submode needs; a narrower filter is widened.
    void setFilterMinimumBandwidth(int width);
    void setDialFreq(float mhz);
    void setTimeControlsVisible(bool visible);
    bool timeControlsVisible() const;
    void setControlsVisible(bool visible, bool controlTab = true);
    bool controlsVisible() const;
    void onDriftChanged(qint64 drift_ms);
    void setPaused(bool paused) { m_paused = paused; }
    void notifyDriftedSignalsDecoded(int decodes);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    // Display
    void on_waterfallAvgSpinBox_valueChanged(int n);
    void on_bppSpinBox_valueChanged(int n);
    void on_fStartSpinBox_valueChanged(int n);
    void on_spec2dComboBox_currentIndexChanged(int index);
    void on_cbFlatten_toggled(bool on);
    void on_gainSlider_valueChanged(int n);
    void on_zeroSlider_valueChanged(int n);
    void on_gain2dSlider_valueChanged(int n);
    void on_zero2dSlider_valueChanged(int n);
    void on_smoSpinBox_valueChanged(int n);
    void on_sbPercent2dPlot_valueChanged(int n);
    void on_filterOpacitySpinBox_valueChanged(int n);
    void on_paletteComboBox_activated(int index);
    void on_adjust_palette_push_button_clicked();
    // Control
    void on_offsetSpinBox_valueChanged(int offset);
    void on_qsyPushButton_clicked();
    void on_filterCenterSpinBox_valueChanged(int centre);
    void on_filterCenterSpinBox_editingFinished();
    void on_filterWidthSpinBox_valueChanged(int width);
    void on_filterWidthSpinBox_editingFinished();
    void on_filterCenterSyncButton_clicked();
    void on_filterCheckBox_toggled(bool on);
    // Timing
    void on_driftSpinBox_valueChanged(int drift);
    void on_driftSyncButton_clicked();
    void on_driftSyncEndButton_clicked();
    void on_driftSyncMinuteButton_clicked();
    void on_driftSyncResetButton_clicked();
    void on_autoDriftButton_toggled(bool on);

    void draw_tick();
    void showPlotContextMenu(QPoint const& point);

private:
    void applySettings();
    void fillPaletteList();
    bool applyPalette();
    void wireFilterControls();
    int secondOfMinute() const;

    std::unique_ptr<Ui::WideGraph> ui;
    int m_waterfallAvg = 1;
    int m_filterCenter = 1500;
    int m_filterWidth = 120;
    int m_filterMinWidth = 120;
    int m_smoothYellow = 1;
    int m_period = 15;
    int m_lastPeriodSecond = 0;
    int m_autoSyncDecodesLeft = 0;
    bool m_paused = false;
    bool m_filterEnabled = false;
    QSettings* m_settings;
    WideGraphSettings m_stored;
    QTimer m_drawTimer;
    QDir m_palettesDir{QStringLiteral(":/Palettes")};
    WF::Palette m_userPalette;
    SpectrumIntake m_intake;
    QString m_timeFormat = QStringLiteral("hh:mm:ss");
    QString m_waterfallPalette;
    QString m_bandLabel;
    QList<int> m_splitterSizes;
};
