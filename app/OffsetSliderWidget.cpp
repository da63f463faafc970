/*
 * Lays out a caption, a styled slider over 0 to 3000 Hz starting at 1500, and a label showing the
 * value. The slider's valueChanged updates the label and calls the optional callback. showOffset
 * moves the slider with its signals blocked, so the program's own updates never reach the callback
 * as operator moves.
 */
#include "app/OffsetSliderWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <utility>

namespace {

constexpr auto label_style = "QLabel { color: black; }";

constexpr auto slider_style =
    "QSlider { background: transparent; min-height: 24px; }"
    "QSlider::groove:horizontal { height: 6px; border: 1px solid #b0b0b0; background: #a5cdff;"
    " border-radius: 3px; }"
    "QSlider::handle:horizontal { width: 16px; background: #6699ff; border: 1px solid #c2c8d1;"
    " border-radius: 6px; margin: -6px 0; }"
    "QSlider::sub-page:horizontal { background: #a5cdff; border-radius: 3px; }"
    "QSlider::add-page:horizontal { background: #e0e0e0; border-radius: 3px; }";

} // namespace

namespace Styles {

OffsetSliderWidget::OffsetSliderWidget(QWidget* parent)
    : QWidget{parent}, m_slider{new QSlider{Qt::Horizontal, this}}, m_valueLabel{new QLabel{this}}
{
    auto* const caption = new QLabel{tr("Offset:"), this};
    caption->setStyleSheet(label_style);
    m_valueLabel->setStyleSheet(label_style);
    m_valueLabel->setMinimumWidth(60);
    m_slider->setStyleSheet(slider_style);
    m_slider->setRange(0, 3000);
    m_slider->setValue(1500);
    m_valueLabel->setText(tr("%1 Hz").arg(m_slider->value()));

    auto* const layout = new QHBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    // Stretch 1 gives the slider all the spare width, while the caption and the value keep their
    // natural sizes.
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_valueLabel);

    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_valueLabel->setText(tr("%1 Hz").arg(value));
        if (m_callback)
            m_callback(value);
    });
}

void OffsetSliderWidget::setCallback(std::function<void(int)> callback)
{
    m_callback = std::move(callback);
}

void OffsetSliderWidget::showOffset(int hz)
{
    {
        // The blocker has its own scope, so valueChanged is silenced only for this setValue. The
        // label is then set from hz itself, because the slider clamps a value outside 0 to 3000.
        QSignalBlocker const shownOnly{m_slider};
        m_slider->setValue(hz);
    }
    m_valueLabel->setText(tr("%1 Hz").arg(hz));
}

} // namespace Styles
