#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace Styles {

// The audio offset as a slider, 0 to 3000 Hz: a caption, the slider and the
// value in Hz, which always shows the slider's value. Every change of the
// value is handed to the callback, when one is set.
class OffsetSliderWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OffsetSliderWidget(QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    void setCallback(std::function<void(int)> callback);

private:
    QSlider* m_slider;
    QLabel* m_valueLabel;
    std::function<void(int)> m_callback;
};

} // namespace Styles
