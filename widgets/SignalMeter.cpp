/*
 * setValue turns the float levels into ints and hands them to Meter, which keeps the last ten
 * clamped levels in a ring and takes their maximum as the peak mark; Scale draws eleven ticks that
 * line up with the bar through the bar's margins.
 */
#include "widgets/SignalMeter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Truncates a level to an int; a level that is not a number (the log of a
// silent block) reads as 0 rather than as whatever the conversion makes of it.
int truncated(float level)
{
    if (std::isnan(level))
        return 0;
    // Clamping before the cast keeps infinities and huge values inside int range; -inf becomes
    // -1000000, which Meter then clamps to 0.
    return static_cast<int>(std::clamp(level, -1.0e6f, 1.0e6f));
}

} // namespace

SignalMeter::SignalMeter(QWidget* parent)
    : QWidget{parent}, m_scale{new Scale{this}}, m_meter{new Meter{this}}, m_reading{
                                                                               new QLabel{this}}
{
    m_scale->setObjectName("scale");
    m_meter->setObjectName("meter");
    m_reading->setObjectName("reading");

    auto* const outer = new QVBoxLayout{this};
    outer->setSpacing(8);

    auto* const bar = new QHBoxLayout;
    bar->setContentsMargins(9, 0, 9, 0);
    bar->setSpacing(0);
    bar->addWidget(m_scale);
    bar->addWidget(m_meter);
    outer->addLayout(bar);

    auto* const reading = new QHBoxLayout;
    reading->setSpacing(4);
    m_reading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    reading->addWidget(m_reading);
    reading->addWidget(new QLabel{QStringLiteral("dB"), this});
    outer->addLayout(reading);

    // The bar spans exactly the scale's tick range.
    int const half = m_scale->fontMetrics().height() / 2;
    // Scale draws its ticks from half a line below its top to half a line above its bottom; equal
    // margins here give the bar that span.
    m_meter->setContentsMargins(0, half, 0, half);
    m_scale->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    m_meter->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

void SignalMeter::setValue(float value, float valueMax)
{
    m_meter->setValue(truncated(value), truncated(valueMax));
    // The number is the raw value rounded and not clamped: 42.6 reads 43, and -3 reads -3 over an
    // empty bar.
    m_reading->setText(QString::number(std::isnan(value) ? 0.0 : double(value), 'f', 0));
}

SignalMeter::Scale::Scale(QWidget* parent) : QWidget{parent} {}

QSize SignalMeter::Scale::sizeHint() const
{
    return minimumSizeHint();
}

QSize SignalMeter::Scale::minimumSizeHint() const
{
    auto const metrics = fontMetrics();
    return {metrics.horizontalAdvance(QStringLiteral("00+")) + 6, 10 * metrics.height()};
}

void SignalMeter::Scale::paintEvent(QPaintEvent*)
{
    QPainter painter{this};
    painter.setPen(Qt::white);
    auto const metrics = fontMetrics();
    int const h = metrics.height();
    auto const area = contentsRect();
    int const right = area.right();
    painter.drawLine(right, area.top() + h / 2, right, area.bottom() - h / 2);
    // span is the distance from the first tick to the last, so tick i sits i*span/10 down and
    // stands for 100 - 10i.
    int const span = area.height() - h;
    // Every other tick is labelled, from 90 down; where the labels would touch,
    // only every fourth, then every eighth (90 and 10).
    int labelEvery = 2;
    // E.g. h = 16, span = 60: 2*60/10 = 12 < 16, so 4 is tried, 24 is not below 16, and only 90,
    // 50 and 10 are labelled.
    while (labelEvery < 8 && labelEvery * span / 10 < h)
        labelEvery *= 2;
    for (int i = 0; i <= 10; ++i) {
        int const y = area.top() + h / 2 + i * span / 10;
        painter.drawLine(right - 4, y, right, y);
        if (i % labelEvery == 1) {
            auto const label = QString::number(100 - 10 * i);
            painter.drawText(right - 4 - 2 - metrics.horizontalAdvance(label), y + h / 4, label);
        }
    }
}

SignalMeter::Meter::Meter(QWidget* parent) : QWidget{parent} {}

QSize SignalMeter::Meter::sizeHint() const
{
    return {10, 100};
}

int SignalMeter::Meter::newest() const
{
    if (m_historySize == 0)
        return 0;
    return m_history[(m_historyStart + m_historySize - 1) % m_history.size()];
}

void SignalMeter::Meter::setValue(int value, int valueMax)
{
    int const before[] = {newest(), m_peak, m_valueMax};
    int const level = std::clamp(value, 0, 100);
    if (m_historySize < int(m_history.size())) {
        m_history[(m_historyStart + m_historySize++) % m_history.size()] = level;
    } else {
        // Once the ring is full, the oldest slot at m_historyStart is overwritten and the start
        // moves one on, which keeps the oldest-first order.
        m_history[m_historyStart] = level;
        m_historyStart = (m_historyStart + 1) % m_history.size();
    }
    // Until the ring first fills, m_historyStart stays 0, so the stored levels are the first
    // m_historySize slots; after that, all ten are.
    m_peak = *std::max_element(m_history.begin(), m_history.begin() + m_historySize);
    m_valueMax = valueMax;
    if (before[0] != newest() || before[1] != m_peak || before[2] != m_valueMax)
        update();
}

void SignalMeter::Meter::paintEvent(QPaintEvent*)
{
    QPainter painter{this};
    painter.setPen(Qt::NoPen);
    auto const area = contentsRect();
    int const height = area.height();
    // E.g. height 200 and newest 50: the bar is 100 px tall and ends at the bottom edge.
    int const top = static_cast<int>(std::floor(area.bottom() + 1 - newest() / 100.0 * height));
    // A block maximum of 86 or more wins over the peak; otherwise a peak above 14 gives green and
    // a lower one yellow.
    QColor const color = m_valueMax >= 86 ? QColor{Qt::red}
                         : m_peak > 14    ? QColor{Qt::green}
                                          : QColor{Qt::yellow};
    painter.fillRect(QRect{area.left(), top, area.width(), area.bottom() + 1 - top}, color);
    if (m_peak != 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::white);
        double const y = std::floor(area.bottom() + 1 - m_peak / 100.0 * height);
        QPointF const origin{double(area.left()), y};
        // A triangle with its base on the bar's right edge and its point on the left edge at the
        // peak level.
        painter.drawPolygon(QPolygonF{{origin + QPointF{double(area.width()), -4},
                                       origin + QPointF{double(area.width()), 4}, origin}});
    }
}
