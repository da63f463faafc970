#include "waterfall/WideGraph.h"

#include <QPainter>

WideGraph::WideGraph(QSettings*, QWidget* parent) : QWidget{parent}
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize WideGraph::sizeHint() const
{
    return {600, 150};
}

void WideGraph::setControlsVisible(bool show, bool)
{
    m_controlsVisible = show;
}

void WideGraph::setTimeControlsVisible(bool show)
{
    m_timeControlsVisible = show;
}

void WideGraph::onDriftChanged(qint64) {}

void WideGraph::setFreq(int) {}

void WideGraph::setSubMode(int) {}

void WideGraph::setPeriod(int) {}

void WideGraph::setFilterMinimumBandwidth(int) {}

void WideGraph::setPaused(bool) {}

void WideGraph::dataSink(Spectrum const&, double) {}

void WideGraph::drawHorizontalLine(QColor const&, int, int) {}

void WideGraph::drawDecodeLine(QColor const&, int, int) {}

void WideGraph::notifyDriftedSignalsDecoded(int) {}

void WideGraph::paintEvent(QPaintEvent*)
{
    QPainter painter{this};
    painter.fillRect(rect(), QColor{0x10, 0x18, 0x30});
    painter.setPen(QColor{0x60, 0x70, 0x90});
    painter.drawText(rect(), Qt::AlignCenter, tr("Waterfall"));
}
