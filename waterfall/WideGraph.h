#pragma once

#include <QWidget>

class QSettings;

// Stands in for the waterfall and spectrum panel until it is built: the place
// it takes in the main window, the signals and slots the window is wired to,
// and the visibility of its control panels. It shows an empty dark area, reads
// no settings and draws nothing it is given.
class WideGraph : public QWidget
{
    Q_OBJECT

public:
    explicit WideGraph(QSettings* settings, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    bool controlsVisible() const { return m_controlsVisible; }
    void setControlsVisible(bool show, bool);
    bool timeControlsVisible() const { return m_timeControlsVisible; }
    void setTimeControlsVisible(bool show);

public slots:
    void onDriftChanged(qint64 drift);
    void setFreq(int offset);
    void setSubMode(int submode);
    void setPeriod(int seconds);
    void setFilterMinimumBandwidth(int hz);
    void setPaused(bool paused);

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
