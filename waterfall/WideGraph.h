#pragma once

#include <QWidget>

#include <array>

class QColor;
class QSettings;

// Stands in for the waterfall and spectrum panel until it is built: the place
// it takes in the main window, the signals and slots the window is wired to,
// and the visibility of its control panels. It shows an empty dark area, reads
// no settings and draws nothing it is given.
class WideGraph : public QWidget
{
    Q_OBJECT

public:
    // One power spectrum of the received audio, bins from 0 Hz.
    using Spectrum = std::array<float, 6827>;

    explicit WideGraph(QSettings* settings, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    bool controlsVisible() const { return m_controlsVisible; }
    void setControlsVisible(bool show, bool);
    bool timeControlsVisible() const { return m_timeControlsVisible; }
    void setTimeControlsVisible(bool show);

    // The smoothing of the spectrum trace, 1 to 7 (1 until built).
    int smoothYellow() const { return 1; }
    // Decode attempts are not marked, and no submode steers the clock, until built.
    bool shouldDisplayDecodeAttempts() const { return false; }
    bool shouldAutoSyncSubmode(int) const { return false; }

public slots:
    void onDriftChanged(qint64 drift);
    void setFreq(int offset);
    void setSubMode(int submode);
    void setPeriod(int seconds);
    void setFilterMinimumBandwidth(int hz);
    void setPaused(bool paused);
    void dataSink(WideGraph::Spectrum const& spectrum, double binWidth);
    void drawHorizontalLine(QColor const& colour, int from, int to);
    void drawDecodeLine(QColor const& colour, int fromHz, int toHz);
    void notifyDriftedSignalsDecoded(int count);

signals:
    void f11f12(int n);
    void setXIT(int offset);
    void changeFreq(int offset);
    void qsy(int offset);
    void want_new_drift(qint64 drift);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_controlsVisible = false;
    bool m_timeControlsVisible = false;
};
