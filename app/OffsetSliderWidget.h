#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace Styles {

// The audio offset as a slider, 0 to 3000 Hz: a caption, the slider and the
// value in Hz. The operator's moves of the slider are handed to the callback,
// when one is set; what the program shows with showOffset is not.
class OffsetSliderWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OffsetSliderWidget(QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    void setCallback(std::function<void(int)> callback);
    // Shows `hz` in the value, and on the slider as far as its range reaches
    // (an offset above 3000 Hz puts the handle at the end).
    void showOffset(int hz);

private:
    QSlider* m_slider;
    QLabel* m_valueLabel;
    std::function<void(int)> m_callback;
};

} // namespace Styles
