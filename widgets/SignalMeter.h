#pragma once

#include <QWidget>

#include <array>

class QLabel;

// The receive audio level: a vertical bar on a 0 to 100 dB scale with a mark at
// the peak of the last ten readings, and the level as a number below.
class SignalMeter : public QWidget
{
    Q_OBJECT

public:
    class Scale;
    class Meter;

    explicit SignalMeter(QWidget* parent = nullptr);

public slots:
    // value is shown (clamped to the scale) and written below the bar;
    // valueMax, the block's largest level, turns the bar red from 86 on.
    void setValue(float value, float valueMax);

private:
    Scale* m_scale;
    Meter* m_meter;
    QLabel* m_reading;
};

// The tick scale beside the bar.
class SignalMeter::Scale : public QWidget
{
public:
    explicit Scale(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The bar. It repaints only when what it shows changes.
class SignalMeter::Meter : public QWidget
{
public:
    explicit Meter(QWidget* parent = nullptr);

    void setValue(int value, int valueMax);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int newest() const;

    // The last levels, each clamped to 0..100, oldest first.
    std::array<int, 10> m_history{};
    int m_historySize = 0;
    int m_historyStart = 0;
    int m_peak = 0;
    int m_valueMax = 0;
};
