// The waterfall panel's receive offset, QSY, receive filter, plot menu and keys.

#include "waterfall/WideGraph.h"

#include "ui_WideGraph.h"

#include "waterfall/EscapeKeyPress.h"

#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Escape in the filter centre spin box restores this value, and Escape in the width box restores
// defaultFilterWidth.
constexpr int defaultFilterCenter = 1500;
constexpr int defaultFilterWidth = 2000;
// The context menu offers these widths in Hz, skipping any below m_filterMinWidth.
constexpr int filterWidthChoices[]{25, 50, 75, 100, 250, 500, 750, 1000, 1500, 2000};

} // namespace

// Each dial drives its spin box directly. The spin box copies its value back to the dial with the
// dial's signals blocked, so the two never bounce values between them. The spin box's own
// valueChanged handlers decide when the filter actually changes.
void WideGraph::wireFilterControls()
{
    connect(ui->filterCenterDial, &QDial::valueChanged, ui->filterCenterSpinBox,
            &QSpinBox::setValue);
    connect(ui->filterWidthDial, &QDial::valueChanged, ui->filterWidthSpinBox, &QSpinBox::setValue);
    connect(ui->filterCenterSpinBox, &QSpinBox::valueChanged, this, [this](int value) {
        QSignalBlocker blocker{ui->filterCenterDial};
        ui->filterCenterDial->setValue(value);
    });
    connect(ui->filterWidthSpinBox, &QSpinBox::valueChanged, this, [this](int value) {
        QSignalBlocker blocker{ui->filterWidthDial};
        ui->filterWidthDial->setValue(value);
    });
    // The filter is parented to this widget, which owns it. The callback returns true, so Escape
    // is consumed and the spin box never sees it.
    ui->filterCenterSpinBox->installEventFilter(
        new EventFilter::EscapeKeyPress{[this](QKeyEvent*) {
                                            setFilterCenter(defaultFilterCenter);
                                            return true;
                                        },
                                        this});
    ui->filterWidthSpinBox->installEventFilter(
        new EventFilter::EscapeKeyPress{[this](QKeyEvent*) {
                                            setFilterWidth(defaultFilterWidth);
                                            return true;
                                        },
                                        this});
}

void WideGraph::setFreq(int offset)
{
    // Every listener and the plot hear the new offset before the spin box shows it.
    emit setXIT(offset);
    ui->widePlot->setFreq(offset);
    // An offset beyond the box's 5000 Hz is shown at its end, not moved there.
    QSignalBlocker const shownOnly{ui->offsetSpinBox};
    ui->offsetSpinBox->setValue(offset);
}

int WideGraph::centerFreq() const
{
    return ui->centerSpinBox->value();
}

// Both widgets are updated with their signals blocked, so this does not run again through
// on_filterCenterSpinBox_valueChanged. The plot gets the new centre together with the width
// already stored.
void WideGraph::setFilterCenter(int centre)
{
    m_filterCenter = centre;
    {
        QSignalBlocker blocker{ui->filterCenterSpinBox};
        ui->filterCenterSpinBox->setValue(centre);
    }
    {
        QSignalBlocker blocker{ui->filterCenterDial};
        ui->filterCenterDial->setValue(centre);
    }
    // The band the plot draws is the centre plus or minus half the width, the same rule
    // filterMinimum and filterMaximum use.
    ui->widePlot->setFilter(m_filterCenter, m_filterWidth);
}

void WideGraph::setFilterWidth(int width)
{
    m_filterWidth = width;
    {
        QSignalBlocker blocker{ui->filterWidthSpinBox};
        ui->filterWidthSpinBox->setValue(width);
    }
    {
        QSignalBlocker blocker{ui->filterWidthDial};
        ui->filterWidthDial->setValue(width);
    }
    ui->widePlot->setFilter(m_filterCenter, m_filterWidth);
}

// The sync button and the four centre and width controls follow the enabled state. The checkbox is
// set with its signals blocked, so on_filterCheckBox_toggled does not call this again.
void WideGraph::setFilterEnabled(bool on)
{
    m_filterEnabled = on;
    for (QWidget* const control : {static_cast<QWidget*>(ui->filterCenterSyncButton),
                                   static_cast<QWidget*>(ui->filterCenterSpinBox),
                                   static_cast<QWidget*>(ui->filterCenterDial),
                                   static_cast<QWidget*>(ui->filterWidthSpinBox),
                                   static_cast<QWidget*>(ui->filterWidthDial)})
        control->setEnabled(on);
    {
        QSignalBlocker blocker{ui->filterCheckBox};
        ui->filterCheckBox->setChecked(on);
    }
    ui->widePlot->setFilterEnabled(on);
}

void WideGraph::setFilterOpacityPercent(int percent)
{
    {
        QSignalBlocker blocker{ui->filterOpacitySpinBox};
        ui->filterOpacitySpinBox->setValue(percent);
    }
    // Percent is turned into an alpha from 0 to 255 and truncated: 50% gives 127.5, which becomes
    // 127, and 100% gives 255.
    ui->widePlot->setFilterOpacity(static_cast<int>(percent / 100.0 * 255.0));
}

// The new minimum is set on both widgets with their signals blocked. The width is then raised to
// at least that minimum and applied: a width of 100 with a minimum of 250 becomes 250, while a
// width of 500 stays 500.
void WideGraph::setFilterMinimumBandwidth(int width)
{
    m_filterMinWidth = width;
    {
        QSignalBlocker spinBlocker{ui->filterWidthSpinBox};
        QSignalBlocker dialBlocker{ui->filterWidthDial};
        ui->filterWidthSpinBox->setMinimum(width);
        ui->filterWidthDial->setMinimum(width);
    }
    setFilterWidth(std::max(m_filterWidth, width));
}

int WideGraph::filterMinimum() const
{
    // With centre 1500 and width 2000 this gives 500, and filterMaximum gives 2500. With centre
    // 200 and width 1000, 200 - 500 = -300 is clamped to 0.
    return std::clamp(m_filterCenter - m_filterWidth / 2, 0, 5000);
}

int WideGraph::filterMaximum() const
{
    return std::clamp(m_filterCenter + m_filterWidth / 2, 0, 5000);
}

void WideGraph::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F11:
        emit f11f12(11);
        break;
    case Qt::Key_F12:
        emit f11f12(12);
        break;
    default:
        // Other keys are ignored, so Qt passes them on to the parent widget.
        event->ignore();
        break;
    }
}

void WideGraph::on_offsetSpinBox_valueChanged(int offset)
{
    // The setValue below fires this handler again with the offset the plot already has. This check
    // ends that second call before it emits anything twice.
    if (offset == ui->widePlot->freq())
        return;
    // A negative entry is moved to 0 both on the plot and in the box.
    offset = std::max(offset, 0);
    emit setXIT(offset);
    ui->widePlot->setFreq(offset);
    ui->offsetSpinBox->setValue(offset);
    emit changeFreq(offset);
}

void WideGraph::on_qsyPushButton_clicked()
{
    // The QSY step is the plot's offset minus the centre: 1700 - 1500 gives 200.
    emit qsy(ui->widePlot->freq() - ui->centerSpinBox->value());
}

void WideGraph::on_filterCenterSpinBox_valueChanged(int centre)
{
    // Changes that come from elsewhere, such as the dial or the context menu, apply at once.
    // Values typed into the focused box wait for editingFinished, so the filter does not jump on
    // each keystroke.
    if (!ui->filterCenterSpinBox->hasFocus())
        setFilterCenter(centre);
}

void WideGraph::on_filterCenterSpinBox_editingFinished()
{
    setFilterCenter(ui->filterCenterSpinBox->value());
}

void WideGraph::on_filterWidthSpinBox_valueChanged(int width)
{
    if (!ui->filterWidthSpinBox->hasFocus())
        setFilterWidth(width);
}

void WideGraph::on_filterWidthSpinBox_editingFinished()
{
    setFilterWidth(ui->filterWidthSpinBox->value());
}

void WideGraph::on_filterCenterSyncButton_clicked()
{
    setFilterCenter(ui->offsetSpinBox->value());
}

void WideGraph::on_filterCheckBox_toggled(bool on)
{
    setFilterEnabled(on);
}

QMenu* WideGraph::plotContextMenu(QPoint const& point)
{
    // The clicked x position is turned into an audio frequency, then truncated to whole Hz.
    auto const hz = static_cast<int>(ui->widePlot->freqFromX(point.x()));
    auto* const menu = new QMenu{this};
    // The menu deletes itself once closed, so nothing else has to free it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Set &Offset to %1 Hz").arg(hz), this,
                    [this, hz] { ui->offsetSpinBox->setValue(hz); });
    menu->addSeparator();
    if (m_filterEnabled)
        menu->addAction(tr("&Disable Filter"), this,
                        [this] { ui->filterCheckBox->setChecked(false); });
    // Setting a centre or a width also ticks the filter checkbox, which turns the filter on.
    menu->addAction(tr("Set Filter &Center to %1 Hz").arg(hz), this, [this, hz] {
        ui->filterCenterSpinBox->setValue(hz);
        ui->filterCheckBox->setChecked(true);
    });
    auto* const widths = menu->addMenu(tr("Set Filter &Width to..."));
    for (auto const width : filterWidthChoices) {
        // With a minimum of 250 the submenu lists 250 through 2000 Hz.
        if (width < m_filterMinWidth)
            continue;
        widths->addAction(tr("%1 Hz").arg(width), this, [this, width] {
            ui->filterWidthSpinBox->setValue(width);
            ui->filterCheckBox->setChecked(true);
        });
    }
    return menu;
}

void WideGraph::showPlotContextMenu(QPoint const& point)
{
    // The point is in widePlot's coordinates, so it is mapped from the plot, not from this widget.
    plotContextMenu(point)->popup(ui->widePlot->mapToGlobal(point));
}
